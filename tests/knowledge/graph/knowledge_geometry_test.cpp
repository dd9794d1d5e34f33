/*
 * Pins the layout that gives graph nodes their positions and the choice of colour for a node.
 * Small maps are checked by exact rules, larger generated ones by properties such as staying
 * inside the square and being centred, and one mixed map by its stored coordinates. Other tests
 * show that edge order, useless edges and the calling thread do not change the result. The colour
 * rows go through combinations of kind and status, and look up the expected tone only when the
 * test runs.
 */
#include <QHash>
#include <QPointF>
#include <QString>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kit/ink.h"
#include "kit/skins.h"
#include "knowledge/graph/knowledge_geometry.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace knowledge_geometry_test {

namespace {

using KnowledgeGeometry::Positions;

// In radians, about 137.5 degrees.
constexpr double golden = 2.399963229728653;

// Copies ids and links as given, without dropping repeats or checking that a link's ends exist.
// The tests of repeated ids depend on that.
KnowledgeMap mapOf(const QStringList &ids, const QList<std::pair<QString, QString>> &links = {})
{
    KnowledgeMap map;
    for (const QString &id : ids) {
        KnowledgeNode node;
        node.id = id;
        map.nodes.append(node);
    }
    for (const auto &[source, target] : links)
        map.edges.append(KnowledgeEdge {source, target, {}, {}});
    return map;
}

// A graph with the usual faults of a real reply: hubs, chains, loose nodes, repeated edges,
// edges to ids that are not nodes and self-links.
KnowledgeMap messyMap(int nodes)
{
    KnowledgeMap map;
    // The seed is fixed and the generator written out, so each run gets the same map; the
    // distributions in the standard library may differ between platforms.
    quint64 seed = 7;
    const auto next = [&seed](int below) {
        // Unsigned arithmetic, so the overflow wraps around by definition and is part of the
        // generator.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the upper bits, because the low bits of such a generator repeat after short
        // periods. `below` must be above zero, or the remainder would divide by zero.
        return int((seed >> 33) % quint64(below));
    };
    for (int i = 0; i < nodes; ++i) {
        KnowledgeNode node;
        node.id = u"n%1"_s.arg(i);
        map.nodes.append(node);
        // Links each node to an earlier one, which lets hubs and chains grow. The test for i > 0
        // keeps next() from being called with 0. Multiples of 11 start no link, but a later node
        // may still pick them.
        if (i > 0 && i % 11 != 0)
            map.edges.append(KnowledgeEdge {node.id, u"n%1"_s.arg(next(i)), {}, {}});
        // Self-links: in a map of 40 these are at n3, n20 and n37.
        if (i % 17 == 3)
            map.edges.append(KnowledgeEdge {node.id, node.id, {}, {}});
        // Edges to a missing node: in a map of 40 from n5 and n28. A map of 3 has neither kind.
        if (i % 23 == 5)
            map.edges.append(KnowledgeEdge {node.id, u"ghost"_s, {}, {}});
    }
    return map;
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

void expectNear(const Positions &actual, const Positions &expected, double tolerance)
{
    // Equal sizes and every expected id present together mean that both hold the same ids. A
    // failed assertion leaves only this helper, so the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        ASSERT_TRUE(actual.contains(it.key())) << it.key().toStdString();
        EXPECT_NEAR(actual.value(it.key()).x(), it.value().x(), tolerance) << it.key().toStdString();
        EXPECT_NEAR(actual.value(it.key()).y(), it.value().y(), tolerance) << it.key().toStdString();
    }
}

// ---- the small cases the layout must get exactly right

struct LayoutCase
{
    const char *name;
    KnowledgeMap map;
    // Gets the finished positions. An assertion that fails inside it ends the check, which is all
    // the test does.
    std::function<void(const Positions &)> check;
};
class LayoutRows : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(LayoutRows, PlaceTheGraph)
{
    GetParam().check(KnowledgeGeometry::layout(GetParam().map));
}

INSTANTIATE_TEST_SUITE_P(Rows, LayoutRows,
    testing::Values(LayoutCase {"empty", {}, [](const Positions &p) { EXPECT_TRUE(p.isEmpty()); }},
        LayoutCase {"oneNodeAtTheOrigin", mapOf({u"a"_s}),
            [](const Positions &p) {
                // Asserted first, since value() on a missing id returns the point (0, 0) and the
                // next line would pass without any node.
                ASSERT_EQ(p.size(), 1);
                EXPECT_EQ(p.value(u"a"_s), QPointF(0, 0));
            }},
        // One group settles near the spring's rest length, well below the smallest span: the
        // drawing is not blown up.
        LayoutCase {"twoLinkedStaySmallAndSymmetric", mapOf({u"a"_s, u"b"_s}, {{u"a"_s, u"b"_s}}),
            [](const Positions &p) {
                ASSERT_EQ(p.size(), 2);
                const QPointF a = p.value(u"a"_s);
                const QPointF b = p.value(u"b"_s);
                for (const QPointF &point : {a, b}) {
                    // Were the pair stretched to fill the square, its wider axis would reach 0.5.
                    EXPECT_LE(std::abs(point.x()), 0.25);
                    EXPECT_LE(std::abs(point.y()), 0.25);
                }
                EXPECT_NEAR(a.x(), -b.x(), 1e-12);
                EXPECT_NEAR(a.y(), -b.y(), 1e-12);
                // 28 over 80 is the spring's rest length as a share of the smallest span, 0.35.
                // The pair has to end up further apart than that.
                EXPECT_GT(distance(a, b), 28.0 / 80);
                EXPECT_LT(distance(a, b), 1.0);
            }},
        LayoutCase {"twoUnlinkedFillTheWidth", mapOf({u"a"_s, u"b"_s}),
            [](const Positions &p) {
                const QPointF a = p.value(u"a"_s);
                const QPointF b = p.value(u"b"_s);
                // Unlinked nodes are two groups: a takes the centre and b lies from it at the
                // golden angle. Its cosine, about -0.74, outweighs its sine, about 0.68, so b is
                // to the left and x is the wider axis that fills the square.
                EXPECT_DOUBLE_EQ(a.x(), 0.5);
                EXPECT_DOUBLE_EQ(b.x(), -0.5);
                EXPECT_NEAR(a.y(), -b.y(), 1e-12);
                EXPECT_NE(a.y(), 0.0);
            }},
        // The repeated node is a group of its own in the simulation, but only the first is returned.
        LayoutCase {"repeatedIdKeepsTheFirstNode", mapOf({u"a"_s, u"a"_s}),
            [](const Positions &p) {
                ASSERT_EQ(p.size(), 1);
                // The first node lands at 0.5 and the second at -0.5, as with the two unlinked
                // nodes above, so the sign shows which of them was kept.
                EXPECT_DOUBLE_EQ(p.value(u"a"_s).x(), 0.5);
            }},
        LayoutCase {"everyDistinctIdOnce", mapOf({u"a"_s, u"b"_s, u"a"_s, u"c"_s}, {{u"a"_s, u"b"_s}}),
            [](const Positions &p) {
                EXPECT_EQ(p.size(), 3);
                EXPECT_TRUE(p.contains(u"c"_s));
            }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(KnowledgeLayout, EdgesToUnknownIdsAndSelfLinksChangeNothing)
{
    const KnowledgeMap plain = mapOf({u"a"_s, u"b"_s, u"c"_s}, {{u"a"_s, u"b"_s}});
    KnowledgeMap noisy = plain;
    // Put in front, so the useful edge is no longer the first one and a layout that depended on an
    // edge's index would change.
    noisy.edges.prepend(KnowledgeEdge {u"a"_s, u"a"_s, {}, {}});
    noisy.edges.append(KnowledgeEdge {u"c"_s, u"ghost"_s, {}, {}});
    noisy.edges.append(KnowledgeEdge {u"ghost"_s, u"b"_s, {}, {}});
    noisy.edges.append(KnowledgeEdge {u"c"_s, u"c"_s, {}, {}});
    EXPECT_EQ(KnowledgeGeometry::layout(noisy), KnowledgeGeometry::layout(plain));
}

// Groups of one size are placed by their smallest node, not by the order their edges came in.
TEST(KnowledgeLayout, EqualGroupsArePlacedBySmallestIndex)
{
    const QStringList ids {u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    const Positions forward = KnowledgeGeometry::layout(mapOf(ids, {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}));
    const Positions backward = KnowledgeGeometry::layout(mapOf(ids, {{u"c"_s, u"d"_s}, {u"a"_s, u"b"_s}}));
    expectNear(backward, forward, 1e-9);

    // Place 0 is the centre; place 1 lies from it at the golden angle.
    const QPointF first = (forward.value(u"a"_s) + forward.value(u"b"_s)) / 2;
    const QPointF second = (forward.value(u"c"_s) + forward.value(u"d"_s)) / 2;
    const QPointF towards = second - first;
    // Moving and evenly scaling the drawing keeps directions, so the angle can be read from the
    // finished positions. The tolerance is just under 3 degrees.
    EXPECT_NEAR(std::atan2(towards.y(), towards.x()), golden, 0.05);
}

TEST(KnowledgeLayout, SameMapSamePointsOnAnyThread)
{
    const KnowledgeMap map = messyMap(300);
    const Positions here = KnowledgeGeometry::layout(map);
    QFuture<Positions> elsewhere = QtConcurrent::run(&KnowledgeGeometry::layout, map);
    // result() waits for the other thread to finish.
    EXPECT_EQ(elsewhere.result(), here);
    // A further call on the first thread would show any state left behind by the earlier ones.
    EXPECT_EQ(KnowledgeGeometry::layout(map), here);
}

TEST(KnowledgeLayout, EveryPointInsideTheSquareAndCentred)
{
    // The map of 3 is a single connected group and stays small; the others have several groups and
    // are wide enough to fill the square.
    for (const int size : {3, 40, 300, 1500}) {
        const KnowledgeMap map = messyMap(size);
        const Positions points = KnowledgeGeometry::layout(map);
        ASSERT_EQ(points.size(), size);
        // The starting values lie outside the allowed range on the wrong side, so the first point
        // replaces them all.
        double minX = 1, maxX = -1, minY = 1, maxY = -1;
        for (const QPointF &point : points) {
            EXPECT_GE(point.x(), -0.5);
            EXPECT_LE(point.x(), 0.5);
            EXPECT_GE(point.y(), -0.5);
            EXPECT_LE(point.y(), 0.5);
            minX = std::min(minX, point.x());
            maxX = std::max(maxX, point.x());
            minY = std::min(minY, point.y());
            maxY = std::max(maxY, point.y());
        }
        // Centred means that the outermost points mirror each other, not that the average of all
        // points is zero.
        EXPECT_NEAR(minX + maxX, 0, 1e-9) << size;
        EXPECT_NEAR(minY + maxY, 0, 1e-9) << size;
        if (size >= 40) { // wider than the smallest span: the wider axis fills the square
            EXPECT_NEAR(std::max(maxX - minX, maxY - minY), 1.0, 1e-9) << size;
        }
    }
}

// A hub with a chain, a triangle and a loose node: pins the whole simulation, so a change in
// the forces, their order or the seeding shows here.
TEST(KnowledgeLayout, GoldenLayout)
{
    const KnowledgeMap map = mapOf(
        {u"hub"_s, u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s, u"c1"_s, u"t1"_s, u"t2"_s, u"t3"_s, u"alone"_s},
        {{u"hub"_s, u"p1"_s}, {u"hub"_s, u"p2"_s}, {u"p3"_s, u"hub"_s}, {u"hub"_s, u"p4"_s},
            {u"p4"_s, u"c1"_s}, {u"t1"_s, u"t2"_s}, {u"t2"_s, u"t3"_s}, {u"t3"_s, u"t1"_s}});
    // Three groups: the hub with its chain, the triangle and the loose node. The y axis is the
    // wider one, so t2 and alone sit at exactly 0.5 and -0.5, and as the outermost points in x
    // they mirror each other there too. New numbers belong here only when the layout is meant to
    // change.
    const Positions expected {{u"hub"_s, QPointF(0.159639717, 0.172939213)},
        {u"p1"_s, QPointF(0.107735519, 0.222307114)}, {u"p2"_s, QPointF(0.156125497, 0.083359259)},
        {u"p3"_s, QPointF(0.213790636, 0.219835575)}, {u"p4"_s, QPointF(0.112064460, 0.130344598)},
        {u"c1"_s, QPointF(0.209162720, 0.124030716)}, {u"t1"_s, QPointF(-0.146958974, 0.490354949)},
        {u"t2"_s, QPointF(-0.218030023, 0.500000000)}, {u"t3"_s, QPointF(-0.190847358, 0.433628141)},
        {u"alone"_s, QPointF(0.218030023, -0.500000000)}};
    expectNear(KnowledgeGeometry::layout(map), expected, 1e-6);
}

// ---- colours

struct ToneCase
{
    const char *name;
    QString kind;
    QString status;
    // A function instead of a tone, because the rows are built before any test body runs and a
    // tone stored then would not follow a later change of skin.
    std::function<Tone()> expected;
};
class ToneRows : public testing::TestWithParam<ToneCase>
{
};

TEST_P(ToneRows, ColourByKindAndStatus)
{
    EXPECT_EQ(KnowledgeGeometry::tone(GetParam().kind, GetParam().status), GetParam().expected());
}

// Wrapped in a function so that a row can name it without reading the skin yet; the same holds for
// accent2.
Tone accent()
{
    return Skins::current().accent;
}
Tone accent2()
{
    return Skins::current().accent2;
}

// The rows fix an order of precedence: a pattern is coloured by its status alone, then demoted
// turns any other kind pink, then the kind decides, and what is left is green. Candidate and
// established matter only for patterns: a candidate topic stays green and an established person
// keeps the second accent.
INSTANTIATE_TEST_SUITE_P(Rows, ToneRows,
    testing::Values(ToneCase {"establishedPattern", u"pattern"_s, u"established"_s, Ink::green},
        ToneCase {"candidatePattern", u"pattern"_s, u"candidate"_s, Ink::amber},
        // A pattern is never pink, even demoted.
        ToneCase {"demotedPattern", u"pattern"_s, u"demoted"_s, accent2},
        ToneCase {"patternOtherwise", u"pattern"_s, {}, accent2},
        ToneCase {"demotedPerson", u"person"_s, u"demoted"_s, Ink::pink},
        ToneCase {"demotedUnknownKind", {}, u"demoted"_s, Ink::pink},
        ToneCase {"person", u"person"_s, u"established"_s, accent2},
        // Exact comparison: a capital letter is another kind.
        ToneCase {"capitalPerson", u"Person"_s, {}, Ink::green},
        ToneCase {"organization", u"organization"_s, {}, accent},
        ToneCase {"organisation", u"organisation"_s, {}, accent},
        ToneCase {"event", u"event"_s, {}, Ink::amber}, ToneCase {"date", u"date"_s, {}, Ink::amber},
        ToneCase {"location", u"location"_s, {}, Ink::amber}, ToneCase {"skill", u"skill"_s, {}, accent},
        ToneCase {"demotedSkill", u"skill"_s, u"demoted"_s, Ink::pink},
        ToneCase {"emptyKind", {}, {}, Ink::green},
        ToneCase {"otherKind", u"topic"_s, u"candidate"_s, Ink::green}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace knowledge_geometry_test
