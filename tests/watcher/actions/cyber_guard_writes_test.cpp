#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

#include "net/act.h"
#include "net/feed.h"
#include "standin/watcher/watcher_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "watcher/actions/cyber_guard_writes.h"
#include "watcher/records/cyber_records.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_guard_writes_test {

namespace {

const QString feedPath = u"webapi/cyber-watcher"_s;
const QString guardPath = u"webapi/cyber-watcher/guard"_s;
const QString releasePath = u"webapi/cyber-watcher/guard/release"_s;

// A page's worth of state: the feed, the Act, the note and the story of what happened in order.
class GuardWrites : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        feed = std::make_unique<Feed<CyberFeed>>(feedPath);
        // The first load is finished here and both optionals are checked, because guard() later
        // reads through them unchecked.
        run(feed->load());
        ASSERT_TRUE(feed->value());
        ASSERT_TRUE(feed->value()->guard.has_value());
    }
    void TearDown() override
    {
        // The feed is dropped before the base class takes down the session and server it reads
        // from.
        feed.reset();
        SignedInTest::TearDown();
    }

    // The closure returned here is itself the coroutine, and it uses its captured this again after
    // the wait. Whoever runs it has to keep the closure alive until the task ends. The two story
    // entries mark the start and the end of the load.
    CyberGuardWrites::Reload reload()
    {
        return [this]() -> QCoro::Task<> {
            story << u"reload"_s;
            co_await feed->load();
            story << u"reloaded"_s;
        };
    }
    // A null error means that the note is to be emptied. The message is copied during the call, so
    // the exception need not outlive it.
    CyberGuardWrites::Say say()
    {
        return [this](const std::exception *error) {
            story << (error ? u"say error"_s : u"say none"_s);
            note = error ? QString::fromUtf8(error->what()) : QString();
        };
    }
    // Refers into the feed's current value, which a reload can replace, so take a copy of whatever
    // must last across a write.
    const CyberGuard &guard() const { return *feed->value()->guard; }
    // A body that is not a JSON object comes out as an empty object, so a comparison fails without
    // a separate parse check.
    QJsonObject lastBody(const QString &path)
    {
        return QJsonDocument::fromJson(standin().last(path).body).object();
    }

    std::unique_ptr<Feed<CyberFeed>> feed;
    Act act;
    QStringList story;
    QString note;
};

struct FlipRow
{
    const char *name;
    bool target;
};
class Flips : public GuardWrites, public testing::WithParamInterface<FlipRow>
{
};
TEST_P(Flips, SendTheStateAndShowItAfterTheReload)
{
    CyberGuardWrites::flip(act, GetParam().target, reload(), say());
    // The flip returns at once with its key already taken, so busy can be checked before the event
    // loop runs.
    EXPECT_TRUE(act.isBusy(u"guard"_s));
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"guard"_s); }));
    EXPECT_EQ(lastBody(guardPath), (QJsonObject {{u"enabled"_s, GetParam().target}}));
    // The state is read from the reloaded feed. The demo's guard starts on, so the On row also
    // shows that a state equal to the present one is still sent.
    EXPECT_EQ(guard().on(), GetParam().target);
    EXPECT_EQ(story, (QStringList {u"say none"_s, u"reload"_s, u"reloaded"_s}));
    EXPECT_EQ(act.failure(), QString());
}
INSTANTIATE_TEST_SUITE_P(Rows, Flips, testing::Values(FlipRow {"Off", false}, FlipRow {"On", true}),
    [](const testing::TestParamInfo<FlipRow> &row) { return std::string(row.param.name); });

TEST_F(GuardWrites, StayBusyUntilTheReloadHasReturned)
{
    // Two delays open two windows: 150 ms in which the second tap falls into the running write,
    // and 200 ms in which the reload has begun but not returned, so that busy can be checked
    // between the two.
    standin().delay(guardPath, 150, 1);
    standin().delay(feedPath, 200, 1);
    CyberGuardWrites::flip(act, false, reload(), say());
    // A second tap while the first runs is dropped.
    CyberGuardWrites::flip(act, true, reload(), say());
    ASSERT_TRUE(waitUntil([&] { return story.contains(u"reload"_s); }));
    EXPECT_TRUE(act.isBusy(u"guard"_s));
    EXPECT_FALSE(story.contains(u"reloaded"_s));
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"guard"_s); }));
    EXPECT_EQ(story, (QStringList {u"say none"_s, u"reload"_s, u"reloaded"_s}));
    EXPECT_EQ(standin().count(guardPath), 1);
    EXPECT_FALSE(guard().on());
}

TEST_F(GuardWrites, ARefusalLandsInTheNoteAndTheFeedIsReloadedAnyway)
{
    standin().answer(guardPath, 409, R"({"error":"busy"})", "application/json", 1);
    const int reads = standin().count(feedPath);
    CyberGuardWrites::flip(act, false, reload(), say());
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"guard"_s); }));
    EXPECT_EQ(story, (QStringList {u"say none"_s, u"say error"_s, u"reload"_s, u"reloaded"_s}));
    EXPECT_FALSE(note.isEmpty());
    // The error goes to the note through Say, and the Act's own failure text stays empty, so the
    // refusal is not reported twice.
    EXPECT_EQ(act.failure(), QString());
    EXPECT_EQ(standin().count(feedPath), reads + 1);
    EXPECT_TRUE(guard().on());

    // The next write empties the note as it starts.
    story.clear();
    CyberGuardWrites::flip(act, false, reload(), say());
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"guard"_s); }));
    EXPECT_EQ(story.value(0), u"say none"_s);
    EXPECT_EQ(note, QString());
}

TEST_F(GuardWrites, AReleaseSendsTheSourceInTheBodyUnderItsOwnKey)
{
    // A copy, because the reload at the end of the release replaces the list this entry comes
    // from.
    const QString source = guard().blocked.at(0).source;
    standin().delay(releasePath, 150, 1);
    CyberGuardWrites::release(act, source, reload(), say());
    EXPECT_TRUE(act.isBusy(u"release-"_s + source));
    // Another source and the switch have keys of their own.
    EXPECT_FALSE(act.isBusy(u"guard"_s));
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"release-"_s + source); }));
    // The path is the bare release path: the source travels in the body and not in the address.
    EXPECT_EQ(standin().last(releasePath).path, releasePath);
    EXPECT_EQ(lastBody(releasePath), (QJsonObject {{u"source"_s, source}}));
    for (const CyberGuard::Blocked &entry : guard().blocked)
        EXPECT_NE(entry.source, source);
    EXPECT_EQ(story, (QStringList {u"say none"_s, u"reload"_s, u"reloaded"_s}));
}

TEST_F(GuardWrites, AFailedReleaseLandsInTheNote)
{
    standin().answer(releasePath, 500, R"({"error":"nothing"})", "application/json", 1);
    // The key is built from the source as given, so the wait below names it in full. The refused
    // release leaves both blocked entries in the reloaded feed.
    CyberGuardWrites::release(act, u"web:docs.example.net"_s, reload(), say());
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"release-web:docs.example.net"_s); }));
    EXPECT_EQ(story, (QStringList {u"say none"_s, u"say error"_s, u"reload"_s, u"reloaded"_s}));
    EXPECT_EQ(act.failure(), QString());
    EXPECT_EQ(guard().blocked.size(), 2);
}

TEST(GuardKeys, KeepTheSourceUnchanged)
{
    // The key is a plain join of "release-" and the source: spaces and slashes are not encoded,
    // and an empty source still gives a key distinct from the switch's.
    EXPECT_EQ(CyberGuardWrites::releaseKey(u"web:a b/c"_s), u"release-web:a b/c"_s);
    EXPECT_EQ(CyberGuardWrites::releaseKey(u""_s), u"release-"_s);
    EXPECT_EQ(CyberGuardWrites::switchKey, u"guard"_s);
}

} // namespace

} // namespace cyber_guard_writes_test
