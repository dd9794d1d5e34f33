/*
 * Builds the memory page once and then redraws it from two independent sets of state. An overview
 * arriving in the feed leads to render(), which replaces the counts card and the sections below;
 * typing, asking and answering lead to renderAsk(), which touches only the ask card, so a reload
 * never disturbs a question being typed. A question runs in a coroutine that holds the page by a
 * guarded pointer and hands its result back through answered(). Each redraw starts from the stored
 * state, not from what the widgets showed before.
 */
#include "knowledge/memory/memory_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "kit/spinner.h"
#include "core/lang.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/sparkline.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "knowledge/graph/knowledge_entry.h"
#include "knowledge/explorer/knowledge_explorer.h"
#include "knowledge/graph/knowledge_store.h"
#include "net/api.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace {

const QString memoryOverviewPath = u"webapi/memory/overview"_s;

// How many of each list the page shows; the server's order is kept.
constexpr int themesShown = 8;
constexpr int typesShown = 10;
constexpr int hubsShown = 12;

QLabel *text(const QString &content, const QFont &font, Tone Skin::*tone = &Skin::text)
{
    return WrittenText::label(content, font, tone);
}

QLabel *heading(const QString &content)
{
    return text(content, TextStyle::headline());
}

Card *card(const QString &name)
{
    auto *made = new Card;
    made->setObjectName(name);
    return made;
}

// A number over its label, centred; the three share the row equally.
QWidget *figure(qint64 value, const QString &label, std::function<Tone()> tone)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(2);
    auto *number = new QLabel(QString::number(value));
    number->setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
    number->setAlignment(Qt::AlignCenter);
    Tint::text(number, std::move(tone));
    auto *name = new QLabel(label);
    name->setFont(TextStyle::caption2());
    name->setAlignment(Qt::AlignCenter);
    Tint::text(name, &Skin::dim);
    column->addWidget(number);
    column->addWidget(name);
    // The width hint is ignored so that the equal stretch factors in render() really give equal
    // columns; otherwise a long number such as 1234567 could claim more room than a single digit
    // beside it.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return box;
}

// A line of a list card: the name on the leading side, the value on the trailing side.
QWidget *listRow(QWidget *name, QWidget *value)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    // The stretch gives all spare width to the name, which pushes the value to the trailing edge
    // at its own width.
    line->addWidget(name, 1);
    line->addWidget(value);
    return row;
}

Pill *accent2Pill(const QString &content)
{
    auto *pill = new Pill(content, Skins::current().accent2);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

} // namespace

// Members are initialized in the order the class declares them, not the order written here. The
// frame takes the store and the feed, and the sections column is taken from the frame, so
// m_knowledge and m_feed must stay declared before m_frame, and m_sectionsColumn after it.
MemoryView::MemoryView(QWidget *parent)
    : QWidget(parent)
    , m_knowledge(new KnowledgeStore(KnowledgeSource::Memory, this))
    , m_feed(memoryOverviewPath)
    , m_frame(this, m_knowledge, m_feed, title(),
          [self = QPointer(this)]() -> QCoro::Task<> {
              // The guarded pointer makes a refresh asked for after the page is gone do nothing.
              // The capture is read before the await and not again after it.
              if (self)
                  co_await self->refresh();
          })
    , m_countsHolder(new QWidget)
    , m_field(new QLineEdit)
    , m_send(new SymbolButton(u"arrow.up.circle.fill"_s, 24, [] { return Skins::current().accent; }))
    , m_spinner(new Spinner(16, [] { return Skins::current().accent; }))
    , m_answerText(text(QString(), TextStyle::footnote()))
    , m_pills(new QWidget)
    , m_sectionsColumn(m_frame.sectionsColumn())
{
    setObjectName(u"page.memory"_s);
    QVBoxLayout *column = m_frame.column();
    // The holder keeps the place above the ask card, so render() can swap the counts card without
    // working out a position in the page's column.
    auto *countsLine = new QVBoxLayout(m_countsHolder);
    countsLine->setContentsMargins({});
    column->addWidget(m_countsHolder);

    // The ask card keeps its field, answer and pills across overviews.
    Card *askCard = card(u"memory.ask"_s);
    askCard->add(heading(L::t(u"שאל את הזיכרון"_s, u"Ask the memory"_s)));
    auto *fieldPanel = new RoundedPanel([] { return Skins::current().raised; }, 10);
    auto *fieldLine = new QHBoxLayout(fieldPanel);
    fieldLine->setContentsMargins(9, 9, 9, 9);
    m_field->setObjectName(u"memory.question"_s);
    m_field->setFrame(false);
    m_field->setPlaceholderText(L::t(u"על מה לשאול?"_s, u"What about?"_s));
    m_field->setAlignment(WrittenText::edge());
    // A transparent base lets the raised colour of the rounded panel show through the field, which
    // would otherwise paint its own rectangle over it.
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    fieldLine->addWidget(m_field);
    auto *askLine = new QHBoxLayout;
    askLine->setContentsMargins({});
    askLine->addWidget(fieldPanel, 1);
    m_send->setObjectName(u"memory.send"_s);
    m_send->setAccessibleName(L::t(u"שאל את הזיכרון"_s, u"Ask the memory"_s));
    askLine->addWidget(m_send);
    askCard->content()->addLayout(askLine);
    askCard->content()->addWidget(m_spinner, 0, Qt::AlignLeading);
    m_answerText->setObjectName(u"memory.answer"_s);
    m_answerText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    askCard->add(m_answerText);
    auto *strip = new QScrollArea;
    m_strip = strip;
    strip->setObjectName(u"memory.entities"_s);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setWidget(m_pills);
    // This has to come after setWidget(), which turns the widget's background filling on; set
    // earlier, it would be undone and the pills would sit on an opaque block instead of the card.
    m_pills->setAutoFillBackground(false);
    strip->viewport()->setAutoFillBackground(false);
    auto *pillLine = new QHBoxLayout(m_pills);
    pillLine->setContentsMargins({});
    pillLine->setSpacing(6);
    askCard->add(strip);
    column->addWidget(askCard);

    m_frame.finish();

    // Return in the field sends nothing: only the button asks.
    connect(m_field, &QLineEdit::textChanged, this, &MemoryView::renderAsk);
    connect(m_send, &QAbstractButton::clicked, this, &MemoryView::ask);
    connect(&m_feed, &FeedBase::changed, this, &MemoryView::render);
    // Both run once by hand because no signal has fired yet: without an overview the counts show
    // three zeros, and with an empty field the send button starts disabled.
    render();
    renderAsk();
}

MemoryView::~MemoryView() = default;

QString MemoryView::title()
{
    return L::t(u"זיכרון"_s, u"Memory"_s);
}

QCoro::Task<> MemoryView::refresh()
{
    // The pointer lives in the coroutine's own frame, so it can still be read after the await even
    // when the page was destroyed while the overview loaded. Touching a member before that check
    // would use a dead object.
    QPointer self(this);
    co_await m_feed.load();
    if (!self)
        co_return;
    co_await m_knowledge->load(QString());
}

void MemoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_frame.pageShown(event);
}

void MemoryView::ask()
{
    // The same conditions as the button's enabled state, checked again because ask() is public and
    // can be called without the button. One question runs at a time, so an older answer cannot
    // overwrite a newer one.
    if (m_asking || m_field->text().size() < 3)
        return;
    // The flag is set before the task is made, because a task starts running when it is called and
    // could reach answered() before it first suspends. Set afterwards, the flag would then stay on
    // and block further questions.
    m_asking = true;
    m_answer.clear();
    m_entities.clear();
    renderAsk();
    // Not tied to the page: the answer is simply dropped when the page is gone.
    QCoro::connect(askFor(QPointer(this), m_field->text()), this, [] {});
}

// Static, with its arguments by value, so that the coroutine owns the question and never relies on
// a live page. The page is looked at only once, after the request has ended either way.
QCoro::Task<> MemoryView::askFor(QPointer<MemoryView> page, QString question)
{
    QJsonObject body;
    body.insert(u"question"_s, question);
    body.insert(u"stage"_s, u"fast"_s);
    QString answer;
    QStringList entities;
    try {
        const QJsonObject reply = co_await API::raw(u"webapi/memory/ask"_s, "POST", 60, body);
        const MemoryAnswer said = MemoryAnswer::of(reply);
        answer = said.text;
        entities = said.entities;
        // Catches both a reply without any text and one whose answer is an empty string, which
        // MemoryAnswer passes on as it is. The entities are kept, so pills may appear under this
        // sentence.
        if (answer.isEmpty())
            answer = L::t(u"הגרף לא החזיר תשובה לשאלה הזאת."_s, u"The graph returned nothing for that."_s);
    } catch (...) {
        // A failure that has no wording gives an empty text: the spinner stops and the answer line
        // stays hidden. The entities are still empty here, as they are filled only after the
        // request succeeds.
        answer = Say::failure(std::current_exception()).value_or(QString());
    }
    if (page)
        page->answered(answer, entities);
}

void MemoryView::answered(const QString &answer, const QStringList &entities)
{
    // Cleared before renderAsk(), which reads it to hide the spinner and to enable the button
    // again.
    m_asking = false;
    m_answer = answer;
    m_entities = entities;
    renderAsk();
}

// Draws the ask card from the field, m_asking, m_answer and m_entities. It also runs at each
// change of the field's text, so it must change none of that state, or typing would lose the
// answer on show.
void MemoryView::renderAsk()
{
    // Three characters as typed, spaces included.
    m_send->setEnabled(!m_asking && m_field->text().size() >= 3);
    m_spinner->setVisible(m_asking);
    m_answerText->setText(m_answer);
    m_answerText->setVisible(!m_answer.isEmpty());
    QLayout *pills = m_pills->layout();
    // An item taken out of a layout belongs to the caller, so both it and its widget are deleted.
    // The trailing stretch has no widget, and deleting the null pointer does nothing.
    while (QLayoutItem *item = pills->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &id : m_entities)
        pills->addWidget(accent2Pill(id));
    // The stretch keeps a few pills together at the leading side. It is added anew each time
    // because the loop above removed the last one.
    static_cast<QHBoxLayout *>(pills)->addStretch(1);
    m_strip->setVisible(!m_entities.isEmpty());
    // The height follows the pills just made, since the strip has no vertical scroll bar to reach
    // anything cut off.
    m_strip->setFixedHeight(m_pills->sizeHint().height());
}

void MemoryView::render()
{
    const MemoryOverview *overview = m_feed.value();
    // Comparing an optional with false holds only when a value is present and false. A missing
    // graph_available, like a missing overview, therefore keeps the graph entry visible.
    const bool noGraph = overview && overview->graphAvailable == false;
    m_frame.entry()->setVisible(!noGraph);

    // The counts card is made again from each overview.
    if (m_counts) {
        // The old card leaves the page at once, so only one child bears the name memory.counts,
        // but is destroyed later from the event loop, when nothing on the stack can still be using
        // it.
        m_countsHolder->layout()->removeWidget(m_counts);
        m_counts->hide();
        m_counts->setParent(nullptr);
        m_counts->deleteLater();
    }
    Card *counts = card(u"memory.counts"_s);
    m_counts = counts;
    QVBoxLayout *countsColumn = counts->content();
    m_countsHolder->layout()->addWidget(counts);
    if (noGraph) {
        countsColumn->addWidget(text(
            L::t(u"אפשר לחפש בזיכרון החשבון למטה. תצוגת הגרף אינה זמינה בחשבון הזה."_s,
                u"Search your account's memory below. The graph view is not available for this account."_s,
                u"Ищите в памяти аккаунта ниже. Граф для этого аккаунта недоступен."_s),
            TextStyle::footnote(), &Skin::dim));
    } else {
        auto *figures = new QHBoxLayout;
        figures->setContentsMargins({});
        figures->addWidget(figure(overview ? overview->entities : 0, L::t(u"ישויות"_s, u"Entities"_s),
                               [] { return Skins::current().accent; }),
            1);
        figures->addWidget(figure(overview ? overview->relations : 0, L::t(u"קשרים"_s, u"Relations"_s),
                               [] { return Skins::current().accent2; }),
            1);
        figures->addWidget(figure(overview ? overview->daysTracked : 0, L::t(u"ימים"_s, u"Days"_s),
                               [] { return Ink::green(); }),
            1);
        countsColumn->addLayout(figures);
        if (overview && overview->firstDay && !overview->firstDay->isEmpty()) {
            QLabel *since = text(
                L::t(u"מאז"_s, u"Since"_s) + u' ' + *overview->firstDay, TextStyle::caption2(), &Skin::faint);
            since->setObjectName(u"memory.since"_s);
            countsColumn->addWidget(since);
        }
    }

    // The old sections go before the check for an overview, so a feed without a value leaves no
    // outdated cards behind, only the zero counts above.
    while (QLayoutItem *item = m_sectionsColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (!overview)
        return;

    // One count above zero is enough: 0 relations and 3 entities show the card, while 0 and 0
    // leave it out even if the day carries themes.
    if (overview->today && (overview->today->relations > 0 || overview->today->entities > 0)) {
        const MemoryOverview::Day &today = *overview->today;
        Card *section = card(u"memory.today"_s);
        section->add(heading(L::t(u"היום"_s, u"Today"_s)));
        section->add(text(QString::number(today.entities) + u' ' + L::t(u"ישויות"_s, u"entities"_s) + u" · "_s
                + QString::number(today.relations) + u' ' + L::t(u"קשרים"_s, u"relations"_s),
            TextStyle::caption(), &Skin::dim));
        if (today.themes && !today.themes->isEmpty()) {
            // Taking more than there is does no harm: 11 themes give the first 8, and 3 give all
            // 3.
            QLabel *themes
                = text(today.themes->mid(0, themesShown).join(u" · "_s), TextStyle::caption2(), &Skin::faint);
            themes->setObjectName(u"memory.themes"_s);
            section->add(themes);
        }
        m_sectionsColumn->addWidget(section);
    }

    if (!overview->growth.isEmpty()) {
        Card *section = card(u"memory.growth"_s);
        section->add(heading(L::t(u"צמיחה"_s, u"Growth"_s)));
        // The line plots the relations of each day in the order received; the day's entities and
        // its date play no part.
        QList<double> points;
        points.reserve(overview->growth.size());
        for (const MemoryOverview::Day &day : overview->growth)
            points.append(double(day.relations));
        auto *line = new Sparkline;
        line->setPoints(points);
        line->setFixedHeight(46);
        section->add(line);
        m_sectionsColumn->addWidget(section);
    }

    if (!overview->types.isEmpty()) {
        Card *section = card(u"memory.types"_s);
        section->add(heading(L::t(u"סוגי ישויות"_s, u"Entity types"_s)));
        for (const MemoryOverview::Kind &kind : overview->types.mid(0, typesShown)) {
            QLabel *count
                = text(QString::number(kind.count), TextStyle::weighted(TextStyle::caption(), QFont::Medium));
            // Without wrapping, the number stays on one line and a long type name has to give way
            // instead.
            count->setWordWrap(false);
            section->add(listRow(text(Word::of(kind.type), TextStyle::caption(), &Skin::dim), count));
        }
        m_sectionsColumn->addWidget(section);
    }

    if (!overview->hubs.isEmpty()) {
        Card *section = card(u"memory.hubs"_s);
        section->add(heading(L::t(u"הצמתים החזקים"_s, u"Strongest hubs"_s)));
        for (const MemoryOverview::Hub &hub : overview->hubs.mid(0, hubsShown)) {
            // An entity id can be of any length, so it is held to one line to keep the rows of the
            // card even.
            auto *name = new ClampedText(TextStyle::caption(), &Skin::text, 1);
            name->setText(hub.id);
            section->add(listRow(name, accent2Pill(QString::number(hub.degree))));
        }
        m_sectionsColumn->addWidget(section);
    }
}
