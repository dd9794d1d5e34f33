#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "net/load.h"
#include "core/clock.h"
#include "net/project_cache.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace load_test {

const QString boardPath = u"webapi/board"_s;
const QString pinsPath = u"webapi/pins"_s;
constexpr double readTimeout = 60; // 600 ms at the tests' clock scale: longer than any delay here

// One record made of two reads, as a page with two sources shows it.
struct Pinboard
{
    int board = 0;
    int pins = 0;
    int shownPins = -1; // what the page showed when the reads began; -1: nothing
};

// The board, then the pins; a pins read that fails keeps the pins on screen.
QCoro::Task<Pinboard> readPinboard(std::shared_ptr<const Pinboard> shown)
{
    Pinboard pinboard;
    pinboard.shownPins = shown ? shown->pins : -1;
    const QJsonObject board = co_await API::raw(boardPath, "GET", readTimeout);
    pinboard.board = board.value(u"n"_s).toInt();
    try {
        const QJsonObject pins = co_await API::raw(pinsPath, "GET", readTimeout);
        pinboard.pins = pins.value(u"n"_s).toInt();
    } catch (const API::Failed &) {
        pinboard.pins = shown ? shown->pins : 0;
    }
    co_return pinboard;
}

// Another record read from the same path.
struct Count
{
    int n = 0;
};

QCoro::Task<Count> readCount(std::shared_ptr<const Count>)
{
    const QJsonObject board = co_await API::raw(boardPath, "GET", readTimeout);
    co_return Count {board.value(u"n"_s).toInt()};
}

Decoder pinboardType()
{
    return {typeid(Pinboard), nullptr};
}

namespace {

class LoadTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        standin().setPage(boardPath, R"({"n":1})");
        standin().setPage(pinsPath, R"({"n":10})");
        QObject::connect(
            &standin(), &Standin::requestSeen, &m_order, [this](const QString &path) { seen << path; });
    }
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }

    // Starts a load whose reply the stand-in holds for `ms`, and waits until its request is out;
    // the flag turns true when the load ends.
    std::shared_ptr<bool> loadHeld(FeedBase &load, int ms)
    {
        standin().delay(boardPath, ms, 1);
        const int before = standin().count(boardPath);
        auto done = std::make_shared<bool>(false);
        QCoro::connect(load.load(), &load, [done] { *done = true; });
        EXPECT_TRUE(waitUntil([&] { return standin().count(boardPath) == before + 1; }));
        return done;
    }

    QObject m_order;
    QStringList seen;
};

TEST_F(LoadTest, ReadsInOrderIntoOneRecordAndTheNextStartsFromTheMemo)
{
    Load<Pinboard> load(boardPath, readPinboard);
    EXPECT_EQ(load.value(), nullptr);
    EXPECT_TRUE(load.loading());
    run(load.load());
    EXPECT_EQ(seen, (QStringList {boardPath, pinsPath}));
    ASSERT_TRUE(load.value());
    EXPECT_EQ(load.value()->board, 1);
    EXPECT_EQ(load.value()->pins, 10);
    EXPECT_EQ(load.value()->shownPins, -1);
    EXPECT_FALSE(load.loading());

    // The reads see what is shown: a pins read that fails keeps the pins.
    standin().setPage(boardPath, R"({"n":2})");
    standin().answer(pinsPath, 500, "{}", "application/json", 1);
    run(load.load());
    EXPECT_EQ(load.value()->board, 2);
    EXPECT_EQ(load.value()->pins, 10);
    EXPECT_EQ(load.value()->shownPins, 10);

    // The next page of this user shows the record at once, from memory only.
    Load<Pinboard> next(boardPath, readPinboard);
    ASSERT_TRUE(next.value());
    EXPECT_EQ(next.value()->board, 2);
    EXPECT_FALSE(next.loading());
    EXPECT_FALSE(QFile::exists(*ProjectCache::file(boardPath, session().user)));
    // Another record of the same path, or the same record for another user, starts empty.
    Load<Count> count(boardPath, readCount);
    EXPECT_EQ(count.value(), nullptr);
    signIn(u"member"_s);
    Load<Pinboard> member(boardPath, readPinboard);
    EXPECT_EQ(member.value(), nullptr);
    EXPECT_TRUE(member.loading());
}

// Two loads in flight: the slower, older reply must not overwrite the newer record.
TEST_F(LoadTest, OlderReplyArrivingLastIsDropped)
{
    Load<Pinboard> load(boardPath, readPinboard);
    const auto older = loadHeld(load, 300);
    standin().setPage(boardPath, R"({"n":2})");
    run(load.load());
    EXPECT_EQ(load.value()->board, 2);
    standin().setPage(boardPath, R"({"n":3})");
    ASSERT_TRUE(waitUntil([&] { return *older; }));
    EXPECT_EQ(load.value()->board, 2);
}

// A page that leaves the screen mid-load drops that load: its reply shows nothing afterwards.
TEST_F(LoadTest, CancelledLoadPublishesNothing)
{
    Load<Pinboard> load(boardPath, readPinboard);
    const auto done = loadHeld(load, 150);
    load.cancel();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(load.value(), nullptr);
    run(load.load());
    ASSERT_TRUE(load.value());
}

// A reply that lands after another account signed in is shown to no one, and not remembered.
TEST_F(LoadTest, AReplyForTheAccountBeforeShowsNothing)
{
    Load<Pinboard> load(boardPath, readPinboard);
    QSignalSpy settled(&load, &FeedBase::settled);
    const auto done = loadHeld(load, 150);
    signIn(u"member"_s);
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    EXPECT_EQ(load.value(), nullptr);
    EXPECT_TRUE(load.failure().isEmpty());
    EXPECT_FALSE(load.loading());
    ASSERT_EQ(settled.count(), 1);
    EXPECT_FALSE(settled.at(0).at(0).toBool());
    EXPECT_FALSE(ProjectCache::remembered(boardPath, u"demo"_s, pinboardType()));
    EXPECT_FALSE(ProjectCache::remembered(boardPath, u"member"_s, pinboardType()));
}

// What a failed first read, a failed reload over the record and the reload after it show.
struct FailureCase
{
    const char *name;
    int status; // 0: the connection is lost; 401: the sign-in expired
    QByteArray body;
    QString alone; // nothing shown yet
    QString overRecord; // a record shown, on a page that shows a failure in its place
    QString overKeptRecord; // a record shown, on a page that keeps it under the failure
};

class LoadFailures : public LoadTest, public testing::WithParamInterface<FailureCase>
{
protected:
    void failNext()
    {
        if (GetParam().status == 0)
            standin().drop(boardPath, 1);
        else if (GetParam().status == 401)
            standin().expire(session().cookie);
        else
            standin().answer(boardPath, GetParam().status, GetParam().body, "application/json", 1);
    }
};

TEST_P(LoadFailures, SayTheOneTextOrNothing)
{
    {
        Load<Pinboard> load(boardPath, readPinboard);
        failNext();
        run(load.load());
        EXPECT_EQ(load.failure(), GetParam().alone);
        EXPECT_FALSE(load.loading());
        EXPECT_EQ(load.value(), nullptr);
    }
    signIn();
    ProjectCache::clear();
    for (const bool kept : {false, true}) {
        Load<Pinboard> load(boardPath, readPinboard);
        load.setKeepsContentOnFailure(kept);
        run(load.load());
        failNext();
        run(load.load());
        EXPECT_EQ(load.failure(), kept ? GetParam().overKeptRecord : GetParam().overRecord) << kept;
        ASSERT_TRUE(load.value());
        EXPECT_EQ(load.value()->board, 1);
        // The reload after a failure clears its text.
        signIn();
        run(load.load());
        EXPECT_TRUE(load.failure().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadFailures,
    testing::Values(FailureCase {"reason", 409, R"({"detail":"Board is taken"})", u"Board is taken"_s,
                        u"Board is taken"_s, u"Board is taken"_s},
        FailureCase {"noReason", 500, "", u"HTTP 500"_s, u"HTTP 500"_s, u"HTTP 500"_s},
        FailureCase {"edgeDown", 502, "", u"HTTP 502"_s, QString(), u"HTTP 502"_s},
        FailureCase {
            "connectionLost", 0, "", u"Cannot reach the server."_s, QString(), u"Cannot reach the server."_s},
        FailureCase {"signedOut", 401, "", QString(), QString(), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// A page's own words speak for every failure it names, and still not for a sign-out.
TEST_F(LoadTest, OwnWordsSpeakForAllButASignOut)
{
    Load<Pinboard> load(boardPath, readPinboard);
    load.setFailureWords([](const std::exception &) -> std::optional<QString> { return u"No board."_s; });
    standin().drop(boardPath, 1);
    run(load.load());
    EXPECT_EQ(load.failure(), u"No board."_s);
    run(load.load());
    EXPECT_TRUE(load.failure().isEmpty());
    standin().answer(boardPath, 500, R"({"detail":"Board is resting"})", "application/json", 1);
    run(load.load());
    EXPECT_EQ(load.failure(), u"No board."_s);
    run(load.load());
    standin().expire(session().cookie);
    run(load.load());
    EXPECT_TRUE(load.failure().isEmpty());
    EXPECT_EQ(session().expired, 1);
}

// A page that appears loads, then polls; one hidden before that load ends starts no poll.
TEST_F(LoadTest, PollsOnlyWhileWatchedAndAPendingStartIsStopped)
{
    // The ticker asks the clock for its next wait only once the poll before it has ended.
    const ClockWatch waits;
    Load<Pinboard> load(boardPath, readPinboard, 2); // 20 ms on the test clock
    standin().delay(boardPath, 600000, 1);
    load.start();
    ASSERT_TRUE(waitUntil([&] { return standin().count(boardPath) == 1; }));
    load.stopWatching();
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !load.loading(); }));
    // A load of the test's, begun after that one ended, ends after whatever the start did then.
    run(load.load());
    EXPECT_FALSE(load.watching());
    EXPECT_EQ(waits.of(2), 0) << "a ticker started";
    EXPECT_EQ(standin().count(boardPath), 2);

    load.start();
    ASSERT_TRUE(waitUntil([&] { return standin().count(boardPath) >= 5; }));
    // Stopped as a poll settles, before the ticker asks for its next wait.
    QMetaObject::Connection stopAtSettle
        = QObject::connect(&load, &FeedBase::settled, [&load](bool) { load.stopWatching(); });
    ASSERT_TRUE(waitUntil([&] { return !load.watching(); }));
    QObject::disconnect(stopAtSettle);
    const int stopped = standin().count(boardPath);
    const int before = waits.of(2);
    for (int i = 0; i < 3; ++i)
        run(Clock::shared().sleep(2)); // three periods of the ticker
    EXPECT_EQ(waits.of(2), before + 3) << "the ticker went on";
    EXPECT_EQ(standin().count(boardPath), stopped);
}

} // namespace

} // namespace load_test
