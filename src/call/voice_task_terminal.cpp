/*
 * Shows one task step of a call as a card: title, phase, a scrolling log of its events and, once
 * it has ended, the detail and a link to the task page. setStep is the way in: it compares the new
 * step with the stored one, stores it, then updates the widgets. The log holds no events of its
 * own but reads them from m_step through callbacks, so the step must be stored before the log is
 * reloaded. Tones and tags are derived from the state and phase words.
 */
#include "call/voice_task_terminal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "call/call_log.h"
#include "call/tone_square.h"
#include "core/chat_scope.h"
#include "core/lang.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/tasks/task_detail.h"

using namespace Qt::StringLiterals;

namespace taskTerminal {

// The result link: a whole row that pushes the task page.
class ResultLink final : public QAbstractButton
{
public:
    // The look comes from the child label and arrow, both transparent for the mouse so that the
    // whole row takes the click.
    explicit ResultLink(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(L::t(u"התוצאה המלאה"_s, u"Open full result"_s, u"Полный результат"_s));
        label->setFont(TextStyle::semibold(TextStyle::caption()));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        Tint::text(label, &Skin::accent);
        auto *arrow = new SymbolView(u"arrow.up.right"_s, 12, [] { return Skins::current().accent; });
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(arrow);
        // Never painted, since paintEvent is empty; setStep reads this text back for the
        // accessible name.
        setText(label->text());
    }
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo({0, 44}); }

protected:
    void paintEvent(QPaintEvent *) override { }
};

} // namespace taskTerminal

VoiceTaskEventRow::VoiceTaskEventRow(QWidget *parent)
    : QWidget(parent)
    , m_tag(new QLabel)
    , m_time(new QLabel)
    , m_text(new DirectedText)
{
    // Tag on the left and time on the right in every interface language.
    setLayoutDirection(Qt::LeftToRight);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 9, 0, 0);
    stack->setSpacing(5);
    auto *top = new QHBoxLayout;
    m_tag->setFont(TextStyle::monospaced(TextStyle::system(9, QFont::DemiBold)));
    m_time->setFont(TextStyle::monospaced(TextStyle::system(9)));
    Tint::text(m_time, &Skin::faint);
    top->addWidget(m_tag);
    top->addStretch(1);
    top->addWidget(m_time);
    stack->addLayout(top);
    m_text->setFont(TextStyle::monospaced(TextStyle::caption()));
    m_text->setTone([] { return Skins::current().dim; });
    stack->addWidget(m_text);
    stack->addSpacing(9);
    // The divider under every row, the last one too.
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    Tint::text(divider, &Skin::line);
    // Autofill paints in the colour of the background role. Pointing that role at the text colour
    // lets Tint::text colour a plain widget as a line.
    divider->setBackgroundRole(QPalette::WindowText);
    stack->addWidget(divider);
}

void VoiceTaskEventRow::setEvent(const Call::Event &event)
{
    m_event = event;
    m_tag->setText(tag(event.phase));
    Tint::text(m_tag, tagTone(event.phase));
    // Converted to local time first, then written in the short form of the default locale.
    m_time->setText(QLocale().toString(event.time.toLocalTime().time(), QLocale::ShortFormat));
    m_text->setRaw(event.text);
}

// The words are the same in every language, and tagTone compares against them: a word changed here
// must be changed there as well.
QString VoiceTaskEventRow::tag(const QString &phase)
{
    if (phase == u"tool_started"_s)
        return u"TOOL START"_s;
    if (phase == u"tool_completed"_s)
        return u"TOOL DONE"_s;
    // Three kinds of failure share one tag, and through it one tone.
    if (phase == u"tool_failed"_s || phase == u"agent_failed"_s || phase == u"task_failed"_s)
        return u"ERROR"_s;
    if (phase == u"agent_result"_s)
        return u"RESULT"_s;
    if (phase == u"agent_merged"_s)
        return u"RETURNED TO VOICE"_s;
    if (phase == u"task_created"_s)
        return u"REQUEST"_s;
    // Any other phase, known or not, counts as progress, so each event gets a tag.
    return u"PROGRESS"_s;
}

Tone VoiceTaskEventRow::tagTone(const QString &phase)
{
    // Goes by the tag and not the phase, so the phases are grouped in one place: "agent_failed"
    // becomes "ERROR" and then pink.
    const QString word = tag(phase);
    if (word == u"ERROR"_s)
        return Ink::pink();
    if (word == u"RESULT"_s || word == u"RETURNED TO VOICE"_s)
        return Ink::green();
    return Skins::current().accent;
}

VoiceTaskTerminal::VoiceTaskTerminal(QWidget *parent)
    : Card(parent)
    , m_icon(new ToneSquare(36, 10, 0.12))
    , m_symbol(new SymbolView(
          u"terminal"_s, 17, [] { return Skins::current().accent; }, m_icon))
    , m_title(new QLabel)
    , m_phase(new QLabel)
    , m_count(new QLabel)
    , m_detail(new DirectedText)
    , m_link(new taskTerminal::ResultLink)
{
    content()->setSpacing(12);
    // The symbol is a child of the icon and in no layout, so it is centred by hand: (36 - 17) / 2
    // is 9 in whole numbers. Both sizes repeat those given to the constructors above and must
    // change with them.
    m_symbol->move((36 - 17) / 2, (36 - 17) / 2);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    m_title->setFont(TextStyle::semibold(TextStyle::subheadline()));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    Tint::text(m_title, &Skin::text);
    m_phase->setFont(TextStyle::caption());
    m_phase->setTextFormat(Qt::PlainText);
    texts->addWidget(m_title);
    texts->addWidget(m_phase);
    m_count->setFont(TextStyle::monospaced(TextStyle::caption2()));
    Tint::text(m_count, &Skin::dim);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    header->addLayout(texts, 1);
    header->addWidget(m_count, 0, Qt::AlignTop);
    content()->addLayout(header);

    // The callbacks look into m_step each time they run and keep no copy. They capture this, and a
    // row number is valid only for the events stored at that moment.
    CallLogRows rows;
    rows.count = [this] { return int(m_step.events.size()); };
    rows.key = [this](int row) { return m_step.events.at(row).id; };
    rows.hash = [this](int row) { return qHash(m_step.events.at(row).text); };
    rows.fill = [this](int row, QWidget *reused, QWidget *parent) -> QWidget * {
        // The cast relies on reused rows being ones that this callback made earlier.
        auto *line = reused ? static_cast<VoiceTaskEventRow *>(reused) : new VoiceTaskEventRow(parent);
        line->setEvent(m_step.events.at(row));
        return line;
    };
    m_log = new CallLog(std::move(rows), 0, 10);
    m_log->setBoxHeight(184);
    content()->addWidget(m_log);

    m_detail->setFont(TextStyle::caption());
    m_detail->setTone([] { return Skins::current().dim; });
    m_detail->setLineLimit(5);
    content()->addWidget(m_detail);
    content()->addWidget(m_link);
    // Hidden until a step that has ended arrives.
    m_detail->hide();
    m_link->hide();
    connect(m_link, &QAbstractButton::clicked, this, &VoiceTaskTerminal::openTask);
}

void VoiceTaskTerminal::setStep(const Call::Step &step)
{
    // Without the flag, a first step equal to the default-constructed m_step would be taken for a
    // repeat and never shown.
    if (m_filled && step == m_step)
        return;
    const bool first = !m_filled;
    // The old count and the comparison must be taken before m_step is overwritten; afterwards both
    // would compare the new step with itself.
    const qsizetype before = m_step.events.size();
    const bool eventsChanged = first || step.events != m_step.events;
    m_filled = true;
    m_step = step;

    setObjectName(u"voice.task."_s + step.id);
    const Tone tone = stateTone(step.state);
    m_icon->setTone(tone);
    // The tone is captured by value, so the symbol keeps this step's tone until the next setStep.
    m_symbol->setTone([tone] { return tone; });
    m_title->setText(step.title);
    m_title->setAccessibleDescription(step.phase);
    m_phase->setText(step.phase);
    m_phase->setObjectName(u"voice.task.status."_s + step.id);
    Tint::text(m_phase, tone);
    m_count->setText(QString::number(step.events.size()));

    const bool ended = step.state == u"done"_s || step.state == u"failed"_s;
    m_detail->setObjectName(u"voice.task.detail."_s + step.id);
    // While the step runs, the detail keeps its old text, which can't be seen because the widget
    // is hidden.
    if (ended)
        m_detail->setRaw(step.detail);
    m_detail->setVisible(ended);
    m_link->setObjectName(u"voice.task.result."_s + step.taskID);
    m_link->setAccessibleName(m_link->text());
    // Needs an id as well as an end, because the page is opened by it.
    m_link->setVisible(ended && !step.taskID.isEmpty());

    // Reloading comes before scrolling, so that the end scrolled to includes the new rows.
    if (eventsChanged)
        m_log->reload();
    // Later steps scroll when the number of events differs. Going from 4 to 5 moves to the end; a
    // changed text among 5 reloads the log but leaves the position alone.
    if (first)
        m_log->scrollToEnd(false);
    else if (step.events.size() != before)
        m_log->scrollToEnd(true);
}

Tone VoiceTaskTerminal::stateTone(const QString &state)
{
    if (state == u"failed"_s)
        return Ink::pink();
    if (state == u"done"_s)
        return Ink::green();
    return Skins::current().accent;
}

// Ids with a known prefix pass unchanged, others get "p-": "w-42" stays "w-42" and "42" becomes
// "p-42".
QString VoiceTaskTerminal::taskPageId(const QString &taskID)
{
    if (taskID.startsWith(u"p-"_s) || taskID.startsWith(u"w-"_s))
        return taskID;
    return u"p-"_s + taskID;
}

void VoiceTaskTerminal::openTask()
{
    // An empty id would otherwise become "p-" and open a page for no task.
    if (m_step.taskID.isEmpty())
        return;
    const QString id = taskPageId(m_step.taskID);
    // Tasks live in the main conversation whichever chat the call belongs to.
    if (PageStack *stack = PageStack::of(this))
        stack->push(new TaskDetail(id, ChatScope {}, QString()), TaskDetail::title(), u"task"_s);
    // Sent whether or not a page stack was found, with the prefixed id and not the step's raw one.
    Q_EMIT taskOpened(id);
}
