/*
 * Checks the call page's cards one at a time against states written by hand, with no Call and no
 * service behind them. A test edits m_state and calls publish(), which hands it to the source that
 * the sections draw from; terminals and single answer cards take their record directly through
 * setStep or setAnswer. Holder puts a card in a shown window, because visibility, scroll ranges
 * and timers depend on one. Layouts run late, so scroll checks wait, and a claim that a log stayed
 * put comes after settled(). Motion is reduced unless a test about easing or glow turns it on.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "app/segmented_picker.h"
#include "call/call.h"
#include "call/call_card_sections.h"
#include "call/call_card_source.h"
#include "call/call_console.h"
#include "call/call_log.h"
#include "call/fast_answer_parts.h"
#include "call/lightning_search_card.h"
#include "call/voice_card.h"
#include "call/voice_fast_answer_card.h"
#include "call/voice_memory_card.h"
#include "call/voice_task_terminal.h"
#include "call/voice_trace_card.h"
#include "call/voice_tuning.h"
#include "core/clock.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/spinner.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "support/address_catcher.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "work/tasks/task_detail.h"

using namespace Qt::StringLiterals;

namespace callCards {

// A fixed start plus whole seconds, so times are the same in each run. The cast comes before the
// multiplication, which in plain int would overflow from about 2.1 million seconds.
QDateTime at(int second)
{
    return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(second) * 1000);
}

// Id, text and time all follow from the index, so two lists that share an index share that event
// exactly.
Call::Event event(int index, QString phase = u"SERVER"_s)
{
    return {u"e"_s + QString::number(index), std::move(phase), u"Event number "_s + QString::number(index),
        at(index)};
}

// Overlapping ranges model a capped list: events(1, 200) is events(0, 200) without e0 and with
// e200 at its end.
QList<Call::Event> events(int first, int count)
{
    QList<Call::Event> list;
    for (int i = first; i < first + count; ++i)
        list.append(event(i));
    return list;
}

// A window of a phone's width that holds a card, as the call page's column does.
class Holder
{
public:
    // The layout makes the window the card's parent, so the window deletes it; that is why tests
    // create cards with new and do not delete them. The stretch takes the spare height, leaving
    // the card at its own.
    explicit Holder(QWidget *card)
    {
        auto *column = new QVBoxLayout(&m_window);
        column->addWidget(card);
        column->addStretch(1);
        m_window.resize(420, 900);
        m_window.show();
        // Runs the show and first layout, so a test can ask about visibility right after making a
        // Holder.
        QCoreApplication::processEvents();
    }
    QWidget &window() { return m_window; }

private:
    QWidget m_window;
};

QScrollBar *bar(CallLog *log)
{
    return log->scroller()->verticalScrollBar();
}

// A log too short to scroll has value and maximum both at 0; without the first condition it would
// count as being at its end.
bool atEnd(CallLog *log)
{
    return bar(log)->maximum() > 0 && bar(log)->value() == bar(log)->maximum();
}

// The log has taken its rows: the layouts posted for them have run and its column stands at the
// height its rows make. A check that the log stayed put comes after this.
bool settled(CallLog *log)
{
    // Sends the pending layout requests on each try instead of hoping the loop gets to them. False
    // means that the heights did not come to agree in time.
    return waitUntil([log] {
        QCoreApplication::sendPostedEvents();
        const QWidget *column = log->column();
        return column->height() == column->sizeHint().height();
    });
}

class CallCardsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        L::setCurrent(L::Language::En);
        Motion::setReduced(true); // scrolls jump, so a test need not wait out an ease
    }
    void TearDown() override { Motion::setReduced(false); }

    // Outlives the cards: those sit in windows that are locals of a test body, and the fixture
    // goes only after the body has ended.
    CallCardSource m_source;
    Call::State m_state;
    // Cards see nothing of m_state until this runs, so several edits can reach them as one change.
    void publish() { m_source.set(m_state); }
};

// Defined further down with the fast answers; the easing test needs it earlier.
Call::FastAnswer answer(QString id, QString state);

// --- Live trace card ------------------------------------------------------------------------

TEST_F(CallCardsTest, TraceFollowsNewEventsUntilTheCapHoldsTheCount)
{
    auto *card = new VoiceTraceCard(&m_source);
    Holder holder(card);
    auto *count = card->findChild<QLabel *>(u"voice.trace.count"_s);
    auto *placeholder = card->findChild<QLabel *>(u"voice.trace.placeholder"_s);
    ASSERT_TRUE(count && placeholder);
    EXPECT_EQ(count->text(), u"0"_s);
    EXPECT_TRUE(placeholder->isVisible());
    // An empty log is 64 high, just for its placeholder; with events it takes 180.
    EXPECT_EQ(card->log()->height(), 64);

    m_state.trace = events(0, 50);
    publish();
    EXPECT_TRUE(waitUntil([&] { return atEnd(card->log()); }));
    EXPECT_EQ(count->text(), u"50"_s);
    EXPECT_FALSE(placeholder->isVisible());
    EXPECT_EQ(card->log()->height(), 180);
    // Only rows in view are widgets.
    EXPECT_LT(card->log()->column()->findChildren<VoiceTraceRow *>().size(), 30);

    m_state.trace = events(0, 200);
    publish();
    ASSERT_TRUE(settled(card->log()));
    EXPECT_TRUE(waitUntil([&] { return atEnd(card->log()); }));
    // follows() counts the jumps to the end. An unchanged count proves that none happened, which
    // the scroll position alone could not.
    const int follows = card->log()->follows();
    // triggerAction also sends the signal that a user's own move sends; setValue would not.
    bar(card->log())->triggerAction(QAbstractSlider::SliderToMinimum); // the user reads back
    // The engine drops the oldest for the newest: the count holds at 200 and the log stays put.
    m_state.trace = events(1, 200);
    // The list differs but its size is still 200, so nothing counts as new to follow.
    publish();
    ASSERT_TRUE(settled(card->log()));
    EXPECT_EQ(count->text(), u"200"_s);
    EXPECT_EQ(card->log()->follows(), follows);
    EXPECT_EQ(bar(card->log())->value(), 0);
}

TEST_F(CallCardsTest, TraceFoldsAwayKeepsCountingAndUnfoldsAtItsTop)
{
    auto *card = new VoiceTraceCard(&m_source);
    Holder holder(card);
    auto *toggle = card->findChild<QAbstractButton *>(u"voice.trace.toggle"_s);
    auto *count = card->findChild<QLabel *>(u"voice.trace.count"_s);
    ASSERT_TRUE(toggle && count);
    EXPECT_EQ(toggle->accessibleName(), u"Hide activity"_s);
    // With reduced motion the log is hidden at once, so the next line needs no wait.
    toggle->click();
    EXPECT_FALSE(card->log()->isVisible());
    EXPECT_EQ(toggle->accessibleName(), u"Show activity"_s);
    const int follows = card->log()->follows();
    // The count label must go on while the log is folded, or the header would show an old number.
    m_state.trace = events(0, 80);
    publish();
    EXPECT_EQ(count->text(), u"80"_s);
    EXPECT_EQ(card->log()->follows(), follows); // folded: nothing to follow
    toggle->click();
    ASSERT_TRUE(waitUntil([&] { return card->log()->isVisible(); }));
    // Settled first: an unfolded log that has not laid out its rows has a value of 0 anyway, and
    // the check would prove nothing.
    ASSERT_TRUE(settled(card->log()));
    EXPECT_EQ(bar(card->log())->value(), 0);
}

TEST_F(CallCardsTest, FoldingAndTheNewestAnswerEaseWhenMotionIsOn)
{
    Motion::setReduced(false);
    // Published before the cards exist, so they have to pick the state up when they are built.
    m_state.trace = events(0, 20);
    publish();
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *lightning = new LightningSection(&m_source);
    auto *card = new VoiceTraceCard(&m_source);
    column->addWidget(lightning);
    column->addWidget(card);
    Holder holder(page);
    auto *toggle = card->findChild<QAbstractButton *>(u"voice.trace.toggle"_s);
    toggle->click();
    EXPECT_TRUE(card->log()->isVisible()); // still folding
    ASSERT_TRUE(waitUntil([&] { return !card->log()->isVisible(); }));
    toggle->click();
    // The height comes back to the full 180 at the end of the ease, not to some height it passed
    // on the way.
    ASSERT_TRUE(waitUntil([&] { return card->log()->height() == 180; }));

    m_state.fastAnswers = {answer(u"a"_s, u"running"_s)};
    publish();
    EXPECT_TRUE(lightning->isVisible());
    // The section slides in by raising its maximum height, so early on that limit is below what
    // its card asks for.
    EXPECT_LT(lightning->maximumHeight(), lightning->card()->sizeHint().height()); // sliding in
    // At the end the limit has to be lifted altogether, or the section would clip a card that
    // grows later.
    ASSERT_TRUE(waitUntil([&] { return lightning->maximumHeight() == QWIDGETSIZE_MAX; }));
    m_state.fastAnswers.clear();
    publish();
    // Sliding out keeps the section visible for a while after the list is empty, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !lightning->isVisible(); }));
}

TEST_F(CallCardsTest, TraceLinesReadLeftToRightInHebrew)
{
    L::setCurrent(L::Language::He);
    // The application's direction is set before the card is built, so the card mirrors itself,
    // while its rows must keep their own direction.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    m_state.trace = {event(1, u"WARN"_s)};
    publish();
    auto *card = new VoiceTraceCard(&m_source);
    Holder holder(card);
    // Rows are made for the part in view once the log is laid out, so they may not be there right
    // after show.
    ASSERT_TRUE(waitUntil([&] { return !card->findChildren<VoiceTraceRow *>().isEmpty(); }));
    const auto rows = card->findChildren<VoiceTraceRow *>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(card->layoutDirection(), Qt::RightToLeft);
    // The fixture's TearDown resets only the motion switch, so the direction has to be put back
    // here.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    L::setCurrent(L::Language::En);
}

// --- Task terminals ---------------------------------------------------------------------------

Call::Step step(QString state, int eventCount, QString taskID = {})
{
    Call::Step step;
    // A fixed id, which is why the object names looked up in these tests end in call-1.
    step.id = u"call-1"_s;
    step.title = u"Flights to Lisbon"_s;
    // Reads state before the next line moves it away; in the other order the comparison would meet
    // a moved-from string.
    step.phase = state == u"done"_s ? u"Complete"_s : u"Working"_s;
    step.state = std::move(state);
    // Filled in for any state, so when a terminal hides its detail, the state is the reason and
    // not a missing text.
    step.detail = u"Three fares, the cheapest **94 €**."_s;
    step.taskID = std::move(taskID);
    for (int i = 0; i < eventCount; ++i)
        step.events.append(event(i, u"tool_started"_s));
    return step;
}

TEST_F(CallCardsTest, TerminalOpensAtItsNewestEventAndFollowsTheCountOnly)
{
    auto *terminal = new VoiceTaskTerminal;
    Holder holder(terminal);
    terminal->setStep(step(u"running"_s, 30));
    EXPECT_TRUE(waitUntil([&] { return atEnd(terminal->log()); }));
    EXPECT_EQ(terminal->objectName(), u"voice.task.call-1"_s);
    EXPECT_EQ(terminal->log()->height(), 184);

    Call::Step grown = step(u"running"_s, 60);
    // Scrolled back before the list grows from 30 to 60 events: a higher count takes the reader to
    // the end even from the top.
    bar(terminal->log())->triggerAction(QAbstractSlider::SliderToMinimum);
    terminal->setStep(grown);
    EXPECT_TRUE(waitUntil([&] { return atEnd(terminal->log()); }));
    const int follows = terminal->log()->follows();
    // At the cap of 60 a new event replaces the oldest: the count holds and the log stays.
    bar(terminal->log())->triggerAction(QAbstractSlider::SliderToMinimum);
    // Removes e0 and adds e60, so the size stays 60 though the last event is another. A terminal
    // that compared events instead of counts would follow here.
    grown.events.removeFirst();
    grown.events.append(event(60, u"tool_completed"_s));
    terminal->setStep(grown);
    ASSERT_TRUE(settled(terminal->log()));
    EXPECT_EQ(terminal->log()->follows(), follows);
    EXPECT_EQ(bar(terminal->log())->value(), 0);
}

TEST_F(CallCardsTest, TerminalShowsItsResultOnceEndedAndItsLinkOnceNamed)
{
    auto *terminal = new VoiceTaskTerminal;
    Holder holder(terminal);
    // Not started and not ended: the detail widget exists but stays hidden, and the status shows
    // the step's phase.
    terminal->setStep(step(u"queued"_s, 0));
    auto *detail = terminal->findChild<QWidget *>(u"voice.task.detail.call-1"_s);
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->isVisible());
    EXPECT_EQ(terminal->findChild<QLabel *>(u"voice.task.status.call-1"_s)->text(), u"Working"_s);

    terminal->setStep(step(u"done"_s, 2));
    EXPECT_TRUE(detail->isVisible());
    // With no task named the object name would end at the dot. Either no button or a hidden one
    // will do.
    auto *link = terminal->findChild<QAbstractButton *>(u"voice.task.result."_s);
    EXPECT_TRUE(!link || !link->isVisible()); // no task named: no link

    // A failure ends a task as much as a success does, so its result shows as well, now with a
    // link to task 42.
    terminal->setStep(step(u"failed"_s, 2, u"42"_s));
    link = terminal->findChild<QAbstractButton *>(u"voice.task.result.42"_s);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isVisible());
    // The pointer found above is used again, so this also relies on the terminal hiding its button
    // and not deleting it.
    terminal->setStep(step(u"running"_s, 2, u"42"_s)); // moved back: the result goes again
    EXPECT_FALSE(link->isVisible());
    EXPECT_FALSE(detail->isVisible());
}

// The id a step carries and the id of the page its link should open, which are not the same for
// numbered tasks.
struct LinkPageCase
{
    const char *name;
    QString taskID;
    QString page;
};
// Needs neither the source nor the fixture above, as a terminal takes its step directly.
class TerminalLink : public testing::TestWithParam<LinkPageCase>
{
};

TEST_P(TerminalLink, PushesTheTaskPageOverTheCallPageInTheMainChat)
{
    auto *terminal = new VoiceTaskTerminal;
    auto *root = new QWidget;
    auto *column = new QVBoxLayout(root);
    column->addWidget(terminal);
    // The terminal sits inside the stack's root page, since its link is expected to push onto the
    // stack around it.
    PageStack stack(root, u"Voice"_s, u"voice"_s);
    stack.resize(420, 900);
    stack.show();
    terminal->setStep(step(u"done"_s, 1, GetParam().taskID));
    // Taken down by the signal, so the test sees both effects of one click: the signal and the new
    // page must name the same id.
    QString opened;
    QObject::connect(
        terminal, &VoiceTaskTerminal::taskOpened, terminal, [&](const QString &id) { opened = id; });
    auto *link = terminal->findChild<QAbstractButton *>(u"voice.task.result."_s + GetParam().taskID);
    ASSERT_TRUE(link);
    link->click();
    EXPECT_EQ(opened, GetParam().page);
    // The depth counts the pages over the root, so one push makes it 1.
    ASSERT_EQ(stack.depth(), 1);
    // Null if the page on top is of another kind, which the next assert catches.
    auto *page = qobject_cast<TaskDetail *>(stack.current());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id(), GetParam().page);
    stack.pop(); // the way back
    EXPECT_EQ(stack.current(), root);
}

// A plain number gains a prefix, 42 becoming p-42, while a run's id such as w-7 is passed on as it
// is.
INSTANTIATE_TEST_SUITE_P(Ids, TerminalLink,
    testing::Values(LinkPageCase {"number", u"42"_s, u"p-42"_s}, LinkPageCase {"run", u"w-7"_s, u"w-7"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Call console ------------------------------------------------------------------------------

TEST_F(CallCardsTest, ConsoleFollowsTheLastLineAsItGrows)
{
    auto *console = new CallConsole(&m_source);
    Holder holder(console);
    auto *empty = console->findChild<QWidget *>(u"voice.console.empty"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(console->log()->isVisible());

    // Thirty lines, even ones the user's and odd ones the assistant's, are enough for the log to
    // scroll, which atEnd needs.
    for (int i = 0; i < 30; ++i)
        m_state.lines.append({u"l"_s + QString::number(i), i % 2 ? u"assistant"_s : u"user"_s,
            u"A line of the conversation, number "_s + QString::number(i)});
    publish();
    EXPECT_TRUE(waitUntil([&] { return atEnd(console->log()); }));
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(console->findChild<QLabel *>(u"voice.console.count"_s)->text(), u"30"_s);

    int follows = console->log()->follows();
    m_state.lines.last().text += u" and it keeps on growing"_s;
    publish();
    // Exactly one more, and with no wait: the log decides to follow while the state is being
    // published.
    EXPECT_EQ(console->log()->follows(), follows + 1);

    follows = console->log()->follows();
    // The text changes but not in the last line, so a reader is not pulled to the end.
    m_state.lines.first().text = u"An earlier line corrected"_s;
    publish();
    EXPECT_EQ(console->log()->follows(), follows);
    // There is one more line, yet no follow: what the console watches is the last line's text, and
    // that is the same as before.
    m_state.lines.append({u"again"_s, u"user"_s, m_state.lines.last().text}); // the same text again
    publish();
    EXPECT_EQ(console->log()->follows(), follows);
}

TEST_F(CallCardsTest, ConsoleShowsTheReceivingNoteForALineWithoutWords)
{
    // A line can exist before its words do. Both the user's and the other side's line must then
    // show the note instead of an empty row.
    m_state.lines = {{u"u1"_s, u"user"_s, {}}, {u"a1"_s, u"Assistant"_s, {}}};
    publish();
    auto *console = new CallConsole(&m_source);
    Holder holder(console);
    ASSERT_TRUE(waitUntil([&] { return console->findChildren<VoiceTranscriptRow *>().size() >= 2; }));
    const auto rows = console->findChildren<VoiceTranscriptRow *>();
    ASSERT_EQ(rows.size(), 2);
    for (VoiceTranscriptRow *row : rows)
        EXPECT_EQ(row->shown(), u"Receiving your speech…"_s);
    // The user's row is picked by its role, because the order in which findChildren lists the rows
    // is not relied on.
    EXPECT_EQ(rows.at(0)->line().role == u"user"_s ? rows.at(0)->title() : rows.at(1)->title(), u"You"_s);
}

// --- Voice card ------------------------------------------------------------------------------

TEST_F(CallCardsTest, VoiceCardOffersAMenuForGeminiOnlyAndNothingWhileLive)
{
    auto *card = new VoiceCard(&m_source);
    Holder holder(card);
    auto *picker = card->findChild<SegmentedPicker *>(u"voice.providerPicker"_s);
    auto *menu = card->findChild<QToolButton *>(u"voice.voicePicker"_s);
    ASSERT_TRUE(picker && menu);
    // A state nobody has filled in yet: the default provider has one fixed voice, shown as text,
    // and no menu.
    EXPECT_EQ(picker->value(), u"openai"_s);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(card->findChild<QLabel *>(u"voice.voiceSelection"_s)->text(), u"Stone"_s);

    m_state.provider = u"gemini"_s;
    m_state.voiceNames = {u"Orus"_s, u"Puck"_s, u"Kore"_s};
    m_state.voice = u"Puck"_s;
    publish();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(card->findChild<QLabel *>(u"voice.voiceSelection"_s)->text(), u"Puck"_s);
    // The entries follow voiceNames, so index 1 is the state's voice and the checked one.
    const auto entries = menu->menu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_FALSE(entries.at(0)->isChecked());
    EXPECT_TRUE(entries.at(1)->isChecked());
    // Optionals tell a part that was not sent from one sent empty; choosing a voice must leave the
    // provider out.
    std::optional<QString> voice;
    std::optional<QString> provider;
    QObject::connect(card, &VoiceCard::chose, card, [&](auto v, auto p) {
        voice = v;
        provider = p;
    });
    // Fires the entry as a click would. A checkable action may check itself on that, so the card
    // has to put the mark back, as checked below.
    entries.at(2)->trigger();
    EXPECT_EQ(voice, u"Kore"_s);
    EXPECT_EQ(provider, std::nullopt);
    // Until the call takes the choice, the menu and the segments go on showing what it has.
    EXPECT_FALSE(entries.at(2)->isChecked());
    EXPECT_TRUE(entries.at(1)->isChecked());
    auto *openai = picker->findChild<QAbstractButton *>(u"voice.providerPicker.openai"_s);
    ASSERT_TRUE(openai);
    // The same rule for the segments: the card reports the wish, and the picker stays on the
    // state's provider.
    openai->click();
    EXPECT_EQ(provider, u"openai"_s);
    EXPECT_EQ(picker->value(), u"gemini"_s);

    // A provider without a segment leaves the picker with no choice, not with the last one.
    m_state.provider = u"another"_s; // no segment, the fixed row
    publish();
    EXPECT_EQ(picker->value(), QString());
    EXPECT_FALSE(menu->isVisible());

    // Back to the provider that has a menu, so the lock is tested where there is something to
    // choose.
    m_state.provider = u"gemini"_s;
    m_state.phase = {Call::Phase::Kind::Listening, {}};
    publish();
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_FALSE(menu->isEnabled());
}

TEST_F(CallCardsTest, VoiceCardRedrawsItsQuotaEverySecondOnlyWhileShown)
{
    // 5400 seconds are 90 minutes, which the card writes as 1 h 30 m.
    m_state.remainingSeconds = 5400;
    publish();
    auto *card = new VoiceCard(&m_source);
    Holder holder(card);
    EXPECT_TRUE(card->ticking());
    EXPECT_EQ(card->findChild<QLabel *>(u"voice.balance"_s)->text(), u"1 h 30 m remaining this month"_s);
    card->hide();
    EXPECT_FALSE(card->ticking());
    card->show();
    EXPECT_TRUE(card->ticking());
    // Here the card itself is not told to hide, only its window is; the timer has to stop for that
    // too.
    holder.window().hide();
    EXPECT_FALSE(card->ticking());
}

// --- Memory card ------------------------------------------------------------------------------

TEST_F(CallCardsTest, MemorySectionIsTheOwnersAndBusyUntilTheJobEnds)
{
    // Never shown in a window, so isVisible would be false in any case; isHidden tells that the
    // section hid itself.
    VoiceMemorySection guest(&m_source, false);
    EXPECT_EQ(guest.card(), nullptr);
    EXPECT_TRUE(guest.isHidden());

    // Zero is a value to show, not a gap: the turns must read 0 and the facts 12345, without
    // separators.
    m_state.shortMemory = 0;
    m_state.longMemory = 12345;
    publish();
    auto *section = new VoiceMemorySection(&m_source, true);
    Holder holder(section);
    ASSERT_TRUE(section->card());
    EXPECT_EQ(section->findChild<QLabel *>(u"voice.memory.facts.value"_s)->text(), u"12345"_s);
    EXPECT_EQ(section->findChild<QLabel *>(u"voice.memory.turns.value"_s)->text(), u"0"_s);
    auto *status = section->findChild<QLabel *>(u"voice.memory.result"_s);
    auto *button = section->findChild<QAbstractButton *>(u"voice.memory.consolidate"_s);
    ASSERT_TRUE(status && button);
    EXPECT_FALSE(status->isVisible());
    // Counts requests, so the click on the disabled button further down can be shown to add none.
    int asked = 0;
    QObject::connect(section->card(), &VoiceMemoryCard::organizeAsked, section, [&] { ++asked; });
    button->click();
    EXPECT_EQ(asked, 1);

    // The card goes busy because the state says so, not because it was clicked; until a publish
    // the button stays as it is.
    m_state.memoryBusy = true;
    m_state.memoryStatus = u"Consolidating memory…"_s;
    publish();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->accessibleName(), u"Organizing memory…"_s);
    EXPECT_TRUE(status->isVisible());
    // A disabled button ignores click(), so a second job cannot be asked for while one runs.
    button->click();
    EXPECT_EQ(asked, 1);

    m_state.memoryBusy = false;
    m_state.memoryStatus = u"Memory is up to date."_s;
    publish();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->accessibleName(), u"Organize memory"_s);
    EXPECT_EQ(status->text(), u"Memory is up to date."_s);
}

// --- Lightning and fast answers -------------------------------------------------------------------

Call::FastAnswer answer(QString id, QString state)
{
    // Every record starts out at the searching stage with no answer, error or sources; tests fill
    // in what they need.
    Call::FastAnswer record;
    record.id = std::move(id);
    record.query = u"Weather in Lisbon"_s;
    record.model = u"gpt-6-luna"_s;
    record.state = std::move(state);
    record.stage = u"searching"_s;
    // Taken from the shared clock, whose seconds become milliseconds here, so that shifting that
    // clock also shifts the time a card counts from this start.
    record.startedAt = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000));
    return record;
}

TEST_F(CallCardsTest, LightningTimerRunsOnlyWhileShownAndRunning)
{
    // The glow is an animation and would not run under the fixture's reduced motion.
    Motion::setReduced(false);
    auto *card = new LightningSearchCard;
    Holder holder(card);
    card->setAnswer(answer(u"f1"_s, u"running"_s));
    EXPECT_TRUE(card->ticking());
    EXPECT_TRUE(card->glowing());
    const QString first = card->timerText();
    // Moves the clock on 2.5 seconds instead of sleeping. The text changes only at the card's next
    // tick, hence the wait.
    Clock::shared().shift(2.5);
    ASSERT_TRUE(waitUntil([&] { return card->timerText() != first; }));
    // The clock is shared by the process, so the shift is taken back.
    Clock::shared().shift(-2.5);
    holder.window().hide();
    EXPECT_FALSE(card->ticking());
    EXPECT_FALSE(card->glowing());
    holder.window().show();
    EXPECT_TRUE(card->ticking());

    Call::FastAnswer done = answer(u"f1"_s, u"done"_s);
    // A finished answer shows its own latency and no longer the clock: 1234 ms reads as 1.2 s.
    done.latencyMS = 1234;
    card->setAnswer(done);
    EXPECT_FALSE(card->ticking());
    EXPECT_FALSE(card->glowing());
    EXPECT_EQ(card->timerText(), u"1.2 s"_s);
}

TEST_F(CallCardsTest, LightningKeepsStillUnderReducedMotion)
{
    auto *card = new LightningSearchCard;
    Holder holder(card);
    card->setAnswer(answer(u"f1"_s, u"running"_s));
    // Reduced motion stops the glow only; the elapsed time is information and goes on.
    EXPECT_TRUE(card->ticking());
    EXPECT_FALSE(card->glowing());
    EXPECT_EQ(card->glow(), 0);
}

TEST_F(CallCardsTest, FastAnswersShowTheNewestOnTopAndTheRestNewestFirst)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *lightning = new LightningSection(&m_source);
    auto *older = new FastResponsesSection(&m_source);
    column->addWidget(lightning);
    column->addWidget(older);
    Holder holder(page);
    EXPECT_FALSE(lightning->isVisible());
    EXPECT_FALSE(older->isVisible());

    // A single answer belongs to the lightning card alone, so the section for older ones stays
    // hidden.
    m_state.fastAnswers = {answer(u"a"_s, u"done"_s)};
    publish();
    EXPECT_TRUE(lightning->isVisible());
    EXPECT_FALSE(older->isVisible());

    m_state.fastAnswers.append(answer(u"b"_s, u"failed"_s));
    m_state.fastAnswers.append(answer(u"c"_s, u"running"_s));
    publish();
    // With a, b and c in the list, the last one, c, is on top and the other two follow as b, a.
    EXPECT_EQ(lightning->card()->answer().id, u"c"_s);
    EXPECT_TRUE(older->isVisible());
    EXPECT_EQ(older->pill()->text(), u"2"_s);
    ASSERT_EQ(older->cards().size(), 2);
    EXPECT_EQ(older->cards().at(0)->objectName(), u"voice.fast.b"_s);
    EXPECT_EQ(older->cards().at(1)->objectName(), u"voice.fast.a"_s);
    // A record filled in place keeps its card.
    VoiceFastAnswerCard *kept = older->cards().at(1);
    // Record 0 is a, the oldest, so its card is the last of the older ones.
    m_state.fastAnswers[0].answer = u"Sunny"_s;
    publish();
    // The same pointer means the card was filled again and not replaced.
    EXPECT_EQ(older->cards().at(1), kept);
    // The names end in the record's id: a is done and has a badge and an answer, b has failed and
    // has a status and no answer label.
    EXPECT_TRUE(kept->findChild<QLabel *>(u"voice.fast.answer.a"_s));
    EXPECT_TRUE(kept->findChild<QWidget *>(u"voice.fast.badge.a"_s));
    EXPECT_TRUE(older->cards().at(0)->findChild<QLabel *>(u"voice.fast.status.b"_s));
    EXPECT_FALSE(older->cards().at(0)->findChild<QLabel *>(u"voice.fast.answer.b"_s));
}

TEST_F(CallCardsTest, SourcesOpenOnlyThroughOpenAddressAndRefusedOnesAreThePlainRow)
{
    AddressCatcher opened; // receives what the desktop would have opened
    Call::FastAnswer record = answer(u"f1"_s, u"done"_s);
    // In turn: a title with a web address, a title alone, an address alone, and two titles whose
    // addresses are of a kind that must not open.
    record.sources = {{u"Forecast"_s, u"https://weather.example.com/lisbon"_s}, {u"Board"_s, {}},
        {{}, u"https://news.example.org/coast"_s}, {u"Click to see"_s, u"javascript:alert(1)"_s},
        {u"Local"_s, u"file:///etc/passwd"_s}};
    auto *fastCard = new VoiceFastAnswerCard;
    auto *lightning = new LightningSearchCard;
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(lightning);
    column->addWidget(fastCard);
    Holder holder(page);
    fastCard->setAnswer(record);
    lightning->setAnswer(record);
    // Both kinds of card show sources through FastSources, so the same checks hold for each.
    for (QWidget *card : {static_cast<QWidget *>(fastCard), static_cast<QWidget *>(lightning)}) {
        const auto rows = card->findChild<FastSources *>()->rows();
        ASSERT_EQ(rows.size(), 5);
        EXPECT_TRUE(rows.at(0)->row().link);
        EXPECT_FALSE(rows.at(1)->row().link);
        EXPECT_EQ(rows.at(2)->row().text, u"news.example.org"_s);
        EXPECT_FALSE(rows.at(3)->row().link);
        EXPECT_EQ(rows.at(3)->row().text, u"Click to see"_s);
        EXPECT_FALSE(rows.at(4)->row().link);
        // The plain rows are clicked as well: they must add nothing to what was opened.
        for (FastSourceRow *row : rows)
            row->click();
    }
    // Two rows that open on each of two cards make four addresses, in the order of the clicks.
    const QList<QUrl> expected {QUrl(u"https://weather.example.com/lisbon"_s),
        QUrl(u"https://news.example.org/coast"_s), QUrl(u"https://weather.example.com/lisbon"_s),
        QUrl(u"https://news.example.org/coast"_s)};
    EXPECT_EQ(opened.taken, expected);
}

// What an earlier fast answer shows by its record: the spinner only for exactly "running", the
// answer whenever there is one, the error only for a failed record without an answer.
struct FastCardCase
{
    const char *name;
    // Kept just as a record may carry it, which includes empty and in another case.
    QString state;
    QString answer;
    QString error;
    bool spinner;
    bool answerShown;
    bool errorShown;
};

// Takes the language and motion setup from the first base and its row of the table from the
// second.
class FastCardBody : public CallCardsTest, public testing::WithParamInterface<FastCardCase>
{
};

TEST_P(FastCardBody, ShowsTheSpinnerAnswerAndErrorByTheRecord)
{
    const FastCardCase &row = GetParam();
    Call::FastAnswer record = answer(u"f1"_s, row.state);
    record.answer = row.answer;
    record.error = row.error;
    auto *card = new VoiceFastAnswerCard;
    Holder holder(card);
    card->setAnswer(record);
    auto *spinner = card->findChild<Spinner *>();
    ASSERT_TRUE(spinner);
    // Asks whether the spinner would show if the card did, so the answer does not hang on the
    // window.
    EXPECT_EQ(spinner->isVisibleTo(card), row.spinner);
    auto *shownAnswer = card->findChild<QLabel *>(u"voice.fast.answer.f1"_s);
    // A card may not have made the label at all, so a missing one counts as not shown.
    EXPECT_EQ(shownAnswer && shownAnswer->isVisibleTo(card), row.answerShown);
    // The error is looked for by its text among all the labels. An empty error is left out, or any
    // visible label without text would match it.
    bool errorShown = false;
    for (QLabel *label : card->findChildren<QLabel *>())
        errorShown
            = errorShown || (label->isVisibleTo(card) && !row.error.isEmpty() && label->text() == row.error);
    EXPECT_EQ(errorShown, row.errorShown);
}

// The pairs to watch: an answer wins over the error of a failed record, an error on a done record
// stays unseen, and "Running" with a capital gets no spinner.
INSTANTIATE_TEST_SUITE_P(Records, FastCardBody,
    testing::Values(FastCardCase {"Running", u"running"_s, {}, {}, true, false, false},
        FastCardCase {"RunningWithAnAnswer", u"running"_s, u"Sunny"_s, {}, true, true, false},
        FastCardCase {"Queued", u"queued"_s, {}, {}, false, false, false},
        FastCardCase {"NoState", {}, {}, {}, false, false, false},
        FastCardCase {"RunningInCapitals", u"Running"_s, {}, {}, false, false, false},
        FastCardCase {"Agent", u"agent"_s, {}, {}, false, false, false},
        FastCardCase {"Done", u"done"_s, u"Sunny"_s, {}, false, true, false},
        FastCardCase {"FailedWithItsError", u"failed"_s, {}, u"Search timed out"_s, false, false, true},
        FastCardCase {"FailedWithoutError", u"failed"_s, {}, {}, false, false, false},
        FastCardCase {
            "FailedWithAnAnswer", u"failed"_s, u"Sunny"_s, u"Search timed out"_s, false, true, false},
        FastCardCase {"DoneWithAnError", u"done"_s, {}, u"Search timed out"_s, false, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CallCardsTest, SectionsCountTheirTasksInListOrder)
{
    auto *tasks = new VoiceTasksSection(&m_source);
    Holder holder(tasks);
    EXPECT_FALSE(tasks->isVisible());
    for (const QString &id : {u"one"_s, u"two"_s, u"three"_s}) {
        Call::Step entry = step(u"running"_s, 1);
        // The id is what tells the terminals apart; the rest of the three steps is the same.
        entry.id = id;
        m_state.steps.append(entry);
    }
    publish();
    EXPECT_TRUE(tasks->isVisible());
    EXPECT_EQ(tasks->pill()->text(), u"3"_s);
    ASSERT_EQ(tasks->terminals().size(), 3);
    // Tasks keep the list's order, the first one on top, unlike the fast answers, which are turned
    // round.
    EXPECT_EQ(tasks->terminals().at(0)->objectName(), u"voice.task.one"_s);
    EXPECT_EQ(tasks->terminals().at(2)->objectName(), u"voice.task.three"_s);
}

} // namespace callCards
