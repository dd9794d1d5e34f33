#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

#include "core/app_paths.h"
#include "core/clock.h"
#include "app/client_report.h"
#include "app/crash.h"
#include "platform/first_paint.h"
#include "support/clock_watch.h"
#include "support/due_now.h"
#include "support/replies_received.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace crash_report_test {

namespace {

const QString reportPath = u"webapi/client-report"_s;

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// ---- what the previous run left, as a report

struct PreviousCase
{
    const char *name;
    QString crash;
    const char *note;
    const char *report; // nullptr: nothing is reported
};

class PreviousRun : public testing::TestWithParam<PreviousCase>
{
};

TEST_P(PreviousRun, BecomesAtMostOneReport)
{
    const PreviousCase &row = GetParam();
    const std::optional<QJsonObject> report = ClientReport::previousRun(row.crash, object(row.note));
    if (!row.report) {
        EXPECT_FALSE(report) << QJsonDocument(*report).toJson().toStdString();
        return;
    }
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, object(row.report)) << QJsonDocument(*report).toJson().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviousRun,
    testing::Values(PreviousCase {"first_launch", {}, "{}", nullptr},
        PreviousCase {"ended_in_the_background", {}, R"j({"foreground":false,"worst_stall_s":9})j", nullptr},
        PreviousCase {"foreground_not_a_truth_value", {}, R"j({"foreground":"true"})j", nullptr},
        PreviousCase {"killed_after_a_short_stall", {}, R"j({"foreground":true,"worst_stall_s":2})j",
            R"j({"kind":"killed_in_foreground","reason":"no signal, killed while in front","trace":"",
                "foreground":true,"worst_stall_s":2})j"},
        PreviousCase {"hang", {}, R"j({"foreground":true,"worst_stall_s":3,"surface":"tasks"})j",
            R"j({"kind":"hang","reason":"main thread stuck 3s, then killed","trace":"",
                "foreground":true,"worst_stall_s":3,"surface":"tasks"})j"},
        PreviousCase {"stall_not_a_whole_number", {}, R"j({"foreground":true,"worst_stall_s":3.5})j",
            R"j({"kind":"killed_in_foreground","reason":"no signal, killed while in front","trace":"",
                "foreground":true,"worst_stall_s":3.5})j"},
        PreviousCase {"crash_in_the_background", u"signal 11\nframe 0\nframe 1\n"_s,
            R"j({"foreground":false,"surface":"chat","uptime_s":59,"memory_mb":80,"os":"6.1.0",
                "device":"x86_64","build":"HollowquayApp/1.0.1 (iOS; native)","main_stall_s":0,
                "worst_stall_s":0,"extra":"not copied"})j",
            R"j({"kind":"crash","reason":"signal 11","trace":"signal 11\nframe 0\nframe 1\n",
                "foreground":false,"surface":"chat","uptime_s":59,"memory_mb":80,"os":"6.1.0",
                "device":"x86_64","build":"HollowquayApp/1.0.1 (iOS; native)","main_stall_s":0,
                "worst_stall_s":0
})j"},
        PreviousCase {"crash_without_a_note", u"\n\nexception std::bad_alloc: std::bad_alloc\nframe"_s, "{}",
            R"j({"kind":"crash","reason":"exception std::bad_alloc: std::bad_alloc",
                "trace":"\n\nexception std::bad_alloc: std::bad_alloc\nframe"})j"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- posting

// A post's attempts while no one is signed in, and the app seconds it waits after each.
constexpr int attempts = 30;
constexpr double attemptGap = 2.0;

class ReportPosting : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        Crash::resetForTesting();
    }
    void TearDown() override
    {
        Crash::resetForTesting();
        StandinTest::TearDown();
    }
    QString crashFile() const { return dataFolder() + u"/crash.txt"_s; }
    QString noteFile() const { return dataFolder() + u"/run.json"_s; }
    void leaveACrash()
    {
        AppPaths::writeWhole(crashFile(), "signal 6\nframe");
        AppPaths::writeWhole(noteFile(), R"j({"foreground":false})j");
    }
};

TEST_F(ReportPosting, WaitsForASignInAndThenDeletesTheRecord)
{
    leaveACrash();
    const ClockWatch waits;
    Crash::arm(); // nobody signed in yet
    // It has looked for a sign-in twice, and waited after each.
    ASSERT_TRUE(waitUntil([&] { return waits.of(attemptGap) >= 2; }));
    EXPECT_EQ(standin().count(reportPath), 0);
    EXPECT_TRUE(QFile::exists(crashFile()));

    signIn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(crashFile()); }, patientMs));
    EXPECT_EQ(standin().count(reportPath), 1);
}

TEST_F(ReportPosting, GivesUpAfterThirtyAttemptsAndKeepsTheRecordForTheNextLaunch)
{
    leaveACrash();
    Clock::shared().setScale(0.001); // the minute of attempts takes 60 ms
    const ClockWatch waits;
    Crash::arm();
    EXPECT_FALSE(run(Crash::post(QJsonObject {{u"kind"_s, u"test"_s}})));
    // The record's own post has given up too: a wait as long as its last, begun after it, has ended.
    ASSERT_TRUE(waitUntil([&] { return waits.of(attemptGap) >= 2 * attempts; }));
    run(Clock::shared().sleep(attemptGap));
    EXPECT_TRUE(QFile::exists(crashFile()));
    EXPECT_EQ(standin().count(reportPath), 0);

    Clock::shared().setScale(0.01);
    signIn();
    Crash::resetForTesting();
    Crash::arm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(crashFile()); }, patientMs));
    EXPECT_EQ(standin().count(reportPath), 1);
}

struct RefusalCase
{
    const char *name;
    int status;
};

class Refusal : public ReportPosting, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(Refusal, IsRetriedUntilTheServiceAnswers200)
{
    signIn();
    standin().answer(reportPath, GetParam().status, R"j({"ok":false})j", "application/json", 2);
    EXPECT_TRUE(run(Crash::post(QJsonObject {{u"kind"_s, u"test"_s}})));
    EXPECT_EQ(standin().count(reportPath), 3);
    EXPECT_EQ(session().expired, 0); // a refused report signs nobody out
}

INSTANTIATE_TEST_SUITE_P(Statuses, Refusal,
    testing::Values(RefusalCase {"created", 201}, RefusalCase {"server_error", 500},
        RefusalCase {"unauthorized", 401}, RefusalCase {"bad_gateway", 502}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ReportPosting, ALostConnectionIsRetried)
{
    signIn();
    standin().drop(reportPath, 1);
    EXPECT_TRUE(run(Crash::post(QJsonObject {{u"kind"_s, u"test"_s}})));
    EXPECT_EQ(standin().count(reportPath), 2);
}

TEST_F(ReportPosting, TheRecordStaysUntilTheServiceHasAccepted)
{
    leaveACrash();
    signIn();
    standin().delay(reportPath, 3'600'000, 1);
    Crash::arm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(reportPath) == 1; }, patientMs));
    EXPECT_TRUE(QFile::exists(crashFile()));
    standin().releaseHeld();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(crashFile()); }, patientMs));
}

TEST_F(ReportPosting, AnAcceptedReportDeletesTheEarlierNoteButNotThisRunsOwn)
{
    const auto note = [&] {
        QFile in(noteFile());
        return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject();
    };
    // Arming writes this run's note over the earlier one before the service answers.
    leaveACrash();
    signIn();
    Crash::arm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(crashFile()); }, patientMs));
    EXPECT_EQ(standin().count(reportPath), 1);
    EXPECT_TRUE(QFile::exists(noteFile()));
    EXPECT_TRUE(note().contains(u"build"_s));

    // Nobody wrote over the earlier note: that one goes with its report.
    Crash::resetForTesting();
    leaveACrash();
    ClientReport::deliverPrevious(dataFolder());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(crashFile()); }, patientMs));
    EXPECT_FALSE(QFile::exists(noteFile()));
}

TEST_F(ReportPosting, ANoteFromTheBackgroundIsDeletedAtOnceWithoutAReport)
{
    AppPaths::writeWhole(noteFile(), R"j({"foreground":false,"worst_stall_s":12})j");
    signIn();
    Crash::resetForTesting();
    // Read before arming writes the new run's note.
    ClientReport::deliverPrevious(dataFolder());
    EXPECT_FALSE(QFile::exists(noteFile()));
    // A report of the test's, posted after, reaches the service after one the delivery sent.
    EXPECT_TRUE(run(Crash::post(QJsonObject {{u"kind"_s, u"test"_s}})));
    EXPECT_EQ(standin().count(reportPath), 1);
}

TEST_F(ReportPosting, WhileStartUpHoldsWorkBackAnEarlierRunIsReadOnceTheFirstPageHasPainted)
{
    AppPaths::writeWhole(noteFile(), R"j({"foreground":true})j"); // killed in the foreground
    signIn();
    FirstPaint::hold();
    Crash::arm();
    // Nothing of the earlier run is read, sent or overwritten before the first paint: a report of
    // the test's, posted after arming, reaches the service after one the arming sent.
    EXPECT_TRUE(run(Crash::post(QJsonObject {{u"kind"_s, u"test"_s}})));
    EXPECT_EQ(standin().count(reportPath), 1);
    QFile before(noteFile());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), R"j({"foreground":true})j");
    before.close();

    FirstPaint::reached();
    EXPECT_TRUE(QTest::qWaitFor([&] { return standin().count(reportPath) == 2; }, patientMs));
}

TEST_F(ReportPosting, AnEarlierCrashIsTakenOverAtOnceSoACrashBeforeTheFirstPaintCannotWriteOverIt)
{
    leaveACrash();
    signIn();
    FirstPaint::hold();
    Crash::arm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return standin().count(reportPath) == 1; }, patientMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(crashFile()); }, patientMs));
    FirstPaint::reached();
}

TEST_F(ReportPosting, WhileStartUpHoldsWorkBackThisRunsNoteWaitsForTheFirstPaint)
{
    AppPaths::writeWhole(noteFile(), R"j({"foreground":false})j");
    const auto note = [&] {
        QFile in(noteFile());
        return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject();
    };
    FirstPaint::hold();
    Crash::arm();
    // Work not held back would run from the next turn; the note loop writes only once this run
    // has taken the folder over, which is the work held back.
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_EQ(note(), object(R"j({"foreground":false})j"));
    FirstPaint::reached();
    EXPECT_TRUE(QTest::qWaitFor([&] { return note().contains(u"build"_s); }, patientMs));
    EXPECT_EQ(standin().count(reportPath), 0);
}

} // namespace

} // namespace crash_report_test
