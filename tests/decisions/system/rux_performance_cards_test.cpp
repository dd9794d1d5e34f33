/*
 * Checks the cards that show performance figures, mix shares, insights and purpose, plus the
 * written line under a figure. Small JSON objects go through the reply decoder into data types,
 * then either to a card's static helpers or to a card whose child widgets are looked up by object
 * name. Expected texts are partly literal and partly built with the app's own formatters, so those
 * parts follow the formatter instead of fixing its wording. The shared fixture pins language and
 * region, both process-wide, and resets them after each test.
 */
#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/decode.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"
#include "core/rux_kind.h"
#include "core/rux_perf.h"
#include "decisions/system/rux_performance_cards.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/thin_bar.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace rux_performance_cards_test {

namespace {

// Unicode isolates: U+2066 opens a left-to-right run, U+2067 a right-to-left run, and U+2069
// closes either. They are invisible, so an expected text without them differs from the label
// although both look the same in a failure message.
const QChar ltr(0x2066);
const QChar rtl(0x2067);
const QChar pop(0x2069);

class PerformanceCards : public testing::Test
{
protected:
    void SetUp() override
    {
        // Grouping in expected texts such as "1,234" depends on the region, so the machine's own
        // locale must not decide it.
        DeviceRegion::setLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
        L::setCurrent(L::Language::En);
    }
    void TearDown() override
    {
        DeviceRegion::setLocaleForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

// Goes through compact JSON bytes instead of filling the struct by hand, so absent keys and empty
// strings reach a card the way decodeReply() delivers them.
template <typename T> T decoded(const QJsonObject &json)
{
    return decodeReply<T>(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// One point per value on consecutive days from 2026-12-01: index 0 is day "01" and index 13 is day
// "14". The index becomes the day of the month unchecked, so a list has to stay within 31 values.
QJsonArray points(const QList<double> &values)
{
    QJsonArray out;
    for (qsizetype i = 0; i < values.size(); ++i)
        out.append(QJsonObject {
            {u"day"_s, u"2026-12-%1"_s.arg(i + 1, 2, 10, QChar(u'0'))}, {u"value"_s, values.at(i)}});
    return out;
}

// ---- performance

struct ChartCase
{
    const char *name;
    QList<double> values;
    bool chart;
};

class PerformanceChart : public PerformanceCards, public testing::WithParamInterface<ChartCase>
{
};

// Two conditions must hold together: at least eight points, and at least one value above zero.
TEST_P(PerformanceChart, OnlyWithEightPointsAndOneAboveZero)
{
    const auto kpi
        = decoded<RuxPerformance::KPI>({{u"id"_s, u"x"_s}, {u"series"_s, points(GetParam().values)}});
    EXPECT_EQ(RuxPerformanceCard::hasChart(kpi), GetParam().chart);
}

// "seven" has positive values but is one point short. "zeros" and "negatives" have 14 points with
// nothing above zero. "eight" sits exactly on the length limit with a single positive value.
INSTANTIATE_TEST_SUITE_P(Series, PerformanceChart,
    testing::Values(ChartCase {"eight", {0, 0, 0, 0, 0, 0, 0, 1}, true},
        ChartCase {"seven", {1, 1, 1, 1, 1, 1, 1}, false}, ChartCase {"zeros", QList<double>(14, 0.0), false},
        ChartCase {"negatives", QList<double>(14, -1.0), false},
        ChartCase {"one_above", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PerformanceCards, NoSeriesNoChart)
{
    EXPECT_FALSE(RuxPerformanceCard::hasChart(decoded<RuxPerformance::KPI>({{u"id"_s, u"x"_s}})));
}

// True means the index lies before the newest seven points, so the border is count minus seven.
// With 14 points that is 7, making index 6 true and 7 false; with 8 points index 0 alone is before
// it.
TEST_F(PerformanceCards, LastWeekIsEverythingBeforeTheLastSeven)
{
    EXPECT_TRUE(RuxPerformanceCard::lastWeek(6, 14));
    EXPECT_FALSE(RuxPerformanceCard::lastWeek(7, 14));
    EXPECT_TRUE(RuxPerformanceCard::lastWeek(0, 8));
    EXPECT_FALSE(RuxPerformanceCard::lastWeek(1, 8));
}

TEST_F(PerformanceCards, ChartLabelsAreSparseAndTheYAxisFollowsTheUnit)
{
    QList<double> values;
    for (int i = 0; i < 14; ++i)
        values << i;
    const auto saved = decoded<RuxPerformance::KPI>(
        {{u"id"_s, u"saved"_s}, {u"unit"_s, u"usd"_s}, {u"series"_s, points(values)}});
    const BarChart::Data data = RuxPerformanceCard::chartData(saved);
    // Positions with a text are collected, because the label list also holds empty entries for the
    // bars that go unlabelled. The expected positions run back from the newest bar in steps of
    // three: 13, 10, 7, 4, 1.
    QList<qsizetype> labelled;
    for (qsizetype i = 0; i < data.labels.size(); ++i) {
        if (!data.labels.at(i).isEmpty())
            labelled << i;
    }
    EXPECT_EQ(labelled, (QList<qsizetype> {1, 4, 7, 10, 13}));
    EXPECT_EQ(data.labels.at(1), u"02"_s);
    EXPECT_TRUE(data.chosenLabels);
    EXPECT_EQ(data.height, 140);
    EXPECT_EQ(data.spoken, u"saved, last 14 days"_s); // no label: the id names it
    // Index 13 is within the newest seven and takes the strong colour; index 0 is before them and
    // takes the faint one. Green belongs to the "usd" unit, as the series without a unit below
    // gets the accent colour.
    EXPECT_EQ(data.stacks.at(0).toneAt(13), Ink::green());
    EXPECT_EQ(data.stacks.at(0).toneAt(0), Skins::current().faint.opacity(0.7));
    EXPECT_EQ(RuxPerformanceCard::tick(saved, 20), RuxKind::dollars(20.0));
    const auto calls = decoded<RuxPerformance::KPI>({{u"id"_s, u"calls"_s}, {u"series"_s, points(values)}});
    EXPECT_EQ(RuxPerformanceCard::chartData(calls).stacks.at(0).toneAt(13), Skins::current().accent);
    EXPECT_EQ(RuxPerformanceCard::tick(calls, 1500), Numbers::compact(1500, DeviceRegion::locale()));
    // A tick that is not a number gives an empty text, so nothing like "nan" lands on the axis.
    EXPECT_EQ(RuxPerformanceCard::tick(calls, std::nan("")), QString());
}

// The line needs both the id "accuracy" and a verified count: the second case lacks the count, the
// third has a count under another id.
TEST_F(PerformanceCards, TheVerifiedLineIsForAccuracyOnly)
{
    EXPECT_EQ(RuxPerformanceCard::verifiedLine(
                  decoded<RuxPerformance::KPI>({{u"id"_s, u"accuracy"_s}, {u"verified"_s, 1234}})),
        u"Of 1,234 decisions whose outcome was checked"_s);
    EXPECT_EQ(RuxPerformanceCard::verifiedLine(decoded<RuxPerformance::KPI>({{u"id"_s, u"accuracy"_s}})),
        std::nullopt);
    EXPECT_EQ(RuxPerformanceCard::verifiedLine(
                  decoded<RuxPerformance::KPI>({{u"id"_s, u"saved"_s}, {u"verified"_s, 5}})),
        std::nullopt);
}

// A share of 0.256 is written as 26%, rounded to a whole percent. The second half uses a share of
// 0, where the bar must still be visible.
TEST_F(PerformanceCards, MixFiguresAndAZeroShareStillShows)
{
    EXPECT_EQ(RuxPerformanceCard::mixFigures(decoded<RuxPerformance::Mix>(
                  {{u"label"_s, u"a"_s}, {u"count"_s, 1200}, {u"share"_s, 0.256}})),
        ltr + u"1,200 · 26%"_s + pop);
    const RuxPerformance performance = decoded<RuxPerformance>(
        {{u"mix"_s, QJsonArray {QJsonObject {{u"label"_s, u"none"_s}, {u"count"_s, 0}, {u"share"_s, 0}}}}});
    RuxPerformanceCard card(performance);
    // Its rows are made once the card is shown and placed.
    card.resize(480, 600);
    card.show();
    // ASSERT rather than EXPECT, since the bar is dereferenced right after and would be null if
    // the rows never appeared.
    ASSERT_TRUE(waitUntil([&] { return card.findChild<ThinBar *>(u"learning-loop.mix-bar"_s); }));
    const ThinBar *bar = card.findChild<ThinBar *>(u"learning-loop.mix-bar"_s);
    EXPECT_EQ(bar->least(), 4);
    EXPECT_TRUE(bar->leftToRight());
    // A zero fraction of 300 would be 0 wide; the least width raises it to 4. The rectangle starts
    // at x 0 although the layout direction passed in is right to left, because the bar is marked
    // left to right.
    EXPECT_EQ(ThinBar::fill(QRectF(0, 0, 300, 6), bar->fraction(),
                  ThinBar::fillDirection(true, Qt::RightToLeft), bar->least()),
        QRectF(0, 0, 4, 6));
}

TEST_F(PerformanceCards, NothingWithoutFiguresOrMixAndAFigureWithoutALabelShowsItsId)
{
    // An empty reply leaves the card hidden, so it takes no room on the page.
    RuxPerformanceCard empty(decoded<RuxPerformance>({}));
    EXPECT_TRUE(empty.isHidden());
    RuxPerformanceCard one(
        decoded<RuxPerformance>({{u"kpis"_s, QJsonArray {QJsonObject {{u"id"_s, u"calls"_s}}}}}));
    one.resize(480, 600);
    one.show();
    ASSERT_TRUE(waitUntil([&] { return one.findChild<QLabel *>(u"learning-loop.kpi-name"_s); }));
    const QLabel *name = one.findChild<QLabel *>(u"learning-loop.kpi-name"_s);
    EXPECT_EQ(name->text(), ltr + u"calls"_s + pop);
    EXPECT_EQ(one.findChild<QLabel *>(u"learning-loop.kpi-value"_s)->text(),
        RuxPerf::value(RuxPerformanceCard::figureOf(decoded<RuxPerformance::KPI>({{u"id"_s, u"calls"_s}})),
            std::nullopt));
}

// ---- insights, purpose and the sparkle line

TEST_F(PerformanceCards, InsightsWithoutASummarySayNotYetButKeepTheWeek)
{
    // An empty summary counts as none, so there is no byline. The earlier week has no summary
    // either and gets no unfold button, and without a "next_at" key there is no line about the
    // next one.
    RuxInsightsCard card(decoded<RuxPerformance>({{u"insights"_s,
        QJsonObject {{u"week"_s, u"2026-W51"_s}, {u"summary"_s, u""_s},
            {u"earlier"_s, QJsonArray {QJsonObject {{u"week"_s, u"W50"_s}}}}}}}));
    EXPECT_NE(card.findChild<QWidget *>(u"learning-loop.insights.none"_s), nullptr);
    EXPECT_NE(card.findChild<QWidget *>(u"learning-loop.insights.week"_s), nullptr);
    EXPECT_EQ(card.findChild<QWidget *>(u"learning-loop.insights.byline"_s), nullptr);
    EXPECT_EQ(card.findChild<QWidget *>(u"learning-loop.insights.earlier"_s), nullptr);
    EXPECT_EQ(card.findChild<QWidget *>(u"learning-loop.insights.next"_s), nullptr);
}

TEST_F(PerformanceCards, EarlierWeeksUnfoldAndStayUnfoldedAcrossANewReply)
{
    const QJsonObject insights {{u"summary"_s, u"Fewer delays"_s},
        {u"earlier"_s, QJsonArray {QJsonObject {{u"summary"_s, u"First week"_s}}}}};
    RuxInsightsCard card(decoded<RuxPerformance>({{u"insights"_s, insights}, {u"next_at"_s, u""_s}}));
    // Neither writer nor date is in the reply. The expected text asks the same formatters for
    // their wording of a missing value, each part in its own isolate.
    EXPECT_EQ(card.findChild<QLabel *>(u"learning-loop.insights.byline"_s)->text(),
        u"Written by "_s + ltr + RuxPerf::model(std::nullopt) + pop + u" · "_s + ltr
            + LoopText::date(std::nullopt) + pop);
    // The key "next_at" is present but empty, and that is enough for the line to exist.
    EXPECT_NE(card.findChild<QWidget *>(u"learning-loop.insights.next"_s), nullptr);
    EXPECT_EQ(card.findChild<QWidget *>(u"learning-loop.insights.weeks"_s), nullptr);
    card.findChild<QAbstractButton *>(u"learning-loop.insights.earlier"_s)->click();
    EXPECT_TRUE(card.showsEarlier());
    QWidget *weeks = nullptr;
    // More than one widget may carry this name, so hidden ones are passed over and a visible one
    // is required.
    for (QWidget *found : card.findChildren<QWidget *>(u"learning-loop.insights.weeks"_s))
        weeks = found->isHidden() ? weeks : found;
    EXPECT_NE(weeks, nullptr);
    // A new reply replaces the card's content; the unfolded state has to outlive that, or a
    // refresh would fold the list under the reader.
    card.setPerformance(decoded<RuxPerformance>({{u"insights"_s, insights}}));
    EXPECT_TRUE(card.showsEarlier());
}

TEST_F(PerformanceCards, BylinesInThreeLanguagesIsolateTheModel)
{
    const std::optional<QString> model = u"claude-opus-4"_s;
    const QString name = ltr + RuxPerf::model(model) + pop;
    // Made while the language is English. The Hebrew check calls the date formatter again instead
    // of reusing this, so both sides are written in the language then current.
    const QString date = ltr + LoopText::date(std::nullopt) + pop;
    EXPECT_EQ(RuxPurposeCard::byline(model, std::nullopt), u"Written by "_s + name + u" · "_s + date);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(RuxPurposeCard::byline(model, std::nullopt),
        u"נכתב על ידי "_s + name + u" · "_s + ltr + LoopText::date(std::nullopt) + pop);
    L::setCurrent(L::Language::Ru);
    // Nine characters are the eight letters of the Russian word and its space; the rest of the
    // line is left unchecked.
    EXPECT_EQ(RuxPurposeCard::byline(model, std::nullopt).left(9), u"Написано "_s);
}

TEST_F(PerformanceCards, PurposeRowsOnlyWhenWritten)
{
    // An empty text counts as not written and gives no row.
    RuxPurposeCard bare(decoded<RuxPerformance::Purpose>({{u"what_for"_s, u""_s}}));
    EXPECT_EQ(bare.findChild<QWidget *>(u"learning-loop.purpose.what-for"_s), nullptr);
    EXPECT_EQ(bare.findChild<QWidget *>(u"learning-loop.purpose.byline"_s), nullptr);
    RuxPurposeCard full(decoded<RuxPerformance::Purpose>(
        {{u"what_for"_s, u"מאשר"_s}, {u"performance_effect"_s, u"Faster"_s}, {u"by"_s, u""_s}}));
    ASSERT_NE(full.findChild<QWidget *>(u"learning-loop.purpose.what-for"_s), nullptr);
    // Hebrew content is wrapped in a right-to-left isolate, so it keeps its own order inside an
    // English accessible name.
    EXPECT_TRUE(full.findChild<QWidget *>(u"learning-loop.purpose.what-for"_s)
                    ->accessibleName()
                    .contains(rtl + u"מאשר"_s + pop));
    EXPECT_EQ(full.findChild<QWidget *>(u"learning-loop.purpose.system"_s), nullptr);
    EXPECT_NE(full.findChild<QWidget *>(u"learning-loop.purpose.performance"_s), nullptr);
    EXPECT_NE(full.findChild<QWidget *>(u"learning-loop.purpose.byline"_s), nullptr);
}

// Without a figure, absent or empty, there is no line even when the date is known. With a figure
// but no date the line stays and uses the formatter's text for a missing date.
TEST_F(PerformanceCards, TheSparkleHistoryNeedsTheFigure)
{
    EXPECT_EQ(RuxSparkleLine::history(std::nullopt, u"2026-12-10T07:00:00Z"_s), std::nullopt);
    EXPECT_EQ(RuxSparkleLine::history(u""_s, std::nullopt), std::nullopt);
    EXPECT_EQ(RuxSparkleLine::history(u"89%"_s, std::nullopt),
        u"Written "_s + ltr + LoopText::date(std::nullopt) + pop + u", when the figure was 89%"_s);
}

} // namespace

} // namespace rux_performance_cards_test
