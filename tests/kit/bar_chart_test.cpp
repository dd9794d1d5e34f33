#include <QApplication>
#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

#include "kit/bar_chart.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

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

INSTANTIATE_TEST_SUITE_P(Rows, BarChartTicks,
    testing::Values(TickCase {"nothing", 0, 1, {0, 1}}, TickCase {"negativeOnly", -5, 1, {0, 1}},
        TickCase {"notANumber", std::nan(""), 1, {0, 1}}, TickCase {"three", 3, 1, {0, 1, 2, 3}},
        TickCase {"oneCountNeverHalves", 1, 1, {0, 1}}, TickCase {"oneAmountHalves", 1, 0, {0, 0.5, 1}},
        TickCase {"seven", 7, 1, {0, 2, 4, 6, 8}}, TickCase {"thirteen", 13, 1, {0, 5, 10, 15}},
        TickCase {"hundred", 100, 1, {0, 50, 100}},
        TickCase {"beyond64Bits", 1.2e19, 1, {0, 5e18, 1e19, 1.5e19}}),
    [](const auto &row) { return std::string(row.param.name); });

BarChart::Data stacked(QList<double> first, QList<double> second, QStringList labels)
{
    BarChart::Data data;
    data.labels = std::move(labels);
    data.stacks = {{u"a"_s, [] { return Ink::green(); }, std::move(first)},
        {u"b"_s, [] { return Ink::pink(); }, std::move(second)}};
    data.minStep = 1;
    return data;
}

BarChart::Geometry geometryOf(const BarChart::Data &data, QSizeF size = {300, 140})
{
    return BarChart::geometry(data, size, TextStyle::caption2(), &BarChart::plainTick);
}

TEST(BarChartGeometry, StacksEachSeriesOnTheOneBelowInProportion)
{
    const auto g = geometryOf(stacked({2, 0, 1}, {1, 3, 0}, {u""_s, u"2"_s, u""_s}));
    ASSERT_EQ(g.ticks, (QList<double> {0, 1, 2, 3}));
    ASSERT_EQ(g.bars.size(), 2);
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
    const auto g = geometryOf(stacked({-4, 2}, {3}, {u""_s, u""_s}));
    EXPECT_TRUE(g.bars[0][0].isEmpty());
    EXPECT_DOUBLE_EQ(g.bars[1][0].bottom(), g.plot.bottom());
    EXPECT_TRUE(g.bars[1][1].isEmpty()); // no value given for the second category
    EXPECT_EQ(g.ticks.last(), 3);
}

TEST(BarChartGeometry, TheLineRunsThroughTheMiddleOfEachSlot)
{
    BarChart::Data data = stacked({1, 1}, {0, 0}, {u""_s, u""_s});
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
    EXPECT_GT(drawn, 5);
    EXPECT_LT(drawn, 100);
}

TEST(BarChartGeometry, NoLabelsGiveThePlotTheRoomOfTheirBand)
{
    const auto bare = geometryOf(stacked({1}, {}, {u""_s}));
    const auto labelled = geometryOf(stacked({1}, {}, {u"7"_s}));
    EXPECT_GT(bare.plot.height(), labelled.plot.height());
}

// Painted in the series' colours at the places the geometry gives, left to right in Hebrew too.
TEST(BarChartPaint, DrawsTheGeometryLeftToRightInEveryLanguage)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    BarChart chart;
    chart.resize(300, 140);
    chart.setData(stacked({3, 0}, {0, 3}, {u""_s, u"9"_s}));
    EXPECT_EQ(chart.layoutDirection(), Qt::LeftToRight);
    const QImage image = chart.grab().toImage();
    const auto g = BarChart::geometry(chart.data(), chart.size(), chart.font(), &BarChart::plainTick);
    const QPoint first = g.bars[0][0].center().toPoint();
    const QPoint second = g.bars[1][1].center().toPoint();
    EXPECT_LT(first.x(), second.x());
    EXPECT_EQ(image.pixelColor(first), Ink::green().resolve());
    EXPECT_EQ(image.pixelColor(second), Ink::pink().resolve());
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
