#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/defaults.h"
#include "work/tasks/task_step.h"
#include "work/tasks/task_steps.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace task_steps_test_file {

namespace {

using Line = TaskSteps::Line;

// Takes an object or an array. Text that does not parse gives an empty array, not an undefined
// value, so a typo in a case would look like a tracker of the wrong kind.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

QStringList ids(const QList<TaskStep> &steps)
{
    QStringList found;
    for (const TaskStep &step : steps)
        found.append(step.id + u':' + step.state);
    return found;
}

// A tasks page whose runs carry these trackers (JSON text each, or empty for none).
QByteArray tasksPage(const QList<std::pair<QString, QString>> &runs)
{
    QJsonArray tasks;
    for (const auto &[id, tracker] : runs) {
        QJsonObject run {{u"id"_s, id}, {u"title"_s, u"Roof quotes"_s}, {u"state"_s, u"running"_s}};
        // An empty tracker leaves the key out of the run altogether, which is a different case
        // from a tracker object with nothing in it.
        if (!tracker.isEmpty())
            run.insert(u"tracker"_s, QJsonDocument::fromJson(tracker.toUtf8()).object());
        tasks.append(run);
    }
    return QJsonDocument(QJsonObject {{u"stats"_s, QJsonObject {}}, {u"tasks"_s, tasks}})
        .toJson(QJsonDocument::Compact);
}

// ---- the steps of a tracker

struct ListCase
{
    // Becomes part of the test's name, so gtest needs it unique within the suite and made of
    // letters, digits and underscores.
    const char *name;
    QJsonValue tracker;
    QStringList steps; // id:state
};

class TaskStepList : public testing::TestWithParam<ListCase>
{
};

TEST_P(TaskStepList, KeepsWellFormedStepsInOrder)
{
    EXPECT_EQ(ids(TaskStep::list(GetParam().tracker)), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TaskStepList,
    testing::Values(ListCase {"absent", QJsonValue(QJsonValue::Undefined), {}},
        ListCase {"notAnObject", json(R"([{"id":"a","text":"x"}])"), {}},
        ListCase {"noSteps", json(R"({"done":1})"), {}},
        ListCase {"stepsNotAList", json(R"({"steps":{"id":"a"}})"), {}},
        ListCase {"oneNumberEmptiesAll", json(R"({"steps":[{"id":"a","text":"x"},3]})"), {}},
        ListCase {"inOrder",
            json(
                R"({"steps":[{"id":"b","text":"Read","state":"done"},{"id":"a","text":"Compare","state":"active"}]})"),
            {u"b:done"_s, u"a:active"_s}},
        ListCase {"noStateIsToDo", json(R"({"steps":[{"id":"a","text":"x"}]})"), {u"a:todo"_s}},
        ListCase {"stateOfAnotherKindIsToDo", json(R"({"steps":[{"id":"a","text":"x","state":2}]})"),
            {u"a:todo"_s}},
        ListCase {"emptyTextDropped", json(R"({"steps":[{"id":"a","text":""},{"id":"b","text":"y"}]})"),
            {u"b:todo"_s}},
        ListCase {
            "numberIdDropped", json(R"({"steps":[{"id":7,"text":"x"},{"id":"","text":"y"}]})"), {u":todo"_s}},
        ListCase {"noTextDropped", json(R"({"steps":[{"id":"a"}]})"), {}}),
    [](const auto &row) { return std::string(row.param.name); });

// An optional field of the wrong kind reads as empty and does not cost the step: the number 5 for
// detail leaves the step and its result in place.
TEST(TaskStepFields, ResultAndDetailAreKeptWhenText)
{
    const QList<TaskStep> steps
        = TaskStep::list(json(R"({"steps":[{"id":"a","text":"x","result":"Found 3","detail":5}]})"));
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].result, u"Found 3"_s);
    EXPECT_TRUE(steps[0].detail.isEmpty());
}

// ---- the store

class TaskStepsTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        // The settings file is switched before the store is reset, so what the store then reads
        // comes from this test's own folder.
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
        TaskSteps::resetForTesting();
    }
    // Resets on both sides of the switch: the first lets go of the store that used the test's
    // file, the second makes sure nothing read in between carries over to the next test.
    void TearDown() override
    {
        TaskSteps::resetForTesting();
        Defaults::useFileForTesting({});
        TaskSteps::resetForTesting();
        StandinTest::TearDown();
    }
    TaskSteps &store() { return TaskSteps::shared(); }
};

TEST_F(TaskStepsTest, LineLooksForTheNumberFirstThenTheRun)
{
    // A numbered task is stored under "p-" and its number, a run under "w-" and its id.
    store().merge({{u"p-12"_s, {1, 3, u"Numbered"_s}}, {u"w-run_a"_s, {2, 3, u"By run"_s}},
        {u"w-run_b"_s, {0, 2, {}}}});
    struct Case
    {
        std::optional<qint64> number;
        QString run;
        std::optional<QString> current;
    };
    // Number 12 has a line and wins even when the run is unknown. Number 13 has none, so the
    // lookup falls through to w-run_a, as it does for 0, for -4 and for no number at all. Only
    // when both miss is there no line.
    for (const Case &row : {Case {12, u"run_a"_s, u"Numbered"_s}, Case {13, u"run_a"_s, u"By run"_s},
             Case {0, u"run_a"_s, u"By run"_s}, Case {-4, u"run_a"_s, u"By run"_s},
             Case {std::nullopt, u"run_a"_s, u"By run"_s}, Case {std::nullopt, u"run_c"_s, std::nullopt},
             Case {12, u"run_c"_s, u"Numbered"_s}}) {
        const std::optional<Line> found = store().line(row.number, row.run);
        // Compares optionals, so that finding no line stays distinct from finding one whose
        // current text is empty.
        EXPECT_EQ(found ? std::optional<QString>(found->current) : std::nullopt, row.current)
            << row.number.value_or(-99) << " " << row.run.toStdString();
    }
}

TEST_F(TaskStepsTest, NotedStepsMakeTheLine)
{
    QSignalSpy changes(&store(), &TaskSteps::changed);
    // An empty list of steps neither makes a line nor emits the signal.
    store().note(u"p-5"_s, {});
    EXPECT_TRUE(store().lines().isEmpty());
    EXPECT_EQ(changes.count(), 0);

    store().note(u"p-5"_s,
        {{u"a"_s, u"Read"_s, u"done"_s, {}, {}}, {u"b"_s, u"Compare"_s, u"active"_s, {}, {}},
            {u"c"_s, u"Write"_s, u"active"_s, {}, {}}, {u"d"_s, u"Send"_s, u"todo"_s, {}, {}}});
    // One of the four steps is done. Two are active, and the first in order, "Compare", is the one
    // named.
    EXPECT_EQ(store().lines().value(u"p-5"_s), (Line {1, 4, u"Compare"_s}));
    // The same line again changes nothing and writes nothing.
    store().note(u"p-5"_s,
        {{u"a"_s, u"Read"_s, u"done"_s, {}, {}}, {u"b"_s, u"Compare"_s, u"active"_s, {}, {}},
            {u"c"_s, u"Write"_s, u"active"_s, {}, {}}, {u"d"_s, u"Send"_s, u"todo"_s, {}, {}}});
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(TaskStepsTest, MakesRoomPastThreeHundredButNeverDropsWhatABatchBrings)
{
    // Fills the table exactly to its limit, so the next single key must push one out: 300 + 1
    // comes back to 300 with the new key present.
    TaskSteps::Table full;
    for (int i = 0; i < 300; ++i)
        full.insert(u"p-%1"_s.arg(i), {1, 2, {}});
    store().merge(full);
    ASSERT_EQ(store().lines().size(), 300);

    store().merge({{u"p-new"_s, {0, 1, u"New"_s}}});
    EXPECT_EQ(store().lines().size(), 300);
    EXPECT_TRUE(store().lines().contains(u"p-new"_s));

    // A batch larger than the limit is kept whole. The size of 350 equals the batch, so all the
    // earlier lines have gone, p-new among them.
    TaskSteps::Table batch;
    for (int i = 0; i < 350; ++i)
        batch.insert(u"w-run%1"_s.arg(i), {2, 5, {}});
    store().merge(batch);
    EXPECT_EQ(store().lines().size(), 350);
    for (auto it = batch.cbegin(); it != batch.cend(); ++it)
        EXPECT_TRUE(store().lines().contains(it.key())) << it.key().toStdString();
}

TEST_F(TaskStepsTest, TheTableSurvivesARestartAndABrokenOneIsIgnored)
{
    store().merge({{u"p-9"_s, {3, 4, u"Almost"_s}}});
    TaskSteps::resetForTesting(); // as a new process reads it
    EXPECT_EQ(store().line(9, {}), (Line {3, 4, u"Almost"_s}));

    // Each text fails in its own way: no JSON at all, a missing "current", a fractional count, a
    // list in place of an object, and a count written as text.
    for (const QByteArray &broken : {QByteArray("not json"), QByteArray(R"({"p-1":{"done":1,"total":2}})"),
             QByteArray(R"({"p-1":{"done":1.5,"total":2,"current":""}})"), QByteArray(R"([1,2])"),
             QByteArray(R"({"p-1":{"done":"1","total":2,"current":""}})")}) {
        // Written past the store, straight into the settings, so the reset below is needed before
        // the store reads it.
        Defaults::set(u"qv.tasksteps.lines"_s, broken);
        TaskSteps::resetForTesting();
        EXPECT_TRUE(store().lines().isEmpty()) << broken.toStdString();
    }
}

// The lines name one account's tasks: after a sign-out neither the store nor the settings file
// holds them, and the next account starts from nothing.
TEST_F(TaskStepsTest, ForgettingDropsTheLinesAndTheirStoredCopy)
{
    store().merge({{u"p-9"_s, {3, 4, u"Call the roofer"_s}}});
    // Without this the later check that the key is gone would also pass if it had never been
    // written.
    ASSERT_TRUE(Defaults::contains(u"qv.tasksteps.lines"_s));
    QSignalSpy changes(&store(), &TaskSteps::changed);
    store().forget();
    EXPECT_TRUE(store().lines().isEmpty());
    EXPECT_FALSE(Defaults::contains(u"qv.tasksteps.lines"_s));
    EXPECT_EQ(changes.count(), 1);
    TaskSteps::resetForTesting(); // as a new process reads it
    EXPECT_FALSE(store().line(9, {}));
}

TEST_F(TaskStepsTest, PollsTheWatchedPagesForTheRunsTrackers)
{
    standin().setPage(u"webapi/tasks"_s,
        tasksPage({{u"p-1"_s, uR"({"done":2,"total":5,"current":"Comparing"})"_s},
            {u"p-2"_s, uR"({"total":3})"_s}, {u"p-3"_s, uR"({"done":1,"total":0})"_s},
            {u"w-run_x"_s, uR"({"done":1})"_s}, {u"p-4"_s, {}}}));
    // Put in before the first poll, so that the page's tracker with a total of 0 has an earlier
    // line it could wrongly replace.
    store().merge({{u"p-3"_s, {1, 2, u"Earlier"_s}}});
    store().watch(u"webapi/tasks"_s);
    // Only p-1 is waited for. The checks below read the rest at once, so they rely on one page's
    // lines arriving together.
    ASSERT_TRUE(waitUntil([&] { return store().lines().contains(u"p-1"_s); }));
    EXPECT_EQ(store().lines().value(u"p-1"_s), (Line {2, 5, u"Comparing"_s}));
    // A tracker without "done" counts as 0 done, here 0 of 3.
    EXPECT_EQ(store().lines().value(u"p-2"_s), (Line {0, 3, {}}));
    // No total, or a total of 0, adds nothing and leaves an earlier line as it was.
    EXPECT_EQ(store().lines().value(u"p-3"_s), (Line {1, 2, u"Earlier"_s}));
    EXPECT_FALSE(store().lines().contains(u"w-run_x"_s));
    EXPECT_FALSE(store().lines().contains(u"p-4"_s));
    store().unwatch(u"webapi/tasks"_s);
}

TEST_F(TaskStepsTest, ARefreshWithOneFailedPageKeepsNothingOfIt)
{
    const QString project = u"webapi/tasks?conversation_id=project:7&project_id=7"_s;
    // The run on this page has no tracker, so the first refresh leaves the table empty and a line
    // found at the end can only come from the second.
    standin().setPage(u"webapi/tasks"_s, tasksPage({{u"p-2"_s, {}}}));
    store().watch(u"webapi/tasks"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/tasks"_s) == 1; }));
    // The next refresh takes both pages: whichever it asks first is answered, the second fails.
    standin().answer(
        u"webapi/tasks"_s, 200, tasksPage({{u"p-1"_s, uR"({"done":1,"total":2})"_s}}), "application/json", 1);
    standin().answer(u"webapi/tasks"_s, 404, R"({"detail":"gone"})", "application/json", 1);
    // Made before the second watch, so that both replies of that refresh are seen.
    const RepliesReceived replies;
    store().watch(project);
    // One request from the first refresh and two from the next make three. A counted request may
    // still be unanswered, so the replies are waited for as well before the table is read.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/tasks"_s) >= 3; }));
    ASSERT_TRUE(replies.waitFor(u"webapi/tasks"_s, 2)); // both of the refresh's
    EXPECT_TRUE(store().lines().isEmpty()) << store().lines().keys().join(u","_s).toStdString();
    store().unwatch(u"webapi/tasks"_s);
    store().unwatch(project);
}

TEST_F(TaskStepsTest, TheLoopEndsWithinOneSleepOfTheLastUnwatch)
{
    standin().setPage(u"webapi/tasks"_s, tasksPage({}));
    const ClockWatch sleeps;
    store().watch(u"webapi/tasks"_s);
    // The same page is watched twice, and watches are counted: it takes two unwatches to end the
    // polling.
    store().watch(u"webapi/tasks"_s);
    ASSERT_TRUE(waitUntil([&] { return !sleeps.seconds().isEmpty(); }));
    EXPECT_EQ(sleeps.seconds().first(), 20);
    store().unwatch(u"webapi/tasks"_s);
    EXPECT_TRUE(store().polling()); // one watcher is left
    // Taken before the last unwatch. A fetch already on its way may still be counted, hence the
    // allowance of one below.
    const int fetched = standin().count(u"webapi/tasks"_s);
    store().unwatch(u"webapi/tasks"_s);
    // The sleep under way ends (20 app seconds are 200 ms here) and the loop stops without a fetch.
    ASSERT_TRUE(waitUntil([&] { return !store().polling(); }));
    EXPECT_LE(standin().count(u"webapi/tasks"_s), fetched + 1);
    const int afterwards = standin().count(u"webapi/tasks"_s);
    // A loop that went on would ask for its next sleep; one as long, begun now, ends after it.
    const qsizetype asked = sleeps.seconds().size();
    run(Clock::shared().sleep(20));
    // The one extra entry is this test's own sleep of 20. A loop still alive would have added
    // another.
    EXPECT_EQ(sleeps.seconds().size(), asked + 1) << "a loop went on";
    EXPECT_EQ(standin().count(u"webapi/tasks"_s), afterwards);
}

} // namespace

} // namespace task_steps_test_file
