#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "app/session.h"
#include "work/detail/project_tasks_entry.h"
#include "work/tasks/step_views.h"
#include "work/tasks/tasks_view.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_tasks_entry_test_file {

namespace {

const QString tasksPath = u"webapi/tasks"_s;

// Without a tracker the key is left out altogether rather than written as null, which is how a run
// without steps looks to the decoder.
QJsonObject task(const QString &id, const QString &state, std::optional<QJsonObject> tracker = std::nullopt)
{
    QJsonObject run {{u"id"_s, id}, {u"state"_s, state}, {u"title"_s, u"Task "_s + id}};
    if (tracker)
        run.insert(u"tracker"_s, *tracker);
    return run;
}

// The counts are passed separately and never derived from the list, so a page may claim 5 tasks
// while listing two or none.
QByteArray pageOf(const QJsonArray &tasks, const QJsonObject &stats)
{
    return QJsonDocument(QJsonObject {{u"tasks"_s, tasks}, {u"stats"_s, stats}})
        .toJson(QJsonDocument::Compact);
}

// Going through the decoder instead of filling in a TasksFeed by hand lets the rows cover absent
// keys and negative numbers as they come out of JSON.
TasksFeed feedOf(const QJsonArray &tasks, const QJsonObject &stats = {})
{
    return decodeReply<TasksFeed>(pageOf(tasks, stats));
}

// ---- the summary line

struct SummaryCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char *name;
    L::Language language;
    // An empty object is a different case from none: it is a page that arrived without counts, and
    // reads as "No tasks yet." instead of "Loading…".
    std::optional<QJsonObject> stats; // none: no page yet
    QString expected;
};

class EntrySummary : public testing::TestWithParam<SummaryCase>
{
protected:
    // The language is set globally, so a Hebrew or Russian row would otherwise leak into later
    // tests, such as the card tests, which expect English without setting it.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(EntrySummary, CountsActiveOutOfAll)
{
    const SummaryCase &row = GetParam();
    L::setCurrent(row.language);
    if (!row.stats) {
        EXPECT_EQ(ProjectTasksEntry::summaryOf(nullptr), row.expected);
        return;
    }
    // Kept in a local because summaryOf takes a pointer, and null is reserved for the time before
    // the first page.
    const TasksFeed page = feedOf({}, *row.stats);
    EXPECT_EQ(ProjectTasksEntry::summaryOf(&page), row.expected);
}

// Active is running plus queued, with an absent count taken as 0: 2 + 1 gives "3 active · 5 in
// all", while -2 + 1 = -1 falls back to "3 tasks, none running". The total is tested before that
// sum, so 0 in all gives the empty text even with 3 running.
INSTANTIATE_TEST_SUITE_P(Rows, EntrySummary,
    testing::Values(SummaryCase {"NoPageEn", L::Language::En, std::nullopt, u"Loading…"_s},
        SummaryCase {"NoPageHe", L::Language::He, std::nullopt, u"טוען…"_s},
        SummaryCase {"NoPageRu", L::Language::Ru, std::nullopt, u"Загрузка…"_s},
        SummaryCase {"NoStatsAtAll", L::Language::En, QJsonObject {}, u"No tasks yet."_s},
        // A total of 0 wins over whatever the other counts say.
        SummaryCase {"ZeroTotalWithRunning", L::Language::En,
            QJsonObject {{u"total"_s, 0}, {u"running"_s, 3}, {u"queued"_s, 2}}, u"No tasks yet."_s},
        SummaryCase {"ZeroTotalHe", L::Language::He, QJsonObject {{u"total"_s, 0}}, u"אין משימות עדיין."_s},
        SummaryCase {"ZeroTotalRu", L::Language::Ru, QJsonObject {{u"total"_s, 0}}, u"Задач пока нет."_s},
        // No singular form.
        SummaryCase {"OneIdle", L::Language::En, QJsonObject {{u"total"_s, 1}}, u"1 task, none running"_s},
        SummaryCase {
            "IdleHe", L::Language::He, QJsonObject {{u"total"_s, 4}}, u"4 משימות, אין פעילות כרגע"_s},
        SummaryCase {
            "IdleRu", L::Language::Ru, QJsonObject {{u"total"_s, 4}}, u"4 задачи, сейчас ни одной"_s},
        // The service's own `active` is not read: running and queued are.
        SummaryCase {"ActiveCountIgnored", L::Language::En, QJsonObject {{u"total"_s, 6}, {u"active"_s, 5}},
            u"6 tasks, none running"_s},
        SummaryCase {"RunningAndQueued", L::Language::En,
            QJsonObject {{u"total"_s, 5}, {u"running"_s, 2}, {u"queued"_s, 1}}, u"3 active · 5 in all"_s},
        SummaryCase {"QueuedOnly", L::Language::En, QJsonObject {{u"total"_s, 2}, {u"queued"_s, 2}},
            u"2 active · 2 in all"_s},
        SummaryCase {"ActiveHe", L::Language::He, QJsonObject {{u"total"_s, 5}, {u"running"_s, 3}},
            u"3 פעילות · 5 בסך הכול"_s},
        SummaryCase {"ActiveRu", L::Language::Ru, QJsonObject {{u"total"_s, 5}, {u"running"_s, 3}},
            u"3 активных · всего 5"_s},
        // Counts that add up to nothing or less read as nothing active.
        SummaryCase {"NegativeSumIsIdle", L::Language::En,
            QJsonObject {{u"total"_s, 3}, {u"running"_s, -2}, {u"queued"_s, 1}}, u"3 tasks, none running"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the task whose steps show

struct CurrentCase
{
    const char *name;
    QJsonArray tasks;
    QString expected; // the run's id; empty for none
};

class EntryCurrent : public testing::TestWithParam<CurrentCase>
{
};

TEST_P(EntryCurrent, FirstWorkingRunWithSteps)
{
    const CurrentCase &row = GetParam();
    // The leading colons are needed: inside a test class plain Run finds testing::Test's own
    // member function, not the task type.
    const std::optional<::Run> current = ProjectTasksEntry::currentOf(feedOf(row.tasks));
    EXPECT_EQ(current ? current->id : QString(), row.expected);
}

// A tracker that qualifies, since its total is above 0. Inside ProjectTasksEntryTest the method
// steps() hides this name.
const QJsonObject steps {{u"done"_s, 1}, {u"total"_s, 3}};

// A run is picked when its state is running, queued or starting and its tracker has a total above
// 0; the first such run in list order wins. In ServersOrderWins, a is completed and passed over,
// so queued b is taken although c further on is already running.
INSTANTIATE_TEST_SUITE_P(Rows, EntryCurrent,
    testing::Values(CurrentCase {"NoRuns", {}, {}},
        CurrentCase {"RunningWithSteps", {task(u"a"_s, u"running"_s, steps)}, u"a"_s},
        CurrentCase {"QueuedWithSteps", {task(u"a"_s, u"queued"_s, steps)}, u"a"_s},
        CurrentCase {"StartingWithSteps", {task(u"a"_s, u"starting"_s, steps)}, u"a"_s},
        CurrentCase {"ServersOrderWins",
            {task(u"a"_s, u"completed"_s, steps), task(u"b"_s, u"queued"_s, steps),
                task(u"c"_s, u"running"_s, steps)},
            u"b"_s},
        CurrentCase {"RunningWithoutTrackerGivesWay",
            {task(u"a"_s, u"running"_s), task(u"b"_s, u"queued"_s, steps)}, u"b"_s},
        CurrentCase {"TrackerWithoutTotal",
            {task(u"a"_s, u"running"_s, QJsonObject {{u"done"_s, 1}, {u"current"_s, u"x"_s}})}, {}},
        CurrentCase {"TrackerOfNoSteps", {task(u"a"_s, u"running"_s, QJsonObject {{u"total"_s, 0}})}, {}},
        CurrentCase {
            "TrackerOfNegativeSteps", {task(u"a"_s, u"running"_s, QJsonObject {{u"total"_s, -4}})}, {}},
        CurrentCase {
            "DoneAndCurrentMayBeAbsent", {task(u"a"_s, u"running"_s, QJsonObject {{u"total"_s, 2}})}, u"a"_s},
        CurrentCase {"FinishedStatesAreNotWorking",
            {task(u"a"_s, u"completed"_s, steps), task(u"b"_s, u"failed"_s, steps),
                task(u"c"_s, u"cancelled"_s, steps)},
            {}},
        CurrentCase {"StatesAreExactWords",
            {task(u"a"_s, u"Running"_s, steps), task(u"b"_s, u"running "_s, steps)}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the card on screen

class ProjectTasksEntryTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The widgets go first, while the skins, the appearance and the signed-in session they
        // were built on still exist; the base class is torn down last.
        m_stack.reset();
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        SignedInTest::TearDown();
    }

    // The card at the top of a page in a page stack, as the project screen holds it.
    ProjectTasksEntry &open(bool show = true)
    {
        // Pass false to look at the card before it is shown, as loading starts only then. The
        // project id 42 given below comes back in the expected queries and scope.
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(16, 16, 16, 16);
        m_entry = new ProjectTasksEntry(42, u"Roof"_s, page);
        column->addWidget(m_entry);
        column->addStretch(1);
        m_stack = std::make_unique<PageStack>(page, u"Roof"_s, u"project"_s);
        m_stack->resize(460, 240);
        if (show)
            m_stack->show();
        return *m_entry;
    }
    // Found by object name, so renaming the label in the card breaks these tests at run time, not
    // at compile time.
    QString summary() const { return m_entry->findChild<QLabel *>(u"project.tasks.summary"_s)->text(); }
    TaskStepsLine *steps() const { return m_entry->findChild<TaskStepsLine *>(u"project.tasks.steps"_s); }
    bool summaryIs(const QString &text)
    {
        // The text is read afresh on every try, because it changes only once a reply has been
        // handled.
        return waitUntil([&] { return summary() == text; });
    }

    std::unique_ptr<PageStack> m_stack;
    // Not owned here: the card is a child of the page it was built on, so this pointer must not be
    // used after the stack is reset.
    ProjectTasksEntry *m_entry = nullptr;
    QList<double> m_waits; // every wait asked of the clock
};

TEST_F(ProjectTasksEntryTest, ShowsTheProjectsCountsAndTheWorkingTasksSteps)
{
    // The first task is running but has no tracker, so the step line has to come from w1, the
    // queued one. The summary's 3 is 2 running + 1 queued from the counts, not the two listed
    // tasks.
    standin().setPage(tasksPath,
        pageOf({task(u"w0"_s, u"running"_s),
                   task(u"w1"_s, u"queued"_s,
                       QJsonObject {{u"done"_s, 2}, {u"total"_s, 5}, {u"current"_s, u"Reading quote C"_s}})},
            QJsonObject {{u"total"_s, 5}, {u"running"_s, 2}, {u"queued"_s, 1}}));
    ProjectTasksEntry &entry = open(false);
    EXPECT_EQ(summary(), u"Loading…"_s);
    EXPECT_EQ(standin().count(tasksPath), 0); // nothing asked before the card shows
    m_stack->show();
    ASSERT_TRUE(summaryIs(u"3 active · 5 in all"_s));

    const Standin::Seen asked = standin().last(tasksPath);
    EXPECT_EQ(asked.queryItem(u"conversation_id"_s), u"project:42"_s);
    EXPECT_EQ(asked.queryItem(u"project_id"_s), u"42"_s);
    ASSERT_TRUE(steps()->isVisible());
    EXPECT_EQ(steps()->done(), 2);
    EXPECT_EQ(steps()->total(), 5);
    EXPECT_EQ(steps()->current(), u"Reading quote C"_s);
    EXPECT_TRUE(steps()->live());
    EXPECT_TRUE(entry.accessibleName().startsWith(u"Project tasks, 3 active · 5 in all, "_s));

    // The step line goes once no task works through steps.
    standin().setPage(tasksPath, pageOf({}, QJsonObject {{u"total"_s, 0}}));
    // Nothing here asks for a reload, so the changed page can only arrive through the card's own
    // poll.
    ASSERT_TRUE(summaryIs(u"No tasks yet."_s));
    EXPECT_FALSE(steps()->isVisible());
}

TEST_F(ProjectTasksEntryTest, PollsEveryTenSecondsOnlyWhileShown)
{
    // Set up before the card opens, so that the first wait is recorded too.
    const ClockWatch clockWatch([this](double seconds) { m_waits.append(seconds); });
    standin().setPage(tasksPath, pageOf({}, QJsonObject {{u"total"_s, 2}, {u"running"_s, 1}}));
    ProjectTasksEntry &entry = open();
    ASSERT_TRUE(waitUntil([&] { return standin().count(tasksPath) >= 2; })); // the load, then a poll
    EXPECT_TRUE(entry.feed().watching());
    EXPECT_TRUE(m_waits.contains(10.0));
    EXPECT_EQ(entry.feed().every(), 10.0);

    // Off screen: the poll stops and nothing more is asked.
    m_stack->push(new QWidget, u"Other"_s);
    EXPECT_FALSE(entry.isVisible());
    EXPECT_FALSE(entry.feed().watching());
    // Both baselines are taken after watching has stopped; the checks below compare against them
    // exactly.
    const int left = standin().count(tasksPath);
    const qsizetype waited = m_waits.count(10.0);
    // Twenty seconds span two poll periods, long enough for a poll still running to show itself.
    quietAfter(standin(), 2 * 10.0);
    EXPECT_EQ(standin().count(tasksPath), left);
    EXPECT_EQ(m_waits.count(10.0), waited); // no further poll is even waited for

    // Meanwhile the service changes, and a failed load on return keeps the old counts.
    standin().answer(tasksPath, 500, R"({"detail":"Tasks are resting"})", "application/json", 1);
    // The 500 above serves one request only: the load on return gets it, and the next poll gets
    // this page.
    standin().setPage(tasksPath, pageOf({}, QJsonObject {{u"total"_s, 7}}));
    m_stack->pop();
    ASSERT_TRUE(waitUntil([&] { return !entry.feed().failure().isEmpty(); }));
    // Coming back makes exactly one request at once, without waiting out a poll period.
    EXPECT_EQ(standin().count(tasksPath), left + 1);
    EXPECT_EQ(summary(), u"1 active · 2 in all"_s);
    // The poll that follows brings the new page.
    EXPECT_TRUE(summaryIs(u"7 tasks, none running"_s));
    // A failed load does not end the polling.
    EXPECT_TRUE(entry.feed().watching());
}

TEST_F(ProjectTasksEntryTest, AFailureBeforeAnyPageKeepsLoading)
{
    standin().answer(tasksPath, 500, R"({"detail":"Tasks are resting"})", "application/json", 1);
    standin().setPage(tasksPath, pageOf({}, QJsonObject {{u"total"_s, 1}}));
    ProjectTasksEntry &entry = open();
    ASSERT_TRUE(waitUntil([&] { return !entry.feed().failure().isEmpty(); }));
    EXPECT_EQ(summary(), u"Loading…"_s);
    // The card itself says nothing of the failure; the poll tries again.
    EXPECT_TRUE(summaryIs(u"1 task, none running"_s));
}

TEST_F(ProjectTasksEntryTest, AClickOpensTheProjectsTaskList)
{
    standin().setPage(tasksPath, pageOf({}, QJsonObject {{u"total"_s, 1}}));
    ProjectTasksEntry &entry = open();
    ASSERT_TRUE(summaryIs(u"1 task, none running"_s));
    // Anywhere on the card: here on the summary line.
    QLabel *line = entry.findChild<QLabel *>(u"project.tasks.summary"_s);
    // The click is sent to the card itself at a point over the label, so it is the card that must
    // react.
    QTest::mouseClick(&entry, Qt::LeftButton, {}, line->geometry().center());
    // The depth counts pushed pages only; the root page is not included.
    ASSERT_EQ(m_stack->depth(), 1);
    auto *tasks = qobject_cast<TasksView *>(m_stack->current());
    ASSERT_TRUE(tasks);
    EXPECT_EQ(tasks->scope(), ChatScope {42});
    // The list opens filtered to active tasks even though this project has none running.
    EXPECT_EQ(tasks->filter(), u"active"_s);
    EXPECT_EQ(m_stack->title(), u"Project tasks"_s);
    EXPECT_EQ(tasks->feed().path(), ChatScope {42}.path(tasksPath));
}

// ---- screenshots (for looking, not asserting)

class ProjectTasksEntryShots : public ProjectTasksEntryTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ProjectTasksEntryShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-tasks"_s, dataFolder() + u"/shots"_s);
    standin().setPage(tasksPath,
        pageOf({task(u"w1"_s, u"running"_s,
                   QJsonObject {{u"done"_s, 2}, {u"total"_s, 5}, {u"current"_s, u"Reading quote C"_s}})},
            QJsonObject {{u"total"_s, 5}, {u"running"_s, 2}, {u"queued"_s, 1}}));
    open();
    // Waiting for the step line keeps the picture from being taken while the card still says
    // "Loading…".
    ASSERT_TRUE(waitUntil([&] { return steps()->isVisible(); }));
    shots.save(*m_stack, u"working"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectTasksEntryShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_tasks_entry_test_file
