#include "chat/timeline/thinking_bubble.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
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
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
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

// The bubble's panel: 70 % of the skin's panel colour, round corners.
class Panel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().panel.opacity(0.7).resolve());
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }
};

void showOnly(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString startedText()
{
    return L::t(u"המשימה התחילה. עדכוני הפעילות יופיעו כאן."_s,
        u"Task started. Activity updates will appear here."_s);
}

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
    content->setAutoFillBackground(false);
    return area;
}

// Shown first at its end, once its content is laid out.
void toEnd(QScrollArea *area)
{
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

QString ThinkingBubble::title(const ChatLane &lane)
{
    return lane.finished ? archivedTitle(lane.outcome)
                         : L::t(u"עובד על זה…"_s, u"Working on it…"_s, u"Работаю…"_s);
}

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

std::optional<qint64> ThinkingBubble::task(const ChatLane &lane)
{
    const std::optional<qint64> number = lane.taskNumber();
    if (number && *number >= 1)
        return number;
    return std::nullopt;
}

ThinkingBubble::ThinkingBubble(ChatStore &store, const ChatLane &lane, bool cancelling, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_lane(lane)
    , m_cancelling(cancelling)
    , m_frame(new Panel(this))
    , m_column(new QVBoxLayout(m_frame))
    , m_titleButton(new WholeButton)
    , m_chevron(new SymbolView(u"chevron.right"_s, 12, [] { return Skins::current().dim; }))
    , m_title(new QLabel)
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
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_label);
    titleRow->addWidget(m_countdown);
    for (QWidget *part : {static_cast<QWidget *>(m_chevron), static_cast<QWidget *>(m_title),
             static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_countdown)})
        showOnly(part);
    m_titleButton->setMinimumHeight(buttonSide);
    m_title->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium));
    m_label->setFont(TextStyle::caption2());
    // Digits of equal width, so a ticking countdown does not shake the header.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(TextStyle::caption2().pixelSize());
    m_countdown->setFont(digits);
    for (QLabel *text : {m_title, m_label, m_countdown}) {
        text->setTextFormat(Qt::PlainText);
        Tint::text(text, &Skin::dim);
    }
    connect(m_titleButton, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });

    m_continue->setFrame({buttonSide, buttonSide});
    connect(m_continue, &QAbstractButton::clicked, this, &ThinkingBubble::continueTask);
    m_trigger->setFrame({36, buttonSide});
    m_trigger->setAccessibleName(TaskThread::buttonLabel());
    m_trigger->setToolTip(TaskThread::buttonTitle());
    connect(m_trigger, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<qint64> number = task(m_lane); number && m_store)
            TaskTriggerSheet::open(this, *m_store, *number);
    });
    m_stop->setFrame({buttonSide, buttonSide});
    connect(m_stop, &QAbstractButton::clicked, this, &ThinkingBubble::stop);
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
    m_previewText->setFixedHeight(2 * QFontMetrics(TextStyle::footnote()).lineSpacing());
    Tint::text(m_previewText, &Skin::dim);
    m_preview->setAccessibleDescription(
        L::t(u"פותח את תהליך החשיבה"_s, u"Opens the thinking"_s, u"Открывает ход мыслей"_s));
    connect(m_preview, &QAbstractButton::clicked, this, [this] { setExpanded(true); });

    refreshHeader();
    refreshSteps();
    refreshThoughts();
    refreshTools();
}

void ThinkingBubble::setLane(const ChatLane &lane, bool cancelling)
{
    if (lane == m_lane && cancelling == m_cancelling)
        return;
    const bool thoughts = lane.summaries != m_lane.summaries || lane.finished != m_lane.finished;
    const bool tools = lane.tools != m_lane.tools;
    const bool steps = lane.finished != m_lane.finished || lane.id != m_lane.id || lane.label != m_lane.label;
    m_lane = lane;
    m_cancelling = cancelling;
    refreshHeader();
    if (steps)
        refreshSteps();
    if (thoughts)
        refreshThoughts();
    if (tools)
        refreshTools();
    grew();
}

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
    m_trigger->setObjectName(u"chat.card.trigger."_s + (number ? QString::number(*number) : QString()));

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
    m_mark->setFixedSize(m_mark->currentWidget()->sizeHint());

    const QString stopText = m_cancelling ? Word::of(u"cancelling"_s)
                                          : L::t(u"בטל משימה"_s, u"Cancel task"_s, u"Отменить задачу"_s);
    m_stop->setVisible(!m_lane.finished && number.has_value());
    m_stop->setEnabled(!m_cancelling);
    m_stop->setObjectName(u"chat.stop."_s + id);
    m_stop->setAccessibleName(stopText);
    m_stop->setToolTip(stopText);

    const QString latest
        = m_lane.summaries.isEmpty() ? startedText() : m_lane.summaries.last().left(previewCharacters);
    m_previewText->setText(Markup::shown(latest).text);
    m_preview->setObjectName(u"chat.progress."_s + id);
    m_preview->setAccessibleName(m_previewText->text());
}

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
            m_stepLine = new QWidget(m_frame);
            m_stepLine->setFixedHeight(LaneSteps::lineHeight);
        }
        m_column->insertWidget(1, m_stepLine);
    }
    delete m_stepList;
    m_stepList = nullptr;
    if (m_stepsOpen && hooks.list && m_store) {
        m_stepList = hooks.list(number, m_lane.id, m_store->scope(), m_frame);
        m_column->insertWidget(m_stepLine ? 2 : 1, m_stepList);
    }
}

void ThinkingBubble::refreshThoughts()
{
    delete m_panel;
    m_panel = nullptr;
    m_panelScroll = nullptr;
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
        empty->setFixedHeight(panelHeight);
        Tint::text(empty, &Skin::dim);
        m_panel = empty;
    } else {
        auto *column = new RuledColumn;
        auto *lines = new QVBoxLayout(column);
        lines->setContentsMargins(12, 0, 0, 0);
        lines->setSpacing(10);
        const qsizetype hidden = count - m_thoughtWindow;
        if (hidden >= 1) {
            auto *button = new WholeButton(column);
            auto *parts = new QHBoxLayout(button);
            parts->setContentsMargins(0, 0, 0, 0);
            parts->setSpacing(6);
            auto *chevron = new SymbolView(u"chevron.up"_s, 11, [] { return Skins::current().accent; });
            const QString text = L::t(u"מחשבות קודמות ("_s, u"Earlier thoughts ("_s, u"Ранние мысли ("_s)
                + QString::number(hidden) + u')';
            auto *label = new QLabel(text);
            label->setFont(TextStyle::caption());
            Tint::text(label, &Skin::accent);
            showOnly(chevron);
            showOnly(label);
            parts->addWidget(chevron);
            parts->addWidget(label);
            parts->addStretch(1);
            button->setMinimumHeight(buttonSide);
            button->setObjectName(u"chat.thoughts.earlier."_s + id);
            button->setAccessibleName(text);
            connect(button, &QAbstractButton::clicked, this, &ThinkingBubble::showEarlierThoughts);
            lines->addWidget(button);
        }
        for (qsizetype i = std::max<qsizetype>(0, hidden); i < count; ++i)
            lines->addWidget(activityText(m_lane.summaries.at(i), column));
        lines->addStretch(1);
        column->setMinimumHeight(panelHeight);
        m_panelScroll = scroller(column, panelHeight, m_frame);
        m_panelScroll->setObjectName(u"chat.thoughts.scroll."_s + id);
        toEnd(m_panelScroll);
        m_panel = m_panelScroll;
    }
    m_panel->setParent(m_frame);
    m_column->insertWidget(at, m_panel);
}

void ThinkingBubble::refreshTools()
{
    delete m_tools;
    m_tools = nullptr;
    m_toolsScroll = nullptr;
    m_toolRows.clear();
    if (m_lane.tools.isEmpty())
        return;
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 6);
    rows->setSpacing(4);
    for (const ChatActivity &tool : m_lane.tools) {
        auto *row = new ToolActivityRow(tool, m_openTools.contains(tool.id), column);
        const QString id = tool.id;
        connect(row, &ToolActivityRow::toggled, this, [this, id](bool open) { toolToggled(id, open); });
        rows->addWidget(row);
        m_toolRows.append(row);
    }
    rows->addStretch(1);
    const QString name = u"chat.tools.scroll."_s + key();
    if (m_lane.tools.size() >= scrolledToolsFrom) {
        m_toolsScroll = scroller(column, toolsHeight, m_frame);
        m_toolsScroll->setObjectName(name);
        toEnd(m_toolsScroll);
        m_tools = m_toolsScroll;
    } else {
        column->setParent(m_frame);
        column->setObjectName(name);
        m_tools = column;
    }
    m_column->addWidget(m_tools);
}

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

void ThinkingBubble::showEarlierThoughts()
{
    m_thoughtWindow += firstWindow;
    refreshThoughts();
}

void ThinkingBubble::toolToggled(const QString &id, bool open)
{
    if (open)
        m_openTools.insert(id);
    else
        m_openTools.remove(id);
    updatePin();
    grew();
}

void ThinkingBubble::continueTask()
{
    const std::optional<qint64> number = task(m_lane);
    if (!number || !m_store)
        return;
    m_store->setReplyTo(ChatMessage::taskTarget(*number, m_lane.text));
    m_store->saveComposer();
}

void ThinkingBubble::stop()
{
    const std::optional<qint64> number = task(m_lane);
    if (!number || !m_store || m_cancelling)
        return;
    // The bubble shows the stop only through the store's state; a failure is the store's banner.
    const auto stopping = [](QPointer<ChatStore> store, qint64 task) -> QCoro::Task<> {
        try {
            if (store)
                co_await store->cancelTask(task);
        } catch (const std::exception &error) {
            qWarning("stopping a task failed: %s", error.what());
        }
    };
    QCoro::connect(stopping(m_store, *number), qApp, [] {});
}

void ThinkingBubble::updatePin()
{
    const bool pinned = m_expanded || m_stepsOpen || !m_openTools.isEmpty();
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    Q_EMIT pinChanged(pinned);
}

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

bool ThinkingBubble::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        Q_EMIT heightChanged();
    return QWidget::event(event);
}
