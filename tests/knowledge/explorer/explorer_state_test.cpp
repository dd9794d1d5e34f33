#include "knowledge/explorer/explorer_state.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

#include "core/lang.h"
#include "knowledge/graph/knowledge_canvas.h"
#include "knowledge/graph/knowledge_store.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace explorer_state_test {

namespace {

// An empty label falls back to the id, which keeps rows short where the label does not matter. An
// empty created makes the node undated.
KnowledgeNode node(
    const QString &id, const QString &created = {}, const QString &label = {}, const QString &kind = {})
{
    KnowledgeNode made;
    made.id = id;
    made.label = label.isEmpty() ? id : label;
    made.created = created;
    made.kind = kind;
    return made;
}

// The edge is filled by position, so these four values must keep the order of KnowledgeEdge's
// fields.
KnowledgeEdge edge(
    const QString &source, const QString &target, const QString &created = {}, const QString &label = {})
{
    return KnowledgeEdge {source, target, created, label};
}

KnowledgeMap mapOf(const QList<KnowledgeNode> &nodes, const QList<KnowledgeEdge> &edges)
{
    KnowledgeMap map;
    map.nodes = nodes;
    map.edges = edges;
    return map;
}

QStringList idsOf(const QList<KnowledgeNode> &nodes)
{
    QStringList ids;
    for (const KnowledgeNode &shown : nodes)
        ids.append(shown.id);
    return ids;
}

// Writes a link from a to b as a>b, so two links in opposite directions stay distinct. Dates and
// labels are left out.
QStringList endsOf(const QList<KnowledgeEdge> &edges)
{
    QStringList ends;
    for (const KnowledgeEdge &shown : edges)
        ends.append(shown.source + u'>' + shown.target);
    return ends;
}

// ---- plain text order

struct OrderCase
{
    const char *name;
    QString a;
    QString b;
    int expected;
};
class ExplorerOrder : public testing::TestWithParam<OrderCase>
{
};

TEST_P(ExplorerOrder, ComparesByCodePointsAfterComposition)
{
    const OrderCase &row = GetParam();
    const int got = ExplorerLists::compare(row.a, row.b);
    // compare() may return any negative or positive number, so it is reduced to its sign before
    // the check.
    EXPECT_EQ(got < 0 ? -1 : got > 0 ? 1 : 0, row.expected);
}

// Code points decide, without regard to case or language: Z (U+005A) comes before a (U+0061), and
// z (U+007A) before the Hebrew letter. In abovePlane the emoji's first UTF-16 unit is D83D, below
// FF21, while its code point 1F600 is above it, so a comparison by units would give the opposite
// sign.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerOrder,
    testing::Values(OrderCase {"capitalsFirst", u"Zeta"_s, u"alpha"_s, -1},
        OrderCase {"noCaseFolding", u"alpha"_s, u"Alpha"_s, 1},
        OrderCase {"prefixFirst", u"net"_s, u"network"_s, -1},
        OrderCase {"equal", u"2024-03-02"_s, u"2024-03-02"_s, 0},
        // U+00E9 and e + U+0301 are one text once composed.
        OrderCase {"composed", u"caf\u00e9"_s, u"cafe\u0301"_s, 0},
        // Past the first plane: UTF-16 units would put the emoji before U+FF21.
        OrderCase {"abovePlane", u"\uFF21"_s, u"\U0001F600"_s, -1},
        OrderCase {"hebrewAfterLatin", u"\u05D0"_s, u"z"_s, 1}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- dates and the day

struct DatesCase
{
    const char *name;
    KnowledgeSource source;
    KnowledgeMap map;
    QStringList expected;
};
class ExplorerDates : public testing::TestWithParam<DatesCase>
{
};

// The source decides where dates come from: memory reads them from the links, skills from the
// nodes.
TEST_P(ExplorerDates, ListDistinctSortedDatesOfTheSource)
{
    const DatesCase &row = GetParam();
    EXPECT_EQ(ExplorerLists::dates(row.map, row.source), row.expected);
}

// Nodes and links share no date, so reading the wrong half would show. One date stands twice among
// the nodes and another twice among the links to check that duplicates merge, and the undated node
// and link must add no entry.
const KnowledgeMap dated = mapOf({node(u"a"_s, u"2024-03-10"_s), node(u"b"_s, {}),
                                     node(u"c"_s, u"2024-03-02"_s), node(u"d"_s, u"2024-03-10"_s)},
    {edge(u"a"_s, u"b"_s, u"2024-03-05"_s), edge(u"b"_s, u"c"_s), edge(u"c"_s, u"a"_s, u"2024-03-01"_s),
        edge(u"a"_s, u"d"_s, u"2024-03-05"_s)});

// Dates are ordered as text, not as numbers: "10", "2024", "9", because 1 comes before 2 and 2
// before 9. Dates written as year-month-day with leading zeros fall into calendar order this way.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerDates,
    testing::Values(
        DatesCase {"memoryFromLinks", KnowledgeSource::Memory, dated, {u"2024-03-01"_s, u"2024-03-05"_s}},
        DatesCase {"skillsFromNodes", KnowledgeSource::Skills, dated, {u"2024-03-02"_s, u"2024-03-10"_s}},
        DatesCase {"noDates", KnowledgeSource::Memory, mapOf({node(u"a"_s)}, {edge(u"a"_s, u"a"_s)}), {}},
        DatesCase {"sortedAsText", KnowledgeSource::Skills,
            mapOf({node(u"a"_s, u"9"_s), node(u"b"_s, u"10"_s), node(u"c"_s, u"2024"_s)}, {}),
            {u"10"_s, u"2024"_s, u"9"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

struct DayCase
{
    const char *name;
    QStringList dates;
    // A double like the state's dayIndex(), so values between two dates have to be handled.
    double index;
    QString expected;
};
class ExplorerDay : public testing::TestWithParam<DayCase>
{
};

// The index is cut to its whole part and held inside the list: 1.9 reads entry 1, which is d2, and
// 7 reads the last entry, d3. Not-a-number gives the first date, and an empty list gives an empty
// text.
TEST_P(ExplorerDay, NamesADateForAnyIndex)
{
    EXPECT_EQ(ExplorerLists::day(GetParam().dates, GetParam().index), GetParam().expected);
}

const QStringList three {u"d1"_s, u"d2"_s, u"d3"_s};
INSTANTIATE_TEST_SUITE_P(Values, ExplorerDay,
    testing::Values(DayCase {"first", three, 0, u"d1"_s}, DayCase {"wholePart", three, 1.9, u"d2"_s},
        DayCase {"pastTheEnd", three, 7, u"d3"_s}, DayCase {"noDates", {}, 3, {}},
        DayCase {"notANumber", three, std::nan(""), u"d1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- visible nodes and links

struct VisibleCase
{
    const char *name;
    KnowledgeSource source;
    bool latest;
    // Left empty in the latest row, where no day limits what is shown.
    QString day;
    QStringList nodes;
    QStringList edges;
};
class ExplorerVisible : public testing::TestWithParam<VisibleCase>
{
};

// Made on 03-02, made on 03-10, undated; a link dated after the day between two nodes of the day,
// an undated link, and a link to an id no node has.
const KnowledgeMap growing = mapOf({node(u"early"_s, u"2024-03-02"_s), node(u"late"_s, u"2024-03-10"_s),
                                       node(u"undated"_s), node(u"first"_s, u"2024-03-01"_s)},
    {edge(u"early"_s, u"first"_s, u"2024-03-05"_s), edge(u"first"_s, u"early"_s),
        edge(u"early"_s, u"late"_s, u"2024-03-01"_s), edge(u"early"_s, u"ghost"_s, u"2024-03-01"_s),
        edge(u"undated"_s, u"early"_s, u"2024-03-01"_s)});

// On a day, a node is shown when it has a date no later than that day; undated nodes appear at
// latest. A link needs both ends among the shown nodes. For memory its own date must have come
// too, so an undated link waits for latest, while for skills the link's date is ignored.
TEST_P(ExplorerVisible, FollowTheDayAndTheSource)
{
    const VisibleCase &row = GetParam();
    // The links are filtered against this list, so both calls must get the same day and the same
    // latest flag.
    const QList<KnowledgeNode> shown = ExplorerLists::nodes(growing, row.latest, row.day);
    EXPECT_EQ(idsOf(shown), row.nodes);
    EXPECT_EQ(endsOf(ExplorerLists::edges(growing, row.source, shown, row.latest, row.day)), row.edges);
}

// On 03-02 both ends of early>first are shown, but the link is dated 03-05: memory hides it and
// skills show it. On 03-10 memory shows it too. The link to ghost appears in no row, not even at
// latest, because no node has that id.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerVisible,
    testing::Values(VisibleCase {"memoryOnADay", KnowledgeSource::Memory, false, u"2024-03-02"_s,
                        {u"early"_s, u"first"_s}, {}},
        VisibleCase {"skillsOnADay", KnowledgeSource::Skills, false, u"2024-03-02"_s,
            {u"early"_s, u"first"_s}, {u"early>first"_s, u"first>early"_s}},
        VisibleCase {"memoryLater", KnowledgeSource::Memory, false, u"2024-03-10"_s,
            {u"early"_s, u"late"_s, u"first"_s}, {u"early>first"_s, u"early>late"_s}},
        VisibleCase {"latest", KnowledgeSource::Memory, true, {},
            {u"early"_s, u"late"_s, u"undated"_s, u"first"_s},
            {u"early>first"_s, u"first>early"_s, u"early>late"_s, u"undated>early"_s}},
        VisibleCase {"beforeEverything", KnowledgeSource::Skills, false, u"2024-02-01"_s, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the picked node and its neighbours

struct NeighborCase
{
    const char *name;
    QList<KnowledgeNode> nodes;
    QList<KnowledgeEdge> edges;
    QString selected;
    QStringList expected;
};
class ExplorerNeighbors : public testing::TestWithParam<NeighborCase>
{
};

// Neighbours are found through the links passed in, whichever way they point, and sorted by label
// with capitals first.
TEST_P(ExplorerNeighbors, AreOrderedByLabelAndStable)
{
    const NeighborCase &row = GetParam();
    EXPECT_EQ(idsOf(ExplorerLists::neighbors(row.nodes, row.edges, row.selected)), row.expected);
}

// In equalLabelsKeepMapOrder the links name "one" first but the nodes list "two" first, and the
// nodes decide. A link from s to itself makes s its own neighbour, two links to the same node list
// it once, and with nothing selected the list is empty.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerNeighbors,
    testing::Values(NeighborCase {"capitalsBeforeSmall",
                        {node(u"s"_s), node(u"b"_s, {}, u"beta"_s), node(u"A"_s, {}, u"Alpha"_s),
                            node(u"a"_s, {}, u"alpha"_s)},
                        {edge(u"s"_s, u"b"_s), edge(u"A"_s, u"s"_s), edge(u"s"_s, u"a"_s)}, u"s"_s,
                        {u"A"_s, u"a"_s, u"b"_s}},
        NeighborCase {"equalLabelsKeepMapOrder",
            {node(u"s"_s), node(u"two"_s, {}, u"same"_s), node(u"one"_s, {}, u"same"_s)},
            {edge(u"s"_s, u"one"_s), edge(u"s"_s, u"two"_s)}, u"s"_s, {u"two"_s, u"one"_s}},
        NeighborCase {"selfLink", {node(u"s"_s), node(u"t"_s)}, {edge(u"s"_s, u"s"_s), edge(u"t"_s, u"s"_s)},
            u"s"_s, {u"s"_s, u"t"_s}},
        NeighborCase {"twoLinksOneNeighbour", {node(u"s"_s), node(u"t"_s)},
            {edge(u"s"_s, u"t"_s), edge(u"t"_s, u"s"_s)}, u"s"_s, {u"t"_s}},
        NeighborCase {"onlyShownLinks", {node(u"s"_s), node(u"t"_s), node(u"u"_s)}, {edge(u"s"_s, u"t"_s)},
            u"s"_s, {u"t"_s}},
        NeighborCase {"nothingSelected", {node(u"s"_s), node(u"t"_s)}, {edge(u"s"_s, u"t"_s)}, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ExplorerLists, RelationIsTheFirstJoiningLinkEitherWay)
{
    // The first link touches s but not t and is passed over. Both others join the pair, so the
    // earlier one gives the text whichever end was selected; swapping them would change the answer
    // to "employs".
    const QList<KnowledgeEdge> edges {edge(u"x"_s, u"s"_s, {}, u"unrelated"_s),
        edge(u"t"_s, u"s"_s, {}, u"works at"_s), edge(u"s"_s, u"t"_s, {}, u"employs"_s)};
    EXPECT_EQ(ExplorerLists::relation(edges, u"s"_s, u"t"_s), u"works at"_s);
    EXPECT_EQ(ExplorerLists::relation(edges, u"s"_s, u"u"_s), QString());
}

// ---- the hit test

struct HitCase
{
    const char *name;
    QList<KnowledgeNode> nodes;
    KnowledgeGeometry::Positions positions;
    QSizeF area;
    double zoom;
    QPointF offset;
    QPointF at;
    // An index into nodes, so 0 is a hit on the first node and a miss needs the empty optional.
    std::optional<qsizetype> expected;
};
class ExplorerHit : public testing::TestWithParam<HitCase>
{
};

// The reach is measured in screen points after zoom and pan, and a node exactly 24 points away is
// already a miss.
TEST_P(ExplorerHit, SelectsTheNearestNodeWithin24Points)
{
    const HitCase &row = GetParam();
    EXPECT_EQ(
        ExplorerView::hit(row.nodes, row.positions, row.area, row.zoom, row.offset, row.at), row.expected);
}

// On a 1000 × 1000 area at zoom 1 the layout's unit is 860 points; (0, 0) is drawn at (500, 500).
const QSizeF square(1000, 1000);
// b lies on the same spot as a to force a tie. c is drawn at x 586, since 500 + 0.1 × 860 = 586. A
// node missing from this map, like "lost" below, is placed at the centre.
const KnowledgeGeometry::Positions centre {
    {u"a"_s, QPointF(0, 0)}, {u"b"_s, QPointF(0, 0)}, {u"c"_s, QPointF(0.1, 0)}};

// The diagonal tap is 16 and 17 points off, about 23.3 in a straight line, so it hits. In
// nearestWins the tap at 580 is 6 points from c and 80 from a. In panAndZoom c lies at 500 + 0.1 ×
// 860 × 2 - 100 = 572 across and at 500 + 40 = 540 down, exactly under the tap.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerHit,
    testing::Values(HitCase {"justInside", {node(u"a"_s)}, centre, square, 1, {}, {523.9, 500}, 0},
        HitCase {"exactly24", {node(u"a"_s)}, centre, square, 1, {}, {524, 500}, std::nullopt},
        HitCase {"diagonal", {node(u"a"_s)}, centre, square, 1, {}, {516, 517}, 0},
        HitCase {"tieToTheEarlier", {node(u"b"_s), node(u"a"_s)}, centre, square, 1, {}, {505, 500}, 0},
        HitCase {"nearestWins", {node(u"a"_s), node(u"c"_s)}, centre, square, 1, {}, {580, 500}, 1},
        HitCase {"noPositionIsTheCentre", {node(u"lost"_s)}, centre, square, 1, {30, 0}, {530, 510}, 0},
        HitCase {"panAndZoom", {node(u"c"_s)}, centre, square, 2, {-100, 40}, {572, 540}, 0},
        HitCase {"noNodes", {}, centre, square, 1, {}, {500, 500}, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ExplorerView, NodeOutsideTheDrawnAreaIsStillHit)
{
    // (0.5, 0) on a 200 × 200 area is drawn at x 186; panned by 35 it sits at 221, beyond the
    // 20 points the canvas draws past its edge.
    const KnowledgeGeometry::Positions positions {{u"edge"_s, QPointF(0.5, 0)}};
    const QSizeF area(200, 200);
    const QPointF offset(35, 0);
    const QPointF at = KnowledgeCanvas::place(positions, u"edge"_s, area, 1, offset);
    // These two assertions hold the setup in place: if the placement or the drawn margin changed,
    // the node might be drawn after all and the check below would prove nothing.
    ASSERT_NEAR(at.x(), 221, 1e-9);
    ASSERT_FALSE(KnowledgeCanvas::shown(at, area));
    // The tap at x 199 lies inside the area and 22 points from the node at 221, so it is within
    // reach although the node itself is not drawn.
    EXPECT_EQ(ExplorerView::hit({node(u"edge"_s)}, positions, area, 1, offset, {199, 100}), 0);
}

// ---- zoom

struct ZoomCase
{
    const char *name;
    std::function<void(ExplorerState &)> act;
    double expected;
};
class ExplorerZoom : public testing::TestWithParam<ZoomCase>
{
};

TEST_P(ExplorerZoom, StaysWithinHalfToEight)
{
    // Zoom needs no graph, so the store stays unloaded. It is declared before the state, which
    // keeps a pointer to it, and is therefore destroyed after it.
    KnowledgeStore store(KnowledgeSource::Memory);
    ExplorerState state(&store);
    GetParam().act(state);
    EXPECT_DOUBLE_EQ(state.zoom(), GetParam().expected);
    // With no pinch in progress the shown zoom and the committed one must agree.
    EXPECT_DOUBLE_EQ(state.shownZoom(), GetParam().expected);
}

// Works on a fresh state, where the zoom is 1 and a pinch by some factor therefore ends at that
// very zoom.
void zoomTo(ExplorerState &state, double zoom)
{
    state.pinchEnded(zoom);
}

// One step in multiplies by 1.5: two steps from 1 give 2.25, and a step from 6 would give 9 and
// stops at 8. A step out from 0.6 would pass the lower bound and stops at 0.5.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerZoom,
    testing::Values(ZoomCase {"pinchOf20", [](ExplorerState &s) { s.pinchEnded(20); }, 8},
        ZoomCase {"pinchToNothing", [](ExplorerState &s) { s.pinchEnded(0.01); }, 0.5},
        ZoomCase {"inFrom6",
            [](ExplorerState &s) {
                zoomTo(s, 6);
                s.zoomIn();
            },
            8},
        ZoomCase {"outFrom06",
            [](ExplorerState &s) {
                zoomTo(s, 0.6);
                s.zoomOut();
            },
            0.5},
        ZoomCase {"inTwice",
            [](ExplorerState &s) {
                s.zoomIn();
                s.zoomIn();
            },
            2.25},
        ZoomCase {"fit",
            [](ExplorerState &s) {
                s.zoomIn();
                s.dragEnded({40, -30});
                s.fit();
            },
            1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ExplorerView, PinchInProgressIsShownClamped)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    ExplorerState state(&store);
    // Every step of a pinch to 20: the display never passes 8, and the end commits 8.
    for (double factor = 1; factor <= 20; factor += 0.5) {
        state.pinchMoved(factor);
        ASSERT_LE(state.shownZoom(), 8.0) << factor;
        // A pinch in progress changes just what is shown; the committed zoom waits for the end of
        // the gesture.
        ASSERT_DOUBLE_EQ(state.zoom(), 1.0);
    }
    state.pinchEnded(20);
    EXPECT_DOUBLE_EQ(state.zoom(), 8.0);
    // The factor has to return to 1 at the end, or it would be applied a second time on top of the
    // zoom just committed.
    EXPECT_DOUBLE_EQ(state.pinch(), 1.0);
}

TEST(ExplorerView, DragPansByItsTranslationWithoutBounds)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    ExplorerState state(&store);
    // A drag in progress moves the shown offset and leaves the committed one alone.
    state.dragMoved({30, 40});
    EXPECT_EQ(state.shownOffset(), QPointF(30, 40));
    EXPECT_EQ(state.offset(), QPointF());
    // Each finished drag adds its own translation: 5000 + 10 and -7000 + 10 give (5010, -6990).
    // The (30, 40) from the move above is not added, because the end of a drag carries the whole
    // translation.
    state.dragEnded({5000, -7000});
    state.dragEnded({10, 10});
    EXPECT_EQ(state.offset(), QPointF(5010, -6990));
    EXPECT_EQ(state.shownOffset(), state.offset());
}

// ---- texts

struct TextCase
{
    const char *name;
    L::Language language;
    // A function and not a string, so that the text is made after the test has set the language. A
    // finished string would keep the language that was current when the table was built.
    std::function<QString()> text;
    QString expected;
};
class ExplorerTexts : public testing::TestWithParam<TextCase>
{
protected:
    // The current language is shared by the whole process, so it goes back to English for the
    // tests that follow.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(ExplorerTexts, ReadInTheInterfaceLanguage)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(GetParam().text(), GetParam().expected);
}

// Makes a map that says it was cut short. The total stands for the full graph and is independent
// of the nodes held, of which there are none here.
KnowledgeMap truncatedMap(qint64 total)
{
    KnowledgeMap map;
    map.truncated = true;
    map.totalNodes = total;
    return map;
}

// The overview rows read the optional without a check, which holds because truncatedMap() sets the
// flag that produces the line. Numbers stay plain digits in Russian too: 12000 has no separator.
// The empty graph has two messages: false points to the Memory page, while true and a missing
// value both speak of connections still to come.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerTexts,
    testing::Values(TextCase {"countsEn", L::Language::En, [] { return ExplorerView::countsLine(12, 30); },
                        u"12 nodes · 30 links"_s},
        TextCase {"countsHe", L::Language::He, [] { return ExplorerView::countsLine(12, 30); },
            u"12 צמתים · 30 קשרים"_s},
        TextCase {"countsRu", L::Language::Ru, [] { return ExplorerView::countsLine(1234, 0); },
            u"1234 узлов · 0 связей"_s},
        TextCase {"overviewEn", L::Language::En,
            [] { return *ExplorerView::overviewLine(truncatedMap(731)); },
            u"Overview of 731. Search reaches the full graph."_s},
        TextCase {"overviewPlainDigits", L::Language::Ru,
            [] { return *ExplorerView::overviewLine(truncatedMap(12000)); },
            u"Обзор из 12000. Поиск по всему графу."_s},
        TextCase {"overviewHe", L::Language::He,
            [] { return *ExplorerView::overviewLine(truncatedMap(731)); },
            u"תצוגה חלקית מתוך 731. חיפוש בכל הגרף."_s},
        TextCase {"emptyNoGraphView", L::Language::En, [] { return ExplorerView::emptyDescription(false); },
            u"This account uses memory search, available on the Memory page."_s},
        TextCase {"emptyAbsent", L::Language::En, [] { return ExplorerView::emptyDescription(std::nullopt); },
            u"Connections appear as this account learns."_s},
        TextCase {"emptyAvailableRu", L::Language::Ru, [] { return ExplorerView::emptyDescription(true); },
            u"Связи появятся по мере обучения аккаунта."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ExplorerView, WholeMapHasNoOverviewLine)
{
    KnowledgeMap map;
    // The total is set on purpose: the line depends on the truncated flag, left at its default
    // here, and not on the count.
    map.totalNodes = 731;
    EXPECT_EQ(ExplorerView::overviewLine(map), std::nullopt);
}

struct ActionCase
{
    const char *name;
    KnowledgeSource source;
    QString kind;
    ExplorerView::Action expected;
};
class ExplorerAction : public testing::TestWithParam<ActionCase>
{
};

TEST_P(ExplorerAction, OffersAtMostOneAction)
{
    const ActionCase &row = GetParam();
    EXPECT_EQ(ExplorerView::action(row.source, node(u"n"_s, {}, {}, row.kind)), row.expected);
}

// For skills the kind must be exactly "skill", small letters included. For memory the source
// decides, so even a node of kind "skill" offers its connections and not the skill.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerAction,
    testing::Values(
        ActionCase {"skill", KnowledgeSource::Skills, u"skill"_s, ExplorerView::Action::OpenSkill},
        ActionCase {"capitalSkill", KnowledgeSource::Skills, u"Skill"_s, ExplorerView::Action::None},
        ActionCase {"pattern", KnowledgeSource::Skills, u"pattern"_s, ExplorerView::Action::None},
        ActionCase {
            "memorySkill", KnowledgeSource::Memory, u"skill"_s, ExplorerView::Action::ExploreConnections},
        ActionCase {
            "memoryPerson", KnowledgeSource::Memory, u"person"_s, ExplorerView::Action::ExploreConnections}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the state on a loaded store

const QString mapPath = u"webapi/memory/map"_s;

// The label equals the id, so lists sorted by label can be checked by their ids. An empty created
// leaves the node undated.
QJsonObject nodeJson(const QString &id, const QString &created, const QString &kind = u"person"_s)
{
    return {{u"id"_s, id}, {u"label"_s, id}, {u"kind"_s, kind}, {u"created"_s, created}};
}

QJsonObject edgeJson(const QString &source, const QString &target, const QString &created)
{
    return {{u"source"_s, source}, {u"target"_s, target}, {u"created"_s, created}};
}

// Three dates: "ann" and "bob" from the first, "cat" from the second, "dan" undated.
QByteArray threeDays()
{
    // The store's source is memory, so the dates come from the links: 2024-01-03 counts although
    // no node carries it, and slide(2) reaches it. "dan" has no date and therefore appears only at
    // Latest.
    const QJsonArray nodes {nodeJson(u"ann"_s, u"2024-01-01"_s), nodeJson(u"bob"_s, u"2024-01-01"_s),
        nodeJson(u"cat"_s, u"2024-01-02"_s), nodeJson(u"dan"_s, {})};
    const QJsonArray edges {edgeJson(u"ann"_s, u"bob"_s, u"2024-01-01"_s),
        edgeJson(u"bob"_s, u"cat"_s, u"2024-01-02"_s), edgeJson(u"cat"_s, u"dan"_s, u"2024-01-03"_s)};
    return QJsonDocument(QJsonObject {{u"nodes"_s, nodes}, {u"edges"_s, edges}})
        .toJson(QJsonDocument::Compact);
}

class ExplorerStateTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The last argument limits this reply to one request, which is why a test that loads the
        // graph again scripts it again.
        standin().answer(mapPath, 200, threeDays(), "application/json", 1);
        run(store.load({}));
        // A fatal failure in SetUp() keeps the test body from running, so the tests can count on
        // these four nodes.
        ASSERT_EQ(store.map().nodes.size(), 4);
    }
    void TearDown() override
    {
        // Loads started by the state end before the stand-in goes.
        waitUntil([this] { return !store.loading(); });
        SignedInTest::TearDown();
    }

    // Runs what the last action queued: its reactions, and nothing else due later.
    void react(ExplorerState &state) { QCoreApplication::sendPostedEvents(&state, QEvent::MetaCall); }

    // Places the node with the zoom and offset now shown, so the point is good until the view or
    // the positions change. A tap there must be given the same area.
    QPointF screenOf(const ExplorerState &state, const QString &id) const
    {
        return KnowledgeCanvas::place(store.positions(), id, area, state.shownZoom(), state.shownOffset());
    }

    // Belongs to the fixture and so outlives the states, which are locals of the tests and point
    // to it.
    KnowledgeStore store {KnowledgeSource::Memory};
    const QSizeF area {800, 600};
};

TEST_F(ExplorerStateTest, ChoosingAResultThatIsNotLoadedLosesTheSelectionOnlyWhenTheDayMoved)
{
    struct Row
    {
        const char *name;
        std::function<void(ExplorerState &)> before;
        QString expected;
    };
    const Row rows[] {
        // reset() keeps dayIndex at 0: nothing reacts, the label stays selected for the new graph.
        {"day0", [](ExplorerState &) {}, u"Tel Aviv"_s},
        // At Latest after "Latest": reset() moves the day to 0, and the reaction, after choose(),
        // finds no such node and clears the label.
        {"latestPressed", [](ExplorerState &s) { s.showLatest(); }, QString()},
        {"onADate", [](ExplorerState &s) { s.slide(1); }, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ExplorerState state(&store);
        row.before(state);
        // Runs the reaction to the preparation first, so that whatever reacts later comes from
        // choose() alone.
        react(state);
        const int asked = standin().count(mapPath);
        state.choose(u"Tel Aviv"_s);
        // Inside the action the reaction has not run.
        EXPECT_EQ(state.selected(), u"Tel Aviv"_s);
        EXPECT_TRUE(state.latest());
        EXPECT_DOUBLE_EQ(state.dayIndex(), 0);
        // The new graph has been asked for but has not arrived, so the reaction run next still
        // looks for the label among the old nodes.
        EXPECT_TRUE(store.loading());
        react(state);
        EXPECT_EQ(state.selected(), row.expected);
        ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
        EXPECT_EQ(standin().count(mapPath), asked + 1);
        EXPECT_EQ(store.focus(), u"Tel Aviv"_s);
        // The choice left the store on another graph. The one with three dates is loaded again, so
        // the next row finds its days and does not find Tel Aviv loaded.
        standin().answer(mapPath, 200, threeDays(), "application/json", 1);
        run(store.load({}));
    }
}

TEST_F(ExplorerStateTest, ChoosingALoadedNodeSelectsItAndLoadsNothing)
{
    ExplorerState state(&store);
    state.slide(1);
    state.setQuery(u"ca"_s);
    state.setSearching(true);
    react(state);
    const int asked = standin().count(mapPath);
    state.choose(u"cat"_s);
    // Runs the queued reactions before the checks, so a selection dropped by one of them would
    // show.
    react(state);
    EXPECT_EQ(state.selected(), u"cat"_s);
    EXPECT_TRUE(state.query().isEmpty());
    EXPECT_FALSE(state.searching());
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(standin().count(mapPath), asked);
}

TEST_F(ExplorerStateTest, ResetReturnsTheViewAndLeavesStoreSearchAndSkill)
{
    // Day, zoom, offset and selection are moved off their starting values first, so a part that
    // reset() left alone would be noticed. Query, results and the store's focus are set apart from
    // the view and must come through unchanged.
    ExplorerState state(&store);
    state.setQuery(u"bo"_s);
    state.setResults({u"bob"_s}, false);
    state.slide(2);
    state.pinchEnded(3);
    state.dragEnded({12, 34});
    state.selectNeighbor(u"bob"_s);
    const QString focus = store.focus();
    // No react() follows: the values below are those reset() sets itself, before any reaction to
    // the moved day.
    state.reset();
    EXPECT_TRUE(state.latest());
    EXPECT_FALSE(state.playing());
    EXPECT_DOUBLE_EQ(state.dayIndex(), 0);
    EXPECT_DOUBLE_EQ(state.zoom(), 1);
    EXPECT_EQ(state.offset(), QPointF());
    EXPECT_TRUE(state.selected().isEmpty());
    EXPECT_EQ(state.query(), u"bo"_s);
    EXPECT_EQ(state.results(), QStringList {u"bob"_s});
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.focus(), focus);
}

TEST_F(ExplorerStateTest, TapSelectsAndStopsPlaybackEmptySpaceOnlyClears)
{
    ExplorerState state(&store);
    state.playPause(); // at the first date: ann and bob shown
    ASSERT_TRUE(state.playing());
    state.setSearching(true);
    const QPointF ann = screenOf(state, u"ann"_s);
    const QPointF bob = screenOf(state, u"bob"_s);
    // The tap lands on ann's side of her, away from bob.
    const QPointF away = ann + (ann - bob) / std::hypot(ann.x() - bob.x(), ann.y() - bob.y()) * 20;
    // The point is ann's place plus a step of 20 points, inside the reach of 24. Stepping away
    // from bob keeps him the farther of the two however the layout placed them.
    state.tap(away, area);
    EXPECT_EQ(state.selected(), u"ann"_s);
    EXPECT_FALSE(state.playing());
    EXPECT_FALSE(state.searching());

    // Playback starts again because the first tap stopped it, and the tap on empty space is
    // expected to leave it running.
    state.playPause();
    ASSERT_TRUE(state.playing());
    // Gives the next tap a selection to clear. Selecting a neighbour does not stop playback
    // either, or the last check would fail.
    state.selectNeighbor(u"bob"_s);
    state.tap(ann + (ann - bob) * 10 + QPointF(500, 500), area);
    EXPECT_TRUE(state.selected().isEmpty());
    EXPECT_TRUE(state.playing());
}

TEST_F(ExplorerStateTest, NodeListRowSelectsStopsAndCloses)
{
    ExplorerState state(&store);
    // Sliding to index 0 still picks a day: it turns Latest off, so "cat" and "dan" are missing
    // from the list below.
    state.slide(0);
    state.zoomIn();
    state.browseNodes();
    EXPECT_TRUE(state.showList());
    // The first date shows ann and bob, by label.
    EXPECT_EQ(idsOf(state.listed()), (QStringList {u"ann"_s, u"bob"_s}));
    state.chooseListed(u"bob"_s);
    EXPECT_EQ(state.selected(), u"bob"_s);
    EXPECT_FALSE(state.showList());
    EXPECT_FALSE(state.playing());
    // Zoom and day stay as they were, unlike after choosing a result that is not loaded, which
    // starts the view over.
    EXPECT_DOUBLE_EQ(state.zoom(), 1.5);
    EXPECT_FALSE(state.latest());
}

TEST_F(ExplorerStateTest, ExploreConnectionsResetsKeepsTheNodeAndLoadsAroundItsId)
{
    ExplorerState state(&store);
    state.slide(2);
    // Runs the reaction to the slide before the node is selected, so the later react() deals with
    // the move made by exploreConnections().
    react(state);
    state.zoomIn();
    state.selectNeighbor(u"cat"_s);
    ASSERT_EQ(state.action(), ExplorerView::Action::ExploreConnections);
    state.exploreConnections();
    EXPECT_EQ(state.selected(), u"cat"_s);
    EXPECT_TRUE(state.latest());
    EXPECT_DOUBLE_EQ(state.zoom(), 1);
    react(state);
    // At Latest the node is shown, so the day's reaction keeps it.
    EXPECT_EQ(state.selected(), u"cat"_s);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    // A load around a node names it in the label parameter of the map request.
    EXPECT_EQ(standin().last(mapPath).queryItem(u"label"_s), u"cat"_s);
    EXPECT_TRUE(state.wholeGraphShown());
}

TEST_F(ExplorerStateTest, ContentFollowsTheStore)
{
    ExplorerState state(&store);
    EXPECT_EQ(state.content(), ExplorerState::Content::Graph);
    // Unlike the single replies elsewhere, this failure stays in force until clearScripts().
    standin().answer(mapPath, 500, R"({"detail":"no"})", "application/json", -1);
    state.retry();
    // The state reads the store directly: a load in progress wins over the graph still held, with
    // no events run in between.
    EXPECT_EQ(state.content(), ExplorerState::Content::Loading);
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }, patientMs));
    // The failure wins over the graph the store still holds.
    EXPECT_EQ(state.content(), ExplorerState::Content::Failed);
    // A failed load keeps the earlier nodes, so the map alone cannot tell whether the last load
    // succeeded.
    EXPECT_EQ(store.map().nodes.size(), 4);
    // Without this the scripted failure could still answer the second retry.
    standin().clearScripts();
    standin().answer(mapPath, 200, R"({"nodes":[],"edges":[],"graph_available":false})");
    state.retry();
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    EXPECT_EQ(state.content(), ExplorerState::Content::Empty);
}

} // namespace

} // namespace explorer_state_test
