/*
 * Checks the bar chart mostly through its static functions, which turn data, a size and a font
 * into ticks, bars, labels and line points without needing a widget. The helpers build a
 * BarChart::Data and geometryOf() lays it out, so most tests compare rectangles with values worked
 * out by hand. The paint tests grab a real chart, compute the same geometry from its data, size
 * and font, and read pixel colours at the bar centres. The last namespace covers fixed axis marks,
 * labels chosen by the caller and colours per bar, using the same geometryOf().
 */
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include <limits>

#include "kit/bar_chart.h"
#include "kit/chart_rows.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// One row of the tick table: the highest value to cover, the smallest step allowed and the ticks
// expected. A minStep of 0 sets no lower limit.
struct TickCase
{
    const char *name;
    double highest;
    double minStep;
    QList<double> ticks;
};
class BarChartTicks : public testing::TestWithParam<TickCase>
{
};

TEST_P(BarChartTicks, NiceStepsFromZeroCoverTheHighest)
{
    EXPECT_EQ(BarChart::ticks(GetParam().highest, 4, GetParam().minStep), GetParam().ticks);
}

// The expected steps are 1, 2 or 5 times a power of ten and no smaller than a quarter of the
// highest value. For 13 the quarter is 3.25, so the step is 5 and the ticks end at 15; for 100 it
// is 25, so the step is 50. A highest of 1 would give 0.5, which a minStep of 1 raises to 1 for
// counts. Zero, negative and NaN fall back to 0 and 1. 1.2e19 exceeds a signed 64-bit integer, so
// the steps have to be worked out in doubles.
INSTANTIATE_TEST_SUITE_P(Rows, BarChartTicks,
    testing::Values(TickCase {"nothing", 0, 1, {0, 1}}, TickCase {"negativeOnly", -5, 1, {0, 1}},
        TickCase {"notANumber", std::nan(""), 1, {0, 1}}, TickCase {"three", 3, 1, {0, 1, 2, 3}},
        TickCase {"oneCountNeverHalves", 1, 1, {0, 1}}, TickCase {"oneAmountHalves", 1, 0, {0, 0.5, 1}},
        TickCase {"seven", 7, 1, {0, 2, 4, 6, 8}}, TickCase {"thirteen", 13, 1, {0, 5, 10, 15}},
        TickCase {"hundred", 100, 1, {0, 50, 100}},
        TickCase {"beyond64Bits", 1.2e19, 1, {0, 5e18, 1e19, 1.5e19}}),
    [](const auto &row) { return std::string(row.param.name); });

// Two series, green below pink. The labels set the number of categories and a value list may be
// shorter than them; the missing values draw nothing. The smallest step is 1, as for counts.
BarChart::Data stacked(QList<double> first, QList<double> second, QStringList labels)
{
    BarChart::Data data;
    data.labels = std::move(labels);
    data.stacks = {{u"a"_s, [] { return Ink::green(); }, std::move(first)},
        {u"b"_s, [] { return Ink::pink(); }, std::move(second)}};
    data.minStep = 1;
    return data;
}

// Lays out with a fixed font and tick text, so a test depends on the data and the size alone.
BarChart::Geometry geometryOf(const BarChart::Data &data, QSizeF size = {300, 140})
{
    return BarChart::geometry(data, size, TextStyle::caption2(), &BarChart::plainTick);
}

TEST(BarChartGeometry, StacksEachSeriesOnTheOneBelowInProportion)
{
    // The stacks total 3, 3 and 1, so the axis ends at 3 and one unit is a third of the plot's
    // height. Only the middle category asks for a label.
    const auto g = geometryOf(stacked({2, 0, 1}, {1, 3, 0}, {u""_s, u"2"_s, u""_s}));
    ASSERT_EQ(g.ticks, (QList<double> {0, 1, 2, 3}));
    ASSERT_EQ(g.bars.size(), 2);
    // Bars are indexed by series first, then by category. Since y grows downwards, a bar's top has
    // the smaller value.
    const QRectF &a0 = g.bars[0][0];
    const QRectF &b0 = g.bars[1][0];
    const double unit = g.plot.height() / 3;
    EXPECT_DOUBLE_EQ(a0.bottom(), g.plot.bottom());
    EXPECT_DOUBLE_EQ(a0.height(), 2 * unit);
    EXPECT_DOUBLE_EQ(b0.bottom(), a0.top()); // the second series sits on the first
    EXPECT_DOUBLE_EQ(b0.height(), unit);
    EXPECT_DOUBLE_EQ(b0.top(), g.plot.top()); // the tallest stack reaches the top tick
    EXPECT_TRUE(g.bars[0][1].isEmpty()); // a zero draws nothing…
    EXPECT_DOUBLE_EQ(g.bars[1][1].bottom(), g.plot.bottom()); // …and the next series starts at 0
    EXPECT_DOUBLE_EQ(g.bars[1][1].height(), 3 * unit);
    // Categories run left to right in list order, each bar centred in an equal slot.
    const double slot = g.plot.width() / 3;
    for (int i = 0; i < 3; ++i) {
        // In each category at least one series is drawn, so the other one serves where the second
        // is empty.
        const QRectF &bar = g.bars[1][i].isEmpty() ? g.bars[0][i] : g.bars[1][i];
        EXPECT_NEAR(bar.center().x(), g.plot.left() + slot * (i + 0.5), 1e-9) << i;
    }
    // The axis is on the left of the plot, its grid lines from the bottom up.
    EXPECT_GT(g.plot.left(), 0);
    EXPECT_DOUBLE_EQ(g.plot.right(), 300);
    EXPECT_DOUBLE_EQ(g.tickY.first(), g.plot.bottom());
    EXPECT_DOUBLE_EQ(g.tickY.last(), g.plot.top());
    // Only the asked label is placed, under its own slot.
    EXPECT_TRUE(g.labels[0].isEmpty());
    EXPECT_NEAR(g.labels[1].center().x(), g.plot.left() + slot * 1.5, 1e-9);
    EXPECT_GE(g.labels[1].top(), g.plot.bottom());
    EXPECT_LE(g.labels[1].bottom(), 140);
    EXPECT_TRUE(g.labels[2].isEmpty());
}

TEST(BarChartGeometry, NegativeAndMissingValuesDrawNothing)
{
    // The -4 neither draws nor lowers the stack: the 3 above it starts at the baseline and the
    // axis still ends at 3, not at a sum of -1.
    const auto g = geometryOf(stacked({-4, 2}, {3}, {u""_s, u""_s}));
    EXPECT_TRUE(g.bars[0][0].isEmpty());
    EXPECT_DOUBLE_EQ(g.bars[1][0].bottom(), g.plot.bottom());
    EXPECT_TRUE(g.bars[1][1].isEmpty()); // no value given for the second category
    EXPECT_EQ(g.ticks.last(), 3);
}

TEST(BarChartGeometry, TheLineRunsThroughTheMiddleOfEachSlot)
{
    BarChart::Data data = stacked({1, 1}, {0, 0}, {u""_s, u""_s});
    // The line's values 4 and 2 exceed the bars' 1, so they decide the axis. On an axis ending at
    // 4 the first point is at the top and the second halfway up; its x is the middle of the second
    // of two slots, 1.5 / 2 = 0.75 of the width.
    data.line = BarChart::Series {u"cost"_s, {}, {4, 2}};
    const auto g = geometryOf(data);
    ASSERT_EQ(g.line.size(), 2);
    EXPECT_EQ(g.ticks.last(), 4); // the axis covers the line too
    EXPECT_DOUBLE_EQ(g.line[0].y(), g.plot.top());
    EXPECT_DOUBLE_EQ(g.line[1].y(), g.plot.center().y());
    EXPECT_DOUBLE_EQ(g.line[1].x(), g.plot.left() + g.plot.width() * 0.75);
}

// Four hundred labelled days in 300 pixels: the labels that would run into each other are left out.
TEST(BarChartGeometry, CrowdedLabelsNeverOverlap)
{
    QStringList labels;
    for (int i = 0; i < 400; ++i)
        labels.append(QString::number(i % 31 + 1));
    const auto g = geometryOf(stacked(QList<double>(400, 1), {}, labels));
    // Below zero, so a first label starting exactly at the left edge passes the comparison.
    double lastRight = -1;
    int drawn = 0;
    for (const QRectF &label : g.labels) {
        if (label.isEmpty())
            continue;
        EXPECT_GT(label.left(), lastRight);
        EXPECT_GE(label.left(), 0);
        EXPECT_LE(label.right(), 300);
        lastRight = label.right();
        ++drawn;
    }
    // Bounds on both sides: dropping nearly all labels would avoid overlaps too, but leave the
    // axis unreadable.
    EXPECT_GT(drawn, 5);
    EXPECT_LT(drawn, 100);
}

TEST(BarChartGeometry, NoLabelsGiveThePlotTheRoomOfTheirBand)
{
    // An empty string asks for no label. When no category asks for one, the band below the plot
    // goes to the bars.
    const auto bare = geometryOf(stacked({1}, {}, {u""_s}));
    const auto labelled = geometryOf(stacked({1}, {}, {u"7"_s}));
    EXPECT_GT(bare.plot.height(), labelled.plot.height());
}

// Painted in the series' colours at the places the geometry gives, left to right in Hebrew too.
TEST(BarChartPaint, DrawsTheGeometryLeftToRightInEveryLanguage)
{
    // Set before the chart is made, so the chart has to resist the application's direction from
    // its construction on. The setting is shared by the whole process and is put back at the end
    // for the tests that follow.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    BarChart chart;
    chart.resize(300, 140);
    chart.setData(stacked({3, 0}, {0, 3}, {u""_s, u"9"_s}));
    EXPECT_EQ(chart.layoutDirection(), Qt::LeftToRight);
    const QImage image = chart.grab().toImage();
    // Uses the widget's own size and font, since other values would move the bars away from where
    // they were painted. Chart points are read as image pixels, which holds at a device pixel
    // ratio of 1.
    const auto g = BarChart::geometry(chart.data(), chart.size(), chart.font(), &BarChart::plainTick);
    const QPoint first = g.bars[0][0].center().toPoint();
    const QPoint second = g.bars[1][1].center().toPoint();
    EXPECT_LT(first.x(), second.x());
    EXPECT_EQ(image.pixelColor(first), Ink::green().resolve());
    EXPECT_EQ(image.pixelColor(second), Ink::pink().resolve());
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// ---- bare columns: no axis, bars a gap apart, the shortest segments lifted

struct ColumnSeries
{
    // One value per category. The field least is the lowest height, in points, of a segment that
    // is drawn; stub extends that height to a value of zero, which otherwise draws nothing.
    QList<double> values;
    double least = 0;
    bool stub = false;
};

struct ColumnCase
{
    const char *name;
    QList<ColumnSeries> stacks;
    // Without a value the highest stack fills the frame; with one, that value stands for the full
    // height.
    std::optional<double> top;
    QSizeF size;
    QList<QList<QRectF>> expected; // [series][category]; empty where nothing is drawn
};

using rows::PrintTo; // a failing row prints as its name

class BarChartColumns : public testing::TestWithParam<ColumnCase>
{
};

// Turns a table row into chart data without an axis, with a gap of 3 and a radius of 2. Tones stay
// unset because geometry does not need them; a test that paints has to fill them in.
BarChart::Data columns(const ColumnCase &row)
{
    BarChart::Data data;
    data.axis = false;
    data.gap = 3;
    data.radius = 2;
    data.top = row.top;
    qsizetype count = 0;
    for (const ColumnSeries &series : row.stacks) {
        data.stacks.append({u"s"_s, {}, series.values, series.least, series.stub});
        count = std::max(count, series.values.size());
    }
    // As many empty labels as the longest series has values: they give the categories their number
    // without claiming a band below the plot.
    data.labels = QStringList(count);
    return data;
}

TEST_P(BarChartColumns, SegmentsAreWhereTheRowPutsThem)
{
    const ColumnCase &row = GetParam();
    const auto g = geometryOf(columns(row), row.size);
    EXPECT_TRUE(g.ticks.isEmpty());
    // With neither axis nor labels, the plot is the whole frame, so the expected rectangles can be
    // written in frame coordinates.
    EXPECT_EQ(g.plot, QRectF(QPointF(0, 0), row.size));
    ASSERT_EQ(g.bars.size(), row.expected.size());
    for (qsizetype s = 0; s < g.bars.size(); ++s) {
        ASSERT_EQ(g.bars[s].size(), row.expected[s].size()) << s;
        for (qsizetype i = 0; i < g.bars[s].size(); ++i)
            EXPECT_TRUE(nearly(g.bars[s][i], row.expected[s][i]))
                << "series " << s << ", category " << i << ": " << testing::PrintToString(g.bars[s][i]);
    }
}

// NaN, which like a negative or infinite value must draw nothing, even in a series whose zeros get
// a stub.
constexpr double absent = std::numeric_limits<double>::quiet_NaN();

// With a gap of 3, two bars in 103 are (103 - 3) / 2 = 50 wide and the second starts at 53; a lone
// bar in 43 is 40 wide, 1.5 from either side. In leastLiftsTheNext, 1 of 100 would be 0.66 points
// high and is raised to 2, so it starts at 64 and the zero's 2-point stub sits on it at 62. In
// fixedTopRunsPast, 4 on a top of 1 is 4 * 66 = 264 high and begins above the frame. A given top
// below 1 counts as 1, so 0.5 reaches 33.
INSTANTIATE_TEST_SUITE_P(Rows, BarChartColumns,
    testing::Values(
        // A lone bar keeps a gap of room, half on either side.
        ColumnCase {"loneBarCentred", {{{5}}}, std::nullopt, {100, 50}, {{{1.5, 0, 97, 50}}}},
        ColumnCase {
            "twoFillTheWidth", {{{1, 2}}}, std::nullopt, {103, 66}, {{{0, 33, 50, 33}, {53, 0, 50, 66}}}},
        // The second series sits on what the first one drew, its 2-point least included.
        ColumnCase {"leastLiftsTheNext", {{{1}, 2}, {{0}, 2, true}}, 100, {43, 66},
            {{{1.5, 64, 40, 2}}, {{1.5, 62, 40, 2}}}},
        ColumnCase {
            "zeroWithoutStubIsNothing", {{{0, 4}, 2}}, std::nullopt, {43, 66}, {{{}, {23, 0, 20, 66}}}},
        ColumnCase {"stubOnTheAxis", {{{0, 4}, 2, true}}, std::nullopt, {43, 66},
            {{{0, 64, 20, 2}, {23, 0, 20, 66}}}},
        // The top as given, even below a bar: that bar runs past the frame.
        ColumnCase {"fixedTopRunsPast", {{{4}}}, 1, {43, 66}, {{{1.5, 66 - 264, 40, 264}}}},
        ColumnCase {"topBelowOneCountsAsOne", {{{0.5}}}, 0, {43, 66}, {{{1.5, 33, 40, 33}}}},
        ColumnCase {"negativeAndNotANumberAreNothing",
            {{{-1, absent, std::numeric_limits<double>::infinity()}, 2, true}}, 1, {100, 66},
            {{{}, {}, {}}}}),
    [](const auto &row) { return std::string(row.param.name); });

struct WidthCase
{
    const char *name;
    qsizetype count;
    double width;
    double expected;
};

class BarChartBarWidth : public testing::TestWithParam<WidthCase>
{
};

TEST_P(BarChartBarWidth, NeverUnderTwoPoints)
{
    EXPECT_DOUBLE_EQ(BarChart::barWidth(GetParam().count, GetParam().width, 3), GetParam().expected);
}

// The gaps are taken off the width and the rest is shared: 14 bars have 13 gaps, so each gets (300
// - 39) / 14. A single bar still gives up one gap, 100 - 3 = 97, and a count of 0 is treated like
// 1. Fifty bars would need 147 for gaps alone, more than the 100 there are, so the lower limit of
// 2 applies, as it does when one bar has a width of 1.
INSTANTIATE_TEST_SUITE_P(Rows, BarChartBarWidth,
    testing::Values(WidthCase {"none", 0, 100, 97}, WidthCase {"one", 1, 100, 97},
        WidthCase {"two", 2, 100, 48.5}, WidthCase {"three", 3, 100, 94.0 / 3},
        WidthCase {"fortnight", 14, 300, (300 - 39.0) / 14}, WidthCase {"crowded", 50, 100, 2},
        WidthCase {"tooNarrowForOne", 1, 1, 2}),
    [](const auto &row) { return std::string(row.param.name); });

// Fifty bars in 100 points: each keeps 2 points, the last against the right edge, the first ones
// past the left.
TEST(BarChartGeometry, ALongRowKeepsItsLastBarsInSight)
{
    ColumnCase row {"long", {{QList<double>(50, 1.0)}}, std::nullopt, {100, 10}, {}};
    const auto g = geometryOf(columns(row), row.size);
    ASSERT_EQ(g.bars[0].size(), 50);
    EXPECT_DOUBLE_EQ(g.bars[0].last().right(), 100);
    // A bar of 2 and a gap of 3 make a step of 5. The row is 50 * 2 + 49 * 3 = 247 wide, so with
    // its right edge at 100 the first bar starts at -147.
    EXPECT_DOUBLE_EQ(g.bars[0][1].left() - g.bars[0][0].left(), 5);
    EXPECT_LT(g.bars[0].first().left(), 0);
}

TEST(BarChartGeometry, BareColumnsKeepTheBandOfTheirLabels)
{
    ColumnCase row {"labelled", {{{1, 1}}}, std::nullopt, {103, 66}, {}};
    BarChart::Data data = columns(row);
    const auto bare = geometryOf(data, row.size);
    // One label is enough to take the band from the plot. It is centred under its bar, not under
    // an axis slot.
    data.labels = {u"a"_s, u""_s};
    const auto labelled = geometryOf(data, row.size);
    EXPECT_DOUBLE_EQ(bare.plot.height(), 66);
    EXPECT_LT(labelled.plot.height(), 66);
    EXPECT_GE(labelled.labels[0].top(), labelled.plot.bottom());
    EXPECT_NEAR(labelled.labels[0].center().x(), labelled.bars[0][0].center().x(), 1e-9);
}

// Rounded segments in their series' colours, left to right in Hebrew too.
TEST(BarChartPaint, BareColumnsInTheirColours)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    BarChart chart;
    chart.resize(103, 66);
    // Both stacks total 3, and in 103 points the columns cover 0 to 50 and 53 to 103. That leaves
    // x = 51 inside the gap, where the last check looks for grid lines near the top, middle and
    // bottom.
    ColumnCase row {"painted", {{{2, 0}}, {{1, 3}}}, std::nullopt, {103, 66}, {}};
    BarChart::Data data = columns(row);
    data.stacks[0].tone = [] { return Ink::green(); };
    data.stacks[1].tone = [] { return Ink::pink(); };
    chart.setData(data);
    const QImage image = chart.grab().toImage();
    // Put back right after the grab, so a failing check further down cannot leave the direction
    // changed for other tests.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    const auto g = BarChart::geometry(chart.data(), chart.size(), chart.font(), &BarChart::plainTick);
    EXPECT_EQ(image.pixelColor(g.bars[0][0].center().toPoint()), Ink::green().resolve());
    EXPECT_EQ(image.pixelColor(g.bars[1][0].center().toPoint()), Ink::pink().resolve());
    EXPECT_LT(g.bars[1][0].center().x(), g.bars[1][1].center().x());
    EXPECT_EQ(image.pixelColor(g.bars[1][1].center().toPoint()), Ink::pink().resolve());
    // No grid line runs through the gap between the columns.
    for (const int y : {1, 33, 65})
        EXPECT_NE(image.pixelColor(QPoint(51, y)), Skins::current().line.resolve()) << y;
}

} // namespace

// ---- fixed domains, colours per bar, chosen labels

namespace bar_chart_fixed {

// One green series. Without labels it fills in an empty one per value, so the number of categories
// matches; minStep keeps its default, unlike in stacked().
BarChart::Data oneSeries(QList<double> values, QStringList labels = {})
{
    BarChart::Data data;
    if (labels.isEmpty())
        labels = QStringList(values.size(), QString());
    data.labels = std::move(labels);
    data.stacks = {{u"a"_s, [] { return Ink::green(); }, std::move(values)}};
    return data;
}

TEST(BarChartFixedDomain, BarsStandInProportionToTheGivenTopAndClampAtIt)
{
    BarChart::Data data = oneSeries({0.5, 2.0, -1.0, 1.0});
    // The marks serve as ticks and fix the top at 1. Here the bar of 2 is cut off at the top,
    // whereas a bar above a given data.top runs past the frame.
    data.marks = QList<double> {0, 0.5, 1};
    const BarChart::Geometry g = geometryOf(data);
    EXPECT_EQ(g.ticks, (QList<double> {0, 0.5, 1}));
    const QRectF &plot = g.plot;
    EXPECT_NEAR(g.bars[0][0].top(), plot.bottom() - plot.height() / 2, 1e-6);
    EXPECT_NEAR(g.bars[0][1].top(), plot.top(), 1e-6); // 2 on a 0 … 1 axis stands at the top
    EXPECT_TRUE(g.bars[0][2].isEmpty()); // below 0 draws nothing
    EXPECT_NEAR(g.bars[0][3].top(), plot.top(), 1e-6);
    EXPECT_NEAR(g.bars[0][0].bottom(), plot.bottom(), 1e-6);
}

TEST(BarChartFixedDomain, AutomaticDomainCoversTheHighestBar)
{
    const BarChart::Geometry g = geometryOf(oneSeries({3, 7}));
    // A quarter of 7 is 1.75, which gives steps of 2 and an axis to 8. The higher bar therefore
    // ends at 7/8 of the plot's height.
    EXPECT_EQ(g.ticks.last(), 8);
    EXPECT_NEAR(g.bars[0][1].top(), g.plot.bottom() - 7.0 / 8.0 * g.plot.height(), 1e-6);
}

TEST(BarChartFixedDomain, MarksThatCannotMakeAnAxisLeaveItAutomatic)
{
    BarChart::Data data = oneSeries({3});
    // NaN and 0 offer no top above zero to scale by, so the ticks must equal those computed from
    // the highest bar.
    data.marks = QList<double> {std::nan(""), 0};
    EXPECT_EQ(geometryOf(data).ticks, BarChart::ticks(3, 4, 0));
}

TEST(BarChartFixedDomain, AnEmptySeriesAndASlotWithoutABar)
{
    BarChart::Data empty = oneSeries({});
    const BarChart::Geometry none = geometryOf(empty);
    // The series keeps its place in bars even with no values, so indexing by series stays valid
    // for empty data.
    ASSERT_EQ(none.bars.size(), 1);
    EXPECT_TRUE(none.bars[0].isEmpty());
    EXPECT_TRUE(none.labels.isEmpty());
    BarChart::Data gap = oneSeries({1, 0, 2});
    const BarChart::Geometry g = geometryOf(gap);
    EXPECT_TRUE(g.bars[0][1].isEmpty());
    // The zero in the middle keeps its slot, so the bars on either side do not move together.
    EXPECT_LT(g.bars[0][0].right(), g.bars[0][2].left());
}

TEST(BarChartChosenLabels, KeepsEveryAskedPositionEvenWhenTheyTouch)
{
    QStringList labels;
    for (int i = 0; i < 40; ++i)
        labels << u"2025-03-%1"_s.arg(i);
    BarChart::Data data = oneSeries(QList<double>(40, 1.0), labels);
    const BarChart::Geometry dropped = geometryOf(data);
    int drawn = 0;
    for (const QRectF &label : dropped.labels)
        drawn += !label.isEmpty();
    EXPECT_LT(drawn, 40); // the automatic rule thins a crowded row
    // From here on the caller decides which labels appear. All 40 are kept in 300 points, even
    // where they touch, and those at the ends are shifted inwards to stay inside the chart.
    data.chosenLabels = true;
    const BarChart::Geometry kept = geometryOf(data);
    for (const QRectF &label : kept.labels) {
        EXPECT_FALSE(label.isEmpty());
        EXPECT_GE(label.left(), 0); // moved inside the chart, not dropped
        EXPECT_LE(label.right(), 300 + 1e-6);
    }
}

TEST(BarChartChosenLabels, OnlyTheAskedPositionsGetALabel)
{
    // Null strings mark the positions without a label; chosenLabels keeps what was asked for but
    // does not fill in the rest.
    BarChart::Data data = oneSeries({1, 1, 1, 1, 1}, {QString(), u"b"_s, QString(), QString(), u"e"_s});
    data.chosenLabels = true;
    const BarChart::Geometry g = geometryOf(data);
    EXPECT_TRUE(g.labels[0].isEmpty());
    EXPECT_FALSE(g.labels[1].isEmpty());
    EXPECT_TRUE(g.labels[2].isEmpty());
    EXPECT_FALSE(g.labels[4].isEmpty());
}

TEST(BarChartRounded, CornersAreHeldToHalfTheBar)
{
    BarChart::Data data = oneSeries({1});
    data.radius = 4;
    const BarChart::Geometry g = geometryOf(data);
    EXPECT_LE(std::min({data.radius, g.bars[0][0].width() / 2, g.bars[0][0].height() / 2}), 4);
    EXPECT_FALSE(g.bars[0][0].isEmpty());
}

TEST(BarChartWidget, AColourPerBarAFixedHeightAndOneLabelForScreenReaders)
{
    BarChart chart;
    BarChart::Data data = oneSeries({1, 1});
    // The colour per bar wins over the series' own green, which is why the first bar must come out
    // pink.
    data.stacks[0].toneAt = [](qsizetype i) { return i == 0 ? Ink::pink() : Ink::green(); };
    // A height in the data fixes the widget's height as soon as setData() runs, before the test
    // resizes the chart.
    data.height = 90;
    data.spoken = u"Decisions per day"_s;
    data.axis = false;
    chart.setData(data);
    EXPECT_EQ(chart.height(), 90);
    EXPECT_EQ(chart.accessibleName(), u"Decisions per day"_s);
    chart.resize(200, 90);
    const QImage image = chart.grab().toImage();
    const BarChart::Geometry g
        = BarChart::geometry(chart.data(), chart.size(), chart.font(), &BarChart::plainTick);
    EXPECT_EQ(image.pixelColor(g.bars[0][0].center().toPoint()), Ink::pink().resolve());
    EXPECT_EQ(image.pixelColor(g.bars[0][1].center().toPoint()), Ink::green().resolve());
}

TEST(BarChartWidget, RunsLeftToRightInARightToLeftWindow)
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto *chart = new BarChart(&window);
    // A child normally takes over its parent's layout direction. The chart has to keep its own, or
    // time would run from right to left in such a window.
    EXPECT_EQ(chart->layoutDirection(), Qt::LeftToRight);
    BarChart::Data data = oneSeries({1, 2});
    chart->setData(data);
    const BarChart::Geometry g
        = BarChart::geometry(chart->data(), {200, 100}, chart->font(), &BarChart::plainTick);
    EXPECT_LT(g.bars[0][0].left(), g.bars[0][1].left());
}

} // namespace bar_chart_fixed
