#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "chat/timeline/task_trigger_sheet.h"
#include "core/lang.h"
#include "core/word.h"
#include "kit/clamped_text.h"
#include "kit/directed_text.h"
#include "kit/skins.h"
#include "app/session.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/store/chat_store.h"
#include "chat/store/lane_steps.h"
#include "chat/chat_view.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/timeline/thinking_bubble.h"
#include "chat/timeline/tool_activity_row.h"
#include "chat/store/transcript.h"
#include "standin/chat/chat_live.h"
#include "support/shots.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace thinking_bubble_test_file {

namespace {

// The id is fixed because it becomes the object-name key whenever the label names no task;
// LaneLabels expects "run_7" for that reason. finished and outcome are set independently, so a
// lane that is still running yet already has an outcome can be built.
ChatLane laneOf(QString label, bool finished = false, std::optional<QString> outcome = std::nullopt)
{
    ChatLane lane;
    lane.id = u"run_7"_s;
    lane.label = std::move(label);
    lane.text = u"Comparing the quotes"_s;
    lane.finished = finished;
    lane.outcome = std::move(outcome);
    return lane;
}

ChatActivity tool(QString id, QString title, QString detail = {}, QString status = u"started"_s)
{
    return {std::move(id), std::move(title), std::move(detail), std::move(status)};
}

// ---- pure rules

struct MarkCase
{
    // Becomes the test's name suffix, so within a suite it must be unique and hold only letters,
    // digits or underscores.
    const char *name;
    bool finished;
    std::optional<QString> outcome;
    QString title;
    QString symbol; // empty: the pill or the spinner
};

class LaneMarks : public testing::TestWithParam<MarkCase>
{
};

// Both functions read nothing but the lane, so no bubble, store or session is needed here.
TEST_P(LaneMarks, TitleAndStateMarkFollowTheOutcome)
{
    const ChatLane lane = laneOf(u"#3"_s, GetParam().finished, GetParam().outcome);
    EXPECT_EQ(ThinkingBubble::title(lane), GetParam().title);
    EXPECT_EQ(ThinkingBubble::stateSymbol(lane), GetParam().symbol);
}

// The outcome counts only once the lane is finished: "cancelled" with finished false still reads
// "Working on it…", and the same word with finished true reads "Task cancelled". Words are matched
// with their case, so "Completed" is an unknown word and gets the same summary title and clock as
// no outcome at all.
INSTANTIATE_TEST_SUITE_P(Outcomes, LaneMarks,
    testing::Values(MarkCase {"working", false, std::nullopt, u"Working on it…"_s, {}},
        MarkCase {"cancelledWhileWorking", false, u"cancelled"_s, u"Working on it…"_s, {}},
        MarkCase {"cancelled", true, u"cancelled"_s, u"Task cancelled"_s, {}},
        MarkCase {"completed", true, u"completed"_s, u"Task completed"_s, u"checkmark.circle"_s},
        MarkCase {"continued", true, u"continued"_s, u"Continues in the next message"_s,
            u"arrow.turn.down.right"_s},
        MarkCase {"blocked", true, u"blocked"_s, u"Waiting to continue"_s, u"clock"_s},
        MarkCase {"unknownWord", true, u"Completed"_s, u"Activity summary"_s, u"clock"_s},
        MarkCase {"noOutcome", true, std::nullopt, u"Activity summary"_s, u"clock"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Only the exact lower-case word selects a status icon. "Failed" and "FAILED" fall through to the
// wrench, the icon for words the rule does not know.
TEST(ToolRows, TheIconFollowsTheExactStatusWord)
{
    EXPECT_EQ(ToolActivityRow::symbolOf(u"completed"_s), u"checkmark.circle"_s);
    EXPECT_EQ(ToolActivityRow::symbolOf(u"failed"_s), u"exclamationmark.circle"_s);
    EXPECT_EQ(ToolActivityRow::symbolOf(u"Failed"_s), u"wrench.and.screwdriver"_s);
    EXPECT_EQ(ToolActivityRow::symbolOf(u"FAILED"_s), u"wrench.and.screwdriver"_s);
}

TEST(ToolRows, ADetailThatOnlyRepeatsTheTitleOpensNothing)
{
    // Without its outer spaces, its case and the choice of dot or dash, "  SHEETS-READ \n" is the
    // title "sheets.read" again, so it counts as no detail. The header is then disabled and says
    // why to a screen reader.
    ToolActivityRow same(tool(u"a"_s, u"sheets.read"_s, u"  SHEETS-READ \n"_s), true);
    EXPECT_FALSE(same.hasDetail());
    EXPECT_FALSE(same.header()->isEnabled());
    EXPECT_EQ(same.header()->accessibleDescription(), u"No details"_s);

    // This detail also has blank lines and spaces around it, but words the title lacks, so the row
    // can be opened.
    ToolActivityRow useful(tool(u"b"_s, u"sheets.read"_s, u"\n\n  Roof quotes 2026  \n"_s), false);
    ASSERT_TRUE(useful.hasDetail());
    // The spy must be connected before the click. click() runs its slots before it returns, so the
    // signal can be counted on the next line without an event loop.
    QSignalSpy toggled(&useful, &ToolActivityRow::toggled);
    useful.header()->click();
    EXPECT_TRUE(useful.expanded());
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_EQ(useful.header()->accessibleDescription(), u"Expanded"_s);
}

// ---- the bubble

class LaneTest : public StandinTest
{
protected:
    // The store is reset before signing in, so no store left by an earlier test is around when the
    // new session starts.
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        signIn();
    }
    void TearDown() override
    {
        // Cleared first because a test may have installed lambdas that capture its local variables
        // by reference. Those locals are already destroyed when TearDown runs, so no later step
        // here may reach the hooks.
        LaneSteps::hooks() = {};
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        Session::resetForTesting();
        // Tests switch the language without switching it back. The English texts expected
        // elsewhere depend on this line.
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
    // Asks for the shared store on each call instead of keeping a reference, which a reset could
    // leave pointing at the old one.
    ChatStore &store() { return ChatStore::shared(); }
};

struct LabelCase
{
    const char *name;
    QString label;
    // Empty when the label names no task; the stop and continue buttons are then expected to be
    // hidden.
    std::optional<qint64> task;
    // The tail of the object names: "task:42" for a task, the lane's id for anything else.
    QString key;
};

// WithParamInterface rather than TestWithParam, because LaneTest already brings in testing::Test
// and a second copy of that base would be ambiguous.
class LaneLabels : public LaneTest, public testing::WithParamInterface<LabelCase>
{
};

// Both task buttons exist in every case and are only hidden when there is no task, so the lookups
// must succeed even for "#0". isVisibleTo answers for a bubble that has never been shown, where
// isVisible would be false throughout.
TEST_P(LaneLabels, OnlyATaskNumberGivesTheTaskButtons)
{
    ThinkingBubble bubble(store(), laneOf(GetParam().label), false);
    EXPECT_EQ(ThinkingBubble::task(bubble.lane()), GetParam().task);
    auto *stop = bubble.findChild<QAbstractButton *>(u"chat.stop."_s + GetParam().key);
    auto *resume = bubble.findChild<QAbstractButton *>(u"chat.continue."_s + GetParam().key);
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(stop->isVisibleTo(&bubble), GetParam().task.has_value());
    EXPECT_EQ(resume->isVisibleTo(&bubble), GetParam().task.has_value());
    EXPECT_NE(bubble.findChild<QAbstractButton *>(u"chat.thoughts."_s + GetParam().key), nullptr);
}

// Zero is not a task number, while spaces around the digits are ignored: "# 42 " gives task 42,
// and so the name "chat.stop.task:42".
INSTANTIATE_TEST_SUITE_P(Labels, LaneLabels,
    testing::Values(LabelCase {"hashZero", u"#0"_s, std::nullopt, u"run_7"_s},
        LabelCase {"word", u"draft"_s, std::nullopt, u"run_7"_s},
        LabelCase {"empty", u""_s, std::nullopt, u"run_7"_s},
        LabelCase {"spacedNumber", u"# 42 "_s, 42, u"task:42"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The run card's trigger was 36 by 32, shorter than a finger; it is 36 wide and 44 high, and a
// press anywhere in it opens the sheet.
TEST_F(LaneTest, TheTriggerIsNarrowAndAFingerHigh)
{
    // The switch is on before the bubble is built and is removed before the first ASSERT. A failed
    // ASSERT returns at once and would leave the switch on for later tests.
    Defaults::set(u"qv.exp.taskTrigger"_s, true);
    ThinkingBubble bubble(store(), laneOf(u"#9"_s), false);
    bubble.resize(400, bubble.sizeHint().height());
    bubble.show();
    auto *trigger = bubble.findChild<QAbstractButton *>(u"chat.card.trigger.9"_s);
    Defaults::remove(u"qv.exp.taskTrigger"_s);
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(trigger->isVisibleTo(&bubble));
    EXPECT_EQ(trigger->size(), QSize(36, 44));
    // Coordinates start at zero, so (35, 43) is the last pixel inside a 36 by 44 button: the
    // corner farthest from its top left.
    QTest::mouseClick(trigger, Qt::LeftButton, {}, QPoint(35, 43));
    EXPECT_NE(bubble.window()->findChild<TaskTriggerSheet *>(), nullptr);
}

// The third constructor argument marks a cancel under way. Handing the same lane back with false
// must enable the very button found before, so setLane has to update it in place rather than
// replace it.
TEST_F(LaneTest, StopIsOffWhileTheTaskIsBeingCancelled)
{
    ThinkingBubble bubble(store(), laneOf(u"#9"_s), true);
    auto *stop = bubble.findChild<QAbstractButton *>(u"chat.stop.task:9"_s);
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(stop->accessibleName(), Word::of(u"cancelling"_s));
    bubble.setLane(bubble.lane(), false);
    EXPECT_TRUE(stop->isEnabled());
}

// Continue sends nothing by itself; it sets the store's reply target, whose reference has the same
// "task:9" form as the key in the button's name.
TEST_F(LaneTest, ContinueAimsTheComposerAtTheTask)
{
    ThinkingBubble bubble(store(), laneOf(u"#9"_s), false);
    bubble.findChild<QAbstractButton *>(u"chat.continue.task:9"_s)->click();
    ASSERT_TRUE(store().replyTo().has_value());
    EXPECT_EQ(store().replyTo()->replyRef, u"task:9"_s);
}

TEST_F(LaneTest, SixtyOneThoughtsShowTheLatestSixtyAndOneTapShowsAll)
{
    // One thought more than the window of sixty holds, the smallest run that needs the button: 61
    // - 60 = 1 earlier thought.
    ChatLane lane = laneOf(u"#5"_s);
    for (int i = 1; i <= 61; ++i)
        lane.summaries.append(u"Thought %1"_s.arg(i));
    ThinkingBubble bubble(store(), lane, false);
    bubble.setExpanded(true);
    auto *earlier = bubble.findChild<QAbstractButton *>(u"chat.thoughts.earlier.task:5"_s);
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(earlier->accessibleName(), u"Earlier thoughts (1)"_s);
    auto *panel = bubble.findChild<QScrollArea *>(u"chat.thoughts.scroll.task:5"_s);
    ASSERT_NE(panel, nullptr);
    // The panel has a fixed height and scrolls inside it, so the number of thoughts does not
    // change the bubble's size.
    EXPECT_EQ(panel->height(), ThinkingBubble::panelHeight);
    earlier->click();
    // One tap widens the window from 60 to 120. That covers all 61 thoughts, so nothing earlier is
    // left and the button is gone from the bubble; its old pointer must not be used after the
    // click.
    EXPECT_EQ(bubble.thoughtWindow(), 120);
    EXPECT_EQ(bubble.findChild<QAbstractButton *>(u"chat.thoughts.earlier.task:5"_s), nullptr);
}

// The widgets listed in a layout, in its order.
QList<QWidget *> widgetsIn(const QLayout *layout)
{
    QList<QWidget *> out;
    // A null layout gives an empty list. Items without a widget, such as spacers and nested
    // layouts, are skipped, so an index in the result can differ from the index in the layout.
    for (int at = 0; layout && at < layout->count(); ++at) {
        if (QWidget *widget = layout->itemAt(at)->widget())
            out.append(widget);
    }
    return out;
}

// A streaming lane used to make its sixty shown thoughts and every tool row anew for each new
// thought: the rows already shown must stay the widgets they are, only the new ones are made.
TEST_F(LaneTest, AStreamingLaneAddsRowsAndKeepsThoseShown)
{
    // Exactly sixty thoughts fill the window with no button yet, so the next one is the first to
    // push a row out. Six tools are already more than the four that fit without scrolling, so the
    // tool list is a QScrollArea from the start and can be expected to stay the same one.
    ChatLane lane = laneOf(u"#5"_s);
    for (int i = 1; i <= 60; ++i)
        lane.summaries.append(u"Thought %1"_s.arg(i));
    for (int i = 0; i < 6; ++i)
        lane.tools.append(tool(u"t%1"_s.arg(i), u"tool %1"_s.arg(i)));
    ThinkingBubble bubble(store(), lane, false);
    bubble.setExpanded(true);
    bubble.resize(640, bubble.heightForWidth(640));
    bubble.show();
    auto *panel = bubble.findChild<QScrollArea *>(u"chat.thoughts.scroll.task:5"_s);
    auto *tools = bubble.findChild<QScrollArea *>(u"chat.tools.scroll.task:5"_s);
    ASSERT_TRUE(panel && tools);
    // These lists hold pointers and are compared by address below, so a row rebuilt with the same
    // text would not pass for the old one.
    const QList<QWidget *> thoughts = widgetsIn(panel->widget()->layout());
    const QList<ToolActivityRow *> toolRows = bubble.findChildren<ToolActivityRow *>();
    ASSERT_EQ(thoughts.size(), 60);
    EXPECT_EQ(bubble.findChild<QAbstractButton *>(u"chat.thoughts.earlier.task:5"_s), nullptr);

    // One thought more: the oldest leaves the window under the button of the earlier ones.
    lane.summaries.append(u"Thought 61"_s);
    lane.tools.append(tool(u"t6"_s, u"tool 6"_s));
    // Changes a row already on show in the same update that adds one, so both paths of setLane run
    // together.
    lane.tools[2].status = u"completed"_s;
    bubble.setLane(lane, false);
    EXPECT_EQ(bubble.findChild<QScrollArea *>(u"chat.thoughts.scroll.task:5"_s), panel);
    const QList<QWidget *> shown = widgetsIn(panel->widget()->layout());
    // The button plus sixty thoughts, 2 to 61. Entries 1 to 59 of the layout are thoughts 2 to 60,
    // which were entries 1 to 59 of the first list too, since the button now stands where thought
    // 1 stood.
    ASSERT_EQ(shown.size(), 61);
    auto *earlier = qobject_cast<QAbstractButton *>(shown.first());
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(earlier->accessibleName(), u"Earlier thoughts (1)"_s);
    EXPECT_EQ(shown.mid(1, 59), thoughts.mid(1)) << "the rows kept are the rows made";
    auto *newest = qobject_cast<DirectedText *>(shown.last());
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->raw(), u"Thought 61"_s);
    // A child added to a parent already on screen stays hidden until it is shown. No events are
    // processed after setLane, so the new row must be visible by the time setLane returns.
    EXPECT_TRUE(newest->isVisible());
    const QList<ToolActivityRow *> toolsNow = bubble.findChildren<ToolActivityRow *>();
    ASSERT_EQ(toolsNow.size(), 7);
    // The new tool's row must come after the six old ones, in the order of the lane.
    EXPECT_EQ(toolsNow.mid(0, 6), toolRows);
    EXPECT_EQ(toolsNow[2]->tool().status, u"completed"_s);
    EXPECT_EQ(bubble.findChild<QScrollArea *>(u"chat.tools.scroll.task:5"_s), tools);

    // A thought the run rewrote in place takes its new text in its own row; the button counts on.
    lane.summaries[30] = u"Thought 31, said again at more length"_s;
    lane.summaries.append(u"Thought 62"_s);
    bubble.setLane(lane, false);
    const QList<QWidget *> later = widgetsIn(panel->widget()->layout());
    // Still 61: the button and thoughts 3 to 62. Thoughts 3 to 61 are the 59 rows that began at
    // entry 2 of the previous list, behind the button and thought 2.
    ASSERT_EQ(later.size(), 61);
    EXPECT_EQ(later.first(), earlier);
    EXPECT_EQ(earlier->accessibleName(), u"Earlier thoughts (2)"_s);
    EXPECT_EQ(later.mid(1, 59), shown.mid(2));
    // From an index in the summaries to one in the layout: thought 31 is summary 30, two thoughts
    // are hidden before the window, and the button takes the first place, so 30 - 2 + 1 = 29.
    EXPECT_EQ(
        qobject_cast<DirectedText *>(later[30 - 2 + 1])->raw(), u"Thought 31, said again at more length"_s);
}

TEST_F(LaneTest, FiveToolsScrollFourDoNot)
{
    ChatLane lane = laneOf(u"#5"_s);
    for (int i = 0; i < 4; ++i)
        lane.tools.append(tool(u"t%1"_s.arg(i), u"tool %1"_s.arg(i)));
    ThinkingBubble four(store(), lane, false);
    // Looked up as a plain QWidget because both forms of the list carry this object name. The cast
    // below tells them apart: null means four rows stand at full height without a scroll area.
    QWidget *tools = four.findChild<QWidget *>(u"chat.tools.scroll.task:5"_s);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(qobject_cast<QScrollArea *>(tools), nullptr);

    lane.tools.append(tool(u"t4"_s, u"tool 4"_s));
    // The fifth tool crosses the limit on a live bubble, so setLane itself must swap the plain
    // list for a scrolling one of fixed height.
    four.setLane(lane, false);
    auto *scroll = four.findChild<QScrollArea *>(u"chat.tools.scroll.task:5"_s);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->height(), ThinkingBubble::toolsHeight);
}

TEST_F(LaneTest, OpeningPartsPinsTheLaneAndAsksToBeSeen)
{
    ChatLane lane = laneOf(u"#5"_s);
    lane.tools.append(tool(u"t1"_s, u"mail.send"_s, u"To the roofer"_s));
    ThinkingBubble bubble(store(), lane, false);
    QSignalSpy pins(&bubble, &ThinkingBubble::pinChanged);
    QSignalSpy asks(&bubble, &ThinkingBubble::expandAsked);

    // Called directly with the tool's id, as if its row had been toggled. Opening the only open
    // part pins the lane and closing it unpins, but neither asks for the bubble to be brought into
    // view.
    bubble.toolToggled(u"t1"_s, true);
    bubble.toolToggled(u"t1"_s, false);
    ASSERT_EQ(pins.size(), 2);
    EXPECT_TRUE(pins.at(0).at(0).toBool());
    EXPECT_FALSE(pins.at(1).at(0).toBool());
    EXPECT_EQ(asks.size(), 0);

    bubble.setStepsOpen(true); // nothing else open: asks once and pins
    EXPECT_EQ(asks.size(), 1);
    EXPECT_EQ(pins.size(), 3);
    bubble.setStepsOpen(false);
    bubble.setExpanded(true);
    // Counted here rather than written as a number, because closing the steps and opening the
    // thoughts have just changed the pin too. Only what the next call adds matters.
    const qsizetype pinned = pins.size();
    bubble.setStepsOpen(true); // the thoughts are open already: asks, pins nothing new
    // One for each opening so far: the steps, the thoughts, the steps again. Closing adds none.
    EXPECT_EQ(asks.size(), 3);
    EXPECT_EQ(pins.size(), pinned);

    // A tool row opened by the user opens again when the rows are made anew.
    bubble.findChild<ToolActivityRow *>()->header()->click();
    lane.tools[0].status = u"completed"_s;
    bubble.setLane(lane, false);
    // Looked up again instead of reusing the earlier pointer, because what must survive the update
    // is the open state, kept in openTools under the tool's id, whether or not the widget does.
    auto *row = bubble.findChild<ToolActivityRow *>();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->expanded());
    EXPECT_TRUE(bubble.openTools().contains(u"t1"_s));
}

TEST_F(LaneTest, AnOutsizedRunStaysQuick)
{
    ChatLane lane = laneOf(u"#5"_s);
    for (int i = 0; i < 999; ++i)
        lane.summaries.append(u"Thought %1 about the roof quotes"_s.arg(i));
    // Added last so that it falls within the latest sixty and is really laid out: 102400
    // characters without a single space to break a line at.
    lane.summaries.append(QString(100 * 1024, u'x'));
    for (int i = 0; i < 500; ++i)
        lane.tools.append(tool(u"t%1"_s.arg(i), u"tool %1"_s.arg(i), u"detail %1"_s.arg(i)));
    const ThreadClock clock;
    ThinkingBubble bubble(store(), lane, false);
    bubble.setExpanded(true);
    bubble.resize(640, bubble.heightForWidth(640));
    // grab() lays out and paints the bubble, so the time checked below covers drawing as well as
    // building.
    EXPECT_FALSE(bubble.grab().isNull());
    // A window of thoughts and fixed-height panels: the row does not grow with the run.
    EXPECT_LT(bubble.heightForWidth(640), 800);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(LaneTest, OpeningALaneInTheChatPinsItInTheReadingHold)
{
    // The history must be in place before the store is opened.
    standin().setPage(u"webapi/messages"_s,
        R"({"ok":true,"cursor":1,"messages":[{"seq":1,"role":"user","kind":"text","text":"Compare the quotes","created_at":1700000000}]})");
    run(store().open());
    ChatView view(store());
    view.resize(600, 600);
    view.show();
    QCoreApplication::processEvents();
    ChatLive::Script script;
    script.runId = u"run_pin"_s;
    script.laneNo = 77;
    // The second text repeats the first and adds a line: each delta carries the whole text so far,
    // not just the new part.
    script.deltas = {u"Reading the quotes"_s, u"Reading the quotes\nComparing"_s};
    script.paceMs = 40;
    standin().state<ChatLive>().play(u"demo"_s, u"main"_s, script);
    QString id;
    ThinkingBubble *bubble = nullptr;
    // The lane arrives while events are being handled, and its row can be in the model before the
    // delegate has a bubble for it. The wait therefore ends on the bubble, not on the row.
    ASSERT_TRUE(waitUntil([&] {
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            if (view.model()->kind(row) == ChatListModel::Kind::Lane)
                id = view.model()->ids().at(row);
        }
        bubble = id.isEmpty() ? nullptr : view.delegate()->lane(id);
        return bubble != nullptr;
    }));
    bubble->setExpanded(true);
    EXPECT_TRUE(view.hold().pinned.contains(id));
    // While a lane is pinned the chat no longer counts as being at its end, so arriving text does
    // not pull the reader away from the open part.
    EXPECT_FALSE(view.chatWindow().atEnd());
    bubble->setExpanded(false);
    EXPECT_FALSE(view.hold().pinned.contains(id));
}

// A finished card kept the step line the last poll had seen (1 of 4) until the next poll, long
// after "Task completed": when the stand-in's streamed run ends, the card has its task's line
// read again, and a line known only then is shown.
TEST_F(LaneTest, AtTheRunsEndTheStepLineIsReadAgainAndShownOnceKnown)
{
    // These locals are captured by the hooks and must outlive the view, which may call them; being
    // declared first, they are destroyed after it.
    bool known = false;
    QStringList ended;
    QObject context;
    LaneSteps::hooks().known = [&](std::optional<qint64>, const QString &) { return known; };
    // Names each line by its live flag, so the test can tell a line of the running task from one
    // made after its end. The parent owns the widget.
    LaneSteps::hooks().line
        = [](const LaneSteps::Line &line, std::function<void(bool)>, QWidget *parent) -> QWidget * {
        auto *widget = new QWidget(parent);
        widget->setObjectName(line.live ? u"steps.live"_s : u"steps.ended"_s);
        widget->setFixedHeight(LaneSteps::lineHeight);
        return widget;
    };
    // Stands in for reading the task's page: from now on the line counts as known, but the card
    // hears of it only when read() runs.
    LaneSteps::hooks().ended = [&](const QString &path, std::function<void()> read) {
        ended.append(path);
        known = true;
        // Tied to context, so that if a failed ASSERT ends the test early, the pending callback is
        // dropped with it.
        QTimer::singleShot(0, &context, [read] { read(); }); // the page read answers later
    };
    standin().setPage(u"webapi/messages"_s,
        R"({"ok":true,"cursor":1,"messages":[{"seq":1,"role":"user","kind":"text","text":"Compare the quotes","created_at":1700000000}]})");
    run(store().open());
    ChatView view(store());
    view.resize(600, 600);
    view.show();
    ChatLive::Script script;
    script.runId = u"run_end"_s;
    // Reappears as the task number in the card's object names, "task:78".
    script.laneNo = 78;
    script.deltas = {u"Reading the quotes"_s, u"Reading the quotes\nWriting the answer"_s};
    script.finalText = u"Roofer B is the cheapest."_s;
    script.paceMs = 60;
    standin().state<ChatLive>().play(u"demo"_s, u"main"_s, script);
    // Finds the card anew on every call, as rows and their bubbles may change while the run
    // streams. Null until a lane row has its bubble.
    const auto card = [&]() -> ThinkingBubble * {
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            if (view.model()->kind(row) == ChatListModel::Kind::Lane)
                return view.delegate()->lane(view.model()->ids().at(row));
        }
        return nullptr;
    };
    // The live line shows although known still answers false, so that hook is not what holds back
    // the line of a running task.
    ASSERT_TRUE(waitUntil([&] { return card() && card()->findChild<QWidget *>(u"steps.live"_s); }));
    EXPECT_TRUE(ended.isEmpty());
    // Title and line are awaited together, because the title changes when the run ends while the
    // ended line has to wait for the later answer.
    ASSERT_TRUE(waitUntil([&] {
        ThinkingBubble *bubble = card();
        auto *title = bubble ? bubble->findChild<QAbstractButton *>(u"chat.thoughts.task:78"_s) : nullptr;
        return title && title->accessibleName() == u"Task completed"_s
            && bubble->findChild<QWidget *>(u"steps.ended"_s);
    }));
    // Exactly one entry: the end of the run triggers a single read, however many updates the card
    // gets around it.
    EXPECT_EQ(ended, QStringList {u"webapi/tasks"_s});
    EXPECT_EQ(card()->findChild<QWidget *>(u"steps.live"_s), nullptr);

    // A card made for a lane that has already ended reads nothing again.
    ThinkingBubble history(store(), laneOf(u"#78"_s, true, u"completed"_s), false);
    EXPECT_EQ(ended.size(), 1);
}

TEST_F(LaneTest, HebrewKeepsTheRowLeftToRightAndTheEmptyTextRightToLeft)
{
    // Set before the bubble is built, so that its texts are made in Hebrew.
    L::setCurrent(L::Language::He);
    ThinkingBubble bubble(store(), laneOf(u"#5"_s, true, u"completed"_s), false);
    bubble.setExpanded(true);
    EXPECT_EQ(bubble.layoutDirection(), Qt::LeftToRight);
    QLabel *empty = nullptr;
    // The lane has no thoughts, so the open panel holds only this notice. It is found by its text
    // and must be as high as the scrolling panel it stands in for.
    for (QLabel *label : bubble.findChildren<QLabel *>()) {
        if (label->text() == u"לא התקבלו עדכוני פעילות בניסיון הזה."_s)
            empty = label;
    }
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(empty->height(), ThinkingBubble::panelHeight);
}

struct NarrowTitleCase
{
    const char *name;
    L::Language language;
    bool finished;
    std::optional<QString> outcome;
    // The direction of the title's words alone; the bubble itself stays left to right in every
    // language.
    Qt::LayoutDirection reads;
};

class NarrowTitles : public LaneTest, public testing::WithParamInterface<NarrowTitleCase>
{
};

// A narrow bubble once cut its title mid-letter ("Working on i"): what it draws now fits its width.
TEST_P(NarrowTitles, TheTitleFitsOrEndsInAnEllipsis)
{
    L::setCurrent(GetParam().language);
    ChatLane lane = laneOf(u"#216"_s, GetParam().finished, GetParam().outcome);
    lane.text = u"Comparing the quotes\n⏳ 00:44"_s;
    ThinkingBubble bubble(store(), lane, false);
    bubble.resize(300, bubble.heightForWidth(300));
    bubble.show();
    // Laid out once shown: the title has its width.
    ASSERT_TRUE(waitUntil([&] {
        auto *shown = bubble.findChild<QAbstractButton *>(u"chat.thoughts.task:216"_s);
        auto *text = shown ? shown->findChild<ClampedText *>() : nullptr;
        return text && text->width() > 0;
    }));
    auto *button = bubble.findChild<QAbstractButton *>(u"chat.thoughts.task:216"_s);
    ASSERT_NE(button, nullptr);
    auto *title = button->findChild<ClampedText *>();
    ASSERT_NE(title, nullptr);
    ASSERT_GT(title->width(), 0);
    const QStringList lines = title->shownLines(title->width());
    ASSERT_EQ(lines.size(), 1);
    // Measured with the font fitted to this width, the one the line is drawn in, as the widget's
    // own font could give a different length.
    EXPECT_LE(
        QFontMetrics(title->fittedFont(title->width())).horizontalAdvance(lines.first()), title->width());
    EXPECT_TRUE(lines.first() == ThinkingBubble::title(lane) || lines.first().endsWith(u'…'))
        << lines.first().toStdString();
    // A shortened title is shortened only on screen; the accessible name keeps the full words.
    EXPECT_EQ(button->accessibleName(), ThinkingBubble::title(lane));
    EXPECT_EQ(bubble.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(title->textDirection(), GetParam().reads); // else a Hebrew ellipsis lands before the words
}

// "interrupted" has no row in the LaneMarks table. The title is compared with
// ThinkingBubble::title here, so its wording can change without touching these rows.
INSTANTIATE_TEST_SUITE_P(Rows, NarrowTitles,
    testing::Values(NarrowTitleCase {"workingEnglish", L::Language::En, false, std::nullopt, Qt::LeftToRight},
        NarrowTitleCase {"interruptedEnglish", L::Language::En, true, u"interrupted"_s, Qt::LeftToRight},
        NarrowTitleCase {"workingHebrew", L::Language::He, false, std::nullopt, Qt::RightToLeft},
        NarrowTitleCase {"interruptedHebrew", L::Language::He, true, u"interrupted"_s, Qt::RightToLeft},
        NarrowTitleCase {"workingRussian", L::Language::Ru, false, std::nullopt, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- how it looks

class LaneShots : public LaneTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(LaneShots, Grab)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"lane"_s);
    ChatLane lane = laneOf(u"#221"_s);
    // One Hebrew thought among English ones shows both directions in a single panel.
    lane.summaries = {u"Reading the three roof quotes"_s, u"Comparing the prices per square metre"_s,
        u"משווה את תנאי האחריות של שלושת הקבלנים"_s, u"Checking the start dates against the calendar"_s};
    // Five tools, one more than fits without scrolling, so the picture includes the scrolling list
    // and a failed row.
    lane.tools = {tool(u"a"_s, u"sheets.read"_s, u"Roof quotes 2026"_s, u"completed"_s),
        tool(u"b"_s, u"mail.search"_s, u"from:roofer"_s, u"completed"_s),
        tool(u"c"_s, u"calendar.read"_s, u"December"_s, u"failed"_s),
        tool(u"d"_s, u"web.search"_s, u"roof warranty ten years"_s, u"completed"_s),
        tool(u"e"_s, u"docs.write"_s, u"Comparison"_s, u"started"_s)};
    QWidget page;
    // Fills the page with its palette's Window colour, set below to the skin's shell colour, so
    // the bubble is pictured on the chat's own background.
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *bubble = new ThinkingBubble(store(), lane, false, &page);
    bubble->setExpanded(true);
    // The bubble must be expanded before its height is asked for, or the page would be sized for a
    // closed one. The page has no layout, so the bubble's geometry is set by hand.
    page.resize(640, bubble->heightForWidth(640));
    bubble->setGeometry(page.rect());
    page.show();
    shots.save(page, u"open"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, LaneShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace thinking_bubble_test_file
