#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/lang.h"
#include "net/feed.h"
#include "net/project_cache.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/sample_page.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace feed_test {

namespace {

const QString path = u"webapi/board"_s;

class FeedTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        standin().setPage(path, R"({"n":1})");
    }
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
};

TEST_F(FeedTest, StartsFromTheMemoAndSkipsTheDiskCopy)
{
    ProjectCache::remember(
        std::make_shared<const Board>(Board {7}), u"d7"_s, path, session().user, Decoder::of<Board>());
    Feed<Board> feed(path);
    ASSERT_TRUE(feed.value());
    EXPECT_EQ(feed.value()->n, 7);
    EXPECT_FALSE(feed.loading());
    run(feed.load());
    EXPECT_EQ(feed.value()->n, 1);

    ProjectCache::clear();
    ProjectCache::remember(nullptr, u"bad"_s, path, session().user, Decoder::of<Board>());
    Feed<Board> undecodable(path);
    EXPECT_EQ(undecodable.value(), nullptr);
    EXPECT_TRUE(undecodable.loading());
}

// A reply too large to draw in time was stored and drawn again at every visit, after a restart
// too: one that the page could not draw within the budget is dropped from the memo and the disk.
TEST_F(FeedTest, ACopyOverTheDrawingBudgetIsNotDrawnAgain)
{
    FeedBase::setDrawBudgetForTesting(5);
    ProjectCache::write(R"({"n":5})", path, session().user);
    standin().drop(path); // offline: the stored copy is all there is
    {
        Feed<Board> feed(path);
        QObject::connect(&feed, &FeedBase::changed, [] {
            const ThreadClock drawing;
            while (drawing.elapsed() < 20) { } // a page that cannot draw it in time
        });
        run(feed.load());
        ASSERT_TRUE(feed.value());
        EXPECT_EQ(feed.value()->n, 5);
    }
    FeedBase::setDrawBudgetForTesting(200);
    EXPECT_FALSE(ProjectCache::read(path, session().user));
    EXPECT_FALSE(ProjectCache::remembered(path, session().user, Decoder::of<Board>()));
    Feed<Board> again(path); // the next visit
    EXPECT_EQ(again.value(), nullptr);

    // A page drawn in time keeps what it drew.
    standin().clearScripts();
    run(again.load());
    ProjectCache::waitForWritesForTesting();
    EXPECT_EQ(ProjectCache::read(path, session().user), QByteArray(R"({"n":1})"));
}

// What a page draws from the event loop after changed() (its layouts, its lazy rows) counts too.
TEST_F(FeedTest, DrawingFromTheEventLoopCountsAgainstTheBudget)
{
    FeedBase::setDrawBudgetForTesting(5);
    ProjectCache::write(R"({"n":6})", path, session().user);
    standin().drop(path);
    {
        Feed<Board> feed(path);
        QObject::connect(&feed, &FeedBase::changed, [] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    const ThreadClock drawing;
                    while (drawing.elapsed() < 20) { }
                },
                Qt::QueuedConnection);
        });
        run(feed.load());
    }
    const bool dropped = waitUntil([&] { return !ProjectCache::read(path, session().user); });
    FeedBase::setDrawBudgetForTesting(200);
    EXPECT_TRUE(dropped);
}

struct LateLayoutCase
{
    const char *name;
    int turns; // turns of the event loop between changed() and the slow layout
};

class LateLayout : public FeedTest, public testing::WithParamInterface<LateLayoutCase>
{
};

// Runs `work` after `turns` turns of the event loop, each posting the next, as a layout that
// settles posts its parent's layout request.
void afterTurns(int turns, std::function<void()> work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [turns, work = std::move(work)] {
            if (turns <= 1)
                work();
            else
                afterTurns(turns - 1, work);
        },
        Qt::QueuedConnection);
}

// A page whose layout ran a few turns after changed() froze the app for seconds, and its copy was
// judged in budget after one turn, kept, and drawn again after a restart.
TEST_P(LateLayout, ALayoutOverBudgetDropsTheCopy)
{
    FeedBase::setDrawBudgetForTesting(5);
    ProjectCache::write(R"({"n":6})", path, session().user);
    standin().drop(path);
    bool laidOut = false;
    {
        Feed<Board> feed(path);
        QObject::connect(&feed, &FeedBase::changed, [&laidOut] {
            afterTurns(GetParam().turns, [&laidOut] {
                const ThreadClock layout;
                while (layout.elapsed() < 20) { }
                laidOut = true;
            });
        });
        run(feed.load());
    }
    const QString mark = *ProjectCache::file(path, session().user) + u".drawing"_s;
    const bool closed = waitUntil([&] { return laidOut && !QFile::exists(mark); });
    FeedBase::setDrawBudgetForTesting(200);
    ASSERT_TRUE(closed);
    ProjectCache::waitForWritesForTesting();
    EXPECT_FALSE(ProjectCache::read(path, session().user));
    EXPECT_FALSE(ProjectCache::remembered(path, session().user, Decoder::of<Board>()));
}

INSTANTIATE_TEST_SUITE_P(Turns, LateLayout,
    testing::Values(LateLayoutCase {"nextTurn", 1}, LateLayoutCase {"secondTurn", 2},
        LateLayoutCase {"tenthTurn", 10}, LateLayoutCase {"hundredthTurn", 100}),
    [](const auto &row) { return std::string(row.param.name); });

struct KilledCase
{
    const char *name;
    bool offline; // the stored copy is drawn, else the service's fresh reply
};

class KilledDuringTheDraw : public FeedTest, public testing::WithParamInterface<KilledCase>
{
};

// The copy of a reply that froze its page stayed good until the draw had ended: an app killed
// during the freeze drew it again at the next start, and froze again.
TEST_P(KilledDuringTheDraw, TheNextStartDropsTheCopyAndAnEndedDrawKeepsIt)
{
    if (GetParam().offline) {
        ProjectCache::write(R"({"n":5})", path, session().user);
        standin().drop(path);
    }
    std::optional<std::optional<QByteArray>> foundAfterKill;
    {
        Feed<Board> feed(path);
        QObject::connect(&feed, &FeedBase::changed, [&] {
            if (!feed.value() || foundAfterKill)
                return;
            // The app is killed here, in the middle of the draw; the next start finds on disk:
            ProjectCache::waitForWritesForTesting();
            ProjectCache::forgetRunForTesting();
            foundAfterKill = ProjectCache::read(path, session().user);
        });
        run(feed.load());
    }
    ASSERT_TRUE(foundAfterKill);
    EXPECT_FALSE(*foundAfterKill);

    // A draw that ended within its budget leaves a copy that the next start reads.
    standin().clearScripts();
    if (GetParam().offline) {
        ProjectCache::write(R"({"n":5})", path, session().user);
        standin().drop(path);
    }
    {
        Feed<Board> feed(path);
        run(feed.load());
        ASSERT_TRUE(feed.value());
        const QString mark = *ProjectCache::file(path, session().user) + u".drawing"_s;
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(mark); }));
    }
    ProjectCache::waitForWritesForTesting();
    ProjectCache::forgetRunForTesting();
    EXPECT_EQ(ProjectCache::read(path, session().user),
        GetParam().offline ? QByteArray(R"({"n":5})") : QByteArray(R"({"n":1})"));
}

INSTANTIATE_TEST_SUITE_P(Copies, KilledDuringTheDraw,
    testing::Values(KilledCase {"storedCopy", true}, KilledCase {"freshReply", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FeedTest, OfflineShowsTheStoredCopyWithoutAFailure)
{
    ProjectCache::write(R"({"n":5})", path, session().user);
    standin().drop(path);
    Feed<Board> feed(path);
    run(feed.load());
    ASSERT_TRUE(feed.value());
    EXPECT_EQ(feed.value()->n, 5);
    EXPECT_FALSE(feed.loading());
    EXPECT_TRUE(feed.failure().isEmpty());
}

// A page that keeps its content under a failed reload showed the stored copy as if the service had
// answered: the user's refresh failed without a word.
TEST_F(FeedTest, KeptContentShowsTheStoredCopyAndSaysTheServiceWasNotReached)
{
    ProjectCache::write(R"({"n":5})", path, session().user);
    standin().drop(path);
    Feed<Board> feed(path);
    feed.setKeepsContentOnFailure(true);
    QSignalSpy settled(&feed, &FeedBase::settled);
    run(feed.load());
    ASSERT_TRUE(feed.value());
    EXPECT_EQ(feed.value()->n, 5);
    EXPECT_FALSE(feed.loading());
    EXPECT_EQ(feed.failure(), u"Cannot reach the server."_s);
    ASSERT_EQ(settled.count(), 1);
    EXPECT_FALSE(settled.at(0).at(0).toBool()); // nothing came from the service

    standin().clearScripts();
    run(feed.load());
    EXPECT_EQ(feed.value()->n, 1);
    EXPECT_TRUE(feed.failure().isEmpty());
}

struct OfflineCase
{
    const char *name;
    L::Language language;
    QString text;
};
class OfflineWords : public FeedTest, public testing::WithParamInterface<OfflineCase>
{
};

TEST_P(OfflineWords, OfflineWithNothingToShowSaysSoInTheUsersLanguage)
{
    L::setCurrent(GetParam().language);
    standin().drop(path);
    Feed<Board> feed(path);
    run(feed.load());
    EXPECT_EQ(feed.value(), nullptr);
    EXPECT_FALSE(feed.loading());
    EXPECT_EQ(feed.failure(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, OfflineWords,
    testing::Values(OfflineCase {"english", L::Language::En, u"Cannot reach the server."_s},
        OfflineCase {"hebrew", L::Language::He, u"אין חיבור לשרת."_s},
        OfflineCase {"russian", L::Language::Ru, u"Нет связи с сервером."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FeedTest, FailuresOverAShownPage)
{
    Feed<Board> feed(path);
    run(feed.load());
    standin().answer(path, 500, R"({"detail":"Board is resting"})", "application/json", 1);
    run(feed.load());
    EXPECT_EQ(feed.failure(), u"Board is resting"_s);
    EXPECT_EQ(feed.value()->n, 1);

    standin().answer(path, 500, "", "text/html", 1);
    run(feed.load());
    EXPECT_EQ(feed.failure(), u"HTTP 500"_s);

    // An unreachable edge with no stored copy to fall back on says nothing over a shown page;
    // the older text stays.
    QFile::remove(*ProjectCache::file(path, session().user));
    standin().answer(path, 502, "", "text/html", 2);
    run(feed.load());
    EXPECT_EQ(feed.failure(), u"HTTP 500"_s);
    EXPECT_EQ(feed.value()->n, 1);

    standin().answer(path, 200, R"({"n":"x"})", "application/json", 1);
    run(feed.load());
    EXPECT_EQ(feed.failure(), u"The server answered in an unexpected shape: n is not Int"_s);

    run(feed.load());
    EXPECT_TRUE(feed.failure().isEmpty());
}

TEST_F(FeedTest, UnchangedPagePublishesNothing)
{
    Feed<Board> feed(path);
    run(feed.load());
    QSignalSpy spy(&feed, &FeedBase::changed);
    run(feed.load());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(FeedTest, AnnouncedRefreshesAreFollowedThreeTimesInARow)
{
    standin().setRefreshing(path, "5"); // 5.5 s on the test clock: 55 ms
    const ClockWatch waits;
    Feed<Board> feed(path);
    int settled = 0;
    QObject::connect(&feed, &FeedBase::settled, [&settled](bool) { ++settled; });
    run(feed.load());
    // The first load and three follow-ups; the fourth announcement is not followed: a follow-up
    // asks the clock for its wait before the load that announced it settles.
    ASSERT_TRUE(waitUntil([&] { return settled == 4; }));
    EXPECT_EQ(waits.of(5.5), 3);
    EXPECT_EQ(standin().count(path), 4);

    // The next successful load starts the count again.
    run(feed.load());
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 8; }, patientMs));
}

// A page that leaves stops its feed's polls; an announced refresh still to come is one of them.
TEST_F(FeedTest, AnAnnouncedRefreshIsNotTakenOnceWatchingStops)
{
    standin().setRefreshing(path, "5"); // 55 ms on the test clock
    const ClockWatch waits;
    Feed<Board> feed(path);
    feed.watch();
    run(feed.load());
    ASSERT_EQ(waits.of(5.5), 1) << "the refresh was announced";
    feed.stopWatching();
    // A wait as long, begun after the follow-up's, ends after it; a load begun after that one
    // reaches the service after it.
    run(Clock::shared().sleep(5.5));
    standin().setRefreshing(path, {});
    run(feed.load());
    EXPECT_EQ(standin().count(path), 2);

    // Watched again, the next announcement is followed.
    standin().setRefreshing(path, "5");
    feed.watch();
    run(feed.load());
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) >= 4; }, patientMs));
}

// A load in flight as the page leaves still lands; the refresh its reply announces is not taken.
TEST_F(FeedTest, ALoadLandingAfterThePageLeftTakesNoAnnouncedRefresh)
{
    standin().setRefreshing(path, "5"); // 55 ms on the test clock
    standin().delay(path, 600000, 1); // held until released
    const ClockWatch waits;
    Feed<Board> feed(path);
    feed.watch();
    bool landed = false;
    QCoro::connect(feed.load(), &feed, [&landed] { landed = true; });
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    feed.stopWatching();
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return landed; }));
    EXPECT_EQ(waits.of(5.5), 0) << "no follow-up was started";
    // A wait as long, begun after the reply landed, ends after any follow-up would have.
    run(Clock::shared().sleep(5.5));
    EXPECT_EQ(standin().count(path), 1);
}

TEST_F(FeedTest, LongAnnouncementWaitsAtMostSixtySeconds)
{
    Clock::shared().setScale(0.005); // 60.5 s: about 300 ms
    standin().setRefreshing(path, "600");
    const ClockWatch waits;
    Feed<Board> feed(path);
    run(feed.load());
    standin().setRefreshing(path, {});
    EXPECT_EQ(waits.of(60.5), 1);
    EXPECT_EQ(waits.of(600.5), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 2; }, patientMs));
}

TEST_F(FeedTest, OddAnnouncementsNeverWaitBackwards)
{
    standin().setRefreshing(path, "-1e300");
    Feed<Board> feed(path);
    run(feed.load());
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) >= 2; }, patientMs));
}

// A page may drop its feed on the first change it hears of; the load in flight then touches
// nothing of the feed, and whoever awaits it still gets its return.
struct DroppedCase
{
    const char *name;
    bool storedCopy; // the device's stored copy, shown before the service answers
    bool offline; // over a page already in memory: the stored copy stands in for the service
};
using rows::PrintTo; // a failing row prints as its name

class DroppedOnChange : public FeedTest, public testing::WithParamInterface<DroppedCase>
{
};

TEST_P(DroppedOnChange, TheLoadEndsWithoutTouchingTheFeed)
{
    const DroppedCase &row = GetParam();
    if (row.storedCopy)
        ProjectCache::write(R"({"n":5})", path, session().user);
    if (row.offline) {
        standin().drop(path);
        ProjectCache::remember(
            std::make_shared<const Board>(Board {7}), u"d7"_s, path, session().user, Decoder::of<Board>());
    }
    auto *feed = new Feed<Board>(path);
    feed->setKeepsContentOnFailure(row.offline);
    int heard = 0;
    QObject::connect(feed, &FeedBase::changed, [&heard, feed] {
        ++heard;
        delete feed;
    });
    bool returned = false;
    QObject anchor;
    QCoro::connect(feed->load(), &anchor, [&returned] { returned = true; });
    ASSERT_TRUE(waitUntil([&] { return returned; }));
    EXPECT_EQ(heard, 1);
}

const DroppedCase droppedRows[] = {
    {"fresh_page", false, false},
    {"stored_copy", true, false},
    {"offline_kept_content", true, true},
};
INSTANTIATE_TEST_SUITE_P(Rows, DroppedOnChange, testing::ValuesIn(droppedRows),
    [](const testing::TestParamInfo<DroppedCase> &info) { return std::string(info.param.name); });

TEST_F(FeedTest, PollsOnlyWhileWatchedAndInside)
{
    // The ticker asks the clock for its next wait only once the poll before it has ended.
    const ClockWatch waits;
    Feed<Board> feed(path, 2); // 20 ms on the test clock
    Feed<Board> never(path, 0);
    never.watch();
    EXPECT_FALSE(never.watching());
    feed.watch();
    feed.watch(); // one ticker only
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) >= 2; }, patientMs));

    session().inside = false;
    const int asked = waits.of(2);
    ASSERT_TRUE(waitUntil([&] { return waits.of(2) > asked; })); // no poll in flight now
    const int paused = standin().count(path);
    ASSERT_TRUE(waitUntil([&] { return waits.of(2) > asked + 2; })); // two ticks without a poll
    EXPECT_EQ(standin().count(path), paused);

    // Stopped as a poll settles, before the ticker asks for its next wait.
    session().inside = true;
    QMetaObject::Connection stopAtSettle
        = QObject::connect(&feed, &FeedBase::settled, [&feed](bool) { feed.stopWatching(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.watching(); }, patientMs));
    QObject::disconnect(stopAtSettle);
    const int stopped = standin().count(path);
    EXPECT_GT(stopped, paused);
    const int before = waits.of(2);
    for (int i = 0; i < 3; ++i)
        run(Clock::shared().sleep(2)); // three periods of the ticker
    EXPECT_EQ(waits.of(2), before + 3) << "the ticker went on";
    EXPECT_EQ(standin().count(path), stopped);

    feed.watch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) > stopped; }, patientMs));
}

// A page that appears loads, then polls; one that is hidden before that load ends, or shown
// again meanwhile, starts no poll of the older load.
TEST_F(FeedTest, StartPollsAfterItsLoadUnlessStoppedOrStartedAgain)
{
    const ClockWatch waits;
    Feed<Board> feed(path, 2); // 20 ms on the test clock
    standin().delay(path, 600000, 1);
    feed.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 1; }, patientMs));
    feed.stopWatching(); // hidden while the first load is in flight
    standin().releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.loading(); }, patientMs));
    // A load of the test's, begun after that one ended, ends after whatever the start did then.
    run(feed.load());
    EXPECT_FALSE(feed.watching());
    EXPECT_EQ(waits.of(2), 0) << "a ticker started";
    EXPECT_EQ(standin().count(path), 2);

    standin().delay(path, 150, 1);
    feed.start();
    feed.start(); // shown again: only the newer start watches, with one ticker
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.watching(); }, patientMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) >= 5; }, patientMs));
    feed.stopWatching();
}

// Two loads in flight: the slower, older reply must not overwrite the newer page.
TEST_F(FeedTest, OlderReplyArrivingLastIsDropped)
{
    Feed<Board> feed(path);
    standin().delay(path, 600000, 1);
    auto older = feed.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 1; }, patientMs));
    standin().setPage(path, R"({"n":2})");
    run(feed.load());
    EXPECT_EQ(feed.value()->n, 2);
    standin().setPage(path, R"({"n":3})");
    standin().releaseHeld(); // the older request now answers, with whatever the page held then
    run(std::move(older));
    EXPECT_EQ(feed.value()->n, 2);
}

// A page that leaves the screen mid-load drops that load: its reply shows nothing afterwards.
TEST_F(FeedTest, CancelledLoadPublishesNothing)
{
    Feed<Board> feed(path);
    standin().delay(path, 150, 1);
    bool done = false;
    QCoro::connect(feed.load(), &feed, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 1; }, patientMs));
    feed.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, patientMs));
    EXPECT_EQ(feed.value(), nullptr);
    run(feed.load());
    ASSERT_TRUE(feed.value());
    EXPECT_EQ(feed.value()->n, 1);
}

// A feed pointed at another page (another scope of the same list) keeps the page it shows until
// the new one comes, and a reply of the old page that lands afterwards publishes nothing.
TEST_F(FeedTest, NewPathDropsTheOldPagesReply)
{
    const QString other = u"webapi/board-other"_s;
    standin().setPage(other, R"({"n":5})");
    Feed<Board> feed(path);
    run(feed.load());
    standin().setPage(path, R"({"n":2})");
    standin().delay(path, 150, 1);
    bool done = false;
    QCoro::connect(feed.load(), &feed, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 2; }, patientMs));
    feed.setPath(other);
    EXPECT_EQ(feed.value()->n, 1) << "the shown page stays until the new one comes";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, patientMs));
    EXPECT_EQ(feed.value()->n, 1);
    run(feed.load());
    EXPECT_EQ(standin().count(other), 1);
    EXPECT_EQ(feed.value()->n, 5);
}

// A page that keeps its content with the failure above it must hear of a lost connection too,
// and a page's own words for a refusal it names win over the service's.
TEST_F(FeedTest, KeptContentHearsEveryFailureAndOwnWordsWin)
{
    Feed<Board> feed(path);
    feed.setKeepsContentOnFailure(true);
    feed.setRefusalWords([](const API::Failed &refusal) -> std::optional<QString> {
        if (refusal.reason == u"not_found"_s)
            return u"Gone from the board."_s;
        return std::nullopt;
    });
    run(feed.load());
    QFile::remove(*ProjectCache::file(path, session().user)); // no stored copy to fall back on
    standin().drop(path, 2); // the fetch tries a dropped socket twice
    run(feed.load());
    EXPECT_EQ(feed.failure(), u"Cannot reach the server."_s);
    EXPECT_EQ(feed.value()->n, 1);

    standin().answer(path, 404, R"({"error":"not_found"})", "application/json", 1);
    run(feed.load());
    EXPECT_EQ(feed.failure(), u"Gone from the board."_s);
    standin().answer(path, 500, R"({"detail":"Board is resting"})", "application/json", 1);
    run(feed.load());
    EXPECT_EQ(feed.failure(), u"Board is resting"_s);
}

// A page that lays its own edits over the page hears of every fetch, unchanged ones too, and
// of none that a newer load overtook.
TEST_F(FeedTest, SettlesOncePerNewestLoad)
{
    Feed<Board> feed(path);
    QSignalSpy settled(&feed, &FeedBase::settled);
    run(feed.load());
    run(feed.load()); // unchanged: no changed(), but settled
    ASSERT_EQ(settled.count(), 2);
    EXPECT_TRUE(settled.at(1).at(0).toBool());

    standin().delay(path, 150, 1);
    bool olderDone = false;
    QCoro::connect(feed.load(), &feed, [&] { olderDone = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 3; }, patientMs));
    standin().answer(path, 500, "", "text/html", 1);
    run(feed.load());
    ASSERT_TRUE(QTest::qWaitFor([&] { return olderDone; }, patientMs));
    ASSERT_EQ(settled.count(), 3);
    EXPECT_FALSE(settled.at(2).at(0).toBool());
}

TEST_F(FeedTest, ExpiredSignInSaysNothing)
{
    Feed<Board> feed(path);
    standin().expire(session().cookie);
    run(feed.load());
    EXPECT_TRUE(feed.failure().isEmpty());
    EXPECT_FALSE(feed.loading());
    EXPECT_EQ(session().expired, 1);
}

TEST_F(FeedTest, DroppedFeedIgnoresItsPendingFollowUp)
{
    standin().setRefreshing(path, "2");
    const ClockWatch waits;
    {
        Feed<Board> feed(path);
        run(feed.load());
    }
    ASSERT_EQ(waits.of(2.5), 1) << "the refresh was announced";
    // A wait as long, begun after the follow-up's, ends after it; a load begun after that one
    // reaches the service after it.
    run(Clock::shared().sleep(2.5));
    standin().setRefreshing(path, {});
    Feed<Board> later(path);
    run(later.load());
    EXPECT_EQ(standin().count(path), 2);
}

} // namespace

} // namespace feed_test
