/*
 * Drives the process-wide health link service against a fake health store and a local test
 * service, from connecting to disconnecting. A pass reads workouts and deletions after a saved
 * anchor, adds daily totals, uploads them page by page and then reads the summary again. Tests
 * look at the result from three sides: the service's own state, the keys saved in Defaults, and
 * the requests and bodies the test service recorded. Because the link outlives a single test, the
 * fixture must unlink and clear the saved keys before each one. The last groups check daily totals
 * and the conversion of one workout to its JSON row.
 */
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "app/health_sync.h"
#include "platform/health_store_fake.h"
#include "standin/health/health_routes.h"
#include "support/in_zone.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

const QString syncPath = u"webapi/health/sync"_s;
const QString pagePath = u"webapi/health"_s;

// The number becomes the last twelve digits of the uuid, so the same n gives the same uuid again.
// Tests use that to name a workout later, as in workoutAt(600).uuid, without keeping the object.
health::StoreWorkout workoutAt(int n, QDateTime start = QDateTime::currentDateTime().addDays(-1))
{
    health::StoreWorkout w;
    w.uuid = u"00000000-0000-0000-0000-%1"_s.arg(n, 12, 10, QLatin1Char('0'));
    w.type = 37;
    w.start = start;
    w.end = start.addSecs(1800);
    w.durationS = 1800;
    w.source = u"Watch"_s;
    return w;
}

// Each test signs in as the demo owner with the fake store installed; the link starts unlinked.
class HealthLink : public StandinTest
{
protected:
    // The fake store goes in before the shared service is used, so no step here reaches the
    // device's store.
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        health::setStoreForTesting(&store);
        signIn();
        // The link service lives for the process: an earlier test's link goes first.
        if (HealthSync::shared().linked())
            run(HealthSync::shared().disconnect(true));
        // Comes after the disconnect, so whatever saved keys are left by then go as well.
        Defaults::removeStartingWith(u"qv.health."_s);
        // Last, so that the requests made by signing in and disconnecting do not count in a test.
        standin().clearSeen();
    }
    void TearDown() override
    {
        Defaults::removeStartingWith(u"qv.health."_s);
        // The store is a member of the fixture and dies with it; the global pointer must be
        // withdrawn first.
        health::setStoreForTesting(nullptr);
        StandinTest::TearDown();
    }
    HealthSync &sync() { return HealthSync::shared(); }
    // Connecting also runs the first pass, so one body has been uploaded and an anchor saved when
    // this returns. Tests that count later uploads clear the bodies or take the count afterwards.
    // A failed ASSERT here leaves this helper but does not end the calling test.
    void link()
    {
        run(sync().connect());
        ASSERT_TRUE(sync().linked());
    }
    // Returns a copy of what was uploaded. To empty the list, a test has to go through
    // standin().state() and clear the original.
    QList<QJsonObject> bodies() { return standin().state<standin::HealthState>().bodies; }

    health::FakeStore store;
};

TEST_F(HealthLink, ConnectLinksObservesOnceAndUploads)
{
    // No user is linked yet, so the user name is appended to the key by hand. Tests that have
    // already linked use anchorKey() as it is.
    Defaults::set(HealthSync::anchorKey() + u"demo"_s, u"ZmFrZTo1"_s);
    store.add(workoutAt(1));
    link();
    EXPECT_EQ(Defaults::text(QString::fromLatin1(HealthSync::userKey)), u"demo"_s);
    EXPECT_EQ(store.observers, 1);
    EXPECT_EQ(store.deliveryOn, 1);
    ASSERT_EQ(bodies().size(), 1);
    EXPECT_EQ(bodies().first().value(u"workouts"_s).toArray().size(), 1);
    EXPECT_EQ(bodies().first().value(u"device"_s).toString(), HealthSync::deviceName());
    // The stale anchor of an earlier link went before the first pass.
    EXPECT_FALSE(store.queryAnchors.first().has_value());
    EXPECT_TRUE(sync().view().has_value());
    EXPECT_FALSE(sync().syncing());
    // Arming again while linked must not register a second observer, which would make one change
    // start several passes.
    sync().arm();
    sync().arm();
    EXPECT_EQ(store.observers, 1);
}

// A refusal leaves nothing behind: no link and no saved user, so a later start does not take the
// account for linked.
TEST_F(HealthLink, ARefusedPermissionGivesTheLinkPrefix)
{
    store.refuseAccess = true;
    run(sync().connect());
    EXPECT_FALSE(sync().linked());
    EXPECT_FALSE(Defaults::contains(QString::fromLatin1(HealthSync::userKey)));
    EXPECT_EQ(sync().failure(), u"Could not open Apple Health: access refused"_s);
}

// Calls made during a pass are merged into one follow-up pass. The first call and three more give
// two uploads, not four, and the page is read once after the last of them.
TEST_F(HealthLink, ThreeCallsDuringAPassGiveOneMorePassAndOneRefresh)
{
    link();
    standin().clearSeen();
    // The delay keeps the first upload open long enough for the three other calls to arrive while
    // it runs.
    standin().delay(syncPath, 150, 1);
    const int pages = standin().count(pagePath);
    // Not awaited: the call runs up to its pending request and hands control back, which is why
    // syncing() is already true on the next line.
    auto first = sync().sync();
    EXPECT_TRUE(sync().syncing());
    run(sync().sync());
    run(sync().sync());
    run(sync().sync());
    ASSERT_TRUE(waitUntil([&] { return !sync().syncing(); }));
    EXPECT_EQ(standin().count(syncPath), 2);
    EXPECT_EQ(standin().count(pagePath), pages + 1);
}

// A 401 ends the pass quietly. The earlier text "HTTP 503" stays, and the second call made
// meanwhile does not lead to a follow-up pass as it would after an accepted upload.
TEST_F(HealthLink, UnauthorizedKeepsTheOldFailureAndMakesNoExtraPass)
{
    link();
    standin().answer(syncPath, 503, "{}", "application/json", 1);
    run(sync().sync());
    EXPECT_EQ(sync().failure(), u"HTTP 503"_s);
    // Resets the request count, so the 1 expected below is the refused upload alone.
    standin().clearSeen();
    standin().answer(syncPath, 401, "{}", "application/json", 1);
    standin().delay(syncPath, 100, 1);
    auto pass = sync().sync();
    run(sync().sync());
    ASSERT_TRUE(waitUntil([&] { return !sync().syncing(); }));
    EXPECT_EQ(standin().count(syncPath), 1);
    EXPECT_EQ(sync().failure(), u"HTTP 503"_s);
}

// One way an upload can fail and the text the user then sees.
struct FailureRow
{
    const char *name;
    int status; // 0: the connection drops
    QByteArray body;
    QString failure;
};

class HealthSyncFailures : public HealthLink, public testing::WithParamInterface<FailureRow>
{
};

// The page count rises by one although the upload failed, so the summary is still read after a
// failure.
TEST_P(HealthSyncFailures, SetTheirTextAndStillRefresh)
{
    link();
    const int pages = standin().count(pagePath);
    if (GetParam().status == 0)
        standin().drop(syncPath, 1);
    else
        standin().answer(syncPath, GetParam().status, GetParam().body, "application/json", 1);
    run(sync().sync());
    EXPECT_EQ(sync().failure(), GetParam().failure);
    EXPECT_EQ(standin().count(pagePath), pages + 1);
    EXPECT_FALSE(sync().syncing());
    // The next accepted pass clears it.
    run(sync().sync());
    EXPECT_EQ(sync().failure(), QString());
}

// The reason in the reply's "error" wins, a reply without one falls back to the status code, and a
// dropped connection, which has no status at all, gets a fixed sentence.
INSTANTIATE_TEST_SUITE_P(Rows, HealthSyncFailures,
    testing::Values(FailureRow {"unavailableWithoutReason", 503, "{}", u"HTTP 503"_s},
        FailureRow {"failedWithReason", 500, R"({"error":"Storage is full"})", u"Storage is full"_s},
        FailureRow {"dropped", 0, {}, u"Sync failed, it will try again next time."_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HealthLink, NotLinkedOrUnavailableDoesNothing)
{
    // The spy proves that a call without a link does not even announce a change, so views are not
    // redrawn for nothing.
    QSignalSpy changes(&sync(), &HealthSync::changed);
    run(sync().sync());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(standin().count(syncPath), 0);
    store.isAvailable = false;
    run(sync().connect());
    // Writes the saved user directly, as if an earlier run had linked. With the store unavailable
    // the saved user is not enough, and linked() stays false.
    Defaults::set(QString::fromLatin1(HealthSync::userKey), u"demo"_s);
    sync().arm();
    run(sync().sync());
    EXPECT_FALSE(sync().linked());
    // The connect attempt stopped before asking for permission.
    EXPECT_EQ(store.accessRequests, 0);
    EXPECT_EQ(store.observers, 0);
    EXPECT_EQ(standin().count(syncPath), 0);
    // The summary is still read where the store is missing.
    run(sync().refresh());
    EXPECT_TRUE(sync().view().has_value());
}

// Compares the saved user with the one signed in. A different name removes the link and that
// user's anchor; an empty name is treated as not yet known, so the link is kept and observed.
TEST_F(HealthLink, AnotherAccountUnlinksAndAnEmptyOneObserves)
{
    Defaults::set(QString::fromLatin1(HealthSync::userKey), u"member"_s);
    Defaults::set(u"qv.health.anchor.member"_s, u"ZmFrZTow"_s);
    sync().arm();
    EXPECT_FALSE(sync().linked());
    EXPECT_FALSE(Defaults::contains(QString::fromLatin1(HealthSync::userKey)));
    EXPECT_FALSE(Defaults::contains(u"qv.health.anchor.member"_s));
    EXPECT_EQ(store.observers, 0);

    Defaults::set(QString::fromLatin1(HealthSync::userKey), u"member"_s);
    session().user.clear();
    sync().arm();
    EXPECT_TRUE(sync().linked());
    EXPECT_EQ(store.observers, 1);
}

// The account changes while the link is live. The next pass must notice before sending, or one
// user's workouts would be uploaded under another's name.
TEST_F(HealthLink, ASyncAfterAnotherSignInUnlinksInsteadOfUploading)
{
    link();
    const int sent = standin().count(syncPath);
    const int off = store.deliveryOff;
    signIn(u"member"_s);
    run(sync().sync());
    EXPECT_EQ(standin().count(syncPath), sent);
    EXPECT_FALSE(sync().linked());
    // Background delivery is switched off once as part of unlinking.
    EXPECT_EQ(store.deliveryOff, off + 1);
}

TEST_F(HealthLink, AChangeNoticeSyncsAndCompletesAfterwards)
{
    link();
    const int sent = standin().count(syncPath);
    store.add(workoutAt(2));
    store.notify();
    // The store's notice is not yet confirmed here. Completion comes after the upload, so the
    // system does not regard the work as done while it is still running.
    EXPECT_EQ(store.completions, 0);
    ASSERT_TRUE(waitUntil([&] { return store.completions == 1; }));
    EXPECT_EQ(standin().count(syncPath), sent + 1);
    EXPECT_FALSE(sync().syncing());
}

// The link goes even when the service cannot be reached; the failure text tells the user that the
// request did not arrive.
TEST_F(HealthLink, DisconnectPostsAndUnlinksEvenUnreachable)
{
    link();
    run(sync().disconnect(false));
    EXPECT_FALSE(sync().linked());
    EXPECT_EQ(standin().last(u"webapi/health/disconnect"_s).body, R"({"forget":false})");
    link();
    standin().drop(u"webapi/health/disconnect"_s, 1);
    run(sync().disconnect(true));
    EXPECT_FALSE(sync().linked());
    EXPECT_EQ(sync().failure(), u"Cannot reach the server."_s);
}

// A refresh keeps the last good summary through a 500, through a field of the wrong type ("3" as
// text) and through a reply without "health". The reply to a disconnect is different: without
// "health" it empties the view.
TEST_F(HealthLink, AReplyWithoutHealthEmptiesTheViewAndAFailedRefreshKeepsIt)
{
    run(sync().refresh());
    ASSERT_TRUE(sync().view().has_value());
    const HealthView kept = *sync().view();
    standin().answer(pagePath, 500, "{}", "application/json", 1);
    run(sync().refresh());
    EXPECT_EQ(sync().view(), kept);
    standin().answer(pagePath, 200, R"({"health": {"streak": "3"}})", "application/json", 1);
    run(sync().refresh());
    EXPECT_EQ(sync().view(), kept);
    standin().answer(pagePath, 200, "{}", "application/json", 1);
    run(sync().refresh());
    EXPECT_EQ(sync().view(), kept);
    standin().answer(u"webapi/health/disconnect"_s, 200, "{}", "application/json", 1);
    run(sync().disconnect(false));
    EXPECT_FALSE(sync().view().has_value());
}

// A number of new workouts and the sizes of the requests they should be split into.
struct PagingRow
{
    const char *name;
    int changes;
    QList<int> pages; // changes per request
};

class HealthPaging : public HealthLink, public testing::WithParamInterface<PagingRow>
{
};

// Each page is checked for workouts and deletions together, since both share the page limit. Daily
// totals travel with the first page and not with those after it.
TEST_P(HealthPaging, SendsFullPagesThenTheRestWithDaysFirst)
{
    link();
    // Linking has already uploaded one body; it must not be counted as a page.
    standin().state<standin::HealthState>().bodies.clear();
    for (int i = 0; i < GetParam().changes; ++i)
        store.add(workoutAt(100 + i));
    // Gives the daily totals something to carry. The sample does not move the anchor, as the
    // expected value further down counts workouts alone.
    store.addSample(health::Metric::Steps, QDateTime::currentDateTime(), 1000);
    run(sync().sync(), std::chrono::milliseconds(5000));
    const QList<QJsonObject> sent = bodies();
    ASSERT_EQ(sent.size(), GetParam().pages.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const QJsonObject &body = sent.at(i);
        EXPECT_EQ(body.value(u"workouts"_s).toArray().size() + body.value(u"deleted"_s).toArray().size(),
            GetParam().pages.at(i));
        EXPECT_EQ(body.value(u"days"_s).toArray().isEmpty(), i > 0);
    }
    // The fake store's anchor is "fake:" and the number of changes read so far, saved as Base64.
    // After 1200 workouts that is "fake:1200".
    EXPECT_EQ(Defaults::text(HealthSync::anchorKey()),
        QString::fromLatin1(("fake:" + QByteArray::number(GetParam().changes + 0)).toBase64()));
}

// A page of 500 may have more behind it, so exactly 500 changes need a second, empty request. With
// 1200 the third page holds 200, is not full, and ends the pass. Without changes one request still
// goes out for the totals.
INSTANTIATE_TEST_SUITE_P(Rows, HealthPaging,
    testing::Values(PagingRow {"none", 0, {0}}, PagingRow {"exactlyAPage", 500, {500, 0}},
        PagingRow {"twelveHundred", 1200, {500, 500, 200}}),
    [](const auto &info) { return std::string(info.param.name); });

// The anchor moves forward after each accepted page. When page two fails, the saved position stays
// at 500 and the next pass continues from there instead of starting over.
TEST_F(HealthLink, AFailedSecondPageKeepsTheFirstAnchorAndResendsDays)
{
    link();
    for (int i = 0; i < 1200; ++i)
        store.add(workoutAt(100 + i));
    store.addSample(health::Metric::Steps, QDateTime::currentDateTime(), 1000);
    standin::HealthState &state = standin().state<standin::HealthState>();
    state.bodies.clear();
    // Counted from the requests made so far, so the second upload of the coming pass fails.
    state.failSyncAt = state.syncRequests + 2;
    run(sync().sync(), std::chrono::milliseconds(5000));
    EXPECT_EQ(
        Defaults::text(HealthSync::anchorKey()), QString::fromLatin1(QByteArray("fake:500").toBase64()));
    state.bodies.clear();
    run(sync().sync(), std::chrono::milliseconds(5000));
    // 700 workouts remain after the first 500, sent as 500 and 200.
    ASSERT_EQ(bodies().size(), 2);
    EXPECT_FALSE(bodies().first().value(u"days"_s).toArray().isEmpty());
    // The numbering starts at 100, so after 500 accepted workouts the next is number 600.
    EXPECT_EQ(bodies().first().value(u"workouts"_s).toArray().first().toObject().value(u"uuid"_s),
        workoutAt(600).uuid);
}

TEST_F(HealthLink, TheAnchoredQueryStillReachesAYearBack)
{
    link();
    // Added after the first pass, dated two hundred days ago: an import or a late watch sync.
    store.add(workoutAt(7, QDateTime::currentDateTime().addDays(-200)));
    standin().state<standin::HealthState>().bodies.clear();
    run(sync().sync());
    ASSERT_EQ(bodies().size(), 1);
    EXPECT_EQ(bodies().first().value(u"workouts"_s).toArray().size(), 1);
    // The query's start date is a lower bound beside the anchor. If it were as short as the window
    // for daily totals, a workout dated 200 days back would never be found.
    EXPECT_LT(store.queryStarts.last(), QDateTime::currentDateTime().addDays(-364));
}

TEST_F(HealthLink, CorruptAnchorBytesAreNoAnchor)
{
    link();
    store.add(workoutAt(8));
    // The first value is not Base64; the second has the form of Base64 but is no anchor the store
    // knows. Both must lead to a query without an anchor, which finds the same workout again,
    // rather than to a pass that fails each time.
    for (const QString &bytes : {u"!!!not base64"_s, u"Z2FyYmFnZQ=="_s}) {
        Defaults::set(HealthSync::anchorKey(), bytes);
        standin().state<standin::HealthState>().bodies.clear();
        run(sync().sync());
        ASSERT_EQ(bodies().size(), 1);
        EXPECT_EQ(bodies().first().value(u"workouts"_s).toArray().size(), 1);
        EXPECT_FALSE(store.queryAnchors.last().has_value());
    }
}

TEST_F(HealthLink, TotalsCoverThirtyDaysWithoutAnAnchorAndFourteenWithOne)
{
    // Forty days of samples are more than either window, so the sizes 30 and 14 come from the
    // limit and not from a lack of data.
    for (int back = 0; back < 40; ++back)
        store.addSample(health::Metric::Steps, QDateTime::currentDateTime().addDays(-back), 100);
    const QJsonArray thirty = run(HealthSync::dailyTotals(30));
    const QJsonArray fourteen = run(HealthSync::dailyTotals(14));
    EXPECT_EQ(thirty.size(), 30);
    EXPECT_EQ(fourteen.size(), 14);
    link();
    // The first pass has no anchor and sends 30 days; the next one has the anchor just saved and
    // sends 14.
    EXPECT_EQ(bodies().last().value(u"days"_s).toArray().size(), 30);
    run(sync().sync());
    EXPECT_EQ(bodies().last().value(u"days"_s).toArray().size(), 14);
}

TEST_F(HealthLink, TotalsFollowTheLocalDayAndDropOnlyAFailedMetric)
{
    // Berlin is ahead of UTC, so 00:20 there still falls on the previous UTC date. Grouping by UTC
    // would put the 500 steps on the wrong day.
    InZone zone("Europe/Berlin");
    const QDate today = QDate::currentDate();
    // Just after local midnight counts for that local date, whatever the UTC date is.
    store.addSample(health::Metric::Steps, QDateTime(today, QTime(0, 20)), 500);
    store.addSample(health::Metric::ActiveKcal, QDateTime(today, QTime(12, 0)), 300);
    store.addSample(health::Metric::Steps, QDateTime(today.addDays(-1), QTime(23, 50)), 70);
    // The failing metric is left out of the day altogether, not written as 0, while the steps of
    // the same day are kept.
    store.failingMetrics = {health::Metric::ActiveKcal};
    const QJsonArray days = run(HealthSync::dailyTotals(30));
    QHash<QString, QJsonObject> byDay;
    for (const QJsonValue &day : days)
        byDay.insert(day.toObject().value(u"day"_s).toString(), day.toObject());
    const QJsonObject todays = byDay.value(today.toString(u"yyyy-MM-dd"_s));
    EXPECT_EQ(todays, (QJsonObject {{u"day"_s, today.toString(u"yyyy-MM-dd"_s)}, {u"steps"_s, 500}}));
    EXPECT_EQ(byDay.value(today.addDays(-1).toString(u"yyyy-MM-dd"_s)).value(u"steps"_s).toDouble(), 70);
}

TEST_F(HealthLink, TotalsSpanADaylightSavingDay)
{
    InZone zone("Europe/Berlin");
    // The day the clocks went forward: 23 hours long, still one day of its own.
    const QDate spring(2026, 3, 29);
    health::FakeStore dst;
    dst.addSample(health::Metric::Steps, QDateTime(spring, QTime(0, 10)), 10);
    dst.addSample(health::Metric::Steps, QDateTime(spring, QTime(23, 50)), 20);
    dst.addSample(health::Metric::Steps, QDateTime(spring.addDays(1), QTime(0, 10)), 40);
    // Samples at 00:10 and 23:50 belong to the short day, 10 + 20 = 30. Stepping a fixed 24 hours
    // from its midnight would end at 01:00 the next day and wrongly take in the 40 from 00:10.
    const QList<health::DayStatistic> stats = run(dst.daily(health::Metric::Steps, spring.startOfDay()));
    ASSERT_EQ(stats.size(), 2);
    EXPECT_EQ(stats.first().value, 30);
    EXPECT_EQ(stats.first().start.date(), spring);
}

struct RowCase
{
    const char *name;
    health::StoreWorkout workout;
    QString activity;
    double kcal;
    double distance;
    double avgHr;
};

class HealthRows : public testing::TestWithParam<RowCase>
{
};

// An empty optional means that the store has no such figure, which is not the same as a measured
// 0.
health::StoreWorkout withStats(int type, std::optional<double> walk, std::optional<double> swim,
    std::optional<double> kcal, std::optional<double> hr)
{
    health::StoreWorkout w = workoutAt(1);
    w.type = type;
    w.walkingRunningM = walk;
    w.swimmingM = swim;
    w.kcal = kcal;
    w.avgHr = hr;
    return w;
}

// The row has its ten keys whatever is missing; an absent figure becomes 0. The highest heart rate
// is 0 in these rows because withStats() does not set it.
TEST_P(HealthRows, BuildTheTenKeys)
{
    const QJsonObject row = HealthSync::row(GetParam().workout);
    EXPECT_EQ(row.size(), 10);
    EXPECT_EQ(row.value(u"activity"_s).toString(), GetParam().activity);
    EXPECT_EQ(row.value(u"kcal"_s).toDouble(), GetParam().kcal);
    EXPECT_EQ(row.value(u"distance_m"_s).toDouble(), GetParam().distance);
    EXPECT_EQ(row.value(u"avg_hr"_s).toDouble(), GetParam().avgHr);
    EXPECT_EQ(row.value(u"max_hr"_s).toDouble(), 0);
    EXPECT_EQ(row.value(u"duration_s"_s).toDouble(), 1800);
}

// With two distances the larger one counts, 3000 against 800, even though the activity is
// swimming. A type the app has no name for becomes "other" and keeps its distance.
INSTANTIATE_TEST_SUITE_P(Rows, HealthRows,
    testing::Values(RowCase {"noStatistics", withStats(37, {}, {}, {}, {}), u"running"_s, 0, 0, 0},
        RowCase {"largestDistance", withStats(46, 3000, 800, 250, 130), u"swimming"_s, 250, 3000, 130},
        RowCase {"unknownType", withStats(3000, {}, 12, {}, {}), u"other"_s, 0, 12, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HealthLink, BadWorkoutsNeitherCrashNorStopThePass)
{
    link();
    health::StoreWorkout backwards = workoutAt(9);
    // The workout ends ten minutes before it starts and has a negative type: neither may stop the
    // pass.
    backwards.end = backwards.start.addSecs(-600);
    backwards.type = -4;
    store.add(backwards);
    // This uuid was not added to the store in this test, so the deletion refers to a workout the
    // service has not been sent here. It is uploaded as a deletion all the same.
    store.remove(workoutAt(1).uuid);
    standin().state<standin::HealthState>().bodies.clear();
    run(sync().sync());
    ASSERT_EQ(bodies().size(), 1);
    EXPECT_EQ(bodies().first().value(u"deleted"_s).toArray().size(), 1);
    EXPECT_EQ(sync().failure(), QString());
}

} // namespace
