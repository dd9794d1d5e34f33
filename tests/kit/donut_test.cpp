/*
 * Checks a donut chart in stages: how values become arcs, where ring, hole and texts are placed,
 * and what a painted widget shows. The arc and placement tests call static functions with plain
 * numbers, so they build no widget. The paint test renders a real widget, then asks the same
 * geometry function where the ring lies and samples one pixel on the middle of its stroke. Tables
 * of rows drive all but the text placement test, which builds its data by hand.
 */
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "kit/chart_rows.h"
#include "kit/donut.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// Ordered comparisons with this value are false, so a check such as "below zero" alone would let
// it through into the angles.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct ArcsCase
{
    const char *name;
    QList<double> values;
    // Zero or not-a-number here makes the sum of the values the whole: {1, 3} then gives 90 and
    // 270 degrees.
    double whole;
    double gap;
    QList<Donut::Arc> expected; // degrees clockwise from 12 o'clock
};

using rows::PrintTo; // a failing row prints as its name

class DonutArcs : public testing::TestWithParam<ArcsCase>
{
};

TEST_P(DonutArcs, EndToEndFromTwelveOClock)
{
    const ArcsCase &row = GetParam();
    const QList<Donut::Arc> got = Donut::arcs(row.values, row.whole, row.gap);
    // Fatal on purpose: the loop indexes both lists by the size of the first, so unequal lengths
    // must stop the test here.
    ASSERT_EQ(got.size(), row.expected.size()) << testing::PrintToString(got);
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].start, row.expected[i].start, 1e-9) << i;
        EXPECT_NEAR(got[i].span, row.expected[i].span, 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DonutArcs,
    testing::Values(ArcsCase {"noSlices", {}, 0, 0, {}}, ArcsCase {"nothing", {0}, 1, 0, {{0, 0}}},
        ArcsCase {"eighth", {0.125}, 1, 0, {{0, 45}}}, ArcsCase {"whole", {1}, 1, 0, {{0, 360}}},
        // Past the whole the ring is full, never wound round a second time.
        ArcsCase {"beyond", {1.5}, 1, 0, {{0, 360}}}, ArcsCase {"negative", {-0.5}, 1, 0, {{0, 0}}},
        ArcsCase {"notANumber", {notANumber}, 1, 0, {{0, 0}}},
        ArcsCase {"theSumIsTheWhole", {1, 1, 2}, 0, 0, {{0, 90}, {90, 90}, {180, 180}}},
        ArcsCase {"wholeNotANumberIsTheSum", {1, 3}, notANumber, 0, {{0, 90}, {90, 270}}},
        ArcsCase {"partOfAWhole", {1, 1}, 4, 0, {{0, 90}, {90, 90}}},
        ArcsCase {"pastTheRingIsCut", {3, 2}, 4, 0, {{0, 270}, {270, 90}}},
        ArcsCase {"nothingOfNothing", {0, 0}, 0, 0, {{0, 0}, {0, 0}}},
        // Each drawn slice gives up the gap, half at either end.
        ArcsCase {"gapsBetweenSlices", {1, 1, 2}, 0, 4, {{2, 86}, {92, 86}, {182, 176}}},
        // A lone slice has no neighbour to stand apart from.
        ArcsCase {"loneSliceKeepsItsSpan", {1, 0}, 4, 4, {{0, 90}, {90, 0}}},
        ArcsCase {"gapSwallowsASliverOnly", {1, 99}, 100, 10, {{1.8, 0}, {8.6, 346.4}}}),
    [](const auto &row) { return std::string(row.param.name); });

struct RingCase
{
    const char *name;
    double width;
    QRectF ring;
    QRectF hole;
};

class DonutRing : public testing::TestWithParam<RingCase>
{
};

// The stroke lies half on either side of the ring's rectangle, so the full ring needs 78 + 9 = 87
// of width. At 50 it shrinks to 50 - 9 = 41 across while its centre stays at y = 44, giving a top
// of 44 - 20.5 = 23.5. The hole loses another 9, leaving 32; below 9 of width both sizes stop at
// zero instead of going negative.
TEST_P(DonutRing, CentredAndShrunkOnlyWhenSqueezed)
{
    const RingCase &row = GetParam();
    const Donut::Geometry g = Donut::geometry({}, row.width);
    EXPECT_TRUE(nearly(g.ring, row.ring)) << testing::PrintToString(g.ring);
    EXPECT_TRUE(nearly(g.hole, row.hole)) << testing::PrintToString(g.hole);
}

// The ring's middle line is 78 across and its stroke 9; 5 points above it hold the stroke's reach.
INSTANTIATE_TEST_SUITE_P(Rows, DonutRing,
    testing::Values(RingCase {"roomy", 120, {21, 5, 78, 78}, {25.5, 9.5, 69, 69}},
        RingCase {"justEnough", 87, {4.5, 5, 78, 78}, {9, 9.5, 69, 69}},
        RingCase {"squeezed", 50, {4.5, 23.5, 41, 41}, {9, 28, 32, 32}},
        RingCase {"narrowerThanTheStroke", 5, {2.5, 44, 0, 0}, {2.5, 44, 0, 0}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(DonutGeometry, TextsSitInTheHoleAndTheCaptionUnderTheRing)
{
    Donut::Data data;
    data.figure = u"43%"_s;
    data.detail = u"3/7"_s;
    data.caption = u"May take a slot"_s;
    const Donut::Geometry g = Donut::geometry(data, 120);
    EXPECT_DOUBLE_EQ(g.figure.bottom(), g.detail.top());
    // Figure and detail are centred as one block, so neither is centred alone while both are
    // present.
    EXPECT_NEAR((g.figure.top() + g.detail.bottom()) / 2, g.ring.center().y(), 1e-9);
    EXPECT_GT(g.figure.top(), g.hole.top());
    EXPECT_LT(g.detail.bottom(), g.hole.bottom());
    EXPECT_GE(g.caption.y(), g.ring.bottom() + Donut::thickness / 2);

    // A figure alone is centred on its own.
    data.detail.clear();
    const Donut::Geometry alone = Donut::geometry(data, 120);
    EXPECT_NEAR(alone.figure.center().y(), alone.ring.center().y(), 1e-9);
}

struct SliceCase
{
    const char *name;
    Qt::LayoutDirection direction;
    double degrees; // clockwise from 12 o'clock
    int slice; // whose tone shows there; -1 for the track
};

class DonutPaint : public testing::TestWithParam<SliceCase>
{
};

// A quarter green, a quarter pink and a half amber, 10 degrees apart.
TEST_P(DonutPaint, SlicesClockwiseInEitherDirection)
{
    const SliceCase &row = GetParam();
    // Set before the donut is built and kept until the image is taken, so that construction,
    // layout and painting all happen under the row's direction.
    QApplication::setLayoutDirection(row.direction);
    // In the same order as the slices below, because the row's slice number indexes this list.
    const QList<Tone> tones {Ink::green(), Ink::pink(), Ink::amber()};
    Donut donut;
    Donut::Data data;
    data.slices = {
        {[] { return Ink::green(); }, 1}, {[] { return Ink::pink(); }, 1}, {[] { return Ink::amber(); }, 2}};
    data.gap = 10;
    donut.setData(data);
    donut.resize(120, donut.heightForWidth(120));
    EXPECT_EQ(donut.layoutDirection(), Qt::LeftToRight);
    const QImage image = donut.grab().toImage();
    QApplication::setLayoutDirection(Qt::LeftToRight);
    const Donut::Geometry g = Donut::geometry(donut.data(), donut.width());
    const double angle = row.degrees * std::numbers::pi / 180;
    const double radius = g.ring.width() / 2;
    // Sine goes to x and negated cosine to y because angles start at the top and y grows
    // downwards. At 45 degrees, with centre (60, 44) and radius 39, the point is about (88, 16),
    // in the upper right.
    const QPoint at = (g.ring.center() + radius * QPointF(std::sin(angle), -std::cos(angle))).toPoint();
    const QColor want = row.slice < 0 ? Skins::current().raised.resolve() : tones[row.slice].resolve();
    const QColor seen = image.pixelColor(at);
    EXPECT_LT(toneDistance(seen, want), 40)
        << "at " << at.x() << "," << at.y() << " saw " << seen.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, DonutPaint,
    testing::Values(SliceCase {"firstQuarter", Qt::LeftToRight, 45, 0},
        SliceCase {"secondQuarter", Qt::LeftToRight, 135, 1},
        SliceCase {"secondHalf", Qt::LeftToRight, 270, 2},
        SliceCase {"gapAtThreeOClock", Qt::LeftToRight, 90, -1},
        SliceCase {"gapAtTwelveOClock", Qt::LeftToRight, 0, -1},
        SliceCase {"rightToLeftNotMirrored", Qt::RightToLeft, 45, 0},
        SliceCase {"rightToLeftHalfOnTheLeft", Qt::RightToLeft, 300, 2}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
