/*
 * Checks the geometry of a turning sphere of dots and labels against worked numbers, then the
 * widget that draws it. SphereFrame::turn makes a yaw and pitch from time and drag, and points and
 * labels project that turn onto a canvas, giving positions, depths and opacities. These functions
 * keep no state between the calls made here, so each case stands alone. The widget tests add the
 * current language, which must be set before the sphere is built.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "core/lang.h"
#include "kit/motion.h"
#include "welcome/facet.h"
#include "welcome/operator_sphere.h"
#include "welcome/sphere_frame.h"

using namespace Qt::StringLiterals;

namespace sphere_frame_test {

// Its middle is (179.56, 134), which helps when reading the expected positions below.
const QSizeF chapterCanvas(359.12, 268);

struct DotCase
{
    const char *name;
    int index;
    double x, y, depth;
    // Left empty where a case has no worked value; the test then skips that comparison.
    std::optional<double> radius, opacity;
};
class WorkedFrame : public testing::TestWithParam<DotCase>
{
};

TEST_P(WorkedFrame, PlacesThePointWhereTheFrameSays)
{
    const DotCase &row = GetParam();
    const auto dots = SphereFrame::points(chapterCanvas, SphereFrame::turn(0, {}, false));
    ASSERT_EQ(dots.size(), 260);
    // The dots come sorted by depth, not by index, so the wanted one has to be searched for.
    const auto it
        = std::find_if(dots.begin(), dots.end(), [&](const auto &dot) { return dot.index == row.index; });
    ASSERT_NE(it, dots.end());
    EXPECT_NEAR(it->at.x(), row.x, 0.01);
    EXPECT_NEAR(it->at.y(), row.y, 0.01);
    EXPECT_NEAR(it->depth, row.depth, 1e-4);
    if (row.radius) {
        EXPECT_NEAR(it->radius, *row.radius, 1e-3);
    }
    if (row.opacity) {
        EXPECT_NEAR(it->opacity, *row.opacity, 1e-3);
    }
}

// Index 0 lies near the bottom of the sphere and 259 near the top, as y grows downwards. The
// second dot is slightly nearer than the first, depth 0.10232 against 0, and so is larger and more
// opaque.
INSTANTIATE_TEST_SUITE_P(Points, WorkedFrame,
    testing::Values(DotCase {"first", 0, 185.431, 200.742, 0, 1.7415, 0.375},
        DotCase {"second", 1, 171.830, 202.414, 0.10232, 2.1172, 0.4031},
        DotCase {"last", 259, 184.798, 68.035, -0.03771, std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SphereFrame, PaintsFarPointsFirstAndLeavesLabelsFarBehindOut)
{
    const auto turn = SphereFrame::turn(0, {}, false);
    const auto dots = SphereFrame::points(chapterCanvas, turn);
    // Ascending depth means the nearest dots are painted last and cover those behind them.
    EXPECT_TRUE(std::is_sorted(dots.begin(), dots.end(), [](auto &a, auto &b) { return a.depth < b.depth; }));

    const auto labels = SphereFrame::labels(chapterCanvas, turn, 6);
    const auto first = std::find_if(labels.begin(), labels.end(), [](auto &l) { return l.index == 0; });
    ASSERT_NE(first, labels.end());
    EXPECT_NEAR(first->at.x(), 288.1, 0.05);
    EXPECT_NEAR(first->at.y(), 134, 0.01);
    // Label 0 is at depth 0, halfway between back and front, so its opacity is 0.35 + 0.65 * 0.5 =
    // 0.675.
    EXPECT_NEAR(first->opacity, 0.675, 1e-9);
    // At t 0 the labels k 4 and 5 sit at depth -0.866: behind the cut-off.
    for (const auto &label : labels)
        EXPECT_GT(label.depth, -0.35) << label.index;
    // Six labels less the two behind the cut-off.
    EXPECT_EQ(labels.size(), 4);
}

TEST(SphereFrame, ALabelJustInFrontOfTheCutOffIsDrawnFaint)
{
    // A yaw that puts label 0 at depth -0.349 (sin yaw = 0.349).
    const SphereFrame::Turn turn {std::asin(0.349), 0};
    const auto labels = SphereFrame::labels(chapterCanvas, turn, 6);
    const auto first = std::find_if(labels.begin(), labels.end(), [](auto &l) { return l.index == 0; });
    ASSERT_NE(first, labels.end());
    // The depth is first brought to the range 0 to 1: (1 - 0.349) / 2 = 0.3255. The opacity is
    // then about 0.56, so a label does not fade to nothing before it is dropped. At a sine of 0.35
    // it is gone.
    EXPECT_NEAR(first->opacity, 0.35 + 0.65 * 0.3255, 1e-3);
    const SphereFrame::Turn further {std::asin(0.35), 0};
    const auto behind = SphereFrame::labels(chapterCanvas, further, 6);
    EXPECT_TRUE(std::none_of(behind.begin(), behind.end(), [](auto &l) { return l.index == 0; }));
}

struct PlateCase
{
    const char *name;
    double labelX, textWidth, canvasWidth, expected;
};
class Plate : public testing::TestWithParam<PlateCase>
{
};
// The plate is half the text plus 7 on each side of x, and keeps 1 point from the edges. For a
// text of 40 the half is 27, so x stays between 28 and 331.12. When the plate is wider than the
// canvas the two limits cross and the right one wins: 50 - 57 - 1 = -8.
TEST_P(Plate, StaysInsideTheCanvas)
{
    const PlateCase &row = GetParam();
    EXPECT_DOUBLE_EQ(SphereFrame::plateX(row.labelX, row.textWidth, row.canvasWidth), row.expected);
}
INSTANTIATE_TEST_SUITE_P(Rows, Plate,
    testing::Values(PlateCase {"inside", 100, 40, 359.12, 100},
        // the plate starts 1 point inside the left edge: x - 20 - 7 = 1
        PlateCase {"left", 5, 40, 359.12, 28}, PlateCase {"right", 355, 40, 359.12, 359.12 - 27 - 1},
        PlateCase {"widerThanCanvas", 10, 100, 50, 50 - 57 - 1}),
    [](const auto &row) { return std::string(row.param.name); });

struct TurnCase
{
    const char *name;
    double t;
    QPointF drag;
    bool reduced;
    double yaw, pitch;
};
class Turning : public testing::TestWithParam<TurnCase>
{
};
// Yaw is 0.22 per unit of time plus 0.012 per unit of sideways drag, so t 5 gives 1.1 and a drag
// of 100 gives 1.2. Pitch is -0.01 per unit of downward drag, held between -1.1 and 1.1. Reduced
// motion drops the time part but keeps the drag.
TEST_P(Turning, FollowsTimeAndDrag)
{
    const TurnCase &row = GetParam();
    const auto turn = SphereFrame::turn(row.t, row.drag, row.reduced);
    EXPECT_NEAR(turn.yaw, row.yaw, 1e-9);
    EXPECT_NEAR(turn.pitch, row.pitch, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Rows, Turning,
    testing::Values(TurnCase {"still", 0, {}, false, 0, 0}, TurnCase {"spins", 5, {}, false, 1.1, 0},
        TurnCase {"dragRight100", 0, {100, 0}, false, 1.2, 0},
        TurnCase {"dragDown110", 0, {0, 110}, false, 0, -1.1},
        TurnCase {"dragDownFurther", 0, {0, 500}, false, 0, -1.1},
        TurnCase {"backUnder110", 0, {0, 100}, false, 0, -1.0},
        TurnCase {"dragUpFar", 0, {0, -1e6}, false, 0, 1.1},
        TurnCase {"reduceMotionStill", 1000, {}, true, 0, 0},
        TurnCase {"reduceMotionDragged", 1000, {50, 0}, true, 0.6, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SphereFrame, BadInputGivesNoNaN)
{
    // The checks ask only for finite numbers, since no particular position is expected from such
    // input. A canvas without area gives empty lists instead.
    const auto check = [](QSizeF canvas, SphereFrame::Turn turn) {
        for (const auto &dot : SphereFrame::points(canvas, turn)) {
            EXPECT_TRUE(std::isfinite(dot.at.x()) && std::isfinite(dot.at.y()) && std::isfinite(dot.radius));
        }
        for (const auto &label : SphereFrame::labels(canvas, turn, 6))
            EXPECT_TRUE(std::isfinite(label.at.x()) && std::isfinite(label.opacity));
    };
    check(chapterCanvas, SphereFrame::turn(0, {1e6, 1e6}, false));
    check(chapterCanvas, SphereFrame::turn(1e18, {-1e12, 0}, false));
    check(chapterCanvas, SphereFrame::turn(std::nan(""), {std::nan(""), std::nan("")}, false));
    check({3, 2}, SphereFrame::turn(0, {}, false));
    EXPECT_TRUE(SphereFrame::points({0, 0}, {}).isEmpty());
    EXPECT_TRUE(SphereFrame::points({-5, 10}, {}).isEmpty());
    EXPECT_TRUE(SphereFrame::labels({10, 0}, {}, 6).isEmpty());

    // A window too small for the sphere still paints without a fault.
    L::setCurrent(L::Language::En);
    OperatorSphere sphere(Facet::Tools, 268);
    QImage tiny(4, 3, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::transparent);
    // Declared after the image so that it is destroyed first: a painter must finish before the
    // image it paints on goes away.
    QPainter painter(&tiny);
    sphere.draw(painter, QSizeF(4, 3), 0);
}

struct LabelCase
{
    const char *name;
    Facet facet;
    L::Language language;
    QString expected;
};
class Accessible : public testing::TestWithParam<LabelCase>
{
protected:
    // The cases switch the language, so English is put back for whichever test runs next.
    void TearDown() override { L::setCurrent(L::Language::En); }
};
TEST_P(Accessible, NamesTheLabelsInOrder)
{
    L::setCurrent(GetParam().language);
    OperatorSphere sphere(GetParam().facet, 268);
    EXPECT_EQ(sphere.accessibleName(), GetParam().expected);
}
// The clock times read the same in the three languages, while the receipts and memory labels are
// translated. The name joins the labels with a comma and a space, in their own order.
INSTANTIATE_TEST_SUITE_P(Rows, Accessible,
    testing::Values(LabelCase {"toolsEn", Facet::Tools, L::Language::En,
                        u"Gmail, Calendar, WhatsApp, Drive, Invoices, CRM"_s},
        LabelCase {
            "routinesEn", Facet::Routines, L::Language::En, u"07:00, 09:30, 12:00, 15:00, 21:00, 23:55"_s},
        LabelCase {
            "routinesHe", Facet::Routines, L::Language::He, u"07:00, 09:30, 12:00, 15:00, 21:00, 23:55"_s},
        LabelCase {
            "routinesRu", Facet::Routines, L::Language::Ru, u"07:00, 09:30, 12:00, 15:00, 21:00, 23:55"_s},
        LabelCase {"receiptsRu", Facet::Receipts, L::Language::Ru,
            u"Отправлено, Назначено, Подтверждено, Опубликовано, Проверено, Готово"_s},
        LabelCase {"memoryHe", Facet::Memory, L::Language::He,
            u"לקוחות, מחירים, הבטחות, החלטות, מסמכים, היסטוריה"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Valid raw values run from 0 to 3. Anything else gives an empty optional, so a caller must test
// the result before using it.
TEST(Facet, RawValuesOutsideTheFourGiveNone)
{
    EXPECT_EQ(Facets::fromRaw(0), Facet::Tools);
    EXPECT_EQ(Facets::fromRaw(3), Facet::Receipts);
    EXPECT_FALSE(Facets::fromRaw(4));
    EXPECT_FALSE(Facets::fromRaw(-1));
}

} // namespace sphere_frame_test
