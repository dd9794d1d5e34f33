/*
 * Checks how the graph canvas turns nodes, edges and positions into a picture, from single
 * formulas up to painted pixels. Table rows feed the mapping, dot radius and culling helpers with
 * numbers worked out by hand. The drawing tests mostly start from one small shared scene, change
 * its selection, nodes or pan, and read the resulting paths and dots without painting anything.
 * The last tests paint into transparent images and look at pixels and alpha. Dots are compared by
 * index, so the order of the nodes in a scene matters to the expected lists.
 */
#include "knowledge/graph/knowledge_canvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace knowledge_canvas_test {

namespace {

// The degree is what the caller passes and is not counted from edges, so a well connected node in
// these scenes still has degree 0 and gets the smallest radius unless it is selected.
KnowledgeNode node(const QString &id, const QString &kind = {}, qint64 degree = 0)
{
    KnowledgeNode made;
    made.id = id;
    made.kind = kind;
    made.degree = degree;
    return made;
}

KnowledgeEdge edge(const QString &source, const QString &target)
{
    KnowledgeEdge made;
    made.source = source;
    made.target = target;
    return made;
}

// Lines in a path: each is one move and one line.
qsizetype lines(const QPainterPath &path)
{
    // Holds only while every line starts with its own move. A joined path through three points has
    // three elements and would count as one line.
    return path.elementCount() / 2;
}

struct ScreenCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and use only
    // letters, digits and underscores. The same goes for the other row types.
    const char *name;
    QPointF point;
    QSizeF size;
    double zoom;
    QPointF offset;
    QPointF expected;
};
class KnowledgeCanvasScreen : public testing::TestWithParam<ScreenCase>
{
};

TEST_P(KnowledgeCanvasScreen, MapsLayoutPointsOntoTheCanvas)
{
    const ScreenCase &row = GetParam();
    // The result is the canvas centre, plus the point times s, plus the pan. For zoomTwo s is 516,
    // so x = 200 + 0.5 · 516 = 458 and y = 150 + 0.25 · 516 = 279. For tallCanvasUsesWidth s =
    // 0.86 · 200 = 172, so y = 250 + 86 = 336.
    const QPointF at = KnowledgeCanvas::toScreen(row.point, row.size, row.zoom, row.offset);
    EXPECT_NEAR(at.x(), row.expected.x(), 1e-9);
    EXPECT_NEAR(at.y(), row.expected.y(), 1e-9);
}

// s = zoom · 0.86 · the shorter side: 258 for 400 × 300 at zoom 1.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeCanvasScreen,
    testing::Values(ScreenCase {"rightEdge", {0.5, 0}, {400, 300}, 1, {}, {329, 150}},
        ScreenCase {"centre", {0, 0}, {400, 300}, 1, {}, {200, 150}},
        ScreenCase {"topLeft", {-0.5, -0.5}, {400, 300}, 1, {}, {71, 21}},
        ScreenCase {"panAddedAfterScaling", {0.5, 0}, {400, 300}, 1, {10, -5}, {339, 145}},
        ScreenCase {"zoomTwo", {0.5, 0.25}, {400, 300}, 2, {}, {458, 279}},
        ScreenCase {"tallCanvasUsesWidth", {0, 0.5}, {200, 500}, 1, {}, {100, 336}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(KnowledgeCanvasScreen, ANodeWithoutPositionSitsOnTheCentrePlusPan)
{
    const KnowledgeGeometry::Positions positions {{u"a"_s, QPointF(0.5, 0)}};
    EXPECT_EQ(KnowledgeCanvas::place(positions, u"a"_s, {400, 300}, 1, {}), QPointF(329, 150));
    // b is missing from the positions and is treated as layout point (0, 0), giving 200 + 7 and
    // 150 + 9. Zoom 3 has no effect here, which also shows that the pan is not multiplied by the
    // zoom.
    EXPECT_EQ(KnowledgeCanvas::place(positions, u"b"_s, {400, 300}, 3, {7, 9}), QPointF(207, 159));
}

struct RadiusCase
{
    const char *name;
    QString kind;
    qint64 degree;
    bool selected;
    double zoom;
    QSizeF size;
    double expected;
};
class KnowledgeCanvasRadius : public testing::TestWithParam<RadiusCase>
{
};

TEST_P(KnowledgeCanvasRadius, GrowsWithDegreeAndZoom)
{
    const RadiusCase &row = GetParam();
    // The unselected rows follow 1.3 + 0.25 · ln(1 + degree), limited to 2.8 and scaled for zoom
    // and canvas size. The tolerance has to stay below 3.5e-4: degree 403 gives about 2.80035
    // without the limit, and a looser check would no longer tell it from 2.8.
    EXPECT_NEAR(
        KnowledgeCanvas::radius(row.kind, row.degree, row.selected, row.zoom, row.size), row.expected, 1e-4);
}

// For zoomNineCapped the root of 9 is 3, cut to 1.5, so 1.3 · 1.5 = 1.95. For zoomQuarterHalves
// the root is 0.5, so 0.65. The 800 × 720 canvas is above 360 on both sides, which keeps the size
// factor at 1 and leaves the other factors to be seen alone.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeCanvasRadius,
    testing::Values(RadiusCase {"loneSkill", u"skill"_s, 0, false, 1, {800, 720}, 1.3},
        // Zoom grows dots by its square root, but never by more than half.
        RadiusCase {"zoomNineCapped", u"skill"_s, 0, false, 9, {800, 720}, 1.95},
        RadiusCase {"zoomQuarterHalves", u"skill"_s, 0, false, 0.25, {800, 720}, 0.65},
        // A canvas shorter than 360 shrinks dots in proportion.
        RadiusCase {"smallCanvas", u"person"_s, 0, false, 1, {400, 300}, 1.3 * 300 / 360},
        RadiusCase {"smallCanvasZoomFour", u"person"_s, 0, false, 4, {400, 300}, 1.3 * 1.5 * 300 / 360},
        RadiusCase {"patternAlwaysLargest", u"pattern"_s, 0, false, 1, {400, 300}, 2.8 * 300 / 360},
        RadiusCase {"tenConnections", u"event"_s, 10, false, 1, {800, 720}, 1.3 + 0.25 * std::log(11.0)},
        RadiusCase {"justBelowTheCap", u"event"_s, 402, false, 1, {800, 720}, 1.3 + 0.25 * std::log(403.0)},
        RadiusCase {"capReached", u"event"_s, 403, false, 1, {800, 720}, 2.8},
        RadiusCase {"selectedFixedAtAnyZoom", u"person"_s, 50, true, 9, {400, 300}, 6},
        // The server's nonsense must not give a negative or undefined radius.
        RadiusCase {"negativeDegree", u"person"_s, -5, false, 1, {800, 720}, 1.3}),
    [](const auto &row) { return std::string(row.param.name); });

struct CullCase
{
    const char *name;
    QPointF at;
    bool shown;
};
class KnowledgeCanvasCulling : public testing::TestWithParam<CullCase>
{
};

TEST_P(KnowledgeCanvasCulling, DrawsUpToTwentyBeyondTheEdges)
{
    // The margin is measured from the dot's centre and its bounds are exclusive: on 400 × 300 a
    // dot is drawn for x between -20 and 420 and y between -20 and 320. Each row moves one
    // coordinate across one bound and keeps the other in the middle.
    EXPECT_EQ(KnowledgeCanvas::shown(GetParam().at, {400, 300}), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeCanvasCulling,
    testing::Values(CullCase {"leftOut", {-20, 150}, false}, CullCase {"leftIn", {-19.9, 150}, true},
        CullCase {"rightOut", {420, 150}, false}, CullCase {"rightIn", {419.9, 150}, true},
        CullCase {"topOut", {200, -20}, false}, CullCase {"topIn", {200, -19.9}, true},
        CullCase {"bottomOut", {200, 320}, false}, CullCase {"bottomIn", {200, 319.9}, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(KnowledgeCanvasOpacity, FadesAllButTheSelectionAndItsNeighbours)
{
    // Holds only the neighbours. The selected node is not in it and must stay at full opacity all
    // the same.
    const QSet<QString> lit {u"b"_s};
    EXPECT_EQ(KnowledgeCanvas::opacity({}, u"a"_s, {}), 1);
    EXPECT_EQ(KnowledgeCanvas::opacity(u"a"_s, u"a"_s, lit), 1);
    EXPECT_EQ(KnowledgeCanvas::opacity(u"a"_s, u"b"_s, lit), 1);
    EXPECT_EQ(KnowledgeCanvas::opacity(u"a"_s, u"c"_s, lit), 0.2);
}

// Selection, zoom and pan keep their defaults. All five nodes land inside a 400 × 300 canvas, so
// none is culled and a dot's index equals its node's index: c is 2 and e is 4.
KnowledgeCanvas::Scene triangleAndTail()
{
    // a–b, b–c, c–a, and d hanging off c; e stands alone.
    KnowledgeCanvas::Scene scene;
    scene.nodes = {node(u"a"_s), node(u"b"_s), node(u"c"_s), node(u"d"_s), node(u"e"_s)};
    scene.edges = {edge(u"a"_s, u"b"_s), edge(u"b"_s, u"c"_s), edge(u"c"_s, u"a"_s), edge(u"c"_s, u"d"_s)};
    scene.positions = {{u"a"_s, {-0.4, -0.4}}, {u"b"_s, {0.4, -0.4}}, {u"c"_s, {0, 0.4}},
        {u"d"_s, {0.2, 0.2}}, {u"e"_s, {-0.2, 0.2}}};
    return scene;
}

// Keeps the order of the dots, so one list comparison checks both how many were drawn and how each
// is faded.
QList<double> opacities(const KnowledgeCanvas::Drawing &drawing)
{
    QList<double> out;
    for (const auto &dot : drawing.dots)
        out.append(dot.opacity);
    return out;
}

TEST(KnowledgeCanvasDrawing, WithoutSelectionAllEdgesArePlainAndAllNodesFull)
{
    const auto drawing = KnowledgeCanvas::drawing(triangleAndTail(), {400, 300});
    EXPECT_EQ(lines(drawing.plain), 4);
    EXPECT_TRUE(drawing.lit.isEmpty());
    // Without a selection the plain edges are drawn at 0.22. Once something is selected they drop
    // to 0.07, so that the lit edges stand out.
    EXPECT_DOUBLE_EQ(drawing.plainOpacity, 0.22);
    EXPECT_EQ(opacities(drawing), (QList<double> {1, 1, 1, 1, 1}));
}

TEST(KnowledgeCanvasDrawing, SelectionLightsItsEdgesAndNeighbours)
{
    auto scene = triangleAndTail();
    scene.selected = u"c"_s;
    const auto drawing = KnowledgeCanvas::drawing(scene, {400, 300});
    EXPECT_EQ(lines(drawing.lit), 3); // b–c, c–a, c–d
    EXPECT_EQ(lines(drawing.plain), 1); // a–b
    EXPECT_DOUBLE_EQ(drawing.plainOpacity, 0.07);
    // a, b and d each share an edge with c and stay full; only e fades.
    EXPECT_EQ(opacities(drawing), (QList<double> {1, 1, 1, 1, 0.2}));
    // Stops on a wrong count, since the lines below index into the list.
    ASSERT_EQ(drawing.dots.size(), 5);
    EXPECT_TRUE(drawing.dots[2].ring);
    // c has degree 0 here and unselected would get 1.3 · 300 / 360, about 1.08, so 6 can only come
    // from the selection.
    EXPECT_EQ(drawing.dots[2].radius, 6);
    EXPECT_FALSE(drawing.dots[0].ring);
}

TEST(KnowledgeCanvasDrawing, SelectedNodeWithoutEdgesStandsAlone)
{
    auto scene = triangleAndTail();
    scene.selected = u"e"_s;
    const auto drawing = KnowledgeCanvas::drawing(scene, {400, 300});
    EXPECT_TRUE(drawing.lit.isEmpty());
    EXPECT_EQ(opacities(drawing), (QList<double> {0.2, 0.2, 0.2, 0.2, 1}));
    EXPECT_TRUE(drawing.dots[4].ring);
    EXPECT_EQ(drawing.dots[4].radius, 6);
}

TEST(KnowledgeCanvasDrawing, SelectionOfAnUnknownIdFadesEverything)
{
    auto scene = triangleAndTail();
    // An id without a node still counts as a selection. Nothing neighbours it, so all edges stay
    // in the plain path but at the thinner opacity, and no dot gets a ring.
    scene.selected = u"zz"_s;
    const auto drawing = KnowledgeCanvas::drawing(scene, {400, 300});
    EXPECT_TRUE(drawing.lit.isEmpty());
    EXPECT_EQ(lines(drawing.plain), 4);
    EXPECT_DOUBLE_EQ(drawing.plainOpacity, 0.07);
    EXPECT_EQ(opacities(drawing), (QList<double> {0.2, 0.2, 0.2, 0.2, 0.2}));
    for (const auto &dot : drawing.dots)
        EXPECT_FALSE(dot.ring);
}

TEST(KnowledgeCanvasDrawing, EdgesToNodesNotShownAreNotDrawn)
{
    auto scene = triangleAndTail();
    scene.nodes.removeLast(); // e
    scene.nodes.removeLast(); // d, hidden as the timeline would: c–d goes with it
    scene.edges.append(edge(u"a"_s, u"nowhere"_s));
    const auto drawing = KnowledgeCanvas::drawing(scene, {400, 300});
    // Only the triangle is left. The positions still hold d, so what decides whether an edge is
    // drawn is the list of nodes, not the presence of a position.
    EXPECT_EQ(lines(drawing.plain), 3);
    EXPECT_EQ(drawing.dots.size(), 3);
}

TEST(KnowledgeCanvasDrawing, NoNodesDrawNoEdges)
{
    auto scene = triangleAndTail();
    // Edges and positions stay filled, so the empty paths must come from the missing nodes.
    scene.nodes.clear();
    const auto drawing = KnowledgeCanvas::drawing(scene, {400, 300});
    EXPECT_TRUE(drawing.plain.isEmpty());
    EXPECT_TRUE(drawing.lit.isEmpty());
    EXPECT_TRUE(drawing.dots.isEmpty());
}

TEST(KnowledgeCanvasDrawing, WithoutPositionsEverythingSitsOnTheCentrePlusPan)
{
    auto scene = triangleAndTail();
    scene.positions.clear();
    scene.offset = {15, -10};
    const auto drawing = KnowledgeCanvas::drawing(scene, {400, 300});
    for (const auto &dot : drawing.dots)
        EXPECT_EQ(dot.centre, QPointF(215, 140));
    // Each line now starts and ends at the same point, so the box around them has no size.
    EXPECT_EQ(drawing.plain.boundingRect(), QRectF(215, 140, 0, 0));
}

TEST(KnowledgeCanvasDrawing, NodesOffTheCanvasAreSkippedButEdgesAcrossItStay)
{
    KnowledgeCanvas::Scene scene;
    // At zoom 4 on 400 × 300, x = ±0.5 lands 516 beyond the middle: both ends are off the canvas.
    scene.nodes = {node(u"west"_s), node(u"east"_s), node(u"far"_s)};
    scene.edges = {edge(u"west"_s, u"east"_s), edge(u"west"_s, u"far"_s)};
    scene.positions = {{u"west"_s, {-0.5, 0}}, {u"east"_s, {0.5, 0}}, {u"far"_s, {-0.5, 0.1}}};
    scene.zoom = 4;
    scene.selected = u"far"_s;
    const auto drawing = KnowledgeCanvas::drawing(scene, {400, 300});
    EXPECT_TRUE(drawing.dots.isEmpty());
    EXPECT_EQ(lines(drawing.plain), 1); // west–east crosses the canvas
    // west–far runs wholly left of the canvas: nothing of it would show, yet west is still lit.
    EXPECT_TRUE(drawing.lit.isEmpty());
    // Moves west to x = 200 - 516 + 600 = 284 and far to (284, 253.2), both on the canvas, while
    // east goes to 1316 and stays out. The west–far edge becomes visible with them.
    scene.offset = {600, 0};
    const auto panned = KnowledgeCanvas::drawing(scene, {400, 300});
    ASSERT_EQ(panned.dots.size(), 2);
    EXPECT_EQ(opacities(panned), (QList<double> {1, 1})); // west (a neighbour) and far
    EXPECT_EQ(lines(panned.lit), 1);
}

// The image starts fully transparent, so a pixel that painting leaves alone has alpha 0 and cannot
// pass for an opaque background.
QImage frame(const KnowledgeCanvas::Scene &scene, QSize size = {200, 150})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    KnowledgeCanvas::paint(painter, size, scene);
    return image;
}

TEST(KnowledgeCanvasPaint, NoNodesLeaveOnlyTheBackground)
{
    auto scene = triangleAndTail();
    scene.nodes.clear();
    const QImage image = frame(scene);
    // Read from the current skin, so the test follows the skin instead of pinning one colour.
    const QRgb shell = Skins::current().shell.resolve().rgba();
    // The assertion ends the test at the first wrong pixel; otherwise a wrong background could
    // report 30000 failures.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), shell) << x << "," << y;
    }
}

TEST(KnowledgeCanvasPaint, DrawsADotWhereTheNodeMapsTo)
{
    auto scene = triangleAndTail();
    // e has no edges, and the nearest line, c–a, passes at about x = 169 at e's height, so only
    // e's own dot can colour the pixel checked. The corner at (5, 5) is far from a, the node
    // nearest to it, at about (76, 56).
    const QImage image = frame(scene, {400, 360});
    const QRgb shell = Skins::current().shell.resolve().rgba();
    // e at (-0.2, 0.2) on 400 × 360: s = 309.6, so (138.08, 241.92), in the pixel at (138, 241).
    EXPECT_NE(image.pixel(138, 241), shell);
    EXPECT_EQ(image.pixel(5, 5), shell);
}

// Finds the most opaque pixel the button paints. Glyph edges are smoothed and partly transparent,
// so the maximum stands for the solid part of the label.
int strongestAlpha(GraphToolButton &button)
{
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The flags leave out the window background, which would otherwise add its own alpha and hide
    // the label's fading.
    button.render(&image, {}, {}, QWidget::DrawChildren);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    }
    return strongest;
}

TEST(GraphToolButtonPaint, PressedLabelFadesToAboutHalf)
{
    GraphToolButton button(u"magnifyingglass"_s);
    EXPECT_EQ(button.size(), QSize(40, 40));
    const int released = strongestAlpha(button);
    // Sets the pressed look directly, without a mouse event or a click.
    button.setDown(true);
    const int pressed = strongestAlpha(button);
    // Makes sure a label was painted at all, and keeps the division below away from zero.
    ASSERT_GT(released, 200);
    // With a released alpha of 255, pressed values from 136 to 145 pass.
    EXPECT_NEAR(double(pressed) / released, 0.55, 0.02);
}

} // namespace

} // namespace knowledge_canvas_test
