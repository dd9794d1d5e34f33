#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/app_paths.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "support/held_worker.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

struct Page
{
    QString name;
    static constexpr const char *decodeName = "Page";
    static Page decode(const Json &json)
    {
        Fields<Page> f(json);
        return {f.req<QString>(u"name"_s)};
    }
};
struct Other
{
    int n = 0;
    static constexpr const char *decodeName = "Other";
    static Other decode(const Json &json)
    {
        Fields<Other> f(json);
        return {f.lax<int>(u"n"_s)};
    }
};

struct KeepCase
{
    const char *name;
    QString path;
    bool kept;
};
class Keeps : public testing::TestWithParam<KeepCase>
{
};

TEST_P(Keeps, StoresOnlyFirstPagesOfStablePaths)
{
    EXPECT_EQ(ProjectCache::keeps(GetParam().path), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Rows, Keeps,
    testing::Values(KeepCase {"tasks", u"webapi/tasks"_s, true},
        KeepCase {"projects", u"webapi/projects"_s, true},
        KeepCase {"offsetZero", u"webapi/tasks?offset=0"_s, true},
        KeepCase {"offsetEmpty", u"webapi/tasks?offset="_s, true},
        KeepCase {"offsetFifty", u"webapi/tasks?offset=50"_s, false},
        KeepCase {"beforeEmpty", u"webapi/updates?limit=200&before="_s, true},
        KeepCase {"beforeSet", u"webapi/updates?limit=200&before=812"_s, false},
        KeepCase {"sinceWithoutValue", u"webapi/updates?since"_s, true},
        KeepCase {"otherItemsDoNotMatter", u"webapi/x?lang=he&limit=5&cursor=9"_s, true},
        KeepCase {"messages", u"webapi/messages"_s, false},
        KeepCase {"messagesSince", u"webapi/messages?since="_s, false},
        KeepCase {"messagesLonger", u"webapi/messages/search"_s, false},
        KeepCase {"me", u"webapi/me"_s, false}, KeepCase {"prefs", u"webapi/prefs"_s, false},
        KeepCase {"entitlements", u"webapi/entitlements"_s, false},
        KeepCase {"memorySearch", u"webapi/memory/search?q=x"_s, false},
        KeepCase {"memory", u"webapi/memory"_s, true}, KeepCase {"meLonger", u"webapi/media"_s, true},
        KeepCase {"codexLogin", u"webapi/codex-accounts/login/abc"_s, false},
        KeepCase {"codexAccounts", u"webapi/codex-accounts"_s, true},
        KeepCase {"noPrefix", u"api/tasks"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

using Cache = StandinTest;

TEST_F(Cache, FilesArePerUserAndPrivate)
{
    ProjectCache::write(R"({"name":"a"})", u"webapi/tasks"_s, u"ann"_s);
    ProjectCache::write(R"({"name":"b"})", u"webapi/tasks"_s, u"bob"_s);
    EXPECT_EQ(ProjectCache::read(u"webapi/tasks"_s, u"ann"_s), QByteArray(R"({"name":"a"})"));
    EXPECT_EQ(ProjectCache::read(u"webapi/tasks"_s, u"bob"_s), QByteArray(R"({"name":"b"})"));
    EXPECT_FALSE(ProjectCache::file(u"webapi/tasks"_s, QString()).has_value());
    EXPECT_FALSE(ProjectCache::file(u"webapi/me"_s, u"ann"_s).has_value());

    const QString file = *ProjectCache::file(u"webapi/tasks"_s, u"ann"_s);
    EXPECT_EQ(QFileInfo(file).fileName(),
        ProjectCache::digest((API::baseText() + u"|ann|webapi/tasks"_s).toUtf8()));
    EXPECT_EQ(QFileInfo(file).fileName().size(), 64);
    EXPECT_EQ(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFile::permissions(QFileInfo(file).path()) & 0x7077,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QFileInfo(file).path(), dataFolder() + u"/project-cache"_s);

    ProjectCache::clear();
    EXPECT_FALSE(ProjectCache::read(u"webapi/tasks"_s, u"bob"_s).has_value());
}

TEST_F(Cache, SameBytesKeepTheMemoChangedBytesDropEveryType)
{
    const Decoder page = Decoder::of<Page>();
    const Decoder other = Decoder::of<Other>();
    ProjectCache::remember(
        std::make_shared<const Page>(Page {u"p"_s}), u"d1"_s, u"webapi/tasks"_s, u"ann"_s, page);
    ProjectCache::remember(std::make_shared<const Other>(), u"d1"_s, u"webapi/tasks"_s, u"ann"_s, other);
    ProjectCache::write("one", u"webapi/tasks"_s, u"ann"_s); // a new file: the entries go
    EXPECT_FALSE(ProjectCache::remembered(u"webapi/tasks"_s, u"ann"_s, page));
    EXPECT_FALSE(ProjectCache::remembered(u"webapi/tasks"_s, u"ann"_s, other));

    ProjectCache::remember(nullptr, u"d2"_s, u"webapi/tasks"_s, u"ann"_s, page);
    ProjectCache::write("one", u"webapi/tasks"_s, u"ann"_s);
    EXPECT_TRUE(ProjectCache::remembered(u"webapi/tasks"_s, u"ann"_s, page));
    ProjectCache::write("two", u"webapi/tasks"_s, u"ann"_s);
    EXPECT_FALSE(ProjectCache::remembered(u"webapi/tasks"_s, u"ann"_s, page));
}

TEST_F(Cache, MemoStartsOverPastNinetySixKeys)
{
    const Decoder page = Decoder::of<Page>();
    for (int i = 0; i < 97; ++i)
        ProjectCache::remember(nullptr, {}, u"webapi/p%1"_s.arg(i), u"ann"_s, page);
    EXPECT_EQ(ProjectCache::memoSize(), 97);
    ProjectCache::remember(nullptr, {}, u"webapi/p5"_s, u"ann"_s, page);
    EXPECT_EQ(ProjectCache::memoSize(), 1);
}

TEST_F(Cache, UndecodableOrMissingCopyIsRememberedAsNoValue)
{
    signIn(u"ann"_s);
    const Decoder page = Decoder::of<Page>();
    ProjectCache::write(R"({"name":5})", u"webapi/tasks"_s, u"ann"_s);
    EXPECT_EQ(ProjectCache::value<Page>(u"webapi/tasks"_s), nullptr);
    const auto entry = ProjectCache::remembered(u"webapi/tasks"_s, u"ann"_s, page);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->digest.isEmpty());
    // Not read again: even a good file behind its back does not change the answer…
    QFile file(*ProjectCache::file(u"webapi/tasks"_s, u"ann"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"name":"fine"})");
    file.close();
    EXPECT_EQ(ProjectCache::value<Page>(u"webapi/tasks"_s), nullptr);
    // …until a write of new bytes drops the entry.
    ProjectCache::write(R"({"name":"new"})", u"webapi/tasks"_s, u"ann"_s);
    ASSERT_NE(ProjectCache::value<Page>(u"webapi/tasks"_s), nullptr);
    EXPECT_EQ(ProjectCache::value<Page>(u"webapi/tasks"_s)->name, u"new"_s);

    const auto missing = run(ProjectCache::load(u"webapi/projects"_s, page));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->digest.isEmpty());
    EXPECT_EQ(missing->value, nullptr);
}

TEST_F(Cache, ACopyReadBeforeAClearIsNotBroughtBack)
{
    signIn(u"ann"_s);
    const Decoder page = Decoder::of<Page>();
    ProjectCache::write(R"({"name":"before"})", u"webapi/tasks"_s, u"ann"_s);
    QCoro::Task<> priming
        = ProjectCache::prime(u"webapi/tasks"_s, page, u"ann"_s); // reads off the main thread
    ProjectCache::clear(); // a sign-out while it reads
    run(std::move(priming));
    EXPECT_FALSE(ProjectCache::remembered(u"webapi/tasks"_s, u"ann"_s, page));
}

// With the worker held in its read while the account signs out: nothing it read is kept after.
TEST_F(Cache, APrimeHeldAcrossASignOutKeepsNothing)
{
    signIn(u"ann"_s);
    const Decoder page = Decoder::of<Page>();
    ProjectCache::write(R"({"name":"before"})", u"webapi/tasks"_s, u"ann"_s);
    HeldWorker worker;
    QCoro::Task<> priming = ProjectCache::prime(u"webapi/tasks"_s, page, u"ann"_s);
    ASSERT_TRUE(worker.waitArrived());
    ProjectCache::clear();
    signIn(u"ann"_s); // the same name signs in again
    worker.release();
    run(std::move(priming));
    EXPECT_FALSE(ProjectCache::remembered(u"webapi/tasks"_s, u"ann"_s, page));
    EXPECT_EQ(ProjectCache::memoSize(), 0);
    // A value computed before the clear is refused from any thread.
    const quint64 before = ProjectCache::epoch() - 1;
    bool kept = true;
    std::thread other([&] {
        kept = ProjectCache::remember(
            std::make_shared<const Page>(Page {u"old"_s}), u"d"_s, u"webapi/tasks"_s, u"ann"_s, page, before);
    });
    other.join();
    EXPECT_FALSE(kept);
    EXPECT_FALSE(ProjectCache::remembered(u"webapi/tasks"_s, u"ann"_s, page));
}

TEST_F(Cache, AWriteHeldAcrossASignOutLandsNothing)
{
    signIn(u"ann"_s);
    HeldWorker worker;
    ProjectCache::writeLater(R"({"name":"late"})", u"webapi/tasks"_s, u"ann"_s, ProjectCache::epoch());
    ASSERT_TRUE(worker.waitArrived());
    ProjectCache::clear();
    worker.release();
    ProjectCache::waitForWritesForTesting();
    EXPECT_FALSE(ProjectCache::read(u"webapi/tasks"_s, u"ann"_s));
    EXPECT_FALSE(QDir(dataFolder() + u"/project-cache"_s).exists());
}

TEST_F(Cache, LaterWritesLandInTheOrderAskedFor)
{
    signIn(u"ann"_s);
    HeldWorker worker;
    for (const char *bytes : {"one", "two", "three"})
        ProjectCache::writeLater(bytes, u"webapi/tasks"_s, u"ann"_s, ProjectCache::epoch());
    ASSERT_TRUE(worker.waitArrived());
    worker.release();
    EXPECT_EQ(ProjectCache::read(u"webapi/tasks"_s, u"ann"_s), QByteArray("three"));
}

// Two writes of one page, the first held back on its way: the second waits behind it on the one
// writer, never beside it, and the page keeps the second. A writer of several threads would run
// them side by side, and either could land last.
TEST_F(Cache, ASecondWriteOfAPageNeverRunsBesideTheFirst)
{
    signIn(u"ann"_s);
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
    int inside = 0;
    bool together = false;
    ProjectCache::setWorkerGateForTesting([&] {
        std::unique_lock guard(lock);
        const int mine = ++arrived;
        together = together || ++inside > 1;
        changed.notify_all();
        // The first write gives a second writer thread, if there were one, the time to join it.
        if (mine == 1)
            changed.wait_for(guard, std::chrono::milliseconds(300), [&] { return arrived >= 2; });
        --inside;
    });
    ProjectCache::writeLater("first", u"webapi/tasks"_s, u"ann"_s, ProjectCache::epoch());
    ProjectCache::writeLater("second", u"webapi/tasks"_s, u"ann"_s, ProjectCache::epoch());
    ProjectCache::waitForWritesForTesting();
    ProjectCache::setWorkerGateForTesting({});
    EXPECT_EQ(arrived, 2);
    EXPECT_FALSE(together);
    EXPECT_EQ(ProjectCache::read(u"webapi/tasks"_s, u"ann"_s), QByteArray("second"));
}

TEST_F(Cache, ARemovalVoidsTheWritesStillToLand)
{
    signIn(u"ann"_s);
    HeldWorker worker;
    ProjectCache::writeLater("one", u"webapi/tasks"_s, u"ann"_s, ProjectCache::epoch());
    ASSERT_TRUE(worker.waitArrived());
    ProjectCache::remove(u"webapi/tasks"_s, u"ann"_s);
    ProjectCache::writeLater("two", u"webapi/projects"_s, u"ann"_s, ProjectCache::epoch());
    worker.release();
    ProjectCache::waitForWritesForTesting();
    EXPECT_FALSE(ProjectCache::read(u"webapi/tasks"_s, u"ann"_s));
    EXPECT_EQ(ProjectCache::read(u"webapi/projects"_s, u"ann"_s), QByteArray("two"));
}

class CacheBound : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ProjectCache::setLimitsForTesting(ProjectCache::Limits {100, 300});
    }
    void TearDown() override
    {
        ProjectCache::setLimitsForTesting(std::nullopt);
        StandinTest::TearDown();
    }
};

TEST_F(CacheBound, APagePastTheEntryLimitIsNotKeptAndDropsItsOlderCopy)
{
    const QString path = u"webapi/tasks"_s;
    ProjectCache::write(QByteArray(100, 'a'), path, u"ann"_s);
    EXPECT_EQ(ProjectCache::read(path, u"ann"_s), QByteArray(100, 'a'));
    ProjectCache::remember(
        nullptr, ProjectCache::digest(QByteArray(100, 'a')), path, u"ann"_s, Decoder::of<Page>());
    ProjectCache::write(QByteArray(101, 'b'), path, u"ann"_s);
    EXPECT_FALSE(ProjectCache::read(path, u"ann"_s));
    EXPECT_FALSE(QFile::exists(*ProjectCache::file(path, u"ann"_s)));
    EXPECT_FALSE(ProjectCache::remembered(path, u"ann"_s, Decoder::of<Page>()));
}

// A copy a build without the bound left behind is neither read nor kept, so it is never drawn.
TEST_F(CacheBound, ACopyPastTheLimitOnDiskIsDroppedUnread)
{
    signIn(u"ann"_s);
    const QString file = *ProjectCache::file(u"webapi/tasks"_s, u"ann"_s);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"({"name":")" + QByteArray(200, 'x') + R"("})");
    out.close();
    const auto entry = run(ProjectCache::load(u"webapi/tasks"_s, Decoder::of<Page>()));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value, nullptr);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(CacheBound, PastTheTotalTheOldestFilesGo)
{
    for (int i = 0; i < 3; ++i) {
        ProjectCache::write(QByteArray(90, char('a' + i)), u"webapi/p%1"_s.arg(i), u"ann"_s);
        // Files written within one tick of the file clock would tie; age the older ones by hand.
        QFile written(*ProjectCache::file(u"webapi/p%1"_s.arg(i), u"ann"_s));
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        written.setFileTime(QDateTime::currentDateTime().addSecs(i - 10), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(ProjectCache::read(u"webapi/p0"_s, u"ann"_s), QByteArray(90, 'a'));
    ProjectCache::write(QByteArray(90, 'd'), u"webapi/p3"_s, u"ann"_s);
    EXPECT_FALSE(ProjectCache::read(u"webapi/p0"_s, u"ann"_s));
    EXPECT_EQ(ProjectCache::read(u"webapi/p1"_s, u"ann"_s), QByteArray(90, 'b'));
    EXPECT_EQ(ProjectCache::read(u"webapi/p3"_s, u"ann"_s), QByteArray(90, 'd'));
}

// A mark of a draw that a killed run left drops that copy, and only that one: bytes written after
// it are good, and a draw of this run keeps its copy readable meanwhile.
TEST_F(Cache, AKilledRunsDrawMarkDropsOnlyTheCopyItMarked)
{
    const QString path = u"webapi/tasks"_s;
    ProjectCache::write(R"({"name":"a"})", path, u"ann"_s);
    ProjectCache::drawing(path, u"ann"_s);
    EXPECT_EQ(ProjectCache::read(path, u"ann"_s), QByteArray(R"({"name":"a"})"));
    ProjectCache::forgetRunForTesting();
    EXPECT_FALSE(ProjectCache::read(path, u"ann"_s));
    EXPECT_FALSE(QFile::exists(*ProjectCache::file(path, u"ann"_s)));

    ProjectCache::drawing(path, u"ann"_s);
    ProjectCache::forgetRunForTesting();
    ProjectCache::write(R"({"name":"b"})", path, u"ann"_s);
    EXPECT_EQ(ProjectCache::read(path, u"ann"_s), QByteArray(R"({"name":"b"})"));

    ProjectCache::drew(ProjectCache::drawing(path, u"ann"_s), true);
    ProjectCache::forgetRunForTesting();
    EXPECT_EQ(ProjectCache::read(path, u"ann"_s), QByteArray(R"({"name":"b"})"));
    ProjectCache::drew(ProjectCache::drawing(path, u"ann"_s), false);
    EXPECT_FALSE(ProjectCache::read(path, u"ann"_s));
}

// A draw that ends after the cache was cleared (a sign-out and a sign-in again) was of a copy that
// is gone: over its budget, it drops nothing stored since, and its mark still goes.
TEST_F(Cache, ADrawThatEndsAfterAClearDropsNothingStoredSince)
{
    const QString path = u"webapi/tasks"_s;
    ProjectCache::write(R"({"name":"a"})", path, u"ann"_s);
    const auto draw = ProjectCache::drawing(path, u"ann"_s);
    ASSERT_TRUE(draw);
    ProjectCache::clear();
    ProjectCache::write(R"({"name":"b"})", path, u"ann"_s);
    ProjectCache::drew(draw, false);
    EXPECT_EQ(ProjectCache::read(path, u"ann"_s), QByteArray(R"({"name":"b"})"));
    EXPECT_FALSE(QFile::exists(draw->location + u".drawing"_s));
    ProjectCache::forgetRunForTesting(); // a restart keeps the copy: no draw of it is in flight
    EXPECT_EQ(ProjectCache::read(path, u"ann"_s), QByteArray(R"({"name":"b"})"));
}

TEST_F(Cache, TornOrForeignFilesReadAsNoValue)
{
    signIn(u"ann"_s);
    const QString file = *ProjectCache::file(u"webapi/tasks"_s, u"ann"_s);
    QDir().mkpath(QFileInfo(file).path());
    for (const QByteArray &junk :
        {QByteArray(R"({"name":"cut off)"), QByteArray("\x00\xff\xfe garbage", 12)}) {
        ProjectCache::clear();
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(junk);
        out.close();
        const auto entry = run(ProjectCache::load(u"webapi/tasks"_s, Decoder::of<Page>()));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->value, nullptr);
    }
}

TEST_F(Cache, EmptyUserReadsAndWritesNothing)
{
    ProjectCache::write("x", u"webapi/tasks"_s, QString());
    ProjectCache::remember(nullptr, u"d"_s, u"webapi/tasks"_s, QString(), Decoder::of<Page>());
    EXPECT_EQ(ProjectCache::memoSize(), 0);
    EXPECT_FALSE(QDir(dataFolder() + u"/project-cache"_s).exists());
    EXPECT_EQ(ProjectCache::value<Page>(u"webapi/tasks"_s), nullptr);
}

// The cache's workers work out a page's file from the data folder and the service's address,
// which a test's set-up sets anew for every test while the last test's writes may still be
// landing. Each value set is the only copy, so a read that raced the next set would copy a value
// already freed.
TEST(CacheFile, IsWorkedOutWholeWhileTheFolderAndTheServiceAreSet)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folders[] = {root.filePath(u"a"_s), root.filePath(u"b"_s)};
    for (const QString &folder : folders)
        ASSERT_TRUE(QDir().mkpath(folder));
    // Set before the worker starts: its first read may come before the loop's first set.
    AppPaths::setDataForTesting(folders[1]);
    API::setBaseForTesting(QUrl(u"http://127.0.0.1:1001"_s));
    std::atomic_bool done {false};
    std::atomic<int> reads {0};
    std::atomic<int> strays {0};
    std::thread worker([&] {
        while (!done) {
            const std::optional<QString> file = ProjectCache::file(u"webapi/projects"_s, u"demo"_s);
            if (!file || !(file->startsWith(folders[0]) || file->startsWith(folders[1])))
                ++strays;
            ++reads;
        }
    });
    for (int round = 0; round < 20000 || reads < 100; ++round) {
        QString folder = folders[round % 2];
        folder.detach(); // a copy of its own, which the setting then holds alone
        AppPaths::setDataForTesting(folder);
        API::setBaseForTesting(QUrl(u"http://127.0.0.1:%1"_s.arg(1000 + round % 2)));
    }
    done = true;
    worker.join();
    EXPECT_EQ(strays.load(), 0);
    AppPaths::setDataForTesting({});
    API::setBaseForTesting({});
}

} // namespace
