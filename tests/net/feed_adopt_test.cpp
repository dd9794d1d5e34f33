#include <gtest/gtest.h>

#include "net/feed.h"
#include "net/project_cache.h"
#include "support/run_task.h"
#include "support/sample_page.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace feed_adopt_test {

namespace {

const QString path = u"webapi/board"_s;

class FeedAdoptTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        standin().setPage(path, R"({"n":1})");
    }
    std::shared_ptr<const Board> board(int n) { return std::make_shared<const Board>(Board {n}); }
};

// A poll sent before a write whose reply is the page used to land after it and put the older
// page back.
TEST_F(FeedAdoptTest, ALoadInFlightBeforeItPublishesNothing)
{
    Feed<Board> feed(path);
    run(feed.load());
    standin().delay(path, 300, 1);
    bool done = false;
    QObject anchor;
    // Connected rather than run to its end, so adopt() is called while this load still waits for
    // its delayed reply.
    QCoro::connect(feed.load(), &anchor, [&] { done = true; });
    feed.adopt(board(9));
    EXPECT_EQ(feed.value()->n, 9);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The late reply carried n = 1; still seeing 9 after the load has ended proves it was dropped.
    EXPECT_EQ(feed.value()->n, 9);
    EXPECT_FALSE(feed.loading());
}

TEST_F(FeedAdoptTest, ClearsTheFailureAndLeavesTheCacheAlone)
{
    Feed<Board> feed(path);
    run(feed.load());
    const std::optional<ProjectCache::Decoded> before
        = ProjectCache::remembered(path, session().user, Decoder::of<Board>());
    ASSERT_TRUE(before);
    standin().answer(path, 500, R"({"detail":"Resting"})", "application/json", 1);
    run(feed.load());
    ASSERT_FALSE(feed.failure().isEmpty());
    feed.adopt(board(9));
    EXPECT_TRUE(feed.failure().isEmpty());
    const std::optional<ProjectCache::Decoded> after
        = ProjectCache::remembered(path, session().user, Decoder::of<Board>());
    ASSERT_TRUE(after);
    // The digest alone could match while the record behind it was replaced, so both are compared.
    EXPECT_EQ(after->digest, before->digest);
    EXPECT_EQ(static_cast<const Board *>(after->value.get())->n, 1);
}

// The service still holds the page the feed showed before: its 304 must replace the adopted value.
TEST_F(FeedAdoptTest, TheNextUnchangedPollStillPublishes)
{
    Feed<Board> feed(path);
    run(feed.load());
    feed.adopt(board(9));
    standin().clearSeen();
    run(feed.load());
    ASSERT_TRUE(feed.value());
    // A 304 brings no body, so this 1 comes from the copy that adopt() left in place.
    EXPECT_EQ(feed.value()->n, 1);
    EXPECT_FALSE(standin().last(path).header("X-QV-Have").isEmpty()) << "the poll stays conditional";
}

} // namespace

} // namespace feed_adopt_test
