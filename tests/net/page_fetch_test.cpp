#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "net/feed.h"
#include "net/page_reads.h"
#include "net/project_cache.h"
#include "support/held_worker.h"
#include "support/replies_received.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace page_fetch_test {

// In this file's namespace, not an anonymous one: API's coroutine templates hold it in their
// frames, and g++ warns of an anonymous type there once a unity batch includes this file.
struct Tasks
{
    QList<QString> runs;
    static constexpr const char *decodeName = "Tasks";
    static Tasks decode(const Json &json)
    {
        Fields<Tasks> f(json);
        return {f.req<QList<QString>>(u"runs"_s)};
    }
};

namespace {

const QString path = u"webapi/tasks"_s;
const QByteArray body = R"({"runs":["a","b"]})";

class PageFetch : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        standin().setPage(path, body);
    }
    API::Typed<Tasks> fetch(const QString &at = path) { return run(API::page<Tasks>(at)); }
};

TEST_F(PageFetch, FirstFetchAsksWithoutCopyThenWithItsDigest)
{
    const auto first = fetch();
    EXPECT_EQ(first.value->runs, (QList<QString> {u"a"_s, u"b"_s}));
    EXPECT_EQ(first.digest, ProjectCache::digest(body));
    EXPECT_TRUE(standin().last(path).header("X-QV-Have").isEmpty());

    const auto second = fetch();
    EXPECT_EQ(standin().last(path).header("X-QV-Have"), ProjectCache::digest(body).toLatin1());
    EXPECT_EQ(second.digest, first.digest);
    EXPECT_EQ(second.value, first.value); // the remembered record, not decoded again
}

// A large reply once waited for its disk write before the page could show it.
TEST_F(PageFetch, TheReplyShowsBeforeItsCacheWriteLands)
{
    HeldWorker writer;
    const auto first = fetch();
    ASSERT_TRUE(first.value);
    EXPECT_EQ(first.value->runs.size(), 2);
    ASSERT_TRUE(writer.waitArrived());
    const QString file = *ProjectCache::file(path, session().user);
    EXPECT_FALSE(QFile::exists(file)); // held: nothing on disk yet
    EXPECT_TRUE(ProjectCache::remembered(path, session().user, Decoder::of<Tasks>()));
    writer.release();
    // A read waits for the write still due, so it sees the reply.
    EXPECT_EQ(ProjectCache::read(path, session().user), body);
}

TEST_F(PageFetch, AfterARestartA304DecodesTheStoredCopy)
{
    fetch();
    ProjectCache::clear();
    ProjectCache::write(body, path, session().user); // the file survived, the memo did not
    const auto page = fetch();
    EXPECT_EQ(standin().last(path).header("X-QV-Have"), ProjectCache::digest(body).toLatin1());
    ASSERT_TRUE(page.value);
    EXPECT_EQ(page.value->runs.size(), 2);
    EXPECT_TRUE(ProjectCache::remembered(path, session().user, Decoder::of<Tasks>()));
}

TEST_F(PageFetch, A304OverACopyThatNoLongerDecodesFails)
{
    const QByteArray stale = R"({"runs":"no"})";
    standin().setPage(path, stale);
    EXPECT_THROW(fetch(), Decode::Error); // fresh body in a bad shape: nothing stored
    EXPECT_FALSE(ProjectCache::read(path, session().user));
    ProjectCache::write(stale, path, session().user);
    EXPECT_THROW(fetch(), Decode::Error);
}

struct DueCase
{
    const char *name;
    QByteArray header;
    std::optional<double> stored;
};
class Announced : public PageFetch, public testing::WithParamInterface<DueCase>
{
};

TEST_P(Announced, StoresOnlyWholeNumbers)
{
    standin().setRefreshing(path, GetParam().header);
    fetch();
    EXPECT_EQ(API::due().contains(path), GetParam().stored.has_value());
    if (GetParam().stored) {
        EXPECT_DOUBLE_EQ(API::due().value(path), *GetParam().stored);
    }
    API::due().clear();
    fetch(); // a 304 carries the announcement as well
    EXPECT_EQ(API::due().contains(path), GetParam().stored.has_value());
}

INSTANTIATE_TEST_SUITE_P(Rows, Announced,
    testing::Values(DueCase {"plain", "12", 12}, DueCase {"fraction", "0.5", 0.5},
        DueCase {"exponent", "1e2", 100}, DueCase {"negative", "-3", -3},
        DueCase {"word", "soon", std::nullopt}, DueCase {"trailingWord", "12s", std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PageFetch, EdgeDownTwiceFallsBackToTheCopy)
{
    fetch();
    standin().answer(path, 502, "<html>bad gateway</html>", "text/html", 2);
    const auto page = fetch();
    EXPECT_EQ(page.value->runs.size(), 2);
    EXPECT_EQ(standin().count(path), 3);

    ProjectCache::clear();
    standin().answer(path, 503, "", "text/html", 2);
    try {
        fetch();
        FAIL() << "no failure";
    } catch (const API::Failed &failed) {
        EXPECT_EQ(failed.status, 503);
    }
}

TEST_F(PageFetch, EdgeDownOnceIsRetriedAfterAWait)
{
    standin().answer(path, 520, "", "text/html", 1);
    EXPECT_EQ(fetch().value->runs.size(), 2);
    EXPECT_EQ(standin().count(path), 2);
}

// A read the test leaves while it waits to ask again (the edge answered for the service) ends
// with the test: it would otherwise ask later, whoever holds the stand-in's port by then.
TEST_F(PageFetch, AReadLeftWaitingToAskAgainEndsWithItsTest)
{
    Clock::shared().setScale(0.1); // the wait before asking again: 150 ms
    standin().answer(path, 520, "", "text/html", 1);
    const RepliesReceived received;
    const auto read = std::make_shared<detail::Outcome<API::Typed<Tasks>>>();
    detail::capture(API::page<Tasks>(path), read);
    ASSERT_TRUE(received.waitFor(path)); // the first answer is in: the read waits, off the network
    ASSERT_FALSE(PageReads::underWay().isEmpty());

    endWhatIsUnderWay();
    EXPECT_TRUE(PageReads::underWay().isEmpty());
    EXPECT_TRUE(read->done);
}

TEST_F(PageFetch, TimeoutIsRetriedOnceThenFallsBack)
{
    fetch();
    standin().delay(path, 400, 1);
    Clock::shared().setDeadlineScale(0.002); // the 60 s time-out takes 120 ms
    EXPECT_EQ(fetch().value->runs.size(), 2);
    EXPECT_EQ(standin().count(path), 3);

    standin().delay(path, 400, 2);
    EXPECT_EQ(fetch().value->runs.size(), 2); // both attempts time out: the stored copy
    EXPECT_EQ(standin().count(path), 5);
}

TEST_F(PageFetch, ServiceRefusalAndExpiryNeverFallBack)
{
    fetch();
    standin().answer(path, 500, R"({"detail":"Broken"})", "application/json", 1);
    EXPECT_THROW(fetch(), API::Failed);
    standin().expire(session().cookie);
    EXPECT_THROW(fetch(), API::Unauthorized);
    EXPECT_EQ(session().expired, 1);
}

TEST_F(PageFetch, PagesThatAreNotKeptAreFetchedButNeverStored)
{
    const QString login = u"webapi/codex-accounts/login/x"_s;
    standin().setPage(login, body);
    fetch(login);
    fetch(login);
    EXPECT_TRUE(standin().last(login).header("X-QV-Have").isEmpty());
    EXPECT_FALSE(ProjectCache::remembered(login, session().user, Decoder::of<Tasks>()));
}

// Which fetches hash the body: a page the cache keeps always (the cache and the conditional
// header go by its digest), any other only for a caller that compares pages by their digests.
struct DigestCase
{
    const char *name;
    QString path;
    bool typed;
    API::Digest digest;
    bool hashed;
};

void PrintTo(const DigestCase &row, std::ostream *out)
{
    *out << row.name;
}

const QString notKept = u"webapi/codex-accounts/login/y"_s;

class PageDigest : public StandinTest, public testing::WithParamInterface<DigestCase>
{
};

TEST_P(PageDigest, HashesTheBodyOnlyWhereTheDigestIsRead)
{
    const DigestCase &row = GetParam();
    signIn();
    standin().setPage(row.path, body);
    const QString digest = row.typed ? run(API::page<Tasks>(row.path)).digest
                                     : run(API::page(row.path, Decoder::of<Tasks>(), row.digest)).digest;
    EXPECT_EQ(digest, row.hashed ? ProjectCache::digest(body) : QString());
}

INSTANTIATE_TEST_SUITE_P(PageFetch, PageDigest,
    testing::Values(DigestCase {"keptTyped", path, true, API::Digest::KeptOnly, true},
        DigestCase {"keptKeptOnly", path, false, API::Digest::KeptOnly, true},
        DigestCase {"keptAlways", path, false, API::Digest::Always, true},
        DigestCase {"notKeptTyped", notKept, true, API::Digest::KeptOnly, false},
        DigestCase {"notKeptKeptOnly", notKept, false, API::Digest::KeptOnly, false},
        DigestCase {"notKeptAlways", notKept, false, API::Digest::Always, true}),
    [](const testing::TestParamInfo<DigestCase> &info) { return std::string(info.param.name); });

// A feed compares the pages it gets by their digests, kept by the cache or not: the same reply
// again wakes no view.
TEST_F(PageFetch, AFeedOfAPageNotKeptShowsTheSameReplyOnce)
{
    standin().setPage(notKept, body);
    Feed<Tasks> feed(notKept);
    run(feed.load());
    ASSERT_TRUE(feed.value());
    QSignalSpy changes(&feed, &FeedBase::changed);
    run(feed.load());
    EXPECT_EQ(standin().count(notKept), 2);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(PageFetch, PageThatArrivesAfterSignOutIsNotStored)
{
    standin().delay(path, 200, 1);
    std::optional<API::Typed<Tasks>> page;
    auto fetching = [](std::optional<API::Typed<Tasks>> *out) -> QCoro::Task<> {
        out->emplace(co_await API::page<Tasks>(path));
    };
    auto pending = fetching(&page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 1; }, 5000));
    session().cookie.clear();
    session().user.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.has_value(); }, 5000));
    EXPECT_EQ(page->value->runs.size(), 2);
    EXPECT_FALSE(ProjectCache::read(path, u"demo"_s));
}

TEST_F(PageFetch, HugeOrCutBodiesFailWithoutTouchingTheCopy)
{
    // Real time-outs: on a busy machine 24 MB can take longer than a scaled one, and the retry
    // would then fetch the good page.
    Clock::shared().setScale(1.0);
    fetch();
    standin().answer(path, 200, QByteArray(24 * 1024 * 1024, '<'), "text/html", 1);
    EXPECT_THROW(fetch(), Decode::Error);
    standin().answer(path, 200, QByteArray(R"({"runs":["a",)"), "application/json", 1);
    EXPECT_THROW(fetch(), Decode::Error);
    EXPECT_EQ(ProjectCache::read(path, session().user), body);
}

TEST_F(PageFetch, OfflineCopyIsRefusedForAnotherUser)
{
    fetch();
    signIn(u"member"_s);
    standin().drop(path);
    EXPECT_THROW(fetch(), API::TransportError);
}

} // namespace

} // namespace page_fetch_test
