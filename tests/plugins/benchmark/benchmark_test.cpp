#include "plugins/benchmark/benchmark_tracker_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/bar_chart.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "net/screen.h"
#include "plugins/benchmark/bench_text.h"
#include "plugins/benchmark/benchmark_detail_view.h"
#include "standin/plugins/benchmark_routes.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace benchmark_test {

namespace {

// Wraps a figure in a left-to-right isolate, U+2066 to U+2069, which keeps digits and signs in
// order inside Hebrew text. An empty figure still gets both marks, and several checks below expect
// just that pair.
QString iso(const QString &figure)
{
    return u"\u2066"_s + figure + u"\u2069"_s;
}

// Text that does not parse becomes an empty object, so a slip in a test's JSON shows up as a
// missing id and not as a parse error.
Benchmark benchOf(const char *json)
{
    return Benchmark::decode(Json(QJsonDocument::fromJson(QByteArray(json)).object()));
}

Benchmark::Goal goalOf(const char *json)
{
    return Benchmark::Goal::decode(Json(QJsonDocument::fromJson(QByteArray(json)).object()));
}

// The order counts: the Seconds test uses the index in this list to pick its unit strings.
const std::vector<L::Language> languages {L::Language::En, L::Language::Ru, L::Language::He};

// Puts English and left-to-right back after each test, because later tests compare English text
// without setting the language. A fixture that overrides TearDown has to call this one.
class Languages : public testing::Test
{
protected:
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// ---- figures, the same digits in every language

struct FigureCase
{
    const char *name;
    std::optional<double> value;
    QString figure; // inside the isolate; empty: the dash alone
};

class Percent : public Languages, public testing::WithParamInterface<FigureCase>
{
};

// The input is a fraction. Below 0.995 it gets one decimal, so 0.9949 reads 99.5%; from 0.995 it
// reads 100%. An exact zero is 0%, while 0.0004 rounds to 0.0%. Not-a-number gives the dash, just
// as an absent value does.
TEST_P(Percent, OneDigitBelowTheTopNoneFromIt)
{
    for (const L::Language language : languages) {
        L::setCurrent(language);
        const QString expected = GetParam().figure.isEmpty() ? u"\u2014"_s : iso(GetParam().figure);
        EXPECT_EQ(BenchText::percent(GetParam().value), expected) << int(language);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Percent,
    testing::Values(FigureCase {"typical", 0.873, u"87.3%"_s}, FigureCase {"half", 0.5, u"50.0%"_s},
        FigureCase {"tiny", 0.0004, u"0.0%"_s}, FigureCase {"zero", 0.0, u"0%"_s},
        FigureCase {"just_below", 0.9949, u"99.5%"_s}, FigureCase {"threshold", 0.995, u"100%"_s},
        FigureCase {"nearly_all", 0.99999, u"100%"_s}, FigureCase {"all", 1.0, u"100%"_s},
        FigureCase {"negative", -0.05, u"-5.0%"_s}, FigureCase {"tie_to_even", 0.00125, u"0.1%"_s},
        FigureCase {"absent", std::nullopt, QString()},
        FigureCase {"not_a_number", std::numeric_limits<double>::quiet_NaN(), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

struct SecondsCase
{
    const char *name;
    std::optional<double> value;
    QString figure;
    // Picks the second unit of the language's pair, the one for minutes.
    bool minutes;
};

class Seconds : public Languages, public testing::WithParamInterface<SecondsCase>
{
};

// The form is chosen from the value before rounding: one decimal below 10, whole seconds below 60,
// then minutes and seconds. So 9.96 reads 10.0 and not 10, and 59.6 reads 60 seconds and not 1:00.
// From a minute up, 89.5 rounds to 90 seconds and reads 1:30. Hours are not split off: 3600 reads
// 60:00. A value as large as 1e300 gives the dash.
TEST_P(Seconds, UnitOutsideTheIsolate)
{
    const SecondsCase &row = GetParam();
    const QString units[][2] = {{u" s"_s, u" min"_s}, {u" с"_s, u" мин"_s}, {u" שנ׳"_s, u" דק׳"_s}};
    for (int k = 0; k < 3; ++k) {
        L::setCurrent(languages[k]);
        const QString expected
            = row.figure.isEmpty() ? u"\u2014"_s : iso(row.figure) + units[k][row.minutes ? 1 : 0];
        EXPECT_EQ(BenchText::seconds(row.value), expected) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Seconds,
    testing::Values(SecondsCase {"short", 4.26, u"4.3"_s, false},
        SecondsCase {"rounds_up_to_ten", 9.96, u"10.0"_s, false}, SecondsCase {"whole", 12.4, u"12"_s, false},
        SecondsCase {"still_seconds", 59.6, u"60"_s, false}, SecondsCase {"a_minute", 60.0, u"1:00"_s, true},
        SecondsCase {"half_away", 89.5, u"1:30"_s, true}, SecondsCase {"minutes", 125.4, u"2:05"_s, true},
        SecondsCase {"an_hour", 3600.0, u"60:00"_s, true}, SecondsCase {"zero", 0.0, u"0.0"_s, false},
        SecondsCase {"absent", std::nullopt, QString(), false},
        SecondsCase {"too_long", 1e300, QString(), false}),
    [](const auto &row) { return std::string(row.param.name); });

class Usd : public Languages, public testing::WithParamInterface<FigureCase>
{
};

// Below one dollar two significant digits are kept, so 0.0123 reads $0.012 and 0.999 rounds to
// $1.0; from one dollar up there are two decimals and grouped thousands. Very small amounts are
// written out in full, never with an exponent, and an exact zero is $0.
TEST_P(Usd, TwoSignificantBelowADollar)
{
    for (const L::Language language : languages) {
        L::setCurrent(language);
        const QString expected = GetParam().figure.isEmpty() ? u"\u2014"_s : iso(GetParam().figure);
        EXPECT_EQ(BenchText::usd(GetParam().value), expected) << int(language);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Usd,
    testing::Values(FigureCase {"zero", 0.0, u"$0"_s}, FigureCase {"cents", 0.0123, u"$0.012"_s},
        FigureCase {"half", 0.5, u"$0.50"_s}, FigureCase {"nearly_one", 0.999, u"$1.0"_s},
        FigureCase {"one", 1.0, u"$1.00"_s}, FigureCase {"grouped", 1234.5, u"$1,234.50"_s},
        FigureCase {"tiny_without_exponent", 1.2e-9, u"$0.0000000012"_s},
        FigureCase {"absent", std::nullopt, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Languages, CostLineCountAndLevel)
{
    // The API price decides whether there is a line at all. When only the other price is absent,
    // the line stays and shows a dash in its place.
    EXPECT_EQ(BenchText::costLine(std::nullopt, 0.02), std::nullopt);
    EXPECT_EQ(BenchText::costLine(0.4, std::nullopt),
        u"Per result: "_s + iso(u"$0.40"_s) + u" API · \u2014 real on Max"_s);
    // An absent count reads 0, unlike the other figures, which turn into a dash.
    EXPECT_EQ(BenchText::count(std::nullopt), iso(u"0"_s));
    EXPECT_EQ(BenchText::count(1234567), iso(u"1,234,567"_s));
    EXPECT_EQ(BenchText::levelNote(u"step"_s), u"Measured per command"_s);
    // The level is compared with its case: only "step" means per command, and everything else, an
    // absent level included, means per result.
    EXPECT_EQ(BenchText::levelNote(u"Step"_s), u"Measured per result"_s);
    EXPECT_EQ(BenchText::levelNote(std::nullopt), u"Measured per result"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(BenchText::costLine(0.4, 0.02),
        u"За результат: "_s + iso(u"$0.40"_s) + u" API · "_s + iso(u"$0.020"_s) + u" реально на Max"_s);
    EXPECT_EQ(BenchText::count(1234567), iso(u"1,234,567"_s));
    EXPECT_EQ(BenchText::levelNote(u"step"_s), u"Замер на каждую команду"_s);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(BenchText::levelNote(u"result"_s), u"נמדד לכל תוצאה"_s);
    EXPECT_EQ(*BenchText::costLine(1.0, 0.05),
        u"לתוצאה: "_s + iso(u"$1.00"_s) + u" ב-API · "_s + iso(u"$0.050"_s) + u" בפועל ב-Max"_s);
}

// The device's zone pinned to UTC for the time of day.
class PinnedZone : public Languages
{
protected:
    void SetUp() override
    {
        // An unset variable comes back as an empty array, which is how TearDown knows to unset it
        // again instead of writing a value.
        m_zone = qgetenv("TZ");
        qputenv("TZ", "UTC");
        // Makes the C library read TZ again, so that the new zone holds for conversions from here
        // on.
        tzset();
    }
    void TearDown() override
    {
        if (m_zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
        tzset();
        // The override hides the base version, so the language is put back by this explicit call.
        Languages::TearDown();
    }
    QByteArray m_zone;
};

TEST_F(PinnedZone, WhenWithEachLanguagesMonths)
{
    constexpr double october7 = 1696687500; // 2023-10-07 14:05 UTC
    EXPECT_EQ(BenchText::when(std::nullopt), QString());
    EXPECT_EQ(BenchText::when(october7), u"7 Oct · 14:05"_s);
    L::setCurrent(L::Language::Ru);
    const QString ru = BenchText::when(october7);
    // Only the start and the end are compared, so a month form with a dot after "окт" passes as
    // well.
    EXPECT_TRUE(ru.startsWith(u"7 окт"_s)) << ru.toStdString();
    EXPECT_TRUE(ru.endsWith(u" · 14:05"_s)) << ru.toStdString();
    L::setCurrent(L::Language::He);
    const QString he = BenchText::when(october7);
    EXPECT_TRUE(he.contains(u"אוק"_s)) << he.toStdString();
    EXPECT_TRUE(he.endsWith(u" · 14:05"_s)) << he.toStdString();
    // A time too large to be a date gives an empty string, the same as an absent one, and not the
    // dash used for figures.
    EXPECT_EQ(BenchText::when(1e300), QString());
}

// ---- the rate bar and the success tone

struct RateCase
{
    const char *name;
    double rate;
    double filled;
};

class RateBarWidth : public testing::TestWithParam<RateCase>
{
};

// On a width of 300, a rate of 0.004 would fill 1.2 and is raised to the stub of 4, so a small
// success still shows. Rates above 1 stop at 300. Zero, negative and not-a-number fill nothing and
// get no stub.
TEST_P(RateBarWidth, ClampedWithAStub)
{
    EXPECT_DOUBLE_EQ(RateBar::filled(GetParam().rate, 300), GetParam().filled);
}

INSTANTIATE_TEST_SUITE_P(Rows, RateBarWidth,
    testing::Values(RateCase {"stub", 0.004, 4}, RateCase {"share", 0.5, 150}, RateCase {"full", 1.0, 300},
        RateCase {"above_one", 1.5, 300}, RateCase {"zero", 0.0, 0}, RateCase {"negative", -0.2, 0},
        RateCase {"not_a_number", std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Languages, RateBarFillsFromTheLeftInHebrew)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto *bar = new RateBar(0.25, &window);
    bar->resize(200, 6);
    window.resize(200, 6);
    window.show();
    // The bar keeps its own direction although its window runs from right to left.
    EXPECT_TRUE(bar->leftToRight());
    EXPECT_EQ(bar->height(), 6);
    const QImage image = bar->grab().toImage();
    const QColor green = Ink::green().resolve();
    // A quarter of 200 fills the first 50 pixels, so x = 20 lies on the fill and x = 180 on the
    // bare track, both at half the height. Mirrored by the layout, the two would change places.
    const QColor left = image.pixelColor(20, 3);
    const QColor right = image.pixelColor(180, 3);
    EXPECT_NEAR(left.green(), green.green(), 4);
    EXPECT_NEAR(left.red(), green.red(), 4);
    EXPECT_GT(std::abs(right.green() - green.green()) + std::abs(right.red() - green.red()), 20);
    // A share of 0 shows the track alone.
    RateBar none(0);
    EXPECT_EQ(none.least(), 0);
    EXPECT_EQ(none.fraction(), 0);
}

TEST(SuccessTone, GreenFromNinetyInclusive)
{
    EXPECT_EQ(successTone(0.9), Ink::green());
    EXPECT_EQ(successTone(0.899), Ink::amber());
    // The tone goes by the raw value and not by the rounded text: 0.8999 would be written as 90.0%
    // and is still amber.
    EXPECT_EQ(successTone(0.8999), Ink::amber());
    EXPECT_EQ(successTone(1.2), Ink::green());
    EXPECT_EQ(successTone(std::nullopt), Skins::current().dim);
}

// ---- the detail chart

struct LabelCase
{
    const char *name;
    int days;
    // Positions that must carry a label; the others hold an empty string.
    QList<qsizetype> labelled;
};

class ChartLabels : public testing::TestWithParam<LabelCase>
{
};

// In these rows the labels sit at 1, 4, 7 and so on, and the last day has one too: ten days give
// 1, 4, 7 and then 9. A single day gives just 0.
TEST_P(ChartLabels, AtTheSharedSparsePositions)
{
    QList<Benchmark::Day> days;
    // Days are named from 2025-03-01 on, so position k must read k + 1 in two digits: position 1
    // is labelled 02.
    for (int k = 0; k < GetParam().days; ++k)
        days.append({u"2025-03-%1"_s.arg(k + 1, 2, 10, QChar(u'0')), 5, 0.5, std::nullopt});
    const std::optional<BarChart::Data> data = BenchmarkDetailView::chartData(days);
    ASSERT_TRUE(data);
    QList<qsizetype> labelled;
    for (qsizetype k = 0; k < data->labels.size(); ++k)
        if (!data->labels[k].isEmpty())
            labelled.append(k);
    EXPECT_EQ(labelled, GetParam().labelled);
    EXPECT_EQ(data->labels.value(GetParam().labelled.first()),
        u"%1"_s.arg(GetParam().labelled.first() + 1, 2, 10, QChar(u'0')));
    EXPECT_TRUE(data->chosenLabels);
    // Rates are drawn in percent on an axis from 0 to 100, not as fractions.
    EXPECT_EQ(data->marks, (QList<double> {0, 50, 100}));
    EXPECT_EQ(data->height, 150);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChartLabels,
    testing::Values(LabelCase {"fourteen", 14, {1, 4, 7, 10, 13}}, LabelCase {"ten", 10, {1, 4, 7, 9}},
        LabelCase {"one", 1, {0}}, LabelCase {"two", 2, {1}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ChartBars, OnlyForDaysWithAttemptsAndARate)
{
    const QList<Benchmark::Day> days {{u"2025-03-01"_s, 4, 0.9, {}}, {u"2025-03-02"_s, 4, std::nullopt, {}},
        {u"2025-03-03"_s, 0, 0.5, {}}, {u"2025-03-04"_s, 3, 0.899, {}}, {u"plain"_s, 2, 1.7, {}},
        {u"2025-03-"_s, std::nullopt, 0.5, {}}};
    const std::optional<BarChart::Data> data = BenchmarkDetailView::chartData(days);
    ASSERT_TRUE(data);
    // A day that gets no bar keeps its slot as not-a-number instead of being dropped. Dropping it
    // would shift the later bars against their labels.
    const QList<double> &values = data->stacks.at(0).values;
    ASSERT_EQ(values.size(), 6);
    EXPECT_EQ(values[0], 90);
    EXPECT_TRUE(std::isnan(values[1]));
    EXPECT_TRUE(std::isnan(values[2]));
    EXPECT_NEAR(values[3], 89.9, 1e-9);
    EXPECT_EQ(values[4], 100); // held to the axis
    // An absent number of attempts counts as none, even when there is a rate.
    EXPECT_TRUE(std::isnan(values[5]));
    EXPECT_EQ(data->stacks.at(0).toneAt(0), Ink::green());
    EXPECT_EQ(data->stacks.at(0).toneAt(3), Ink::amber());
    // Day labels by the day's last piece; the slots stay.
    const QStringList all {u"01"_s, u"02"_s, u"03"_s, u"04"_s, u"plain"_s, u"03"_s};
    EXPECT_EQ(data->labels.size(), all.size());
    // With six days only 1, 4 and the last, 5, carry a label, so just these are compared. "plain"
    // has no dash and is used whole; "2025-03-" ends in an empty piece, which is passed over in
    // favour of 03.
    EXPECT_EQ(data->labels[1], all[1]);
    EXPECT_EQ(data->labels[4], all[4]);
    EXPECT_EQ(data->labels[5], all[5]);
    // With no bar to draw there is no data at all, which is how the page knows to leave the chart
    // out.
    EXPECT_FALSE(BenchmarkDetailView::chartData({}));
    EXPECT_FALSE(
        BenchmarkDetailView::chartData({{u"2025-03-01"_s, 0, 0.5, {}}, {u"2025-03-02"_s, {}, 1.0, {}}}));
}

TEST_F(Languages, NoChartCardWithoutAttempts)
{
    // The card is left out altogether, not shown empty.
    BenchmarkDetailView page(benchOf(R"({"id":"b","daily":[{"day":"2025-03-01","attempts":0}]})"));
    EXPECT_FALSE(page.findChild<QWidget *>(u"benchmark.chart"_s));
    BenchmarkDetailView charted(
        benchOf(R"({"id":"b","daily":[{"day":"2025-03-01","attempts":2,"success_rate":1}]})"));
    EXPECT_TRUE(charted.findChild<QWidget *>(u"benchmark.chart"_s));
}

// ---- decoding

using DecodeRow = DecodeCase<BenchmarkPayload>;

class BenchmarkDecoding : public testing::TestWithParam<DecodeRow>
{
};

// Each row pairs a JSON text with either the expected error or a check of the decoded payload. One
// bad element fails the whole reply, however deep it sits, and the error gives its path with
// indices from 0: benchmarks.1.daily.1.day is the second day of the second benchmark. A null id is
// told apart from a missing one, and a count beyond 64 bits is refused, not cut down.
TEST_P(BenchmarkDecoding, FailsWholeOrDecodes)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Replies, BenchmarkDecoding,
    testing::Values(DecodeRow {"empty", "{}", {},
                        [](const BenchmarkPayload &p) {
                            // Absent keys stay absent and do not turn into empty values, so
                            // callers have to check before they use them.
                            EXPECT_EQ(p.summary, std::nullopt);
                            EXPECT_EQ(p.benchmarks, std::nullopt);
                        }},
        DecodeRow {
            "benchmark_without_id", R"({"benchmarks":[{"title":"x"}]})", u"missing benchmarks.0.id"_s, {}},
        DecodeRow {"goal_without_id", R"({"benchmarks":[{"id":"b","goals":[{"label":"x"}]}]})",
            u"missing benchmarks.0.goals.0.id"_s, {}},
        DecodeRow {"model_without_id",
            R"({"benchmarks":[{"id":"b","goals":[{"id":"g","models":[{"label":"x"}]}]}]})",
            u"missing benchmarks.0.goals.0.models.0.id"_s, {}},
        DecodeRow {"day_without_day",
            R"({"benchmarks":[{"id":"a"},{"id":"b","daily":[{"day":"2025-03-01"},{"attempts":3}]}]})",
            u"missing benchmarks.1.daily.1.day"_s, {}},
        DecodeRow {
            "null_id", R"({"benchmarks":[{"id":null}]})", u"benchmarks.0.id is null, expected String"_s, {}},
        DecodeRow {"attempts_as_text", R"({"benchmarks":[{"id":"b","attempts":"12"}]})",
            u"benchmarks.0.attempts is not Int"_s, {}},
        DecodeRow {"goals_as_object", R"({"benchmarks":[{"id":"b","goals":{}}]})",
            u"benchmarks.0.goals is not Array<Benchmark.Goal>"_s, {}},
        DecodeRow {"count_past_64_bits", R"({"benchmarks":[{"id":"b","attempts":1e30}]})",
            u"benchmarks.0.attempts is not Int"_s, {}},
        DecodeRow {"only_id_and_integer_rate",
            R"({"benchmarks":[{"id":"b","success_rate":1,"new_key":[1]}],"other":{}})", {},
            [](const BenchmarkPayload &p) {
                const Benchmark &b = p.benchmarks->at(0);
                // A whole number is accepted where a fraction is expected, and unknown keys are
                // ignored. With no title, name() falls back to the id.
                EXPECT_EQ(b.successRate, 1.0);
                EXPECT_EQ(b.title, std::nullopt);
                EXPECT_EQ(b.name(), u"b"_s);
            }},
        DecodeRow {"failure_identities",
            R"({"benchmarks":[{"id":"b","failures":[{},{"at":812,"goal":"g","why":"w"},{"at":812,"goal":"g","why":"w","model":"m"},{"at":1.5}]}]})",
            {},
            [](const BenchmarkPayload &p) {
                const QList<Benchmark::Failure> &f = *p.benchmarks->at(0).failures;
                // The identity joins time, goal and reason with dashes, with 0.0 for an absent
                // time and nothing for the absent texts. The model is not part of it, so the
                // second and third failures share one and it cannot serve as a unique key.
                EXPECT_EQ(f[0].id(), u"0.0--"_s);
                EXPECT_EQ(f[1].id(), u"812.0-g-w"_s);
                EXPECT_EQ(f[1].id(), f[2].id());
                EXPECT_EQ(f[3].id(), u"1.5--"_s);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- goal cards

TEST_F(Languages, GoalCardPartsOnlyWhenTheirFiguresAreThere)
{
    // The card comes back without a parent, so the test has to own and delete it.
    std::unique_ptr<QWidget> bare(
        BenchmarkDetailView::goalCard(goalOf(R"({"id":"g","level":"Step","max_per_result":0.2,
        "week":{"attempts":0,"success_rate":0.5}})")));
    // "Step" with a capital is not the step level, hence "Result". The other parts are missing for
    // their own reasons: max_per_result alone makes no cost line, and a week with 0 attempts is
    // left out although it has a rate.
    EXPECT_EQ(bare->findChild<Pill *>(u"benchmark.goal.level"_s)->text(), u"Result"_s);
    EXPECT_TRUE(bare->findChild<QWidget *>(u"benchmark.goal.untimed"_s));
    EXPECT_FALSE(bare->findChild<QWidget *>(u"benchmark.goal.cost"_s));
    EXPECT_FALSE(bare->findChild<QWidget *>(u"benchmark.goal.week"_s));
    EXPECT_FALSE(bare->findChild<QWidget *>(u"benchmark.goal.models"_s));
    std::unique_ptr<QWidget> full(
        BenchmarkDetailView::goalCard(goalOf(R"({"id":"g","label":"מילוי טופס","level":"step",
        "median_s":12,"api_per_result":0.4,"week":{"attempts":3,"success_rate":0.9},
        "models":[{"id":"m","attempts":3,"success_rate":0.9}]})")));
    auto *pill = full->findChild<Pill *>(u"benchmark.goal.level"_s);
    EXPECT_EQ(pill->text(), u"Step"_s);
    EXPECT_FALSE(full->findChild<QWidget *>(u"benchmark.goal.untimed"_s));
    EXPECT_TRUE(full->findChild<QWidget *>(u"benchmark.goal.cost"_s));
    EXPECT_EQ(full->findChild<QLabel *>(u"benchmark.goal.week"_s)->text(),
        u"Last 7 days: "_s + iso(u"3"_s) + u" attempts, "_s + iso(u"90.0%"_s) + u" success"_s);
    EXPECT_TRUE(full->findChild<QWidget *>(u"benchmark.goal.models"_s));
    // U+2067 opens a right-to-left isolate: the direction follows the Hebrew label itself, not the
    // English interface around it.
    EXPECT_TRUE(full->findChild<QLabel *>(u"benchmark.goal.name"_s)->text().startsWith(u'\u2067'));
    // A model row without a time says so; its cost part needs the API price.
    EXPECT_EQ(BenchmarkDetailView::modelDetail({u"m"_s, {}, 3, 0.9, {}, {}, 0.2}),
        iso(u"3"_s) + u" attempts · Time not measured yet"_s);
    // With the API price there, an absent second price becomes a dash and the cost part stays.
    EXPECT_EQ(BenchmarkDetailView::modelDetail({u"m"_s, {}, 3, 0.9, 4.26, 0.4, std::nullopt}),
        iso(u"3"_s) + u" attempts · "_s + iso(u"4.3"_s) + u" s · "_s + iso(u"$0.40"_s)
            + u" API / \u2014 Max"_s);
}

TEST_F(Languages, SummaryNotesAndSteps)
{
    const Benchmark bench = benchOf(R"({"id":"b","timed":12,"ok":14,"level":"step","max_usd":3,"priced":9,
        "steps":{"attempts":0}})");
    EXPECT_EQ(BenchmarkDetailView::timedNote(bench),
        u"Time measured on "_s + iso(u"12"_s) + u" of "_s + iso(u"14"_s)
            + u" successes. Measured per command."_s);
    // The total at API prices decides the wording: without api_usd nothing counts as priced,
    // although max_usd and priced are both given.
    EXPECT_EQ(BenchmarkDetailView::costNote(bench), u"No priced attempts yet."_s);
    // Zero attempts give no line, the same as having no steps.
    EXPECT_EQ(BenchmarkDetailView::stepsLine(bench), std::nullopt);
    const Benchmark priced
        = benchOf(R"({"id":"b","api_usd":10,"priced":9,"steps":{"attempts":40,"success_rate":0.925}})");
    EXPECT_TRUE(BenchmarkDetailView::costNote(priced).startsWith(u"Total "_s + iso(u"$10.00"_s)
        + u" at API prices, \u2014 real on the Max account, over "_s + iso(u"9"_s)));
    EXPECT_EQ(BenchmarkDetailView::stepsLine(priced),
        u"Plus "_s + iso(u"40"_s) + u" single steps: "_s + iso(u"92.5%"_s) + u" success, \u2014 a step"_s);
}

TEST_F(Languages, FailuresListsEveryOneWithCaptions)
{
    BenchmarkDetailView page(benchOf(R"({"id":"b","failures":[{"why":"x","goal":"g","model":"m"},{},
        {"why":"x","goal":"g","model":"m"}]})"));
    const QList<QWidget *> rows = page.findChildren<QWidget *>(u"benchmark.failure"_s);
    ASSERT_EQ(rows.size(), 3); // two with one identity are both listed
    EXPECT_EQ(rows[0]->findChild<QLabel *>(u"benchmark.failure.caption"_s)->text(), iso(u"g · m"_s));
    // With neither goal nor model the caption is an empty isolate, without the dot that would join
    // the two.
    EXPECT_EQ(rows[1]->findChild<QLabel *>(u"benchmark.failure.caption"_s)->text(), iso(QString()));
    BenchmarkDetailView none(benchOf(R"({"id":"b"})"));
    EXPECT_TRUE(none.findChild<QWidget *>(u"benchmark.failures.none"_s));
    // Having no failures listed is ordinary content, so the screen itself reports no error.
    EXPECT_EQ(none.screen()->failure(), QString());
}

// ---- the tracker against the stand-in

class Tracker : public SignedInTest
{
protected:
    void TearDown() override
    {
        window.reset();
        // Carries out the pending deleteLater calls now, so that no page is left over when
        // SignedInTest takes down its own state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }
    // Opens the page as a user would, by clicking the button in its row, and returns null if
    // something else ended up on top of the stack. window owns the stack, so the returned page
    // must not be used after window is reset. The height of 3000 matters because cards are built
    // only near the visible part.
    BenchmarkTrackerView *open()
    {
        auto *stack = new PageStack(new QWidget, u"Plugins"_s, u"plugins"_s);
        window.reset(stack);
        stack->resize(560, 3000);
        stack->show();
        auto *row = new BenchmarkTrackerRow(stack->root());
        row->findChild<QAbstractButton *>(u"plugins.open.benchmarks"_s)->click();
        return qobject_cast<BenchmarkTrackerView *>(stack->current());
    }
    // Waits for both, since a value may be there from an earlier load while a new one is still
    // running. A load that fails without any value makes this return false.
    bool settle(BenchmarkTrackerView *page)
    {
        return waitUntil([page] { return page->feed().value() && !page->feed().loading(); });
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(Tracker, ShowsTheHeaderAndACardPerBenchmarkInEachLanguage)
{
    const std::pair<L::Language, QString> looks[] = {{L::Language::En, u"Computer use"_s},
        {L::Language::Ru, u"Работа с компьютером"_s}, {L::Language::He, u"שימוש במחשב"_s}};
    for (const auto &[language, title] : looks) {
        L::setCurrent(language);
        BenchmarkTrackerView *page = open();
        ASSERT_TRUE(page);
        ASSERT_TRUE(settle(page)) << page->feed().failure().toStdString();
        // The texts of the reply depend on the language, so the request must carry the current
        // code.
        EXPECT_EQ(standin().seen(u"webapi/plugins/benchmarks"_s).last().queryItem(u"lang"_s), L::code());
        EXPECT_TRUE(page->findChild<QWidget *>(u"benchmarks.hero"_s));
        EXPECT_TRUE(page->findChild<QWidget *>(u"benchmarks.hero.updated"_s));
        // Cards appear some time after the feed has settled, so the test waits for this one before
        // it looks at the others.
        ASSERT_TRUE(waitUntil([page] { return page->findChild<QWidget *>(u"benchmarks.card.phone-use"_s); }));
        auto *card = page->findChild<QWidget *>(u"benchmarks.card.computer-use"_s);
        EXPECT_EQ(card->findChild<QLabel *>(u"benchmarks.card.title"_s)->text(), iso(title));
        EXPECT_EQ(card->findChildren<LoopMetric *>().size(), 4);
        EXPECT_TRUE(card->findChild<RateBar *>());
        EXPECT_TRUE(card->findChild<QWidget *>(u"benchmarks.card.cost"_s));
        // The untimed benchmark has no prices: no cost line.
        EXPECT_FALSE(page->findChild<QWidget *>(u"benchmarks.card.browser-use"_s)
                         ->findChild<QWidget *>(u"benchmarks.card.cost"_s));
        // Closes the page before the language changes, so the next round starts with a fresh page
        // and a request of its own.
        window.reset();
    }
}

TEST_F(Tracker, ACardOpensItsBenchmarkAsItCame)
{
    BenchmarkTrackerView *page = open();
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(
        waitUntil([page] { return page->findChild<QAbstractButton *>(u"benchmarks.open.phone-use"_s); }));
    page->findChild<QAbstractButton *>(u"benchmarks.open.phone-use"_s)->click();
    auto *stack = qobject_cast<PageStack *>(window.get());
    auto *detail = qobject_cast<BenchmarkDetailView *>(stack->current());
    ASSERT_TRUE(detail);
    // Compares the whole benchmark with the third entry of the feed, so nothing may be lost on the
    // way to the detail page.
    EXPECT_EQ(detail->bench(), page->feed().value()->benchmarks->at(2));
    EXPECT_TRUE(detail->findChild<QWidget *>(u"benchmark.chart"_s));
    EXPECT_EQ(detail->findChildren<QWidget *>(u"benchmark.failure"_s).size(), 5);
    EXPECT_TRUE(detail->findChild<QLabel *>(u"benchmark.what"_s)->text().startsWith(u'\u2067'));
}

TEST_F(Tracker, ABrokenReloadKeepsTheCardsUnderTheFailure)
{
    BenchmarkTrackerView *page = open();
    ASSERT_TRUE(settle(page));
    ASSERT_TRUE(waitUntil([page] { return page->findChild<QWidget *>(u"benchmarks.card.phone-use"_s); }));
    standin::setBenchmarksBroken(standin(), true);
    run(page->reload());
    // The failure names the exact spot in the reply: the day of the eleventh daily entry in the
    // third benchmark.
    EXPECT_EQ(page->screen()->failure().contains(u"benchmarks.2.daily.10.day"_s), true)
        << page->screen()->failure().toStdString();
    EXPECT_TRUE(page->findChild<QWidget *>(u"benchmarks.card.phone-use"_s));
    EXPECT_TRUE(page->findChild<QWidget *>(u"benchmarks.hero"_s)->isVisibleTo(page));
}

TEST_F(Tracker, AnEmptyReplyShowsTheHeaderAlone)
{
    standin().answer(u"webapi/plugins/benchmarks"_s, 200, "{}", "application/json", -1);
    BenchmarkTrackerView *page = open();
    ASSERT_TRUE(settle(page));
    EXPECT_TRUE(page->findChild<QWidget *>(u"benchmarks.hero"_s));
    // The summary label is there but holds only an empty isolate, while the line with the update
    // time is left out entirely.
    EXPECT_EQ(page->findChild<QLabel *>(u"benchmarks.hero.summary"_s)->text(), iso(QString()));
    EXPECT_FALSE(page->findChild<QWidget *>(u"benchmarks.hero.updated"_s));
    EXPECT_TRUE(page->findChildren<BenchmarkCard *>().isEmpty());
}

// A reply far past what the service sends stays responsive: only the cards near the screen exist.
TEST_F(Tracker, TwoHundredBenchmarksOfAYearEach)
{
    QJsonArray benches;
    for (int b = 0; b < 200; ++b) {
        QJsonArray daily;
        // Attempts run from -1 to 3 and rates are -0.5 on every seventh day and 1.5 on the rest,
        // so each rate lies outside the range of the chart.
        for (int d = 0; d < 365; ++d)
            daily.append(QJsonObject {{u"day"_s, u"2025-01-%1"_s.arg(d % 28 + 1)}, {u"attempts"_s, d % 5 - 1},
                {u"success_rate"_s, d % 7 == 0 ? -0.5 : 1.5}});
        // The attempts are the largest signed 64-bit number, and each failure text has 1 << 20 =
        // 1,048,576 characters, which over 200 benchmarks makes up nearly all of the reply.
        benches.append(QJsonObject {{u"id"_s, u"b%1"_s.arg(b)}, {u"attempts"_s, 9223372036854775807LL},
            {u"success_rate"_s, b % 2 ? -3.0 : 7.0}, {u"median_s"_s, 1e300}, {u"daily"_s, daily},
            {u"failures"_s, QJsonArray {QJsonObject {{u"detail"_s, QString(1 << 20, u'x')}}}}});
    }
    const QByteArray body
        = QJsonDocument(QJsonObject {{u"benchmarks"_s, benches}}).toJson(QJsonDocument::Compact);
    standin().answer(u"webapi/plugins/benchmarks"_s, 200, body, "application/json", -1);
    BenchmarkTrackerView *page = open();
    // 200 MB to read: the limit counts what this thread computes, not what a crowded machine takes.
    ASSERT_TRUE(
        waitUntilComputed([page] { return page->feed().value() && !page->feed().loading(); }, 2 * patientMs));
    ASSERT_TRUE(waitUntil([page] { return page->findChild<QWidget *>(u"benchmarks.card.b0"_s); }));
    // Far fewer than the 200 in the feed: a card for each one would break this limit.
    EXPECT_LT(page->findChildren<BenchmarkCard *>().size(), 60);
    page->findChild<QAbstractButton *>(u"benchmarks.open.b0"_s)->click();
    auto *detail = qobject_cast<BenchmarkDetailView *>(qobject_cast<PageStack *>(window.get())->current());
    ASSERT_TRUE(detail);
    auto *chart = detail->findChild<BarChart *>();
    ASSERT_TRUE(chart);
    // Painting into a pixmap runs the drawing code over all the days, which building the page
    // alone does not do.
    chart->grab();
    // The dates repeat, as d % 28 + 1 gives only 28 different ones, and still each entry keeps its
    // own slot.
    EXPECT_EQ(chart->data().count(), 365);
    for (double value : chart->data().stacks.at(0).values)
        EXPECT_TRUE(std::isnan(value) || (value >= 0 && value <= 100));
}

// ---- how they look

class BenchmarkShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        // The widgets go before the stored look and language are removed, so no page is left to
        // follow the reset. window is still null when the test was skipped, and reset then does
        // nothing.
        window.reset();
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
        SignedInTest::TearDown();
    }
    std::unique_ptr<QWidget> window;
};

// The whole height of a screen's content at a width, to take it in one picture.
int tallness(QWidget *page, int width)
{
    // Measures the scrolled content at the width less 20 and adds 80, so content 1500 tall gives
    // 1580. Without a scroll area, or when the content's height does not depend on its width and
    // heightForWidth returns -1, the answer is 2400.
    auto *scroll = page->findChild<QScrollArea *>();
    const int tall = scroll && scroll->widget() ? scroll->widget()->heightForWidth(width - 20) : -1;
    return tall > 0 ? tall + 80 : 2400;
}

TEST_P(BenchmarkShots, TrackerAndDetail)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"benchmarks"_s);
    auto *stack = new PageStack(new QWidget, u"Plugins"_s, u"plugins"_s);
    window.reset(stack);
    stack->resize(560, 1800);
    stack->show();
    auto *row = new BenchmarkTrackerRow(stack->root());
    row->findChild<QAbstractButton *>(u"plugins.open.benchmarks"_s)->click();
    auto *page = qobject_cast<BenchmarkTrackerView *>(stack->current());
    ASSERT_TRUE(waitUntil([page] { return page->feed().value() && !page->feed().loading(); }));
    ASSERT_TRUE(waitUntil([page] { return page->findChild<QWidget *>(u"benchmarks.card.phone-use"_s); }));
    // The page is loaded at the larger height, so the cards near the lower edge already exist when
    // it is cut down for the picture.
    stack->resize(560, 1500);
    shots.save(*stack, u"tracker"_s);
    for (const char *id : {"computer-use", "phone-use"}) {
        const Benchmark *bench = nullptr;
        for (const Benchmark &b : *page->feed().value()->benchmarks)
            if (b.id == QString::fromLatin1(id))
                bench = &b;
        // bench stays null when the feed has no such id, and this stops the test before it is
        // dereferenced.
        ASSERT_TRUE(bench);
        BenchmarkDetailView detail(*bench);
        detail.resize(560, 2000);
        detail.show();
        // The page is shown once at a provisional height so that its content is laid out and can
        // be measured, then resized to fit all of it.
        detail.resize(560, tallness(&detail, 560));
        // Lets the layout and paint events from the resize run before the picture is taken.
        QCoreApplication::processEvents();
        shots.save(detail, u"detail-"_s + QString::fromLatin1(id));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, BenchmarkShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace benchmark_test
