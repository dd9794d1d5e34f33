/*
 * Shows one agent run as a chat row and keeps it in step with the ChatLane it is given. setLane
 * compares the new lane with the held one, then either rebuilds a section through a refresh method
 * or updates its rows in place through a sync method. The sections share one column and find their
 * places by index, so the order of the first refreshes matters. What the user has opened is held
 * apart from the widgets and survives a rebuild. Clicks change that state or call the store, and
 * heightChanged tells the list to measure again.
 */
#include "chat/timeline/thinking_bubble.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

#include "core/lang.h"
#include "core/defaults.h"
#include "core/markup.h"
#include "core/word.h"
#include "kit/clamped_text.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/spinner.h"
#include "chat/store/chat_store.h"
#include "chat/store/lane_steps.h"
#include "chat/timeline/task_thread.h"
#include "chat/timeline/task_trigger_sheet.h"
#include "chat/timeline/tool_activity_row.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int bubbleSidePadding = 12;
constexpr int gapAfter = 40;
constexpr int buttonSide = 32;
// The button that opens the message that started the task: narrow, and a finger's height.
constexpr int cardTriggerWidth = 36;
constexpr int cardTriggerHeight = 44;

// Lets clicks on a label or icon fall through to the button that holds it, so the whole button
// reacts and not just the bare space around its parts.
void showOnly(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Shared by the preview and the empty panel, so a run without thoughts reads the same closed and
// open.
QString startedText()
{
    return L::t(u"המשימה התחילה. עדכוני הפעילות יופיעו כאן."_s,
        u"Task started. Activity updates will appear here."_s);
}

// The scroll area takes ownership of the content, so deleting the area later also deletes the
// column and every row in it.
QScrollArea *scroller(QWidget *content, int height, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedHeight(height);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the content's background fill on by itself; set
    // earlier, it would be undone and the content would cover the bubble's translucent panel.
    content->setAutoFillBackground(false);
    return area;
}

// Shown first at its end, once its content is laid out.
void toEnd(QScrollArea *area)
{
    // The scroll bar learns its new maximum when the layout has run, so the jump waits for the
    // next turn of the event loop. With the area as context, the call is dropped if the area is
    // deleted first.
    QTimer::singleShot(
        0, area, [area] { area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum()); });
}

// A thought panel's content: a rule down its leading edge.
class RuledColumn final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Two pixels wide; the column's 12 pixel left margin keeps the text clear of it.
        painter.fillRect(QRect(0, 0, 2, height()), Skins::current().line.resolve());
    }
};

} // namespace

QString ThinkingBubble::archivedTitle(const std::optional<QString> &outcome)
{
    const QString word = outcome.value_or(QString());
    if (word == u"continued"_s)
        return L::t(u"המשימה ממשיכה בהודעה הבאה"_s, u"Continues in the next message"_s);
    if (word == u"completed"_s)
        return L::t(u"המשימה הושלמה"_s, u"Task completed"_s);
    if (word == u"blocked"_s)
        return L::t(u"ממתינה להמשך"_s, u"Waiting to continue"_s);
    if (word == u"interrupted"_s)
        return L::t(u"המשימה נקטעה, ההתקדמות נשמרה"_s, u"Task interrupted, progress saved"_s);
    if (word == u"cancelled"_s)
        return L::t(u"המשימה בוטלה"_s, u"Task cancelled"_s);
    if (word == u"error"_s)
        return L::t(u"המשימה נכשלה"_s, u"Task failed"_s);
    return L::t(u"סיכומי פעילות"_s, u"Activity summary"_s);
}

// The outcome is read only once the lane is finished, so an outcome that arrives early does not
// change the title.
QString ThinkingBubble::title(const ChatLane &lane)
{
    return lane.finished ? archivedTitle(lane.outcome)
                         : L::t(u"עובד על זה…"_s, u"Working on it…"_s, u"Работаю…"_s);
}

// The order of the checks matters: a cancelled or running lane leaves first, so the rest deals
// with finished lanes. A missing outcome equals none of the words, so it ends at the clock, as do
// "blocked", "error" and "interrupted".
QString ThinkingBubble::stateSymbol(const ChatLane &lane)
{
    if (lane.outcome == u"cancelled"_s || !lane.finished)
        return {};
    if (lane.outcome == u"completed"_s)
        return u"checkmark.circle"_s;
    if (lane.outcome == u"continued"_s)
        return u"arrow.turn.down.right"_s;
    return u"clock"_s;
}

// The gate for the actions on a task: for a lane numbered 0 or without a number this gives
// nullopt, and refreshHeader then hides the continue, trigger and stop buttons.
std::optional<qint64> ThinkingBubble::task(const ChatLane &lane)
{
    const std::optional<qint64> number = lane.taskNumber();
    if (number && *number >= 1)
        return number;
    return std::nullopt;
}

// m_column is built on m_frame, so the frame must stay declared before it in the class. Widgets
// made here without a parent get one when a layout that belongs to a widget takes them in;
// m_preview gets its parent last, in refreshThoughts.
ThinkingBubble::ThinkingBubble(ChatStore &store, const ChatLane &lane, bool cancelling, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_lane(lane)
    , m_cancelling(cancelling)
    , m_frame(new RoundedPanel([] { return Skins::current().panel.opacity(0.7); }, 16, this))
    , m_column(new QVBoxLayout(m_frame))
    , m_titleButton(new WholeButton)
    , m_chevron(new SymbolView(u"chevron.right"_s, 12, [] { return Skins::current().dim; }))
    , m_title(new ClampedText(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::dim, 1))
    , m_label(new QLabel)
    , m_countdown(new QLabel)
    , m_continue(new SymbolButton(u"arrowshape.turn.up.right"_s, 14, [] { return Skins::current().accent; }))
    , m_trigger(new SymbolButton(u"text.bubble"_s, 14, [] { return Skins::current().accent; }))
    , m_mark(new QStackedWidget)
    , m_pill(new Pill(Word::of(u"cancelled"_s), Ink::red()))
    , m_symbol(new SymbolView(u"clock"_s, 14, [] { return Skins::current().dim; }))
    , m_spinner(new Spinner(14, [] { return Skins::current().accent; }))
    , m_stop(new SymbolButton(u"stop.circle"_s, 16, [] { return Ink::red(); }))
    , m_preview(new WholeButton)
    , m_previewText(new QLabel)
{
    // Left to right in every language, with the gap on the right.
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_NoSystemBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(bubbleSidePadding, 4, 0, 4);
    row->setSpacing(0);
    row->addWidget(m_frame, 1);
    row->addSpacing(gapAfter);

    m_column->setContentsMargins(12, 4, 12, 4);
    m_column->setSpacing(4);

    auto *titleRow = new QHBoxLayout(m_titleButton);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(m_chevron);
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_label);
    titleRow->addWidget(m_countdown);
    // The casts give the list one element type; a range-for over a braced list of different
    // pointer types does not compile.
    for (QWidget *part : {static_cast<QWidget *>(m_chevron), static_cast<QWidget *>(m_title),
             static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_countdown)})
        showOnly(part);
    m_titleButton->setMinimumHeight(buttonSide);
    // On one line: in a narrow bubble it shrinks a little, then ends in an ellipsis, never cut mid-letter.
    m_title->setShrinkLimit(0.8);
    m_title->setOwnDirection(true); // stays at the row's left edge, but Hebrew reads right to left
    m_label->setFont(TextStyle::caption2());
    // Digits of equal width, so a ticking countdown does not shake the header.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(TextStyle::caption2().pixelSize());
    m_countdown->setFont(digits);
    for (QLabel *text : {m_label, m_countdown}) {
        // Lane text is shown literally: a QLabel otherwise guesses the format and could render
        // angle brackets as rich text.
        text->setTextFormat(Qt::PlainText);
        Tint::text(text, &Skin::dim);
    }
    connect(m_titleButton, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });

    m_continue->setFrame({buttonSide, buttonSide});
    connect(m_continue, &QAbstractButton::clicked, this, &ThinkingBubble::continueTask);
    m_trigger->setFrame({cardTriggerWidth, cardTriggerHeight});
    m_trigger->setAccessibleName(TaskThread::buttonLabel());
    m_trigger->setToolTip(TaskThread::buttonTitle());
    connect(m_trigger, &QAbstractButton::clicked, this, [this] {
        // The number is read at the click and not captured when connecting, because setLane may
        // have put another lane in this bubble since then.
        if (const std::optional<qint64> number = task(m_lane); number && m_store)
            TaskTriggerSheet::open(this, *m_store, *number);
    });
    m_stop->setFrame({buttonSide, buttonSide});
    connect(m_stop, &QAbstractButton::clicked, this, &ThinkingBubble::stop);
    // Three pages for one mark: the pill for a cancelled run, the symbol for other finished ones,
    // the spinner while it works. refreshHeader picks the page.
    m_mark->addWidget(m_pill);
    m_mark->addWidget(m_symbol);
    m_mark->addWidget(m_spinner);
    m_mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_titleButton);
    header->addWidget(m_continue);
    header->addWidget(m_trigger);
    header->addStretch(1);
    header->addWidget(m_mark);
    header->addWidget(m_stop);
    m_column->addLayout(header);

    auto *previewColumn = new QVBoxLayout(m_preview);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->addWidget(m_previewText);
    showOnly(m_previewText);
    m_previewText->setFont(TextStyle::footnote());
    m_previewText->setTextFormat(Qt::PlainText);
    m_previewText->setWordWrap(true);
    m_previewText->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Exactly two lines high whatever the text, so the closed bubble keeps its height while new
    // thoughts stream in; longer text is cut off.
    m_previewText->setFixedHeight(2 * QFontMetrics(TextStyle::footnote()).lineSpacing());
    Tint::text(m_previewText, &Skin::dim);
    m_preview->setAccessibleDescription(
        L::t(u"פותח את תהליך החשיבה"_s, u"Opens the thinking"_s, u"Открывает ход мыслей"_s));
    connect(m_preview, &QAbstractButton::clicked, this, [this] { setExpanded(true); });

    // The order sets the column: on its first run refreshThoughts puts the preview at the column's
    // end, and refreshTools then adds the tools below it. With the two swapped, the preview would
    // land under the tools.
    refreshHeader();
    refreshSteps();
    refreshThoughts();
    refreshTools();
}

// Every difference is worked out before m_lane is overwritten, since afterwards there is nothing
// left to compare with. The header is refreshed on any change; the other sections only when the
// values they show have changed.
void ThinkingBubble::setLane(const ChatLane &lane, bool cancelling)
{
    if (lane == m_lane && cancelling == m_cancelling)
        return;
    const bool thoughts = lane.summaries != m_lane.summaries;
    // The empty panel has one text for a running lane and another for a finished one, so it must
    // be remade when the run ends even though the summaries are unchanged.
    const bool emptyText = lane.finished != m_lane.finished && lane.summaries.isEmpty();
    const bool tools = lane.tools != m_lane.tools;
    const bool steps = lane.finished != m_lane.finished || lane.id != m_lane.id || lane.label != m_lane.label;
    const bool renamed = lane.activityKey() != m_lane.activityKey();
    // The id must match as well: a bubble handed a different lane that is already finished has not
    // seen a run end.
    const bool ended = lane.finished && !m_lane.finished && lane.id == m_lane.id;
    m_lane = lane;
    m_cancelling = cancelling;
    refreshHeader();
    if (steps)
        refreshSteps();
    // Runs after refreshSteps because its callback checks m_stepLine, which must already belong to
    // the new lane.
    if (ended)
        settleSteps();
    // A lane under another key names its panels anew; an empty panel says something else once the
    // run has ended.
    if (renamed || emptyText)
        refreshThoughts();
    else if (thoughts)
        syncThoughts();
    if (renamed)
        refreshTools();
    else if (tools)
        syncTools();
    grew();
}

// Sets every header part from m_lane, m_cancelling and m_expanded and reads nothing back from the
// widgets' earlier state, so it can run after any change. Most object names carry the lane's key
// and must follow it when the lane is replaced.
void ThinkingBubble::refreshHeader()
{
    const std::optional<qint64> number = task(m_lane);
    const QString id = key();
    m_chevron->setName(m_expanded ? u"chevron.down"_s : u"chevron.right"_s);
    m_title->setText(title(m_lane));
    m_label->setText(m_lane.label);
    m_label->setVisible(!m_lane.label.isEmpty());
    const QString countdown = m_lane.countdown();
    m_countdown->setText(countdown);
    m_countdown->setVisible(!countdown.isEmpty());
    m_countdown->setObjectName(u"chat.countdown."_s + id);
    m_titleButton->setObjectName(u"chat.thoughts."_s + id);
    m_titleButton->setAccessibleName(m_title->text());
    m_titleButton->setAccessibleDescription(ToolActivityRow::expandedWord(m_expanded));

    const QString continueText = L::t(u"המשך משימה"_s, u"Continue task"_s, u"Продолжить задачу"_s);
    m_continue->setVisible(number.has_value());
    m_continue->setObjectName(u"chat.continue."_s + id);
    m_continue->setAccessibleName(continueText);
    m_continue->setToolTip(continueText);
    // Only where the device setting asks for it, and then only for a lane with a task.
    m_trigger->setVisible(number.has_value() && Defaults::flag(u"qv.exp.taskTrigger"_s, false));
    // Named by the task number, unlike its neighbours, which use the lane's key.
    m_trigger->setObjectName(u"chat.card.trigger."_s + (number ? QString::number(*number) : QString()));

    // Checked before finished, so the pill shows as soon as the outcome says cancelled, even on a
    // lane not yet marked finished. The symbol branch therefore never gets an empty name from
    // stateSymbol.
    if (m_lane.outcome == u"cancelled"_s) {
        m_pill->setText(Word::of(u"cancelled"_s));
        m_pill->setObjectName(u"chat.cancelled."_s + id);
        m_mark->setCurrentWidget(m_pill);
    } else if (m_lane.finished) {
        m_symbol->setName(stateSymbol(m_lane));
        m_mark->setCurrentWidget(m_symbol);
    } else {
        m_mark->setCurrentWidget(m_spinner);
    }
    // A stacked widget asks for the size of its largest page, so the wide pill would hold space
    // beside the small spinner. Fixing the size to the current page avoids that, and has to follow
    // the choice of page.
    m_mark->setFixedSize(m_mark->currentWidget()->sizeHint());

    const QString stopText = m_cancelling ? Word::of(u"cancelling"_s)
                                          : L::t(u"בטל משימה"_s, u"Cancel task"_s, u"Отменить задачу"_s);
    // While a cancellation is under way the button stays in place but disabled, with its text
    // changed; it goes away when the lane is finished.
    m_stop->setVisible(!m_lane.finished && number.has_value());
    m_stop->setEnabled(!m_cancelling);
    m_stop->setObjectName(u"chat.stop."_s + id);
    m_stop->setAccessibleName(stopText);
    m_stop->setToolTip(stopText);

    // The thought is cut before its markup is processed, so a very long one costs no more than 400
    // characters of work on each refresh.
    const QString latest
        = m_lane.summaries.isEmpty() ? startedText() : m_lane.summaries.last().left(previewCharacters);
    m_previewText->setText(Markup::shown(latest).text);
    m_preview->setObjectName(u"chat.progress."_s + id);
    m_preview->setAccessibleName(m_previewText->text());
}

// Remakes the step line and the open list from scratch. A running lane always gets a line; a
// finished one gets it only if the known hook answers yes for this task and lane. Hooks may be
// unset, so each is tested before it is called.
void ThinkingBubble::refreshSteps()
{
    const LaneSteps::Hooks &hooks = LaneSteps::hooks();
    delete m_stepLine;
    m_stepLine = nullptr;
    const std::optional<qint64> number = task(m_lane);
    const bool known = hooks.known && hooks.known(number, m_lane.id);
    if (!m_lane.finished || known) {
        if (hooks.line && m_store) {
            LaneSteps::Line line {
                number, m_lane.id, m_store->scope().path(u"webapi/tasks"_s), !m_lane.finished};
            m_stepLine = hooks.line(
                line, [this](bool open) { setStepsOpen(open); }, m_frame);
        } else {
            // With no hook to draw the line, or with the store gone, an empty widget of the same
            // height holds its place.
            m_stepLine = new QWidget(m_frame);
            m_stepLine->setFixedHeight(LaneSteps::lineHeight);
        }
        // Index 0 is the header, so the line goes directly below it.
        m_column->insertWidget(1, m_stepLine);
    }
    delete m_stepList;
    m_stepList = nullptr;
    if (m_stepsOpen && hooks.list && m_store) {
        m_stepList = hooks.list(number, m_lane.id, m_store->scope(), m_frame);
        // Under the line at 2, or directly under the header at 1 when there is no line. Either way
        // it stays above the preview and the thoughts.
        m_column->insertWidget(m_stepLine ? 2 : 1, m_stepList);
    }
}

void ThinkingBubble::settleSteps()
{
    const LaneSteps::Hooks &hooks = LaneSteps::hooks();
    if (!hooks.ended || !m_store)
        return;
    QPointer self(this);
    // The callback may run after the bubble has been deleted, hence the guarded pointer. The state
    // is also tested again at that time, because the bubble may have been given a running lane or
    // a line meanwhile.
    hooks.ended(m_store->scope().path(u"webapi/tasks"_s), [self] {
        // A finished lane shows a line only once one is known: the read may have brought it.
        if (!self || self->m_stepLine || !self->m_lane.finished)
            return;
        self->refreshSteps();
        self->grew();
    });
}

// Deleting the panel also deletes the scroll area, the column, the rows and the earlier button
// inside it, so each pointer into it is cleared here before anything else can use it.
void ThinkingBubble::refreshThoughts()
{
    delete m_panel;
    m_panel = nullptr;
    m_panelScroll = nullptr;
    m_thoughtLines = nullptr;
    m_earlier = nullptr;
    m_earlierLabel = nullptr;
    m_thoughtRows.clear();
    m_thoughtsFrom = 0;
    // The preview marks the section's place. It joins the column on the first call and stays
    // there, merely hidden, while the panel is open. The panel goes in at the preview's index, and
    // deleting the panel lets the preview slide back to it.
    const int at = m_column->indexOf(m_preview) >= 0 ? m_column->indexOf(m_preview) : m_column->count();
    if (!m_expanded) {
        if (m_column->indexOf(m_preview) < 0)
            m_column->insertWidget(at, m_preview);
        m_preview->show();
        return;
    }
    m_preview->hide();
    const QString id = key();
    const qsizetype count = m_lane.summaries.size();
    if (count == 0) {
        auto *empty = new QLabel(m_lane.finished ? L::t(u"לא התקבלו עדכוני פעילות בניסיון הזה."_s,
                                     u"No activity updates were received for this attempt."_s)
                                                 : startedText());
        empty->setFont(TextStyle::footnote());
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        empty->setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
        // As high as the list's scroll area, so the bubble does not jump when the first thought
        // replaces this text.
        empty->setFixedHeight(panelHeight);
        Tint::text(empty, &Skin::dim);
        m_panel = empty;
    } else {
        auto *column = new RuledColumn;
        m_thoughtLines = new QVBoxLayout(column);
        m_thoughtLines->setContentsMargins(12, 0, 0, 0);
        m_thoughtLines->setSpacing(10);
        // The stretch stays the last item and keeps a few thoughts at the top; rows are inserted
        // just before it.
        m_thoughtLines->addStretch(1);
        column->setMinimumHeight(panelHeight);
        m_panelScroll = scroller(column, panelHeight, m_frame);
        m_panelScroll->setObjectName(u"chat.thoughts.scroll."_s + id);
        m_panel = m_panelScroll;
        // With 150 thoughts and a window of 60 the list starts at 90. This must be set before
        // syncThoughts, which calls back here when its own start lies before m_thoughtsFrom; equal
        // values end that loop.
        m_thoughtsFrom = std::max<qsizetype>(0, count - m_thoughtWindow);
        syncThoughts();
    }
    m_panel->setParent(m_frame);
    m_column->insertWidget(at, m_panel);
}

// Moves the window forward without remaking the rows. Say rows 90 to 149 are held and thought 150
// arrives: count is 151 and from is 91, so row 90 is deleted, the 59 others are refreshed, one row
// is added, and the button counts 91 earlier thoughts.
void ThinkingBubble::syncThoughts()
{
    if (!m_expanded)
        return; // the preview shows the latest thought, and the header keeps it
    const qsizetype count = m_lane.summaries.size();
    const qsizetype from = std::max<qsizetype>(0, count - m_thoughtWindow);
    // The panel is made anew when it holds no list, when the list is to empty, or when it should
    // show thoughts before those it holds.
    if (!m_thoughtLines || count == 0 || from < m_thoughtsFrom
        || m_thoughtsFrom + m_thoughtRows.size() > count) {
        refreshThoughts();
        return;
    }
    // Read before the rows change: added rows raise the maximum, and a reader who was at the end
    // would then seem to have scrolled back.
    const bool atEnd
        = m_panelScroll->verticalScrollBar()->value() >= m_panelScroll->verticalScrollBar()->maximum();
    // Thoughts that fell out of the window go; the rest keep their rows and, where the run
    // rewrote one, take its new text.
    while (m_thoughtsFrom < from && !m_thoughtRows.isEmpty()) {
        delete m_thoughtRows.takeFirst();
        ++m_thoughtsFrom;
    }
    // When more thoughts arrive at once than the window holds, all old rows go and the start jumps
    // ahead. Rows 0 to 59 with 200 thoughts now: the loop stops at 60, and this moves the start to
    // 140.
    if (m_thoughtRows.isEmpty())
        m_thoughtsFrom = from;
    for (qsizetype i = 0; i < m_thoughtRows.size(); ++i)
        m_thoughtRows[i]->setRaw(m_lane.summaries.at(m_thoughtsFrom + i));
    QWidget *column = m_thoughtLines->parentWidget();
    for (qsizetype i = m_thoughtsFrom + m_thoughtRows.size(); i < count; ++i) {
        DirectedText *row = activityText(m_lane.summaries.at(i), column);
        m_thoughtLines->insertWidget(m_thoughtLines->count() - 1, row); // above the stretch
        m_thoughtRows.append(row);
        // The column may already be on screen, and a child created then starts out hidden.
        row->show();
    }
    placeEarlierButton(from);
    // A reader who scrolled back stays where they were; otherwise the newest thought shows.
    if (atEnd)
        toEnd(m_panelScroll);
}

// The argument is the index of the first thought shown, which equals the number left out before
// it. Needs m_thoughtLines, so it is called only while the panel holds a list.
void ThinkingBubble::placeEarlierButton(qsizetype hidden)
{
    if (hidden < 1) {
        // Takes the label along, as its child; deleting a null button does nothing.
        delete m_earlier;
        m_earlier = nullptr;
        m_earlierLabel = nullptr;
        return;
    }
    const QString text = L::t(u"מחשבות קודמות ("_s, u"Earlier thoughts ("_s, u"Ранние мысли ("_s)
        + QString::number(hidden) + u')';
    if (!m_earlier) {
        QWidget *column = m_thoughtLines->parentWidget();
        auto *button = new WholeButton(column);
        auto *parts = new QHBoxLayout(button);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(6);
        auto *chevron = new SymbolView(u"chevron.up"_s, 11, [] { return Skins::current().accent; });
        m_earlierLabel = new QLabel;
        m_earlierLabel->setFont(TextStyle::caption());
        Tint::text(m_earlierLabel, &Skin::accent);
        showOnly(chevron);
        showOnly(m_earlierLabel);
        parts->addWidget(chevron);
        parts->addWidget(m_earlierLabel);
        parts->addStretch(1);
        button->setMinimumHeight(buttonSide);
        button->setObjectName(u"chat.thoughts.earlier."_s + key());
        connect(button, &QAbstractButton::clicked, this, &ThinkingBubble::showEarlierThoughts);
        m_thoughtLines->insertWidget(0, button);
        button->show();
        m_earlier = button;
    }
    if (m_earlierLabel->text() != text) {
        m_earlierLabel->setText(text);
        m_earlier->setAccessibleName(text);
    }
}

// Rebuilds the tool rows, for instance when setLane changes the key or syncTools cannot keep them.
// m_openTools is left alone, so addToolRows opens again the rows the user had open.
void ThinkingBubble::refreshTools()
{
    delete m_tools;
    m_tools = nullptr;
    m_toolsScroll = nullptr;
    m_toolLines = nullptr;
    m_toolRows.clear();
    if (m_lane.tools.isEmpty())
        return;
    auto *column = new QWidget;
    m_toolLines = new QVBoxLayout(column);
    m_toolLines->setContentsMargins(0, 0, 0, 6);
    m_toolLines->setSpacing(4);
    m_toolLines->addStretch(1);
    const QString name = u"chat.tools.scroll."_s + key();
    // Up to four tools stand in the bubble at their full height; from five on they share a scroll
    // area of fixed height. Both forms carry the same object name.
    if (m_lane.tools.size() >= scrolledToolsFrom) {
        m_toolsScroll = scroller(column, toolsHeight, m_frame);
        m_toolsScroll->setObjectName(name);
        m_tools = m_toolsScroll;
    } else {
        column->setParent(m_frame);
        column->setObjectName(name);
        m_tools = column;
    }
    // Comes after m_toolLines is set and m_toolRows is cleared: it fills that layout, starting
    // from the number of rows held.
    addToolRows();
    if (m_toolsScroll)
        toEnd(m_toolsScroll);
    m_column->addWidget(m_tools);
}

void ThinkingBubble::syncTools()
{
    const qsizetype count = m_lane.tools.size();
    const qsizetype held = m_toolRows.size();
    // The rows are made anew when there are fewer tools, when the rows start to scroll, or when a
    // step changed its place (a row reports its toggle under the id it was made with).
    bool anew = !m_toolLines || count < held || (held < scrolledToolsFrom && count >= scrolledToolsFrom);
    // Compares ids by position. A tool put in front of the others shifts them all and forces a
    // rebuild, while one added at the end leaves the held rows in place.
    for (qsizetype i = 0; i < held && !anew; ++i)
        anew = m_toolRows[i]->tool().id != m_lane.tools.at(i).id;
    if (anew) {
        refreshTools();
        return;
    }
    const bool atEnd = !m_toolsScroll
        || m_toolsScroll->verticalScrollBar()->value() >= m_toolsScroll->verticalScrollBar()->maximum();
    for (qsizetype i = 0; i < held; ++i)
        m_toolRows[i]->setTool(m_lane.tools.at(i));
    addToolRows();
    // Scrolls only when a tool was added, so a mere change of status does not move the list.
    if (m_toolsScroll && atEnd && count > held)
        toEnd(m_toolsScroll);
}

// Adds rows only for the tools past those already held, which serves both callers: all of them
// after a rebuild, just the new ones after a sync.
void ThinkingBubble::addToolRows()
{
    QWidget *column = m_toolLines->parentWidget();
    for (qsizetype i = m_toolRows.size(); i < m_lane.tools.size(); ++i) {
        const ChatActivity &tool = m_lane.tools.at(i);
        auto *row = new ToolActivityRow(tool, m_openTools.contains(tool.id), column);
        // A copy for the lambda: tool refers into m_lane.tools, which the next setLane replaces.
        const QString id = tool.id;
        connect(row, &ToolActivityRow::toggled, this, [this, id](bool open) { toolToggled(id, open); });
        m_toolLines->insertWidget(m_toolLines->count() - 1, row); // above the stretch
        m_toolRows.append(row);
        row->show();
    }
}

// The header is refreshed for its chevron and spoken state, and refreshThoughts swaps preview and
// panel. The signals follow once the new widgets are in the column, so the list measures the final
// content.
void ThinkingBubble::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    refreshHeader();
    refreshThoughts();
    updatePin();
    if (expanded)
        Q_EMIT expandAsked();
    grew();
}

// Called by the step line through the callback given in refreshSteps; asking for the state it
// already has changes nothing and emits nothing.
void ThinkingBubble::setStepsOpen(bool open)
{
    if (open == m_stepsOpen)
        return;
    m_stepsOpen = open;
    refreshSteps();
    updatePin();
    if (open)
        Q_EMIT expandAsked();
    grew();
}

// Widens the window by 60: with 150 thoughts the start moves from 90 to 30. The panel is remade
// because the new rows go before those held. It keeps its fixed height, so the list need not
// measure again.
void ThinkingBubble::showEarlierThoughts()
{
    m_thoughtWindow += firstWindow;
    refreshThoughts();
}

// Open tools are remembered by id and not by row, so the choice outlives the row widgets.
void ThinkingBubble::toolToggled(const QString &id, bool open)
{
    if (open)
        m_openTools.insert(id);
    else
        m_openTools.remove(id);
    updatePin();
    grew();
}

// Hands the store a reply target made from the task number and the lane's text, then asks it to
// save the composer. Does nothing without a task or once the store is gone.
void ThinkingBubble::continueTask()
{
    const std::optional<qint64> number = task(m_lane);
    if (!number || !m_store)
        return;
    m_store->setReplyTo(ChatMessage::taskTarget(*number, m_lane.text));
    m_store->saveComposer();
}

// Does not set m_cancelling itself: the flag comes back through setLane, which then disables the
// button.
void ThinkingBubble::stop()
{
    const std::optional<qint64> number = task(m_lane);
    if (!number || !m_store || m_cancelling)
        return;
    // The bubble shows the stop only through the store's state; a failure is the store's banner.
    const auto stopping = [](QPointer<ChatStore> store, qint64 task) -> QCoro::Task<> {
        // The coroutine gets the store and number as parameters, which are copied into its frame.
        // Captures would live in the lambda, which is gone once stop returns while the request may
        // still be waiting.
        try {
            if (store)
                co_await store->cancelTask(task);
        } catch (const std::exception &error) {
            qWarning("stopping a task failed: %s", error.what());
        }
    };
    // Tied to the application and not to this bubble, which may be deleted before the request
    // ends.
    QCoro::connect(stopping(m_store, *number), qApp, [] {});
}

// Emits only when the combined answer changes: with the thoughts and one tool open, closing the
// thoughts leaves the bubble pinned and sends nothing.
void ThinkingBubble::updatePin()
{
    const bool pinned = m_expanded || m_stepsOpen || !m_openTools.isEmpty();
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    Q_EMIT pinChanged(pinned);
}

// updateGeometry reaches a parent layout, the signal reaches a list that measures rows itself.
void ThinkingBubble::grew()
{
    updateGeometry();
    Q_EMIT heightChanged();
}

int ThinkingBubble::heightForWidth(int width) const
{
    // A layout without any part that wraps answers -1: its height does not depend on the width.
    const int height = layout()->totalHeightForWidth(width);
    return height >= 0 ? height : layout()->totalSizeHint().height();
}

QSize ThinkingBubble::sizeHint() const
{
    return layout()->sizeHint();
}

// Children post a layout request when their own size needs change, so this also reports growth
// that did not pass through grew. The base class must still get the event.
bool ThinkingBubble::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        Q_EMIT heightChanged();
    return QWidget::event(event);
}
