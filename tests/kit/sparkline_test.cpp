#include <QImage>

#include <gtest/gtest.h>

#include "kit/sparkline.h"
#include "support/printers.h"
#include "support/thread_clock.h"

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

QImage paintedImage(const QList<double> &points)
{
    Sparkline line;
    line.resize(120, 40);
    line.setPoints(points);
    QImage image(line.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    line.render(&image, {}, {}, QWidget::DrawChildren); // no background: only what the line paints
    return image;
}

int paintedPixels(const QList<double> &points)
{
    const QImage image = paintedImage(points);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return painted;
}

// Every value swings from nothing to the peak and back: drawn, a band the full height.
QList<double> zigzag(int count)
{
    QList<double> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(i % 2 == 0 ? 0 : 10);
    return points;
}

TEST(SparklinePaint, NoPointOrOnePointDrawsNothing)
{
    EXPECT_EQ(paintedPixels({}), 0);
    EXPECT_EQ(paintedPixels({7}), 0);
    EXPECT_GT(paintedPixels({1, 7, 3}), 0);
}

TEST(SparklinePaint, CrowdedPointsFillEveryColumnTopToBottom)
{
    // Thousands of points to a 120 px frame: no column between the edges may lose its peak or its
    // dip, nor may anything be painted outside the frame's columns.
    const QImage image = paintedImage(zigzag(5000));
    for (int x = 1; x < image.width() - 1; ++x) {
        EXPECT_EQ(qAlpha(image.pixel(x, 0)), 255) << x;
        EXPECT_EQ(qAlpha(image.pixel(x, image.height() / 2)), 255) << x;
        EXPECT_EQ(qAlpha(image.pixel(x, image.height() - 1)), 255) << x;
    }
}

TEST(SparklinePaint, FewPointsStayAThinLine)
{
    // A dozen points far apart are stroked as a line: a flat run halfway up paints only the
    // line's own width, not a band.
    QList<double> points(12, 5);
    points[0] = 10;
    const QImage image = paintedImage(points);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        painted += qAlpha(image.pixel(60, y)) > 0 ? 1 : 0;
    EXPECT_GE(painted, 2);
    EXPECT_LE(painted, 4);
}

TEST(SparklinePaint, HundredThousandPointsPaintQuickly)
{
    Sparkline line;
    line.resize(300, 46);
    line.setPoints(zigzag(100000));
    QImage image(line.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const ThreadClock clock;
    line.render(&image, {}, {}, QWidget::DrawChildren);
    // Stroking the zigzag took some 50 ms; the band takes a few.
    EXPECT_LT(clock.elapsed(), 30);
}

} // namespace
