#include <QAbstractButton>
#include <QAccessible>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "app/session.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/store/chat_store.h"
#include "chat/chat_view.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/store/lane_steps.h"
#include "chat/timeline/thinking_bubble.h"
#include "chat/store/transcript.h"
#include "standin/chat/chat_live.h"
#include "work/tasks/chat_task_steps.h"
#include "work/tasks/chat_task_steps_list.h"
#include "work/tasks/step_views.h"
#include "work/tasks/task_steps.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace chat_task_steps_test_file {

namespace {

// The fixture removes this settings entry before and after each test, so nothing stored under it
// carries over into the next one.
const QString linesKey = u"qv.tasksteps.lines"_s;

// A task reply whose tracker lists these steps, as webapi/tasks/<key> answers.
QByteArray taskReply(const char *steps)
{
    // The steps go in unescaped, so they must be a valid JSON value. The task's id is p-12
    // whichever key was asked, which is why the tests tell keys apart by their request counts and
    // not by the reply.
    return QByteArray(R"({"task":{"id":"p-12","state":"running","tracker":{"steps":)") + steps
        + R"(}},"usage":{}})";
}

// One step done, one active, one to do: the line counts this as 1 of 3 with "Compare" as the
// current step.
constexpr const char *threeSteps
    = R"([{"id":"s1","text":"Read the quotes","state":"done","result":"3 quotes","detail":"Roof, gutter, paint"},)"
      R"({"id":"s2","text":"Compare","state":"active"},{"id":"s3","text":"Write","state":"todo"}])";
// The same three ids one step further on, so going from threeSteps to this reads as 2 of 3 with
// "Write" current. The second step's state is what tells the two lists apart in the tests.
constexpr const char *twoDone
    = R"([{"id":"s1","text":"Read the quotes","state":"done","result":"3 quotes","detail":"Roof, gutter, paint"},)"
      R"({"id":"s2","text":"Compare","state":"done","result":"roofer"},{"id":"s3","text":"Write","state":"active"}])";

class ChatSteps : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        // Reduced motion is a stored setting and would outlast the test, so TearDown removes it
        // again.
        Defaults::set(QString::fromLatin1(Motion::reduceKey), true);
        Defaults::remove(linesKey);
        TaskSteps::resetForTesting();
        ChatStore::resetForTesting();
        signIn();
        // The chat's tasks page, which live lines make the store poll: no runs unless a test says.
        standin().setPage(u"webapi/tasks"_s, R"({"stats":{},"tasks":[]})");
    }
    void TearDown() override
    {
        // The hooks are shared by the process: left in place, they would give step lines to the
        // bubbles of later tests that never asked for them.
        LaneSteps::hooks() = {};
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        TaskSteps::resetForTesting();
        Defaults::remove(linesKey);
        Defaults::remove(QString::fromLatin1(Motion::reduceKey));
        Session::resetForTesting();
        // Some cases switch the interface to Hebrew or Russian. Language and layout direction go
        // back here, since later tests compare English labels.
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }

    // Counts the requests for one key's own task. Reads of the webapi/tasks page are a separate
    // matter, and the tests that care about them count that path directly.
    int asked(const QString &key) { return standin().count(u"webapi/tasks/"_s + key); }
};

// ---- which keys are asked

struct CandidateCase
{
    const char *name;
    // Unset and zero are separate cases on purpose: both have to end without a numbered key.
    std::optional<qint64> number;
    QStringList keys;
};

class StepKeys : public testing::TestWithParam<CandidateCase>
{
};

TEST_P(StepKeys, NumberFirstThenRun)
{
    // Comparing the lists also checks their order, which is the order of asking. Number 12 with
    // run_7 gives p-12 and then w-run_7, while no number, 0 and -4 give w-run_7 alone.
    EXPECT_EQ(ChatTaskStepsList::candidates(GetParam().number, u"run_7"_s), GetParam().keys);
}

// The last argument turns each row's name into the test's suffix. GoogleTest takes only letters,
// digits and underscores there, so a name with a space or a dash would be refused.
INSTANTIATE_TEST_SUITE_P(Numbers, StepKeys,
    testing::Values(CandidateCase {"none", std::nullopt, {u"w-run_7"_s}},
        CandidateCase {"zero", 0, {u"w-run_7"_s}}, CandidateCase {"negative", -4, {u"w-run_7"_s}},
        CandidateCase {"twelve", 12, {u"p-12"_s, u"w-run_7"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

struct FirstKeyCase
{
    const char *name;
    // Status and body are what the numbered key p-12 answers. The run's key answers with three
    // steps in every case, so only the numbered reply decides which key is kept.
    int numberedStatus;
    QByteArray numberedBody;
    QString kept; // the key asked from the second pass on
};

class StepFirstKey : public ChatSteps, public testing::WithParamInterface<FirstKeyCase>
{
};

// The first pass goes through the candidates until one brings a task, and later passes ask that
// key alone. The case names the key that should win, and the test counts the requests of both.
TEST_P(StepFirstKey, TheFirstKeyThatBringsATaskIsTheOnlyOneAskedAfterwards)
{
    standin().answer(u"webapi/tasks/p-12"_s, GetParam().numberedStatus, GetParam().numberedBody);
    standin().answer(u"webapi/tasks/w-run_7"_s, 200, taskReply(threeSteps));
    ChatTaskStepsList list(12, u"run_7"_s, ChatScope {});
    list.show();
    ASSERT_TRUE(waitUntil([&] { return list.loaded(); }));
    EXPECT_EQ(list.steps().size(), 3);
    // If p-12 wins, the run's key is never reached and its count is 0. If p-12 brings no task, it
    // has been asked exactly once before the run's key took over.
    const QString other = GetParam().kept == u"p-12"_s ? u"w-run_7"_s : u"p-12"_s;
    const int otherAsked = asked(other);
    EXPECT_EQ(otherAsked, GetParam().kept == u"p-12"_s ? 0 : 1);
    // Three requests for the kept key mean at least two more passes after the first. A list that
    // still tried both keys would have raised the other count by then.
    ASSERT_TRUE(waitUntil([&] { return asked(GetParam().kept) >= 3; }));
    EXPECT_EQ(asked(other), otherAsked);
}

// A failed status, a body without a task and a task that is an array all count as "no task here"
// and move the list on to the next key. A 200 status alone is not enough to keep a key.
INSTANTIATE_TEST_SUITE_P(Replies, StepFirstKey,
    testing::Values(FirstKeyCase {"numberedKeyAnswers", 200, taskReply(threeSteps), u"p-12"_s},
        FirstKeyCase {"numberedKeyFails", 500, R"({"detail":"boom"})", u"w-run_7"_s},
        FirstKeyCase {"numberedKeyHasNoTask", 200, R"({"ok":true})", u"w-run_7"_s},
        FirstKeyCase {"taskIsNotAnObject", 200, R"({"task":[1,2]})", u"w-run_7"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatSteps, ARememberedKeyThatFailsLaterLeavesTheSteps)
{
    // The trailing 1 makes this reply serve a single request. Every later one gets the 502
    // scripted below, so the steps can only come from the first pass.
    standin().answer(u"webapi/tasks/w-run_7"_s, 200, taskReply(threeSteps), "application/json", 1);
    standin().answer(u"webapi/tasks/w-run_7"_s, 502, R"({"detail":"resting"})");
    ChatTaskStepsList list(std::nullopt, u"run_7"_s, ChatScope {});
    list.resize(400, 200);
    list.show();
    ASSERT_TRUE(waitUntil([&] { return list.steps().size() == 3; }));
    // By the third request the second one, a 502, has come and gone. Checking sooner could pass
    // before any failure had reached the list.
    ASSERT_TRUE(waitUntil([&] { return asked(u"w-run_7"_s) >= 3; }));
    EXPECT_EQ(list.steps().size(), 3);
    // Without a number the panel is named after the run, here "list.run_7".
    auto *panel = list.findChild<QWidget *>(u"chat.steps.list.run_7"_s);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(ChatSteps, TheSpinnerGivesWayToNothingWhenNoKeyBringsATask)
{
    standin().answer(u"webapi/tasks/p-12"_s, 404, R"({"detail":"no such task"})");
    // This reply does hold a task, but its tracker is null. It ends the same way as finding no
    // task: loaded, no steps and no height.
    standin().answer(u"webapi/tasks/w-run_7"_s, 200, R"({"task":{"id":"w-run_7","tracker":null}})");
    // Holds back the first reply so that the first pass is still running when the height of the
    // spinner is read below.
    standin().delay(u"webapi/tasks/p-12"_s, 50, 1);
    ChatTaskStepsList list(12, u"run_7"_s, ChatScope {});
    list.show();
    EXPECT_GE(list.sizeHint().height(), 28); // the spinner, while the first pass runs
    ASSERT_TRUE(waitUntil([&] { return list.loaded(); }));
    EXPECT_TRUE(list.steps().isEmpty());
    // Zero height matters as much as the empty list: anything above it would leave a gap under the
    // line.
    EXPECT_EQ(list.sizeHint().height(), 0);
    // The panel is still there, only hidden. With a number given it is named "list.12" and not
    // after the run.
    EXPECT_FALSE(list.findChild<QWidget *>(u"chat.steps.list.12"_s)->isVisible());
    // An empty tracker changes no line of the store.
    EXPECT_FALSE(TaskSteps::shared().line(12, u"run_7"_s).has_value());
}

// Line and list are never connected to each other; they share only TaskSteps::shared(). The
// fixture's tasks page lists no tasks, so any counts the line shows must have come from the list's
// own replies.
TEST_F(ChatSteps, TheListNotesItsStepsSoTheLineFollowsAtOnce)
{
    standin().answer(u"webapi/tasks/p-12"_s, 200, taskReply(threeSteps), "application/json", 1);
    standin().answer(u"webapi/tasks/p-12"_s, 200, taskReply(twoDone));
    ChatTaskSteps line(12, u"run_7"_s, u"webapi/tasks"_s, true, true, {}, TaskSteps::shared());
    line.resize(400, ChatTaskSteps::lineHeight);
    line.show();
    EXPECT_FALSE(line.button()->isVisible()); // no line known yet: empty, at its height
    EXPECT_EQ(line.height(), ChatTaskSteps::lineHeight);

    ChatTaskStepsList list(12, u"run_7"_s, ChatScope {});
    list.show();
    ASSERT_TRUE(waitUntil([&] { return line.button()->isVisible(); }));
    // The list's steps boil down to done, total and the text of the active step: s1 is done, there
    // are three in all, and s2 "Compare" is active.
    EXPECT_EQ(TaskSteps::shared().line(12, u"run_7"_s), (TaskSteps::Line {1, 3, u"Compare"_s}));
    EXPECT_EQ(line.button()->accessibleName(), u"1 of 3 steps, Compare"_s);

    // A step becomes done in the list's next pass: the line says so with it.
    ASSERT_TRUE(waitUntil([&] { return line.line()->done() == 2; }));
    // Now s1 and s2 are done and s3 "Write" is the active step, so both the count and the name
    // move in one pass.
    EXPECT_EQ(line.button()->accessibleName(), u"2 of 3 steps, Write"_s);
    EXPECT_EQ(list.steps().at(1).state, u"done"_s);
}

TEST_F(ChatSteps, AnotherRunStartsTheListOver)
{
    // Both runs answer with three steps of the same ids, so a size check cannot tell them apart.
    // The second step can: it is active for run_7 and done for run_8.
    standin().answer(u"webapi/tasks/w-run_7"_s, 200, taskReply(threeSteps));
    standin().answer(u"webapi/tasks/w-run_8"_s, 200, taskReply(twoDone));
    ChatTaskStepsList list(std::nullopt, u"run_7"_s, ChatScope {});
    list.show();
    ASSERT_TRUE(waitUntil([&] { return list.steps().size() == 3 && list.steps().at(1).active(); }));

    list.setTask(std::nullopt, u"run_8"_s);
    EXPECT_TRUE(list.steps().isEmpty()); // nothing of the other run shows meanwhile
    EXPECT_FALSE(list.loaded());
    // Taken after the switch, so that requests already made for the old run are not held against
    // the list. From here on the number must stand still.
    const int sent = asked(u"w-run_7"_s);
    ASSERT_TRUE(
        waitUntil([&] { return list.loaded() && list.steps().size() == 3 && list.steps().at(1).done(); }));
    // Three requests for the new run give a leftover loop of the old one time to ask again, which
    // the next check would catch.
    ASSERT_TRUE(waitUntil([&] { return asked(u"w-run_8"_s) >= 3; }));
    EXPECT_EQ(asked(u"w-run_7"_s), sent);
    // The panel's object name follows the run it now shows, so a lookup by the new run's name has
    // to succeed after setTask.
    EXPECT_NE(list.findChild<QWidget *>(u"chat.steps.list.run_8"_s), nullptr);
}

// Covers the two ways a list can go, hidden or destroyed, each at two moments: as its wait between
// passes begins, or while a reply is still due.
struct GoneCase
{
    const char *name;
    bool destroyed;
    // Zero picks the case where the list goes during its wait. With 150 the reply is held back for
    // that many milliseconds and the list goes before it arrives.
    int replyDelayMs; // the list goes while its request is still out
};

class StepListGone : public ChatSteps, public testing::WithParamInterface<GoneCase>
{
};

// Stops the list, notes how often its key was asked, and lets a second list measure out the time
// in which a further request would have shown. Lists that were only hidden are then shown again
// and must pick up polling.
TEST_P(StepListGone, NoRequestAfterTheListGoes)
{
    standin().answer(u"webapi/tasks/w-run_7"_s, 200, taskReply(threeSteps));
    standin().answer(u"webapi/tasks/w-metronome"_s, 200, taskReply(threeSteps));
    std::unique_ptr<ChatTaskStepsList> list;
    // After a reset the pointer is null, so the "shown again" part at the end runs only for the
    // hidden cases.
    const auto goAway = [&] {
        if (GetParam().destroyed)
            list.reset();
        else
            list->hide();
    };
    if (GetParam().replyDelayMs > 0) {
        list = std::make_unique<ChatTaskStepsList>(std::nullopt, u"run_7"_s, ChatScope {});
        list->show();
        ASSERT_TRUE(waitUntil([&] { return list->loaded(); }));
        // The delay is set only after the first load, so it holds back a later pass. The wait
        // below sees that request leave, and the list goes while its reply is still out.
        standin().delay(u"webapi/tasks/w-run_7"_s, GetParam().replyDelayMs);
        const int before = asked(u"w-run_7"_s);
        ASSERT_TRUE(waitUntil([&] { return asked(u"w-run_7"_s) > before; }));
        goAway();
    } else {
        // It goes as its first pass ends and its wait for the next begins: on a slow machine that
        // wait could otherwise be over, and the next request out, before the test's turn comes.
        bool gone = false;
        // The callback is told the length of waits on the shared clock, and acts on the first one
        // as long as the list's poll interval. The gone flag keeps it to a single call, since by
        // then the list may already have been destroyed.
        ClockWatch clockWatch([&](double seconds) {
            if (gone || seconds != ChatTaskStepsList::pollEvery)
                return;
            gone = true;
            goAway();
        });
        list = std::make_unique<ChatTaskStepsList>(std::nullopt, u"run_7"_s, ChatScope {});
        list->show();
        const bool went = waitUntil([&] { return gone; });
        // Stopped before the assertion, which leaves the test body when it fails, and before the
        // second list begins waits of the same length.
        clockWatch.stop();
        ASSERT_TRUE(went);
    }
    // Read after the list has gone, so a request that was already out is included and only a new
    // one would raise the count.
    const int sent = asked(u"w-run_7"_s);

    // Another list on the same clock: by its fourth request the gone one would have asked again.
    ChatTaskStepsList metronome(std::nullopt, u"metronome"_s, ChatScope {});
    metronome.show();
    ASSERT_TRUE(waitUntil([&] { return asked(u"w-metronome"_s) >= 4; }));
    EXPECT_EQ(asked(u"w-run_7"_s), sent);

    if (list) { // shown again, it asks again
        // The scripted delay is dropped along with the replies, so the reply has to be set again
        // before the list is shown.
        standin().clearScripts();
        standin().answer(u"webapi/tasks/w-run_7"_s, 200, taskReply(threeSteps));
        list->show();
        EXPECT_TRUE(waitUntil([&] { return asked(u"w-run_7"_s) > sent; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, StepListGone,
    testing::Values(GoneCase {"hidden", false, 0}, GoneCase {"destroyed", true, 0},
        GoneCase {"hiddenWhileAsking", false, 150}, GoneCase {"destroyedWhileAsking", true, 150}),
    [](const auto &row) { return std::string(row.param.name); });

// A run id is free text placed in a path. The rows hold ids with dots, slashes, a question mark
// and a hash, and the path that each should produce.
struct PathCase
{
    const char *name;
    std::optional<qint64> number;
    QString run;
    ChatScope scope;
    QString path; // as the stand-in shows it: "?" and "#" decoded, still inside the path
    QString conversation; // the conversation_id query item; empty for the main chat
};

class StepListPaths : public ChatSteps, public testing::WithParamInterface<PathCase>
{
};

TEST_P(StepListPaths, AKeyStaysOneSegmentOfTheTaskPath)
{
    QStringList paths;
    // Connected before the list exists, so that its very first request is recorded too.
    QObject::connect(
        &standin(), &Standin::requestSeen, &standin(), [&](const QString &path) { paths.append(path); });
    ChatTaskStepsList list(GetParam().number, GetParam().run, GetParam().scope);
    list.show();
    ASSERT_TRUE(waitUntil([&] { return list.loaded(); }));
    ASSERT_FALSE(paths.isEmpty());
    for (const QString &path : std::as_const(paths)) {
        // This is the tasks page and not a request for a key, so the rule about segments does not
        // apply to it.
        if (path == u"webapi/tasks"_s)
            continue;
        ASSERT_TRUE(path.startsWith(u"webapi/tasks/"_s)) << path.toStdString();
        // "webapi/tasks/" is 13 characters long, so what remains is the key. A slash in it would
        // mean that the run's id had reached into another path.
        EXPECT_FALSE(path.mid(13).contains(u'/')) << path.toStdString();
    }
    // In the "plain" row p-12 is asked first and has no scripted reply, so the run's key is the
    // last one seen. The other rows have no number and ask the run's key alone.
    EXPECT_EQ(paths.last(), GetParam().path);
    if (!GetParam().conversation.isEmpty()) {
        EXPECT_EQ(standin().last(GetParam().path).queryItem(u"conversation_id"_s), GetParam().conversation);
    }
}

// In "../../admin" the slashes travel as %2F, so the dots climb nowhere and the id stays one
// segment. A project scope leaves the path alone and adds conversation_id, "project:5" for project
// 5.
INSTANTIATE_TEST_SUITE_P(Keys, StepListPaths,
    testing::Values(PathCase {"plain", 12, u"run_7"_s, {}, u"webapi/tasks/w-run_7"_s, {}},
        PathCase {
            "dotsAndSlashes", std::nullopt, u"../../admin"_s, {}, u"webapi/tasks/w-..%2F..%2Fadmin"_s, {}},
        PathCase {"queryAndFragment", std::nullopt, u"x?y=1#z"_s, {}, u"webapi/tasks/w-x?y%3D1#z"_s, {}},
        PathCase {
            "project", std::nullopt, u"run_7"_s, ChatScope {5}, u"webapi/tasks/w-run_7"_s, u"project:5"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the line

struct WatchCase
{
    const char *name;
    bool live;
    bool destroyed; // taken down while shown rather than hidden
};

class StepLineWatch : public ChatSteps, public testing::WithParamInterface<WatchCase>
{
};

// Watching starts with being shown, not with being made, and only for a live line. Hiding or
// destroying the line must both end it, or the store would go on polling for nobody.
TEST_P(StepLineWatch, OnlyALiveLineOnScreenWatchesTheTasksPage)
{
    auto line = std::make_unique<ChatTaskSteps>(
        12, u"run_7"_s, u"webapi/tasks"_s, GetParam().live, false, nullptr, TaskSteps::shared());
    // Made but not yet shown: even a live line must not be watching at this point.
    EXPECT_FALSE(line->watching());
    line->show();
    EXPECT_EQ(line->watching(), GetParam().live);
    EXPECT_EQ(TaskSteps::shared().polling(), GetParam().live);
    if (GetParam().live) {
        ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/tasks"_s) >= 1; }));
    }
    if (GetParam().destroyed)
        line.reset();
    else
        line->hide();
    // After a reset there is no line to ask and this passes by itself. For the destroyed cases the
    // check on the store's polling below is the one that counts.
    EXPECT_FALSE(line && line->watching());
    // With nothing watched, the store's loop ends within one of its sleeps.
    EXPECT_TRUE(waitUntil([&] { return !TaskSteps::shared().polling(); }));
}

INSTANTIATE_TEST_SUITE_P(Lines, StepLineWatch,
    testing::Values(WatchCase {"live", true, false}, WatchCase {"liveDestroyed", true, true},
        WatchCase {"finished", false, false}, WatchCase {"finishedDestroyed", false, true}),
    [](const auto &row) { return std::string(row.param.name); });

struct LineTextCase
{
    const char *name;
    L::Language language;
    bool live;
    QString current;
    QString label;
};

class StepLineText : public ChatSteps, public testing::WithParamInterface<LineTextCase>
{
};

TEST_P(StepLineText, AFinishedRunSaysStepsALiveOneItsActiveStep)
{
    L::setCurrent(GetParam().language);
    // Puts the counts straight into the store under the numbered key, so no request is needed. The
    // line is never shown here and must have its text from the moment it is made.
    TaskSteps::shared().merge({{u"p-12"_s, {2, 5, GetParam().current}}});
    ChatTaskSteps line(
        12, u"run_7"_s, u"webapi/tasks"_s, GetParam().live, false, nullptr, TaskSteps::shared());
    auto *button = line.findChild<QWidget *>(u"chat.steps.12"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), GetParam().label);
    // Goes through the accessibility interface, as a screen reader would: role, open or closed
    // state, and what a press does are read separately from the name.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Value), u"Collapsed"_s);
    // The three texts are Hebrew, English and Russian in that order, and the language set at the
    // top of the test picks one.
    EXPECT_EQ(face->text(QAccessible::Description),
        L::t(u"פותח את רשימת השלבים"_s, u"Opens the step list"_s, u"Открывает список шагов"_s));
}

// A live line ends with its active step, or right after the counts when there is none. A finished
// one ends with the word for steps, even in the "finished" row, where the store still holds
// "Compare" as current.
INSTANTIATE_TEST_SUITE_P(Runs, StepLineText,
    testing::Values(
        LineTextCase {"liveWithStep", L::Language::En, true, u"Compare"_s, u"2 of 5 steps, Compare"_s},
        LineTextCase {"liveWithoutStep", L::Language::En, true, {}, u"2 of 5 steps"_s},
        LineTextCase {"finished", L::Language::En, false, u"Compare"_s, u"2 of 5 steps, Steps"_s},
        LineTextCase {"finishedHebrew", L::Language::He, false, {}, u"2 מתוך 5 שלבים, שלבים"_s},
        LineTextCase {"finishedRussian", L::Language::Ru, false, {}, u"2 из 5 шагов, Шаги"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Covers the run-only name of the button and the path of a click: the line flips its own state and
// then reports the new one to its callback.
TEST_F(ChatSteps, ALineWithoutANumberIsNamedAfterItsRunAndFlipsTheList)
{
    TaskSteps::shared().merge({{u"w-run_7"_s, {0, 2, QString()}}});
    // Declared before the holder and so destroyed after it. The line, a child of the holder, keeps
    // a callback that refers to this variable.
    std::optional<bool> told;
    QWidget holder;
    auto *line = new ChatTaskSteps(
        std::nullopt, u"run_7"_s, u"webapi/tasks"_s, false, false, [&](bool open) { told = open; },
        TaskSteps::shared(), &holder);
    auto *button = qobject_cast<QAbstractButton *>(line->findChild<QWidget *>(u"chat.steps.run_7"_s));
    ASSERT_NE(button, nullptr);
    holder.show();
    button->click();
    EXPECT_TRUE(line->isOpen());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Value), u"Expanded"_s);
    // The line's own state is checked right after the click, but the callback is waited for, so
    // the test does not depend on it running inside the click.
    ASSERT_TRUE(waitUntil([&] { return told.has_value(); }));
    EXPECT_TRUE(*told);
}

// ---- in the chat's run lane

ChatLane liveLane(qint64 number)
{
    // The task's number is given only through the label, "#77" for 77. The id stays run_7 for
    // every number, so tests that use two lanes tell them apart by their numbers.
    ChatLane lane;
    lane.id = u"run_7"_s;
    lane.label = u"#"_s + QString::number(number);
    lane.text = u"Compare the quotes"_s;
    return lane;
}

// A page entry carries a tracker of plain counts, unlike the single task's reply, which carries
// the steps themselves. Id and tracker are pasted in unescaped, and the tracker must be valid
// JSON.
QByteArray tasksPageWith(const char *id, const char *tracker)
{
    return QByteArray(R"({"stats":{},"tasks":[{"id":")") + id
        + R"(","title":"Roof quotes","state":"running","tracker":)" + tracker + "}]}";
}

// Two sources are at work here: the polled page supplies the line's counts while the list is
// closed, and the task's own reply supplies the steps once it is open.
TEST_F(ChatSteps, TheLaneShowsTheLineFromThePollAndTheListWhenOpened)
{
    ChatTaskSteps::installHooks();
    standin().setPage(
        u"webapi/tasks"_s, tasksPageWith("p-77", R"({"done":1,"total":3,"current":"Compare"})"));
    standin().answer(u"webapi/tasks/p-77"_s, 200, taskReply(threeSteps));
    ThinkingBubble bubble(ChatStore::shared(), liveLane(77), false);
    bubble.resize(600, bubble.heightForWidth(600));
    bubble.show();

    // Looked up afresh at each use, because opening the list makes the line anew. A pointer kept
    // from before the click could point to a deleted button.
    auto button = [&] { return bubble.findChild<QAbstractButton *>(u"chat.steps.77"_s); };
    ASSERT_TRUE(waitUntil([&] { return button() && button()->isVisible(); }));
    EXPECT_EQ(button()->accessibleName(), u"1 of 3 steps, Compare"_s);
    // Measured with the line already visible, so the growth checked later comes from the list and
    // not from the line appearing.
    const int closed = bubble.heightForWidth(600);

    QSignalSpy grown(&bubble, &ThinkingBubble::heightChanged);
    button()->click();
    ASSERT_TRUE(waitUntil([&] { return bubble.stepsOpen(); }));
    auto *list = bubble.findChild<ChatTaskStepsList *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        auto *panel = bubble.findChild<QWidget *>(u"chat.steps.list.77"_s);
        return panel && panel->isVisible() && panel->height() > 3 * 14;
    }));
    // The lane measures itself again once the steps arrive.
    ASSERT_TRUE(waitUntil([&] { return bubble.heightForWidth(600) > closed + 3 * 14; }));
    // Opening the list and the arrival of its steps change the height at different times, so one
    // signal would not be enough.
    EXPECT_GE(grown.size(), 2);
    // The line made anew for the open list says so.
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button())->text(QAccessible::Value), u"Expanded"_s);

    button()->click();
    ASSERT_TRUE(waitUntil([&] { return !bubble.stepsOpen(); }));
    // Closing removes the list rather than hiding it, so nothing is left in the lane that could go
    // on polling.
    EXPECT_EQ(bubble.findChild<ChatTaskStepsList *>(), nullptr);
}

// A card made after its run had ended (after a restart, or moved into the history) showed no step
// line in one start and its line in another, as the store happened to know it: it asks for it.
TEST_F(ChatSteps, AFinishedLaneAsksForItsLineAndShowsItOnceKnown)
{
    ChatTaskSteps::installHooks();
    // The store knows nothing of p-78 when the card is made, so the counts can only come from
    // reading this page.
    standin().setPage(u"webapi/tasks"_s, tasksPageWith("p-78", R"({"done":4,"total":4})"));
    ChatLane lane = liveLane(78);
    lane.finished = true;
    lane.outcome = u"completed"_s;
    ThinkingBubble card(ChatStore::shared(), lane, false);
    card.show();
    auto *line = card.findChild<ChatTaskSteps *>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->button()->accessibleName(), u"4 of 4 steps, Steps"_s);
    // Asking once for its line is not watching: a finished lane must not keep the store polling.
    EXPECT_FALSE(line->watching());

    // A task its tasks page does not list shows no line and takes no room.
    ChatLane other = liveLane(79);
    other.finished = true;
    other.outcome = u"completed"_s;
    ThinkingBubble unlisted(ChatStore::shared(), other, false);
    unlisted.show();
    bool read = false;
    // Serves as a barrier: its callback comes once the page has been read. Without it the missing
    // line could simply be one that had not arrived yet.
    TaskSteps::shared().settle(u"webapi/tasks"_s, [&read] { read = true; });
    ASSERT_TRUE(waitUntil([&] { return read; }));
    ASSERT_NE(unlisted.findChild<ChatTaskSteps *>(), nullptr);
    // Asks for the line's own hidden state relative to the card, so the result does not depend on
    // the card being on screen.
    EXPECT_FALSE(unlisted.findChild<ChatTaskSteps *>()->isVisibleTo(&unlisted));
}

TEST_F(ChatSteps, AFinishedLaneShowsAKnownLineAtOnce)
{
    ChatTaskSteps::installHooks();
    ChatLane lane = liveLane(78);
    lane.finished = true;
    lane.outcome = u"completed"_s;
    // Merged before the card is made. The fixture's page lists no tasks, so the label can only
    // come from the store, and the test does not wait for it.
    TaskSteps::shared().merge({{u"p-78"_s, {3, 3, QString()}}});
    ThinkingBubble known(ChatStore::shared(), lane, false);
    auto *line = known.findChild<ChatTaskSteps *>();
    ASSERT_NE(line, nullptr);
    known.show();
    EXPECT_FALSE(line->watching());
    EXPECT_EQ(line->button()->accessibleName(), u"3 of 3 steps, Steps"_s);
}

// A "Task completed" card showed "3/4 Steps" for good when its run ended while the card was not
// on screen (another page open, or the app closed): the store kept the last poll's line.
TEST_F(ChatSteps, AFinishedCardWithStepsLeftReadsItsTaskOnce)
{
    ChatTaskSteps::installHooks();
    // The store starts with the outdated 3 of 4 while the page already says 4 of 4, so the label
    // changes only if the card makes a read of its own.
    TaskSteps::shared().merge({{u"p-216"_s, {3, 4, u"Writing the quarterly report"_s}}});
    standin().setPage(u"webapi/tasks"_s, tasksPageWith("p-216", R"({"done":4,"total":4})"));
    ChatLane lane = liveLane(216);
    lane.finished = true;
    lane.outcome = u"completed"_s;
    ThinkingBubble card(ChatStore::shared(), lane, false);
    card.show();
    auto *line = card.findChild<ChatTaskSteps *>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(waitUntil([&] { return line->button()->accessibleName() == u"4 of 4 steps, Steps"_s; }));
    EXPECT_FALSE(line->watching());

    // A task that really ended with steps left is not read again for every card of it.
    standin().setPage(u"webapi/tasks"_s, tasksPageWith("p-216", R"({"done":2,"total":4})"));
    // Page and store now agree on 2 of 4, so another read would leave the label as it is. Only the
    // request count can show whether the new cards asked.
    TaskSteps::shared().merge({{u"p-216"_s, {2, 4, QString()}}});
    const int reads = standin().count(u"webapi/tasks"_s);
    ThinkingBubble again(ChatStore::shared(), lane, false);
    again.show();
    ThinkingBubble third(ChatStore::shared(), lane, false);
    third.show();
    // A read of the page made after the cards were: theirs would have been asked by its end.
    bool read = false;
    TaskSteps::shared().settle(u"webapi/tasks"_s, [&read] { read = true; });
    ASSERT_TRUE(waitUntil([&] { return read; }));
    // The one extra read belongs to settle() itself. A read made for either of the two new cards
    // would push the count higher.
    EXPECT_EQ(standin().count(u"webapi/tasks"_s), reads + 1);
    EXPECT_EQ(again.findChild<ChatTaskSteps *>()->button()->accessibleName(), u"2 of 4 steps, Steps"_s);
}

// A finished card showed the step line of the poll before the end ("0 of 4", "1 of 4") for up to
// the poll's 20 seconds after "Task completed": at the run's end its line is read again.
TEST_F(ChatSteps, AStreamedRunsFinishedCardShowsWhereItsTaskEnded)
{
    ChatTaskSteps::installHooks();
    standin().removePage(u"webapi/tasks"_s); // the stand-in's own tasks page, which follows the run
    // Opens the chat store and waits for that to finish before the view is built and the run is
    // played.
    run(ChatStore::shared().open());
    Clock::shared().setScale(1.0); // the poll's 20 seconds are real: the end must not wait for it
    ChatView view(ChatStore::shared());
    view.resize(640, 700);
    view.show();
    ChatLive::Script script;
    script.runId = u"run_settle"_s;
    script.laneNo = 301;
    script.deltas = {u"Reading the quotes"_s, u"Reading the quotes\nWriting the answer"_s};
    script.finalText = u"Roofer B is the cheapest."_s;
    script.paceMs = 150;
    standin().state<ChatLive>().play(u"demo"_s, u"main"_s, script);
    // Finds the row's button anew at each call and returns null while no lane row has a bubble, so
    // callers check it first. Rows come and go as the run streams.
    const auto line = [&]() -> QAbstractButton * {
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            if (view.model()->kind(row) != ChatListModel::Kind::Lane)
                continue;
            if (ThinkingBubble *bubble = view.delegate()->lane(view.model()->ids().at(row)))
                return bubble->findChild<QAbstractButton *>(u"chat.steps.301"_s);
        }
        return nullptr;
    };
    // Reads the lane's title from its thoughts button, which is named after the task's number. It
    // gives an empty text while there is no such button, so waiting on it simply goes on.
    const auto title = [&]() -> QString {
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            if (view.model()->kind(row) != ChatListModel::Kind::Lane)
                continue;
            if (ThinkingBubble *bubble = view.delegate()->lane(view.model()->ids().at(row))) {
                if (auto *button = bubble->findChild<QAbstractButton *>(u"chat.thoughts.task:301"_s))
                    return button->accessibleName();
            }
        }
        return {};
    };
    ASSERT_TRUE(waitUntil([&] { return title() == u"Task completed"_s; }));
    // The word "Steps" at the end appears only on a finished line without a current step to name,
    // so a live line that happened to stand at 4 of 4 with a step would not match.
    EXPECT_TRUE(waitUntil([&] { return line() && line()->accessibleName() == u"4 of 4 steps, Steps"_s; }));
}

TEST_F(ChatSteps, InTheChatListTheLaneRowGrowsWithItsSteps)
{
    ChatTaskSteps::installHooks();
    standin().setPage(u"webapi/messages"_s,
        R"({"ok":true,"cursor":1,"messages":[{"seq":1,"role":"user","kind":"text","text":"Compare the quotes","created_at":1700000000}]})");
    standin().setPage(
        u"webapi/tasks"_s, tasksPageWith("p-79", R"({"done":1,"total":3,"current":"Compare"})"));
    standin().answer(u"webapi/tasks/p-79"_s, 200, taskReply(threeSteps));
    run(ChatStore::shared().open());
    ChatView view(ChatStore::shared());
    view.resize(640, 700);
    view.show();
    ChatLive::Script script;
    script.runId = u"run_steps"_s;
    script.laneNo = 79;
    // Sixty texts at a pace of 100 ms make about six seconds of streaming, so the lane is still
    // live while its list opens and grows.
    for (int i = 0; i < 60; ++i)
        script.deltas.append(u"Reading the quotes %1"_s.arg(i));
    script.paceMs = 100; // the run stays live for the whole test
    standin().state<ChatLive>().play(u"demo"_s, u"main"_s, script);

    QString id;
    ThinkingBubble *bubble = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            // There is no break, so with several lanes the last one is taken. Its id is kept for
            // the row lookup further down.
            if (view.model()->kind(row) == ChatListModel::Kind::Lane)
                id = view.model()->ids().at(row);
        }
        // The delegate may have no bubble for a row yet, and the wait goes on until the bubble
        // exists and its step button is visible.
        bubble = id.isEmpty() ? nullptr : view.delegate()->lane(id);
        return bubble && bubble->findChild<QAbstractButton *>(u"chat.steps.79"_s)
            && bubble->findChild<QAbstractButton *>(u"chat.steps.79"_s)->isVisible();
    }));
    bubble->findChild<QAbstractButton *>(u"chat.steps.79"_s)->click();
    ASSERT_TRUE(waitUntil([&] {
        auto *panel = bubble->findChild<QWidget *>(u"chat.steps.list.79"_s);
        return panel && panel->isVisible() && panel->height() > 3 * 14;
    }));
    // The list's row takes the lane's new height.
    const auto rowHeight
        = [&] { return view.list()->visualRect(view.model()->index(view.model()->rowOf(id))).height(); };
    // The run goes on streaming, so the heights are compared at one moment.
    EXPECT_TRUE(waitUntil([&] {
        // Three heights have to agree: the row in the list, the height the bubble wants at its
        // width, and the height it has. A row left at the old height would cut off the steps.
        const int row = rowHeight();
        return row == bubble->heightForWidth(bubble->width()) && row == bubble->height();
    }));
}

// ---- how it looks

class ChatStepShots : public ChatSteps, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ChatStepShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    ChatTaskSteps::installHooks();
    Shots shots(GetParam(), u"chat-steps"_s, dataFolder() + u"/shots"_s);
    // The store and the page hold the same counts, so a poll during the grab does not change the
    // picture.
    TaskSteps::shared().merge({{u"p-221"_s, {1, 3, u"Compare the warranty terms"_s}}});
    standin().setPage(u"webapi/tasks"_s,
        tasksPageWith("p-221", R"({"done":1,"total":3,"current":"Compare the warranty terms"})"));
    standin().answer(u"webapi/tasks/p-221"_s, 200,
        taskReply(
            R"([{"id":"s1","text":"Read the three roof quotes","state":"done","result":"Three quotes: the roofer, the gutter company and the painter","detail":"Roofer 12,000 with ten years of warranty; gutters 3,100; paint 4,800, spring only"},)"
            R"({"id":"s2","text":"השוואת תנאי האחריות","state":"active"},)"
            R"({"id":"s3","text":"Write the summary for the owner","state":"todo"}])"));
    ChatLane lane = liveLane(221);
    lane.summaries = {u"Reading the three roof quotes"_s, u"Comparing the warranty terms of the three"_s};
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *bubble = new ThinkingBubble(ChatStore::shared(), lane, false, &page);
    page.resize(640, 400);
    bubble->setGeometry(0, 0, 640, bubble->heightForWidth(640));
    page.show();
    // Opens the list directly, without a click on the line. The wait below is for the first step's
    // row, which exists only once the reply has arrived.
    bubble->setStepsOpen(true);
    ASSERT_TRUE(waitUntil([&] {
        auto *list = bubble->findChild<TaskStepsList *>();
        return list && list->row(u"s1"_s) && list->isVisible();
    }));
    // The first step is the one with a result and a detail, so this is the row with something to
    // unfold.
    bubble->findChild<TaskStepsList *>()->row(u"s1"_s)->toggle();
    QCoreApplication::processEvents();
    // The bubble is placed by hand and not by a layout, so its height and the page's must be
    // worked out again after the row unfolds, or the picture would cut it off.
    bubble->setGeometry(0, 0, 640, bubble->heightForWidth(640));
    page.resize(640, bubble->heightForWidth(640));
    shots.save(page, u"lane"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ChatStepShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace chat_task_steps_test_file
