/*
 * Checks decoding of the insights page and of the repair job, then the small rules built on those
 * records. Table rows feed JSON to the shared checker, which expects either a failure text or a
 * value that passes the row's check. One full sample page is reused by later tests, which copy
 * parts of it, change a field and look at the effect on equality or on the repair target. The
 * display tests switch the current language, so their fixture restores it after each row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/insights_records.h"
#include "core/lang.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace records_insights_test {

namespace {

// The overview page either fails with `failure`, or decodes and passes `check`.
using InsightsCase = DecodeCase<InsightsFeed>;
class InsightsFeedRows : public testing::TestWithParam<InsightsCase>
{
};

TEST_P(InsightsFeedRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Several tests read this page, so a value changed here must be changed in their expectations too.
// Its gaps matter as well: the mail component has just an id, the second day has no turns and must
// decode to 0, and the unknown key at the end must be ignored.
const char *fullPage = R"({
  "pulse":{"score":82,"label":"Healthy","status":"ok","coverage_pct":90,
    "components":[{"id":"memory","name":"Memory","score":70,"status":"warn","detail":"Index is stale",
      "fixable":true},{"id":"mail"}]},
  "kpis":[{"id":"k1","label":"Success","value":99.5,"suffix":"%","detail":"d","delta_pct":-1.5}],
  "insights":[{"id":"i1","title":"Slow replies","summary":"s","priority":"high","confidence":80,
    "evidence":"e","fix":{"component":"memory","label":"Rebuild"}}],
  "activity":{"series":[{"day":"2025-11-14","turns":12},{"day":"2025-11-15"}],
    "trend":{"direction":"up","change_pct":12.5},"total_turns":12},
  "evolution":{"tracks":[{"id":"t1","name":"Skills","score":40,"detail":"d","repair":"skills","fixable":true}]},
  "range_days":30,
  "ignored":{"deep":[1]}})";

// What is required depends on the level. A pulse may be absent or null, but once it is an object
// it needs score and components. In the same way evolution needs tracks, while an empty activity
// is accepted. A key missing at the root keeps the separating dot, as in "missing .kpis", because
// the path before it is empty. In firstBadFieldInOrder range_days, kpis and pulse are all wrong,
// and pulse is named because it is read first.
INSTANTIATE_TEST_SUITE_P(Rows, InsightsFeedRows,
    testing::Values(InsightsCase {"smallestPage", R"({"kpis":[],"insights":[],"range_days":30})", {},
                        [](const InsightsFeed &p) {
                            // Without a pulse in the reply the field holds a default Pulse, so
                            // score reads as 0 although no score was sent.
                            EXPECT_EQ(p.pulse, Pulse {});
                            EXPECT_EQ(p.pulse.score, 0);
                            EXPECT_FALSE(p.pulse.coveragePct);
                            EXPECT_FALSE(p.activity || p.evolution);
                            EXPECT_EQ(p.rangeDays, 30);
                        }},
        InsightsCase {"everyField", fullPage, {},
            [](const InsightsFeed &p) {
                EXPECT_EQ(p.pulse.coveragePct, 90);
                ASSERT_EQ(p.pulse.components.size(), 2);
                EXPECT_EQ(p.pulse.components.at(0),
                    (Pulse::Component {u"memory"_s, u"Memory"_s, 70, u"warn"_s, u"Index is stale"_s, true}));
                EXPECT_EQ(p.pulse.components.at(1), (Pulse::Component {u"mail"_s, {}, {}, {}, {}, false}));
                EXPECT_EQ(p.kpis.at(0), (KPI {u"k1"_s, u"Success"_s, 99.5, u"%"_s, u"d"_s, -1.5}));
                EXPECT_EQ(p.insights.at(0).fix, (Insight::Fix {u"memory"_s, u"Rebuild"_s}));
                EXPECT_EQ(p.insights.at(0).confidence, 80);
                // Reading through an empty optional is undefined, so the check must stop here if
                // there is no activity.
                ASSERT_TRUE(p.activity);
                EXPECT_EQ(p.activity->series,
                    (QList<InsightsFeed::Activity::Point> {{u"2025-11-14"_s, 12}, {u"2025-11-15"_s, 0}}));
                ASSERT_TRUE(p.activity->trend);
                EXPECT_EQ(p.activity->trend->direction, u"up"_s);
                EXPECT_EQ(p.activity->trend->changePct, 12.5);
                EXPECT_EQ(p.activity->totalTurns, 12);
                ASSERT_TRUE(p.evolution);
                EXPECT_EQ(p.evolution->tracks.at(0),
                    (InsightsFeed::Evolution::Track {u"t1"_s, u"Skills"_s, 40, u"d"_s, u"skills"_s, true}));
            }},
        InsightsCase {"pulseNullIsTheEmptyPulse", R"({"pulse":null,"kpis":[],"insights":[],"range_days":7})",
            {}, [](const InsightsFeed &p) { EXPECT_EQ(p.pulse, Pulse {}); }},
        InsightsCase {"emptyActivity", R"({"kpis":[],"insights":[],"range_days":7,"activity":{}})", {},
            [](const InsightsFeed &p) {
                // An empty object counts as an activity that is present but has no data, unlike an
                // absent key, which leaves the optional empty.
                ASSERT_TRUE(p.activity);
                EXPECT_TRUE(p.activity->series.isEmpty());
                EXPECT_FALSE(p.activity->trend);
                EXPECT_EQ(p.activity->totalTurns, 0);
            }},
        InsightsCase {"trackWithOnlyId",
            R"({"kpis":[],"insights":[{"id":"i","fix":{}}],"range_days":7,"evolution":{"tracks":[{"id":"t"}]}})",
            {},
            [](const InsightsFeed &p) {
                EXPECT_EQ(p.evolution->tracks.at(0),
                    (InsightsFeed::Evolution::Track {u"t"_s, {}, {}, {}, {}, false}));
                EXPECT_EQ(p.insights.at(0).fix, (Insight::Fix {}));
            }},
        InsightsCase {"pulseEmptyObject", R"({"pulse":{},"kpis":[],"insights":[],"range_days":7})",
            u"missing pulse.score"_s, {}},
        InsightsCase {"pulseWithoutComponents",
            R"({"pulse":{"score":1,"label":"","status":""},"kpis":[],"insights":[],"range_days":7})",
            u"missing pulse.components"_s, {}},
        InsightsCase {"componentScoreWithFraction",
            R"({"pulse":{"score":1,"label":"","status":"","components":[{"id":"c","score":1.5}]},"kpis":[],
                "insights":[],"range_days":7})",
            u"pulse.components.0.score is not Int"_s, {}},
        InsightsCase {"rangeMissing", R"({"kpis":[],"insights":[]})", u"missing .range_days"_s, {}},
        InsightsCase {"rangeWithFraction", R"({"kpis":[],"insights":[],"range_days":7.5})",
            u"range_days is not Int"_s, {}},
        InsightsCase {"kpisMissing", R"({"insights":[],"range_days":7})", u"missing .kpis"_s, {}},
        InsightsCase {"kpiWithoutId", R"({"kpis":[{"id":"a"},{"label":"b"}],"insights":[],"range_days":7})",
            u"missing kpis.1.id"_s, {}},
        InsightsCase {"kpiValueAsText", R"({"kpis":[{"id":"a","value":"42"}],"insights":[],"range_days":7})",
            u"kpis.0.value is not Double"_s, {}},
        InsightsCase {"insightsNull", R"({"kpis":[],"insights":null,"range_days":7})",
            u"insights is null, expected Array<Insight>"_s, {}},
        InsightsCase {"fixAsText", R"({"kpis":[],"insights":[{"id":"i","fix":"memory"}],"range_days":7})",
            u"insights.0.fix is not Insight.Fix"_s, {}},
        InsightsCase {"trendWithoutDirection",
            R"({"kpis":[],"insights":[],"range_days":7,"activity":{"trend":{}}})",
            u"missing activity.trend.direction"_s, {}},
        InsightsCase {"pointTurnsAsText",
            R"({"kpis":[],"insights":[],"range_days":7,"activity":{"series":[{"day":"d","turns":"3"}]}})",
            u"activity.series.0.turns is not Int"_s, {}},
        InsightsCase {"emptyEvolution", R"({"kpis":[],"insights":[],"range_days":7,"evolution":{}})",
            u"missing evolution.tracks"_s, {}},
        InsightsCase {"firstBadFieldInOrder", R"({"range_days":"x","kpis":{},"pulse":[]})",
            u"pulse is not Pulse"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

using JobCase = DecodeCase<std::optional<RepairJob>>;
class RepairJobRows : public testing::TestWithParam<JobCase>
{
};

// The job page is read as an optional job: JSON null is no job.
TEST_P(RepairJobRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, RepairJobRows,
    testing::Values(JobCase {"noJob", "null", {}, [](const auto &job) { EXPECT_FALSE(job); }},
        JobCase {"emptyObjectIsNotIdle", "{}", {},
            [](const auto &job) {
                ASSERT_TRUE(job);
                // The status is not filled in with "idle" when the reply leaves it out.
                EXPECT_TRUE(job->status.isEmpty());
                EXPECT_TRUE(job->component.isEmpty() && job->problem.isEmpty() && job->log.isEmpty());
                EXPECT_FALSE(job->runId);
            }},
        JobCase {"running",
            R"({"component":"memory","name":"Memory","intro":"i","problem":"p","command":"qv fix","status":"running",
                "log":[{"ts":"10:02","text":"done"},{"ts":null}],"run_id":"r-9"})",
            {},
            [](const auto &job) {
                ASSERT_TRUE(job);
                // The second log entry sent a null ts and no text, and it is kept as an empty
                // Line, so the log still has two entries.
                EXPECT_EQ(*job,
                    (RepairJob {u"memory"_s, u"Memory"_s, u"i"_s, u"p"_s, u"qv fix"_s, u"running"_s,
                        {{u"10:02"_s, u"done"_s}, {}}, u"r-9"_s}));
                // The id is ts and text joined with nothing between them, so two lines with equal
                // time and text share one id.
                EXPECT_EQ(job->log.at(0).id(), u"10:02done"_s);
            }},
        JobCase {"lineTextAsNumber", R"({"log":[{"ts":"1","text":2}]})", u"log.0.text is not String"_s, {}},
        JobCase {"statusAsNumber", R"({"status":0})", u"status is not String"_s, {}},
        JobCase {"logAsObject", R"({"log":{}})", u"log is not Array<RepairJob.Line>"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RepairJob, TheEmptyJobIsIdle)
{
    const RepairJob job;
    EXPECT_EQ(job.status, u"idle"_s);
    EXPECT_TRUE(job.component.isEmpty() && job.log.isEmpty());
    EXPECT_FALSE(job.runId);
    // Decoding {} leaves the status empty while a default job says idle, so one cannot stand in
    // for the other.
    EXPECT_NE(job, decodeReply<RepairJob>("{}"));
}

struct DisplayCase
{
    const char *name;
    std::optional<double> value;
    std::optional<QString> suffix;
    L::Language language;
    QString text;
};
// The current language outlives a single test, so a Hebrew or Russian row would change the texts
// of later tests if it were not put back. TearDown runs even when an expectation in the body has
// failed.
class KPIDisplay : public testing::TestWithParam<DisplayCase>
{
protected:
    void TearDown() override { L::setCurrent(m_language); }

private:
    // Read while the fixture is constructed, before the body calls setCurrent, so it holds the
    // earlier language. GoogleTest builds a new fixture for each row.
    L::Language m_language = L::current();
};

TEST_P(KPIDisplay, ValueText)
{
    L::setCurrent(GetParam().language);
    const KPI kpi {u"k"_s, {}, GetParam().value, GetParam().suffix, {}, {}};
    EXPECT_EQ(kpi.display(), GetParam().text);
}

constexpr auto en = L::Language::En;

// A whole value prints without decimals (42 gives 42%, -0.0 gives 0) and other values with one,
// followed directly by the suffix. 2.96 is not whole, so it rounds to 3.0 and keeps its decimal.
// 1e20 is whole but does not fit in 64 bits, and it gets the one-decimal form. Without a value the
// suffix is dropped and just the translated words remain. The language changes those words but not
// the digits, as 1.5% in Hebrew shows.
INSTANTIATE_TEST_SUITE_P(Rows, KPIDisplay,
    testing::Values(DisplayCase {"wholePercent", 42, u"%"_s, en, u"42%"_s},
        DisplayCase {"fraction", 99.5, u"%"_s, en, u"99.5%"_s}, DisplayCase {"noSuffix", 3, {}, en, u"3"_s},
        DisplayCase {"negative", -2, {}, en, u"-2"_s}, DisplayCase {"unit", 250, u"ms"_s, en, u"250ms"_s},
        DisplayCase {"negativeZero", -0.0, {}, en, u"0"_s}, DisplayCase {"oneDigit", 0.25, {}, en, u"0.2"_s},
        // As printf rounds: the exact binary tie goes to even, 0.35 is a little below its tie.
        DisplayCase {"nearTie", 0.35, {}, en, u"0.3"_s},
        DisplayCase {"negativeFraction", -1.25, {}, en, u"-1.2"_s},
        DisplayCase {"roundsUp", 2.96, {}, en, u"3.0"_s},
        DisplayCase {"sameInHebrew", 1.5, u"%"_s, L::Language::He, u"1.5%"_s},
        DisplayCase {"beyond64Bits", 1e20, {}, en, u"100000000000000000000.0"_s},
        DisplayCase {"notMeasured", {}, u"%"_s, en, u"Not measured"_s},
        DisplayCase {"notMeasuredHebrew", {}, {}, L::Language::He, u"טרם נמדד"_s},
        DisplayCase {"notMeasuredRussian", {}, {}, L::Language::Ru, u"Нет данных"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RepairTarget, MadeOnlyFromWhatOffersARepair)
{
    const InsightsFeed page = decodeReply<InsightsFeed>(fullPage);
    EXPECT_EQ(RepairTarget::of(page.pulse.components.at(0)),
        (RepairTarget {u"memory"_s, u"Memory"_s, u"Index is stale"_s}));
    EXPECT_EQ(RepairTarget::of(page.pulse.components.at(1)), std::nullopt);
    // The target takes the track's repair, "skills", and not its id "t1", and its detail stays
    // empty although the track has the detail "d".
    EXPECT_EQ(RepairTarget::of(page.evolution->tracks.at(0)), (RepairTarget {u"skills"_s, u"Skills"_s, {}}));
    // An insight passes on its fix's component, its own title and its summary; the fix label
    // "Rebuild" is not used.
    EXPECT_EQ(RepairTarget::of(page.insights.at(0)), (RepairTarget {u"memory"_s, u"Slow replies"_s, u"s"_s}));

    InsightsFeed::Evolution::Track unnamed = page.evolution->tracks.at(0);
    // fixable stays true here, so a missing repair is enough on its own to rule out a target.
    unnamed.repair.reset();
    EXPECT_EQ(RepairTarget::of(unnamed), std::nullopt);
    Insight emptyFix = page.insights.at(0);
    // The fix itself is still set, so testing for its presence would not be enough: an empty
    // component names nothing to repair.
    emptyFix.fix->component.clear();
    EXPECT_EQ(RepairTarget::of(emptyFix), std::nullopt);
    Insight noSummary = page.insights.at(0);
    noSummary.summary.reset();
    EXPECT_EQ(RepairTarget::of(noSummary)->detail, QString());
}

TEST(InsightRecords, EqualityCoversEveryField)
{
    const InsightsFeed page = decodeReply<InsightsFeed>(fullPage);
    KPI other = page.kpis.at(0);
    other.detail = u"else"_s;
    EXPECT_NE(other, page.kpis.at(0));
    Insight refixed = page.insights.at(0);
    // Changes a value inside the optional fix, so equality has to compare the contents and not
    // just whether both have a fix.
    refixed.fix->label = u"Fix"_s;
    EXPECT_NE(refixed, page.insights.at(0));
    const RepairJob::Line line {u"10:02"_s, u"done"_s};
    EXPECT_EQ(line.id(), (RepairJob::Line {u"10:02"_s, u"done"_s}).id());
}

} // namespace

} // namespace records_insights_test
