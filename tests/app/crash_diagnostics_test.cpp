#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "core/clock.h"
#include "net/api.h"
#include "platform/diagnostics_feed.h"
#include "app/crash.h"
#include "app/crash_diagnostics.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace crash_diagnostics_test {

namespace {

const QString reportPath = u"webapi/client-report"_s;
// A post's attempts while no one is signed in, and the app seconds it waits after each.
constexpr int attempts = 30;
constexpr double attemptGap = 2.0;
using Kind = DiagnosticsFeed::Kind;

// A JSON object of exactly `size` bytes.
QByteArray payloadOf(qsizetype size)
{
    QByteArray json = R"({"pad":")";
    json += QByteArray(size - json.size() - 2, 'x');
    json += R"("})";
    return json;
}

struct CutCase
{
    const char *name;
    QByteArray content;
    bool truncated;
    bool parsed;
};

class DiagnosticsReport : public testing::TestWithParam<CutCase>
{
};

TEST_P(DiagnosticsReport, CarriesAtMost400000BytesParsedOrAsText)
{
    const CutCase &row = GetParam();
    const QJsonObject report = Diagnostics::report(row.content);
    EXPECT_EQ(report.value(u"kind"_s).toString(), u"metrickit"_s);
    EXPECT_EQ(report.value(u"reason"_s).toString(), u"on-device diagnostic payload"_s);
    EXPECT_EQ(report.value(u"build"_s).toString(), API::userAgent());
    EXPECT_EQ(report.value(u"truncated"_s).toBool(), row.truncated);
    const QByteArray kept = row.content.left(400000);
    if (row.parsed) {
        EXPECT_EQ(report.value(u"payload"_s).toObject(), QJsonDocument::fromJson(kept).object());
        EXPECT_EQ(report.value(u"raw"_s).toString(), QString());
    } else {
        EXPECT_EQ(report.value(u"payload"_s).toObject(), QJsonObject());
        EXPECT_EQ(report.value(u"raw"_s).toString(), QString::fromUtf8(kept));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DiagnosticsReport,
    testing::Values(CutCase {"small_object", R"({"crash":{"signal":11}})", false, true},
        CutCase {"exactly_the_limit", payloadOf(400000), false, true},
        CutCase {"cut_breaks_the_json", payloadOf(500000), true, false},
        CutCase {"not_json", "crashed \xd7\xa9", false, false},
        CutCase {"an_array_is_not_an_object", "[1,2]", false, false}),
    [](const auto &row) { return std::string(row.param.name); });

class DiagnosticsDrain : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        Crash::resetForTesting();
        Crash::arm(); // subscribes to the feed
    }
    void TearDown() override
    {
        Crash::resetForTesting();
        StandinTest::TearDown();
    }
    QStringList stored() const { return QDir(Diagnostics::folder()).entryList(QDir::Files, QDir::Name); }
    QList<QJsonObject> reports()
    {
        QList<QJsonObject> all;
        for (const Standin::Seen &seen : standin().seen(reportPath))
            all.append(QJsonDocument::fromJson(seen.body).object());
        return all;
    }
};

TEST_F(DiagnosticsDrain, PayloadsAreKeptUntilTheServiceHasThemAndThenDeleted)
{
    Clock::shared().setScale(0.002); // the signed-out minute of attempts takes 120 ms
    const ClockWatch waits;
    DiagnosticsFeed::shared().deliver(Kind::Diagnostic, {R"({"n":0})", R"({"n":1})"});
    const QStringList names = stored();
    ASSERT_EQ(names.size(), 2);
    static const QRegularExpression name(u"^(\\d+)-([01])\\.json$"_s);
    const auto first = name.match(names.at(0));
    const auto second = name.match(names.at(1));
    ASSERT_TRUE(first.hasMatch() && second.hasMatch());
    EXPECT_EQ(first.captured(1), second.captured(1)); // one delivery, one second: only the index differs
    EXPECT_EQ(QFile::permissions(Diagnostics::folder() + u'/' + names.at(0)) & 0x0077, QFile::Permissions());

    // Signed out: every post gives up and the files stay. Each post waits between its 30
    // attempts; a wait as long, begun after the last of them, ends after it.
    ASSERT_TRUE(waitUntil([&] { return waits.of(attemptGap) >= 2 * attempts; }));
    run(Clock::shared().sleep(attemptGap));
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(standin().count(reportPath), 0);

    // The next launch drains them.
    Clock::shared().setScale(0.01);
    signIn();
    Crash::resetForTesting();
    Crash::arm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored().isEmpty(); }, patientMs));
    QList<int> numbers;
    for (const QJsonObject &report : reports()) {
        if (report.value(u"kind"_s) == u"metrickit"_s)
            numbers.append(report.value(u"payload"_s).toObject().value(u"n"_s).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<int> {0, 1}));
}

TEST_F(DiagnosticsDrain, OnlyFilesEndingInLowerCaseJsonAreSentOrDeleted)
{
    const QString dir = Diagnostics::folder();
    AppPaths::writeWhole(dir + u"/1-0.json"_s, R"({"n":7})");
    AppPaths::writeWhole(dir + u"/1-1.JSON"_s, R"({"n":8})");
    AppPaths::writeWhole(dir + u"/1-2.json.part"_s, R"({"n":9})");
    AppPaths::writeWhole(dir + u"/notes.txt"_s, "x");
    signIn();
    Diagnostics::drain();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(dir + u"/1-0.json"_s); }, patientMs));
    EXPECT_EQ(stored(), (QStringList {u"1-1.JSON"_s, u"1-2.json.part"_s, u"notes.txt"_s}));
    EXPECT_EQ(standin().count(reportPath), 1);
}

TEST_F(DiagnosticsDrain, ASecondDrainDoesNotSendAPayloadWhosePostIsUnderWay)
{
    AppPaths::writeWhole(Diagnostics::folder() + u"/1-0.json"_s, R"({"n":7})");
    const ClockWatch waits;
    Diagnostics::drain(); // signed out: its post waits for a cookie
    ASSERT_EQ(waits.of(attemptGap), 1);
    // A post of its own would have asked for its first wait in the drain itself.
    Diagnostics::drain();
    EXPECT_EQ(waits.of(attemptGap), 1);
    signIn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored().isEmpty(); }, patientMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(reportPath) >= 1; }, patientMs));
    EXPECT_EQ(standin().count(reportPath), 1);
}

TEST_F(DiagnosticsDrain, AMetricsDeliveryIsIgnored)
{
    signIn();
    DiagnosticsFeed::shared().deliver(Kind::Metric, {R"({"cpu":1})"});
    EXPECT_TRUE(stored().isEmpty());
    // A diagnostic delivered after it goes out after it: once the service has that one, a post of
    // the metrics would have reached it first.
    DiagnosticsFeed::shared().deliver(Kind::Diagnostic, {R"({"n":7})"});
    ASSERT_TRUE(waitUntil([&] { return stored().isEmpty(); }));
    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(reports().at(0).value(u"payload"_s).toObject(), QJsonObject({{u"n"_s, 7}}));
}

} // namespace

} // namespace crash_diagnostics_test
