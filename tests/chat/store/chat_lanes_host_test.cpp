#include <gtest/gtest.h>

#include "chat/store/chat_lanes.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace chat_lanes_host_test_file {

namespace {

ChatLane laneAfter(QString id, QString label, qint64 after, const QString &progress = {})
{
    ChatLane lane;
    lane.id = std::move(id);
    lane.label = std::move(label);
    lane.after = after;
    lane.record(progress);
    return lane;
}

// The lanes on their own, over the few pieces of store state their host names. No account is
// bound, so nothing goes to disk.
class LanesHostTest : public testing::Test
{
protected:
    ChatScope scope;
    QString account;
    QList<ChatMessage> messages;
    QSet<QString> awaitingRun;
    QSet<qint64> cancellingTasks;
    int tickets = 0;
    int rowsMoved = 0;
    int changed = 0;
    ChatLanes lanes {ChatLanes::Host {
        .scope = scope,
        .account = account,
        .messages = messages,
        .awaitingRun = awaitingRun,
        .cancellingTasks = cancellingTasks,
        .tickets = tickets,
        .anchorSeq = [] { return qint64(5); },
        .orderMessages = [] {},
        .rowsMoved = [this] { ++rowsMoved; },
        .changed = [this] { ++changed; },
    }};
};

// What was anchored after a renumbered message follows it, live and finished; only a moved
// history lane asks the store to build its rows anew, and nothing is announced meanwhile.
TEST_F(LanesHostTest, RenumberingMovesLiveAndFinishedLanesSilently)
{
    lanes.archive(laneAfter(u"run_done"_s, u"#3"_s, 5, u"Read the quote"_s));
    lanes.merge({laneAfter(u"run_live"_s, u"#4"_s, 5), laneAfter(u"run_other"_s, u"#6"_s, 2)});
    ASSERT_EQ(lanes.lanes().size(), 2);
    ASSERT_EQ(lanes.history().size(), 1);
    const int moved = rowsMoved;

    EXPECT_TRUE(lanes.renumber(5, 9));
    EXPECT_EQ(lanes.lanes()[0].after, 9);
    EXPECT_EQ(lanes.lanes()[1].after, 2);
    EXPECT_EQ(lanes.history()[0].after, 9);
    EXPECT_EQ(rowsMoved, moved);

    // Only a live lane under the message: the store's own change of lanes shows it.
    EXPECT_FALSE(lanes.renumber(2, 7));
    EXPECT_EQ(lanes.lanes()[1].after, 7);
    EXPECT_EQ(rowsMoved, moved);
}

// A page that says a task ended closes its lane into the history with that outcome, stops
// awaiting the run's answer and takes the task's stopping mark away, all in the store's state.
TEST_F(LanesHostTest, EndedTaskLeavesTheStoresAwaitedRunsAndStoppingMarks)
{
    lanes.merge({laneAfter(u"run_a"_s, u"#4"_s, 5, u"Reading the quote"_s)});
    awaitingRun.insert(u"run_a"_s);
    cancellingTasks.insert(4);
    const int announced = changed;

    MessagesFeed page;
    page.taskStates = QMap<QString, TaskActivityState> {{u"4"_s, {u"run_a"_s, u"cancelled"_s, std::nullopt}}};
    lanes.reconcile(page);

    EXPECT_TRUE(lanes.lanes().isEmpty());
    ASSERT_EQ(lanes.history().size(), 1);
    EXPECT_EQ(lanes.history()[0].id, u"run_a"_s);
    EXPECT_EQ(lanes.history()[0].outcome, u"cancelled"_s);
    EXPECT_FALSE(awaitingRun.contains(u"run_a"_s));
    EXPECT_TRUE(cancellingTasks.isEmpty());
    EXPECT_GT(changed, announced);
}

} // namespace

} // namespace chat_lanes_host_test_file
