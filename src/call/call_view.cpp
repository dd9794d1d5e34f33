/*
 * Lays out the voice page and ties a call's life to the page's visibility. The constructor puts
 * down a fixed top bar, a scrolling column, the hero and a run of empty slots; ensureCall() later
 * makes the Call and the cards that fill those slots. Showing the page and opening its settings
 * both pass through ensureCall(), so either may come first. Leaving the screen and destruction
 * both end in leave(), which hangs up a live call but keeps the Call object for the next showing.
 */
#include "call/call_view.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <QCoroTask>

#include "app/session.h"
#include "call/call_card_sections.h"
#include "call/call_card_source.h"
#include "call/call_command_card.h"
#include "call/call_console.h"
#include "call/call_settings_sheet.h"
#include "call/voice_card.h"
#include "call/voice_trace_card.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// The top bar: the shell's colour with a line along its foot.
class CallTopBar final : public QWidget
{
public:
    explicit CallTopBar(QWidget *parent)
        : QWidget(parent)
    {
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The skin is looked up on every paint and not stored, so a repaint after a change of skin
        // shows the new colours.
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.fillRect(rect(), skin.shell.resolve());
        // One pixel high on the last row: in a bar 60 high the line fills y = 59.
        painter.fillRect(QRect(0, height() - 1, width(), 1), skin.line.resolve());
    }
};

// The settings button's raised square behind its symbol.
class CallSettingsButton final : public SymbolButton
{
public:
    explicit CallSettingsButton(QWidget *parent)
        : SymbolButton(
            u"slider.horizontal.3"_s, 18, [] { return Skins::current().text; }, parent)
    { }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner braces end this painter before the base class paints. Qt allows one active
            // painter on a widget at a time, so a painter opened by the base would fail while this
            // one lived.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Skins::current().raised.resolve());
            painter.drawRoundedRect(QRectF(rect()), 14, 14);
        }
        SymbolButton::paintEvent(event);
    }
};

// Takes the colour as a pointer to a Skin member, so the caller names a role such as &Skin::dim
// and not a fixed colour.
QLabel *callViewLabel(const QString &text, const QFont &font, Tone Skin::*tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // Without this QLabel guesses the format, and a title that holds markup could be rendered as
    // rich text instead of being shown as typed.
    label->setTextFormat(Qt::PlainText);
    // A Latin text (the product's name, a failure from the desktop) keeps to the interface's
    // leading edge in a right-to-left page too.
    label->setAlignment(Qt::AlignAbsolute
        | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignVCenter);
    Tint::text(label, tone);
    return label;
}

QVBoxLayout *callViewSlot(QVBoxLayout *column)
{
    auto *slot = new QVBoxLayout;
    slot->setContentsMargins({});
    slot->setSpacing(0);
    // The column takes ownership of the slot; the returned pointer stays good as long as the
    // column does.
    column->addLayout(slot);
    return slot;
}

} // namespace

CallView::CallView(ChatScope scope, std::optional<QString> title, QWidget *parent)
    : QWidget(parent)
    , m_scope(std::move(scope))
    , m_title(std::move(title))
{
    setObjectName(u"voice.view"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    frame->addWidget(topBar());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"voice.page"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so wrapped labels reflow; with the horizontal bar
    // off, overflow at the side could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    // Has no parent yet; setWidget() below hands it to the scroll area.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 22, 16, 28);
    m_column->setSpacing(20);
    m_column->addWidget(hero());
    // The column's order: the cards that follow the call fill their places as they come.
    m_lightningSlot = callViewSlot(m_column);
    m_voiceCardSlot = callViewSlot(m_column);
    m_commandSlot = callViewSlot(m_column);
    m_traceSlot = callViewSlot(m_column);
    m_fastResponsesSlot = callViewSlot(m_column);
    m_tasksSlot = callViewSlot(m_column);
    m_consoleSlot = callViewSlot(m_column);
    m_memorySlot = callViewSlot(m_column);
    // Takes the spare height on a tall window, so the cards stay packed at the top.
    m_column->addStretch(1);
    scroll->setWidget(content);
    frame->addWidget(scroll, 1);
}

CallView::~CallView()
{
    // The Call is a child object, deleted after this body by the base destructor, so it can still
    // be hung up here.
    leave();
}

QString CallView::pageTitle()
{
    return L::t(u"קול"_s, u"Voice"_s, u"Голос"_s);
}

void CallView::openSettings()
{
    // The sheet is built on a reference to the Call, and settings may be opened before the page
    // was ever shown.
    ensureCall();
    // The QPointer empties itself once the sheet is destroyed, so a second click while it exists
    // does nothing and a later one makes a new sheet.
    if (m_settings)
        return;
    m_settings = new CallSettingsSheet(*m_call, this);
    m_settings->open();
}

void CallView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Stands before the spontaneous check because the code below uses m_call without testing it;
    // after the first showing it returns at once.
    ensureCall();
    if (event->spontaneous())
        return; // the window coming back from the taskbar: the page never left
    // Availability is the engine's to publish; the check ends silently if the page goes.
    QCoro::connect(m_call->checkAvailability(), this, [] {});
}

void CallView::hideEvent(QHideEvent *event)
{
    // A spontaneous hide is the window minimised: the call goes on.
    if (!event->spontaneous())
        leave();
    QWidget::hideEvent(event);
}

void CallView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

// Builds the Call and its cards once. The early return matters: a second pass would put a second
// set of cards in the slots and lose the pointer to the first Call.
void CallView::ensureCall()
{
    if (m_call)
        return;
    m_call = new Call(m_scope, this);
    auto *card = new Card;
    m_commandCard = new CallCommandCard(*m_call, card);
    card->add(m_commandCard);
    m_commandSlot->addWidget(card);
    // One source serves all the cards below, so they read the same call; the page owns it.
    auto *cards = new CallCardSource(m_call, this);
    m_lightningSlot->addWidget(new LightningSection(cards));
    m_voiceCardSlot->addWidget(new VoiceCard(cards));
    m_traceSlot->addWidget(new VoiceTraceCard(cards));
    m_fastResponsesSlot->addWidget(new FastResponsesSection(cards));
    m_tasksSlot->addWidget(new VoiceTasksSection(cards));
    m_consoleSlot->addWidget(new CallConsole(cards));
    // Ownership is read at this moment, when the cards are built, and not again on later showings.
    m_memorySlot->addWidget(new VoiceMemorySection(cards, Session::shared().isOwner()));
}

void CallView::leave()
{
    // An idle or failed call is left alone: hangUp() would replace a Failed phase and its message
    // with Idle and note an ended call in the trace.
    if (m_call && m_call->state().phase.live())
        m_call->hangUp();
}

QWidget *CallView::topBar()
{
    auto *bar = new CallTopBar(this);
    bar->setObjectName(u"voice.topBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 11);
    row->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *small = callViewLabel(m_title.value_or(u"Palivondra"_s),
        TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::dim, bar);
    small->setObjectName(u"voice.title.small"_s);
    // Ignored takes the label's own width out of the layout's reckoning, so a long project title
    // is cut off and cannot push the settings button out of the bar.
    small->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(small);
    QLabel *big
        = callViewLabel(pageTitle(), TextStyle::weighted(TextStyle::title2(), QFont::Bold), &Skin::text, bar);
    big->setObjectName(u"voice.title"_s);
    titles->addWidget(big);
    // The stretch of 1 gives the titles all the spare width and keeps the button at the trailing
    // edge.
    row->addLayout(titles, 1);
    auto *settings = new CallSettingsButton(bar);
    settings->setObjectName(u"voice.settings"_s);
    settings->setAccessibleName(L::t(u"הגדרות קול"_s, u"Voice settings"_s, u"Настройки голоса"_s));
    connect(settings, &QAbstractButton::clicked, this, &CallView::openSettings);
    row->addWidget(settings, 0, Qt::AlignVCenter);
    return bar;
}

QWidget *CallView::hero()
{
    auto *hero = new QWidget;
    hero->setObjectName(u"voice.hero"_s);
    auto *column = new QVBoxLayout(hero);
    column->setContentsMargins({});
    column->setSpacing(8);
    QFont big = TextStyle::system(34, QFont::Bold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    QLabel *headline = callViewLabel(
        L::t(u"פשוט לדבר."_s, u"Talk it through."_s, u"Просто поговорим."_s), big, &Skin::text, hero);
    headline->setWordWrap(true);
    column->addWidget(headline);
    QLabel *lines = callViewLabel(L::t(u"רעיונות, שאלות ודברים שצריך לעשות."_s,
                                      u"Ideas, questions, things to get done."_s, u"Идеи, вопросы и дела."_s)
            + u'\n'
            + L::t(u"פליבונדרה איתך, בזמן אמת."_s, u"Palivondra is here, in real time."_s,
                u"Palivondra рядом, в реальном времени."_s),
        TextStyle::subheadline(), &Skin::dim, hero);
    lines->setWordWrap(true);
    column->addWidget(lines);
    return hero;
}
