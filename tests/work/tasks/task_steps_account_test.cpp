#include <gtest/gtest.h>

#include <functional>

#include "core/defaults.h"
#include "app/session.h"
#include "work/tasks/task_steps.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace task_steps_account_test_file {

namespace {

const QString tasksPath = u"webapi/tasks"_s;

// The step lines of one account never reach the next one signed in on this device.
class TaskStepsAccounts : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
        TaskSteps::resetForTesting();
        Session::resetForTesting();
        Session::shared().addForgetStep([] { TaskSteps::shared().forget(); }); // as work::install() does
        run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
        ASSERT_EQ(Session::shared().user(), u"demo"_s);
    }
    void TearDown() override
    {
        TaskSteps::shared().unwatch(tasksPath);
        TaskSteps::resetForTesting();
        Session::resetForTesting();
        Defaults::useFileForTesting({});
        TaskSteps::resetForTesting();
        StandinTest::TearDown();
    }
    TaskSteps &store() { return TaskSteps::shared(); }

    // The owner's lines, as the tasks page's trackers bring them.
    TaskSteps::Table ownersLines()
    {
        store().watch(tasksPath);
        EXPECT_TRUE(waitUntil([&] { return !store().lines().isEmpty(); }));
        store().unwatch(tasksPath);
        return store().lines();
    }
    // None of these lines shows, and none is kept on the device.
    void expectNoneOf(const TaskSteps::Table &lines)
    {
        const QByteArray stored = Defaults::value(u"qv.tasksteps.lines"_s).toByteArray();
        const TaskSteps::Table kept = TaskSteps::decode(stored).value_or(TaskSteps::Table {});
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            const QString &key = it.key();
            const std::optional<qint64> number
                = key.startsWith(u"p-"_s) ? std::optional<qint64>(key.mid(2).toLongLong()) : std::nullopt;
            const QString run = key.startsWith(u"w-"_s) ? key.mid(2) : QString();
            const std::optional<TaskSteps::Line> shown = store().line(number, run);
            EXPECT_TRUE(!shown || *shown != it.value()) << qPrintable(key);
            EXPECT_TRUE(!kept.contains(key) || kept.value(key) != it.value()) << qPrintable(key);
        }
    }
};

struct SwitchCase
{
    const char *name;
    std::function<void(Standin &)> toMember;
};

class TaskStepsSwitch : public TaskStepsAccounts, public testing::WithParamInterface<SwitchCase>
{
};

TEST_P(TaskStepsSwitch, TheNextAccountFindsNoneOfTheOwnersLines)
{
    const TaskSteps::Table owners = ownersLines();
    ASSERT_FALSE(owners.isEmpty());
    GetParam().toMember(standin());
    ASSERT_EQ(Session::shared().user(), u"member"_s);
    expectNoneOf(owners);

    // The member's own lines come and stay the member's.
    store().note(
        u"p-1"_s, {{u"a"_s, u"Read"_s, u"done"_s, {}, {}}, {u"b"_s, u"Plan"_s, u"active"_s, {}, {}}});
    EXPECT_EQ(store().line(1, {}), (TaskSteps::Line {1, 2, u"Plan"_s}));
    TaskSteps::resetForTesting(); // as the next start reads them
    EXPECT_EQ(store().line(1, {}), (TaskSteps::Line {1, 2, u"Plan"_s}));
}

INSTANTIATE_TEST_SUITE_P(Rows, TaskStepsSwitch,
    testing::Values(SwitchCase {"signOutThenIn",
                        [](Standin &) {
                            run(Session::shared().signOut());
                            run(Session::shared().signIn(u"member"_s, u"member-pass"_s));
                        }},
        // A sign-in link taken while the owner is signed in: no sign-out between the accounts.
        SwitchCase {"signInLink",
            [](Standin &standin) {
                run(Session::shared().signInWithToken(standin.mintToken(u"member"_s)));
            }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TaskStepsAccounts, SigningOutLeavesNoLinesOnTheDevice)
{
    const TaskSteps::Table owners = ownersLines();
    ASSERT_FALSE(owners.isEmpty());
    run(Session::shared().signOut());
    EXPECT_TRUE(store().lines().isEmpty());
    EXPECT_FALSE(Defaults::contains(u"qv.tasksteps.lines"_s));
}

TEST_F(TaskStepsAccounts, APollThatEndsAfterTheAccountChangedKeepsNothing)
{
    // The owner's page is held on its way while the member signs in.
    standin().answer(tasksPath, 200,
        R"({"stats":{},"tasks":[{"id":"p-9999","title":"Owner's task","state":"running",)"
        R"("tracker":{"done":1,"total":3,"current":"Owner's step"}}]})",
        "application/json", 1);
    standin().delay(tasksPath, 400, 1);
    store().watch(tasksPath);
    ASSERT_TRUE(waitUntil([&] { return standin().count(tasksPath) == 1; }));
    run(Session::shared().signInWithToken(standin().mintToken(u"member"_s)));
    ASSERT_EQ(Session::shared().user(), u"member"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().answered(tasksPath) >= 1; }));
    // The member's own poll follows and is kept; the owner's late page is not.
    EXPECT_TRUE(waitUntil([&] { return !store().lines().isEmpty(); }));
    store().unwatch(tasksPath);
    EXPECT_FALSE(store().lines().contains(u"p-9999"_s));
    EXPECT_FALSE(store().line(9999, {}));
}

} // namespace

} // namespace task_steps_account_test_file
