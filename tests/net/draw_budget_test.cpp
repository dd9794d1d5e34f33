#include <QFile>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "net/api.h"
#include "net/feed.h"
#include "net/project_cache.h"
#include "support/printers.h"
#include "support/sample_page.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace draw_budget_test {

namespace {

const QString path = u"webapi/board"_s;
const QByteArray slowPage = R"({"n":3})";

class DrawBudgetTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        standin().setPage(path, slowPage);
    }
    void TearDown() override
    {
        FeedBase::setDrawBudgetForTesting(200);
        StandinTest::TearDown();
    }

    // A restart: the run's memo and its records go, the files stay; the service cannot be
    // reached, so a page can draw only what the device kept.
    const Board *drawnAtTheNextStart()
    {
        ProjectCache::waitForWritesForTesting();
        ProjectCache::forgetRunForTesting();
        standin().clearScripts();
        standin().drop(path);
        m_next = std::make_unique<Feed<Board>>(path);
        run(m_next->load());
        return m_next->value();
    }

private:
    std::unique_ptr<Feed<Board>> m_next;
};

// A page whose first draw froze the app was dropped, but its next poll brought the same reply and
// stored it again unchanged: every start after drew the freeze once more.
TEST_F(DrawBudgetTest, APollWithTheSameReplyKeepsNoCopyThatDrewOverBudget)
{
    FeedBase::setDrawBudgetForTesting(5);
    {
        Feed<Board> feed(path);
        bool slow = true;
        QObject::connect(&feed, &FeedBase::changed, [&] {
            if (!feed.value() || !std::exchange(slow, false))
                return;
            const ThreadClock drawing;
            while (drawing.elapsed() < 20) { } // the page cannot draw it in time
        });
        run(feed.load());
        ASSERT_TRUE(feed.value());
        const QString mark = *ProjectCache::file(path, session().user) + u".drawing"_s;
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(mark); }));
        run(feed.load()); // the next poll: the same bytes
        EXPECT_EQ(feed.value()->n, 3);
        EXPECT_FALSE(ProjectCache::remembered(path, session().user, Decoder::of<Board>()));
    }
    EXPECT_EQ(drawnAtTheNextStart(), nullptr);
}

struct RereadCase
{
    const char *name;
    bool overTheCopy; // the read was asked with the copy on disk, and the service said it is current
};

class AnUnchangedReread : public DrawBudgetTest, public testing::WithParamInterface<RereadCase>
{
};

// A read that finds the page unchanged (the same reply, or a 304 over the copy it was asked with)
// kept the bytes whose draw went over budget, in the memo and for the next start.
TEST_P(AnUnchangedReread, KeepsNothingThatDrewOverBudget)
{
    const QString user = session().user;
    run(API::page(path, Decoder::of<Board>()));
    ProjectCache::waitForWritesForTesting();
    ASSERT_TRUE(ProjectCache::read(path, user));

    bool reread = false;
    QObject context;
    if (GetParam().overTheCopy) {
        standin().delay(path, 60000, 1);
        QCoro::connect(API::page(path, Decoder::of<Board>()), &context, [&] { reread = true; });
        ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 2; }));
    }
    ProjectCache::drew(ProjectCache::drawing(path, user, ProjectCache::digest(slowPage)), false);
    EXPECT_FALSE(ProjectCache::read(path, user));
    if (GetParam().overTheCopy) {
        standin().releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return reread; }));
        EXPECT_EQ(standin().answered(path), 2);
    } else {
        run(API::page(path, Decoder::of<Board>()));
    }
    EXPECT_FALSE(ProjectCache::remembered(path, user, Decoder::of<Board>()));
    run(API::page(path, Decoder::of<Board>())); // and a poll after it
    EXPECT_FALSE(ProjectCache::remembered(path, user, Decoder::of<Board>()));
    ProjectCache::waitForWritesForTesting();
    EXPECT_FALSE(ProjectCache::read(path, user));

    // Other bytes of the page are a page like any other.
    standin().setPage(path, R"({"n":4})");
    run(API::page(path, Decoder::of<Board>()));
    ProjectCache::waitForWritesForTesting();
    EXPECT_EQ(ProjectCache::read(path, user), QByteArray(R"({"n":4})"));
}

INSTANTIATE_TEST_SUITE_P(Reads, AnUnchangedReread,
    testing::Values(RereadCase {"sameReply", false}, RereadCase {"notModified", true}),
    [](const auto &row) { return std::string(row.param.name); });

// What a run refused, a sign-out forgets with the rest: the next account's same bytes are kept.
TEST_F(DrawBudgetTest, ASignOutForgetsWhatDrewOverBudget)
{
    const QString user = session().user;
    run(API::page(path, Decoder::of<Board>()));
    ProjectCache::waitForWritesForTesting();
    ProjectCache::drew(ProjectCache::drawing(path, user, ProjectCache::digest(slowPage)), false);
    ASSERT_TRUE(ProjectCache::refused(path, user, ProjectCache::digest(slowPage)));
    ProjectCache::clear();
    EXPECT_FALSE(ProjectCache::refused(path, user, ProjectCache::digest(slowPage)));
    run(API::page(path, Decoder::of<Board>()));
    ProjectCache::waitForWritesForTesting();
    EXPECT_EQ(ProjectCache::read(path, user), slowPage);
}

} // namespace

} // namespace draw_budget_test
