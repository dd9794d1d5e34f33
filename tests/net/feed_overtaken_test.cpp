#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "net/api.h"
#include "net/feed.h"
#include "net/load.h"
#include "net/project_cache.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/sample_page.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace feed_overtaken_test {

namespace {

const QString path = u"webapi/board"_s;
constexpr int heldUntilReleased = 600000; // ms: the clock never lets such a reply out, the test does

// What happens while the write's reload, overtaken, waits for the newer loads.
enum class Meanwhile {
    Nothing, // the newest load ends and shows its page
    Cancel,
    NewPath,
    SignOut,
    Destroyed,
};

struct OvertakenCase
{
    const char *name;
    int polls; // loads sent after the write's reload, each overtaking the one before
    Meanwhile meanwhile;
};
using rows::PrintTo; // a failing row prints as its name

class FeedOvertaken : public StandinTest, public testing::WithParamInterface<OvertakenCase>
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        standin().setPage(path, R"({"n":1})");
    }
};

// A write's reload that a poll overtook used to return before the poll showed the saved page, so
// the page and the code after the await still saw the old value; and its wait must never outlive
// the feed's reasons to wait.
TEST_P(FeedOvertaken, TheReloadReturnsOnceTheNewestLoadEndedOrNothingIsLeftToWaitFor)
{
    const OvertakenCase &row = GetParam();
    auto feed = std::make_unique<Feed<Board>>(path);
    run(feed->load());
    ASSERT_EQ(feed->value()->n, 1);

    standin().setPage(path, R"({"n":2})"); // the write
    const bool newestEnds = row.meanwhile == Meanwhile::Nothing;
    standin().delay(path, heldUntilReleased, 1); // the reload, until the polls are asked for

    bool returned = false;
    std::optional<int> shownOnReturn;
    int answeredOnReturn = 0;
    const RepliesReceived taken; // replies of the path the client has read and handed on
    QObject anchor;
    Feed<Board> *const watched = feed.get();
    QCoro::connect(feed->load(), &anchor, [&] {
        returned = true;
        answeredOnReturn = standin().answered(path);
        if (row.meanwhile != Meanwhile::Destroyed && watched->value())
            shownOnReturn = watched->value()->n;
    });
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 2; }));
    // The reload's reply goes out at the event loop's next turn, and every poll is asked for
    // before that turn, so each poll overtakes the load before it whatever the machine's pace.
    // The polls answer only when the test lets them.
    standin().delay(path, heldUntilReleased, row.polls);
    standin().releaseHeld();
    for (int poll = 0; poll < row.polls; ++poll)
        QCoro::connect(feed->load(), &anchor, [] {});
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 2 + row.polls; }));
    ASSERT_TRUE(taken.waitFor(path)) << "the reload's reply never reached the client";
    EXPECT_EQ(taken.count(path), 1);
    EXPECT_FALSE(returned) << "the reload returned with its own reply while a newer load was in flight";
    EXPECT_EQ(watched->value()->n, 1) << "the overtaken reload published its page";

    if (newestEnds) {
        standin().releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return returned; }));
        // The initial load, the reload and the newest poll had answered when the reload returned.
        EXPECT_GE(answeredOnReturn, 3) << "the reload returned while the newest poll was in flight";
        ASSERT_TRUE(shownOnReturn);
        EXPECT_EQ(*shownOnReturn, 2) << "the newest poll's page is shown when the reload returns";
        return;
    }
    // The reload has its reply, but the polls that overtook it never answer: only what happens
    // next may end its wait.
    switch (row.meanwhile) {
    case Meanwhile::Cancel:
        feed->cancel();
        break;
    case Meanwhile::NewPath:
        feed->setPath(u"webapi/board-other"_s);
        break;
    case Meanwhile::SignOut:
        session().user.clear();
        session().cookie.clear();
        ProjectCache::clear();
        break;
    case Meanwhile::Destroyed:
        feed.reset();
        break;
    case Meanwhile::Nothing:
        break;
    }
    ASSERT_TRUE(waitUntil([&] { return returned; }))
        << "the reload returns at once, not when the polls answer";
    EXPECT_EQ(answeredOnReturn, 2);
    if (feed) {
        EXPECT_EQ(feed->value()->n, 1) << "the dropped polls publish nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FeedOvertaken,
    testing::Values(OvertakenCase {"OnePoll", 1, Meanwhile::Nothing},
        OvertakenCase {"ThreePolls", 3, Meanwhile::Nothing}, OvertakenCase {"Cancel", 1, Meanwhile::Cancel},
        OvertakenCase {"NewPath", 1, Meanwhile::NewPath}, OvertakenCase {"SignOut", 1, Meanwhile::SignOut},
        OvertakenCase {"Destroyed", 1, Meanwhile::Destroyed}),
    [](const auto &row) { return std::string(row.param.name); });

struct Count
{
    int n = 0;
};

int countReads = 0;

// The first read ends first, overtaken by the second, which ends a moment later.
QCoro::Task<Count> readCount(std::shared_ptr<const Count>)
{
    const int read = ++countReads;
    co_await Clock::shared().sleep(read == 1 ? 10 : 20);
    co_return Count {read};
}

// A Load keeps the rule too: a reload it awaits returns with the newer read's record shown.
TEST_F(StandinTest, AnOvertakenLoadReturnsWithTheNewestRecordShown)
{
    signIn();
    countReads = 0;
    Load<Count> load(u"webapi/count"_s, readCount);
    bool returned = false;
    std::optional<int> shownOnReturn;
    QObject anchor;
    QCoro::connect(load.load(), &anchor, [&] {
        returned = true;
        if (load.value())
            shownOnReturn = load.value()->n;
    });
    QCoro::connect(load.load(), &anchor, [] {});
    ASSERT_TRUE(waitUntil([&] { return returned; }));
    ASSERT_TRUE(shownOnReturn);
    EXPECT_EQ(*shownOnReturn, 2);
}

} // namespace

} // namespace feed_overtaken_test
