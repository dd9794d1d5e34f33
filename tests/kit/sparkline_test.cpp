#include <QImage>

#include <gtest/gtest.h>

#include "kit/sparkline.h"
#include "support/printers.h"

namespace {

struct SparkCase
{
    const char *name;
    QList<double> points;
    QList<QPointF> expected;
};
class SparklineGeometry : public testing::TestWithParam<SparkCase>
{
};

// A 200 × 100 frame throughout.
TEST_P(SparklineGeometry, PlacesPointsAgainstThePeak)
{
    const QList<QPointF> at = Sparkline::geometry(GetParam().points, QSizeF(200, 100));
    ASSERT_EQ(at.size(), GetParam().expected.size());
    for (qsizetype i = 0; i < at.size(); ++i) {
        EXPECT_NEAR(at[i].x(), GetParam().expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(at[i].y(), GetParam().expected[i].y(), 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SparklineGeometry,
    testing::Values(SparkCase {"nothing", {}, {}},
        // One point sits at the left edge; the step would be the whole width.
        SparkCase {"onePoint", {4}, {{0, 0}}},
        SparkCase {"peakOnTopZeroOnBottom", {0, 5, 10}, {{0, 100}, {100, 50}, {200, 0}}},
        // Everything below 1 is drawn against 1, so small counts do not fill the frame.
        SparkCase {"peakRaisedToOne", {0, 0.5}, {{0, 100}, {200, 50}}},
        SparkCase {"allZero", {0, 0, 0}, {{0, 100}, {100, 100}, {200, 100}}},
        SparkCase {"negativeFallsBelow", {-2, 4}, {{0, 150}, {200, 0}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SparklineGeometry, PeakIsTheLargestPointButAtLeastOne)
{
    EXPECT_EQ(Sparkline::peak({}), 1);
    EXPECT_EQ(Sparkline::peak({0.25, -3}), 1);
    EXPECT_EQ(Sparkline::peak({3, 12, 7}), 12);
}

TEST(SparklineGeometry, TenThousandDaysStayInTheFrame)
{
    QList<double> days;
    for (int i = 0; i < 10000; ++i)
        days.append(i % 97);
    const QList<QPointF> at = Sparkline::geometry(days, QSizeF(300, 60));
    ASSERT_EQ(at.size(), 10000);
    EXPECT_DOUBLE_EQ(at.last().x(), 300);
    for (const QPointF &point : at) {
        ASSERT_GE(point.y(), 0);
        ASSERT_LE(point.y(), 60);
    }
}

int paintedPixels(const QList<double> &points)
{
    Sparkline line;
    line.resize(120, 40);
    line.setPoints(points);
    QImage image(line.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    line.render(&image, {}, {}, QWidget::DrawChildren); // no background: only what the line paints
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return painted;
}

TEST(SparklinePaint, NoPointOrOnePointDrawsNothing)
{
    EXPECT_EQ(paintedPixels({}), 0);
    EXPECT_EQ(paintedPixels({7}), 0);
    EXPECT_GT(paintedPixels({1, 7, 3}), 0);
}

} // namespace
