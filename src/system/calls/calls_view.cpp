#include "system/calls/calls_view.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "net/screen.h"
#include "system/calls/call_detail_view.h"
#include "system/calls/calls_rows.h"

using namespace Qt::StringLiterals;

namespace calls_view {

QString explanation(const QString &callerId)
{
    const QString x = CallsPhrases::inSentence(callerId);
    return L::t(u"הטלפון שלך מצלצל, עונים, והלקוח רואה "_s + x + u". שני הצדדים מוקלטים ומסוכמים."_s,
        u"Your phone rings, you answer, and the client sees "_s + x
            + u". Both sides are recorded and summarised."_s,
        u"Ваш телефон звонит, вы отвечаете, а клиент видит "_s + x
            + u". Обе стороны записываются, по звонку делается сводка."_s);
}

QString dialTitle(const QString &callerId)
{
    const QString x = CallsPhrases::inSentence(callerId);
    return L::t(u"חיוג מ-"_s + x, u"Call from "_s + x, u"Звонок с "_s + x);
}

} // namespace calls_view

CallsView::CallsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/calls"_s, pollEvery)
    , m_screen(new Screen(this))
{
    setObjectName(u"page.calls"_s);
    m_showLogin = qEnvironmentVariable("QV_CALLS_LOGIN") == u"1";
    if (qEnvironmentVariableIsSet("QV_CALLS_DIAL"))
        m_dial = DialTarget {QUuid::createUuid(), qEnvironmentVariable("QV_CALLS_DIAL")};

    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    QPointer<FeedBase> feed(&m_feed);
    m_screen->setRefresh([feed]() -> QCoro::Task<> {
        if (feed)
            co_await feed->load();
    });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *header = new Card;
    header->setObjectName(u"calls.header"_s);
    auto *top = new QHBoxLayout;
    top->setContentsMargins({});
    top->setSpacing(12);
    top->addWidget(new SymbolView(u"phone.badge.waveform"_s, 28, [] { return Skins::current().accent; }), 0,
        Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins({});
    texts->setSpacing(2);
    texts->addWidget(WrittenText::label(
        L::t(u"שיחה יוצאת מוקלטת"_s, u"Recorded outgoing call"_s, u"Записанный исходящий звонок"_s),
        TextStyle::headline(), &Skin::text));
    m_explain = WrittenText::label(QString(), TextStyle::caption(), &Skin::dim);
    m_explain->setObjectName(u"calls.explain"_s);
    m_explain->setWordWrap(true);
    texts->addWidget(m_explain);
    top->addLayout(texts, 1);
    auto *topBox = new QWidget;
    topBox->setLayout(top);
    header->add(topBox);

    m_dialButton = new ToneButton(
        {u"phone.fill"_s, true, [] { return Ink::green(); }, TextStyle::semibold(TextStyle::body()), 36, 14});
    m_dialButton->setObjectName(u"calls.dial"_s);
    m_dialButton->setAccessibleName(u"calls.dial"_s);
    m_dialButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_dialButton, &QAbstractButton::clicked, this, [this] { dial(QString()); });
    header->add(m_dialButton);

    auto *login = new QPushButton(
        L::t(u"פרטי התחברות לאפליקציית SIP"_s, u"SIP app sign-in"_s, u"Вход для SIP-приложения"_s));
    login->setObjectName(u"calls.login"_s);
    login->setAccessibleName(u"calls.login"_s);
    login->setFlat(true);
    login->setCursor(Qt::PointingHandCursor);
    login->setFont(TextStyle::caption());
    Tint::text(login, &Skin::accent);
    login->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(login, &QPushButton::clicked, this, &CallsView::showLogin);
    header->content()->addWidget(login, 0, Qt::AlignLeading);
    column->addWidget(header);

    m_empty = new Placeholder(u"phone"_s, L::t(u"עוד אין שיחות"_s, u"No calls yet"_s, u"Звонков пока нет"_s));
    m_empty->setObjectName(u"calls.empty"_s);
    column->addWidget(m_empty);

    m_rows = new CallsRows;
    m_rows->setObjectName(u"calls.rows"_s);
    m_rows->opened = [this](const Payload::Row &row) { open(row); };
    column->addWidget(m_rows);
    column->addStretch(1);

    m_screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &CallsView::render);
    render(); // the memo may already hold a page
}

CallsView::~CallsView()
{
    if (m_loginSheet)
        m_loginSheet->close();
    if (m_dialSheet)
        m_dialSheet->close();
}

QString CallsView::title()
{
    return L::t(u"סוכן תמלול סלולרי"_s, u"Mobile Transcription Agent"_s, u"Мобильный агент расшифровки"_s);
}

QString CallsView::callerId() const
{
    const Payload *page = m_feed.value();
    return page ? page->callerId : QString();
}

void CallsView::render()
{
    static const Payload none;
    const Payload *page = m_feed.value();
    const Payload &shown = page ? *page : none;
    m_explain->setText(calls_view::explanation(shown.callerId));
    m_dialButton->setText(calls_view::dialTitle(shown.callerId));
    m_dialButton->updateGeometry();
    m_empty->setVisible(shown.calls.isEmpty());
    m_rows->setVisible(!shown.calls.isEmpty());
    m_rows->setCalls(shown.calls);
}

void CallsView::open(const Payload::Row &row)
{
    m_opened = row;
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *detail = new CallDetailView(row, callerId());
    connect(detail, &QObject::destroyed, this, [this] { m_opened.reset(); });
    stack->push(detail, pretty(row.other), u"calls.detail"_s, PageStack::Bar::BackOnly);
}

void CallsView::dial(const QString &number)
{
    m_dial = DialTarget {QUuid::createUuid(), number};
    if (m_dialSheet)
        m_dialSheet->close();
    QPointer<FeedBase> feed(&m_feed);
    const QUuid id = m_dial->id;
    m_dialSheet = CallsSheets::dial(
        this, *m_dial, callerId(),
        [feed] {
            if (feed)
                QCoro::connect(feed->load(), feed.data(), [] {});
        },
        [self = QPointer(this), id] {
            if (self && self->m_dial && self->m_dial->id == id)
                self->m_dial.reset();
        });
}

void CallsView::showLogin()
{
    m_showLogin = true;
    if (m_loginSheet)
        return;
    m_loginSheet = CallsSheets::login(this, [self = QPointer(this)] {
        if (self)
            self->m_showLogin = false;
    });
}

void CallsView::openPresetSheets()
{
    if (m_showLogin)
        showLogin();
    if (m_dial)
        dial(m_dial->number);
}

void CallsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_presetsDue) {
        m_presetsDue = false;
        QTimer::singleShot(0, this, &CallsView::openPresetSheets);
    }
    const NewestStamp::Ticket ticket = m_shows.next();
    QCoro::connect(m_feed.load(), this, [this, ticket] { appeared(ticket); });
}

void CallsView::appeared(NewestStamp::Ticket ticket)
{
    // Only the newest appearance goes on, and only while the page is still shown.
    if (!m_shows.isNewest(ticket) || !isVisible())
        return;
    m_feed.watch();
    if (!qEnvironmentVariableIsSet("QV_CALLS_OPEN"))
        return;
    const QString wanted = qEnvironmentVariable("QV_CALLS_OPEN");
    const Payload *page = m_feed.value();
    if (page) {
        for (const Payload::Row &row : page->calls) {
            if (row.id == wanted) {
                open(row);
                return;
            }
        }
    }
    m_opened.reset();
}

void CallsView::hideEvent(QHideEvent *event)
{
    m_shows.drop();
    m_feed.stopWatching();
    QWidget::hideEvent(event);
}
