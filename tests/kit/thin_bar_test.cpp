/*
 * Checks how ThinBar computes its filled part and how it paints it. Static calls with plain
 * rectangles pin down the fill and the corner radius without a widget; a bar is then built to
 * check the fraction it holds, and another is grabbed as an image whose pixels are compared with
 * the resolved inks. The two parameterised suites name their tests after each row's name field, so
 * a name must be unique in its suite and made of characters a test name may hold.
 */
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <limits>

#include "kit/chart_rows.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/thin_bar.h"
#include "support/printers.h"

namespace thin_bar_test_file {

namespace {

struct FillCase
{
    const char *name;
    double fraction;
    Qt::LayoutDirection direction;
    // Smallest width the fill may shrink to, in the track's units; 0 lets it be empty.
    double least;
    QRectF expected; // in a 200 × 6 track whose left edge is at 10
};

using rows::PrintTo; // a failing row prints as its name

class ThinBarFill : public testing::TestWithParam<FillCase>
{
};

TEST_P(ThinBarFill, FromTheLeadingEdgeWithinTheTrack)
{
    const FillCase &row = GetParam();
    const QRectF got = ThinBar::fill(QRectF(10, 0, 200, 6), row.fraction, row.direction, row.least);
    EXPECT_TRUE(nearly(got, row.expected)) << testing::PrintToString(got);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The track's right edge is 10 + 200 = 210, so right to left a fill of width w starts at 210 - w:
// half gives 110 and a stub of 2 gives 208. A least width matters only when the share is smaller:
// a quarter is 50 and stays 50, while 0.001 is 0.2 and is raised to 2.
INSTANTIATE_TEST_SUITE_P(Rows, ThinBarFill,
    testing::Values(FillCase {"half", 0.5, Qt::LeftToRight, 0, {10, 0, 100, 6}},
        FillCase {"halfRightToLeft", 0.5, Qt::RightToLeft, 0, {110, 0, 100, 6}},
        FillCase {"quarter", 0.25, Qt::LeftToRight, 2, {10, 0, 50, 6}},
        FillCase {"nothing", 0, Qt::LeftToRight, 0, {10, 0, 0, 6}},
        // With a least width, nothing is a stub at the leading edge.
        FillCase {"nothingIsAStub", 0, Qt::LeftToRight, 2, {10, 0, 2, 6}},
        FillCase {"nothingIsAStubRightToLeft", 0, Qt::RightToLeft, 2, {208, 0, 2, 6}},
        FillCase {"tinyIsAStub", 0.001, Qt::LeftToRight, 2, {10, 0, 2, 6}},
        FillCase {"beyondFillsTheTrack", 1.7, Qt::RightToLeft, 2, {10, 0, 200, 6}},
        FillCase {"negativeIsNothing", -1, Qt::RightToLeft, 0, {210, 0, 0, 6}},
        FillCase {"negativeIsAStub", -1, Qt::RightToLeft, 2, {208, 0, 2, 6}},
        FillCase {"notANumberIsNothing", nan, Qt::LeftToRight, 0, {10, 0, 0, 6}},
        FillCase {"notANumberIsAStub", nan, Qt::RightToLeft, 2, {208, 0, 2, 6}},
        FillCase {"infiniteFillsTheTrack", infinity, Qt::LeftToRight, 0, {10, 0, 200, 6}},
        FillCase {"stubNeverPastTheTrack", 0, Qt::LeftToRight, 500, {10, 0, 200, 6}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ThinBarFill, HeldFractionIsWhatIsDrawn)
{
    ThinBar bar([] { return Ink::green(); });
    // The comparison is exact, and a held NaN would fail it, since NaN equals nothing, itself
    // included.
    for (const auto &[given, held] :
        {std::pair {0.4, 0.4}, {1.5, 1.0}, {-2.0, 0.0}, {nan, 0.0}, {infinity, 1.0}}) {
        bar.setFraction(given);
        EXPECT_EQ(bar.fraction(), held) << given;
    }
}

// The corners of a part narrower than its height shrink with it instead of folding over.
TEST(ThinBarFill, RoundEndsNeverFoldOver)
{
    // Half of the shorter side: 6 / 2 = 3 for the long part, 2 / 2 = 1 for the narrow one.
    EXPECT_DOUBLE_EQ(ThinBar::radius(QRectF(0, 0, 200, 6)), 3);
    EXPECT_DOUBLE_EQ(ThinBar::radius(QRectF(0, 0, 2, 6)), 1);
}

struct PaintCase
{
    const char *name;
    Qt::LayoutDirection direction;
    int filled; // a column of a 200-point bar at a quarter, in the fill's tone
    int track; // and one in the track's
};

class ThinBarPaint : public testing::TestWithParam<PaintCase>
{
};

TEST_P(ThinBarPaint, MirrorsWithTheLayout)
{
    const PaintCase &row = GetParam();
    ThinBar bar([] { return Ink::pink(); });
    bar.setLayoutDirection(row.direction);
    bar.setTrack([] { return Skins::current().raised; });
    bar.setFixedHeight(6);
    bar.resize(200, 6);
    bar.setFraction(0.25);
    // Grabbing renders the bar without showing it, so size, direction and fraction must be set
    // first.
    const QImage image = bar.grab().toImage();
    // A quarter of 200 is 50 points, so columns 25 and 175 lie well inside the fill or the track,
    // away from the round ends and the boundary. Row 3 is mid-height.
    EXPECT_LT(toneDistance(image.pixelColor(row.filled, 3), Ink::pink().resolve()), 40);
    EXPECT_LT(toneDistance(image.pixelColor(row.track, 3), Skins::current().raised.resolve()), 40);
}

INSTANTIATE_TEST_SUITE_P(Rows, ThinBarPaint,
    testing::Values(PaintCase {"leftToRight", Qt::LeftToRight, 25, 175},
        PaintCase {"rightToLeft", Qt::RightToLeft, 175, 25}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace thin_bar_test_file
