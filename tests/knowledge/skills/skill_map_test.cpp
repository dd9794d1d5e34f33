/*
 * Checks the bubble map of skill clusters, mostly through its static functions and at the end
 * through the live widget. The layout functions turn patterns into bubbles: a spiral of clusters,
 * or a star of one cluster's members. Fitting then scales the bubbles into the canvas, and
 * spreading decides which of them carry a label. Since the tests see only fitted results, many
 * work out the scale from a bubble whose unfitted radius is known and divide by it. Hit testing
 * and taps go the other way, from a screen point back to a bubble. The widget tests send real
 * mouse, gesture and wheel events and follow the zoom and the open cluster.
 */
#include "knowledge/skills/skill_map.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace skill_map_test {

namespace {

using Bubble = ClusterMap::Bubble;
using Tap = ClusterMap::Tap;

// Half of it, less the 16-point margin, gives 184 across and 144 down, the two numbers that most
// of the expected scales below are made from.
const QSizeF canvas(400, 320);
const QPointF middleOfCanvas(200, 160);
constexpr double pi = std::numbers::pi;

// An empty title is replaced by "Cluster " and the id, so a test that needs an untitled cluster
// has to clear the title afterwards.
SkillPattern pattern(
    const QString &id, qint64 memberCount, const QString &status = {}, const QString &title = {})
{
    SkillPattern made;
    made.id = id;
    made.title = title.isEmpty() ? u"Cluster "_s + id : title;
    made.status = status;
    made.memberCount = memberCount;
    return made;
}

// Keeps memberCount and the member list in step, with ids m0, m1 and so on that the tests use to
// recognise positions.
SkillPattern withMembers(int count, const QString &id = u"c"_s)
{
    SkillPattern made = pattern(id, count);
    for (int i = 0; i < count; ++i)
        made.members.append(u"m%1"_s.arg(i));
    return made;
}

SkillsOverview::Node node(const QString &id, const QString &label, qint64 reuse, const QString &status = {})
{
    SkillsOverview::Node made;
    made.id = id;
    made.label = label;
    made.reuse = reuse;
    made.status = status;
    return made;
}

// Leaves skill and named at their defaults; tests that need a member bubble or a label already
// marked set those themselves.
Bubble bubble(const QString &id, QPointF center, double radius, const QString &label = u"Label"_s)
{
    Bubble made;
    made.id = id;
    made.label = label;
    made.center = center;
    made.radius = radius;
    return made;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// An angle brought into [0, 2π).
double turned(double angle)
{
    // fmod keeps the sign of the angle, so a negative result is moved up by one turn: -π/2 becomes
    // 3π/2.
    const double whole = std::fmod(angle, 2 * pi);
    return whole < 0 ? whole + 2 * pi : whole;
}

// What a reader must never see: two labels that touch or crowd, or one outside the canvas.
void expectLabelsApart(const QList<Bubble> &bubbles, const QSizeF &size)
{
    // Holds the labels passed so far, so each new one is compared with all before it and every
    // pair is looked at once.
    QList<QRectF> boxes;
    for (const Bubble &shown : bubbles) {
        EXPECT_TRUE(std::isfinite(shown.center.x()) && std::isfinite(shown.center.y()))
            << shown.id.toStdString();
        // Fitting may shrink a circle, but not below a radius of 3, where it would be hard to see.
        EXPECT_TRUE(std::isfinite(shown.radius) && shown.radius >= 3) << shown.id.toStdString();
        // Circles without a label may overlap freely; only the labels have to keep apart.
        if (!shown.named)
            continue;
        const QRectF box = ClusterMap::labelBox(shown, size.width()).box;
        EXPECT_GE(box.top(), 0);
        EXPECT_LE(box.bottom(), size.height());
        for (const QRectF &other : std::as_const(boxes)) {
            // Growing one box by 3 on each side and then asking for no overlap demands a gap of 3
            // between the two.
            EXPECT_FALSE(box.adjusted(-3, -3, 3, 3).intersects(other));
            // A second rule beside the gap: two short labels can be well clear of each other and
            // still look crowded, so their centres must be 58 apart too.
            EXPECT_GE(distance(box.center(), other.center()), 58);
        }
        boxes.append(box);
    }
}

qsizetype namedCount(const QList<Bubble> &bubbles)
{
    return std::count_if(bubbles.cbegin(), bubbles.cend(), [](const Bubble &b) { return b.named; });
}

// ---- the star's rings

struct RingCase
{
    const char *name;
    int members;
    // How many members belong on the inner ring; the others go to the outer one.
    int inner;
};

class ClusterMapStar : public testing::TestWithParam<RingCase>
{
};

TEST_P(ClusterMapStar, MembersOnOneOrTwoRingsAroundTheMiddle)
{
    const RingCase &row = GetParam();
    const QList<Bubble> bubbles = ClusterMap::star(withMembers(row.members), {}, canvas);
    ASSERT_EQ(bubbles.size(), row.members + 1);
    const Bubble &middle = bubbles.first();
    // The middle comes first in the list, and its id is the cluster's with "p:" in front. The tap
    // tests rely on that prefix to tell it from a cluster on the spiral.
    EXPECT_EQ(middle.id, u"p:c"_s);
    EXPECT_FALSE(middle.named);
    EXPECT_FALSE(middle.skill);
    EXPECT_EQ(middle.center, middleOfCanvas);
    // The middle has a radius of 26 before fitting, so this quotient is the factor that fitting
    // applied to everything.
    const double scale = middle.radius / 26;
    const int outer = row.members - row.inner;
    for (int t = 0; t < row.members; ++t) {
        SCOPED_TRACE(t);
        const Bubble &member = bubbles[t + 1];
        EXPECT_EQ(member.id, u"m%1"_s.arg(t));
        EXPECT_TRUE(member.skill);
        // Members fill the inner ring in list order before the outer ring starts.
        const bool outside = t >= row.inner;
        EXPECT_NEAR(distance(member.center, middle.center) / scale, outside ? 140 : 78, 1e-6);
        // The outer ring is turned by half a step so that its members stand between the directions
        // of a full set. With 15 members, 8 are inside and 7 outside, and the ninth sits at π/7.
        // When all are on one ring, outer is 0, but no member is then outside and the division is
        // not reached.
        const double expected
            = outside ? 2 * pi * (t - row.inner) / outer + pi / outer : 2 * pi * t / row.inner;
        const QPointF apart = member.center - middle.center;
        const double angle = turned(std::atan2(apart.y(), apart.x()));
        // 2π and 0 are the same direction.
        EXPECT_NEAR(std::min(std::abs(angle - turned(expected)), 2 * pi - std::abs(angle - turned(expected))),
            0, 1e-6);
    }
}

// Fourteen is the most that one ring takes. From fifteen on the members are halved, and an odd one
// goes inside: 15 gives 8 and 7. With no members the loop does not run, and only the checks on the
// middle apply.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapStar,
    testing::Values(RingCase {"noMembers", 0, 0}, RingCase {"one", 1, 1},
        RingCase {"fourteenOnOneRing", 14, 14}, RingCase {"fifteenSplitEightSeven", 15, 8},
        RingCase {"sixteenSplitEvenly", 16, 8}, RingCase {"threeHundred", 300, 150}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ClusterMapStarAlone, NoMembersIsTheMiddleCentredAndEnlargedToTheMargin)
{
    const QList<Bubble> bubbles = ClusterMap::star(withMembers(0), {}, canvas);
    ASSERT_EQ(bubbles.size(), 1);
    EXPECT_EQ(bubbles[0].center, middleOfCanvas);
    // The tighter side is the height: 160 − 16.
    EXPECT_DOUBLE_EQ(bubbles[0].radius, 144);
}

// ---- members' looks

struct MemberCase
{
    const char *name;
    // nullopt leaves the labels table empty, which stands for a member the overview has no node
    // for.
    std::optional<SkillsOverview::Node> node;
    QString label;
    double radius; // before fitting
    // A function pointer, so the colour is read from the current skin when the test runs and not
    // when the row is built.
    Tone (*tone)();
};

class ClusterMapMember : public testing::TestWithParam<MemberCase>
{
};

TEST_P(ClusterMapMember, LabelSizeAndColourFromItsNode)
{
    const MemberCase &row = GetParam();
    SkillPattern one = pattern(u"c"_s, 2);
    // One member is listed although the count says 2. The two bubbles expected below are the
    // middle and this one, so the star follows the list and not the count.
    one.members = {u"draft-the-reply"_s};
    ClusterMap::Labels labels;
    if (row.node)
        labels.insert(u"draft-the-reply"_s, *row.node);
    const QList<Bubble> bubbles = ClusterMap::star(one, labels, canvas);
    ASSERT_EQ(bubbles.size(), 2);
    // Dividing by the scale lets the rows state radii as they are before fitting, free of the
    // canvas size.
    const double scale = bubbles[0].radius / 26;
    EXPECT_EQ(bubbles[1].label, row.label);
    EXPECT_NEAR(bubbles[1].radius / scale, row.radius, 1e-9);
    EXPECT_EQ(bubbles[1].tone, row.tone());
}

// The radius is 9 plus 2.4 times the square root of the reuse: 4 gives 13.8 and 9 gives 16.2.
// Without a node the label is made from the id with its hyphens turned into spaces. A node with an
// empty label keeps it empty and does not fall back to the id. Demoted overrides the colour but
// not the size.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapMember,
    testing::Values(MemberCase {"missingNode", std::nullopt, u"draft the reply"_s, 9,
                        [] { return Skins::current().dim; }},
        MemberCase {"neverReused", node(u"draft-the-reply"_s, u"Draft the reply"_s, 0), u"Draft the reply"_s,
            9, [] { return Skins::current().dim; }},
        MemberCase {"reused", node(u"draft-the-reply"_s, u"Draft"_s, 4), u"Draft"_s, 2.4 * 2 + 9,
            [] { return Skins::current().accent; }},
        MemberCase {"demotedWhateverItsReuse", node(u"draft-the-reply"_s, u"Draft"_s, 9, u"demoted"_s),
            u"Draft"_s, 2.4 * 3 + 9, [] { return Ink::pink(); }},
        // Never sent by the server; sized as no reuse rather than a square root that is no number.
        MemberCase {"negativeReuse", node(u"draft-the-reply"_s, u"Draft"_s, -5), u"Draft"_s, 9,
            [] { return Skins::current().dim; }},
        MemberCase {"emptyLabel", node(u"draft-the-reply"_s, QString(), 1), QString(), 2.4 + 9,
            [] { return Skins::current().accent; }}),
    [](const auto &row) { return std::string(row.param.name); });

struct StatusCase
{
    const char *name;
    QString status;
    Tone (*tone)();
};

class ClusterMapStatus : public testing::TestWithParam<StatusCase>
{
};

TEST_P(ClusterMapStatus, ClusterColourByItsExactStatus)
{
    const QList<Bubble> bubbles = ClusterMap::spiral({pattern(u"a"_s, 4, GetParam().status)}, canvas);
    ASSERT_EQ(bubbles.size(), 1);
    EXPECT_EQ(bubbles[0].tone, GetParam().tone());
}

// The status is compared exactly, with its case. "Established" is as unknown as an empty status,
// and both get the second accent.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapStatus,
    testing::Values(StatusCase {"established", u"established"_s, [] { return Ink::green(); }},
        StatusCase {"candidate", u"candidate"_s, [] { return Ink::amber(); }},
        StatusCase {"demoted", u"demoted"_s, [] { return Ink::pink(); }},
        StatusCase {"empty", QString(), [] { return Skins::current().accent2; }},
        StatusCase {"capitalised", u"Established"_s, [] { return Skins::current().accent2; }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the spiral

TEST(ClusterMapSpiral, GoldenAngleOutwardsFromTheMiddleSizedByMembers)
{
    const QList<SkillPattern> patterns {
        pattern(u"a"_s, 4), pattern(u"b"_s, 4), pattern(u"c"_s, 4), pattern(u"d"_s, 9)};
    const QList<Bubble> bubbles = ClusterMap::spiral(patterns, canvas);
    ASSERT_EQ(bubbles.size(), 4);
    EXPECT_EQ(bubbles[0].center, middleOfCanvas);
    // Four members give 3.1 × 2 + 5 = 11.2 before fitting, and the fitted radius over that is the
    // scale. It can be read off the first bubble because that one is known to have 4 members.
    const double scale = bubbles[0].radius / (3.1 * 2 + 5);
    // Nine members give 14.3: the radius grows with the square root of the count.
    EXPECT_NEAR(bubbles[3].radius / scale, 3.1 * 3 + 5, 1e-9);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bubbles[i].id, patterns[i].id);
        EXPECT_EQ(bubbles[i].label, patterns[i].title);
        EXPECT_FALSE(bubbles[i].skill);
        // Undoes the fitting: take away the canvas middle, then divide by the scale, to get back
        // to the spiral's own coordinates around 0.
        const QPointF before = (bubbles[i].center - middleOfCanvas) / scale;
        const double angle = i * 2.399963229728653;
        // Each cluster lies 22 times the square root of its index from the middle: 0, 22, 31.1 and
        // 38.1 for these four. The order of the input alone sets the place, so the larger fourth
        // cluster is not drawn inwards.
        EXPECT_NEAR(before.x(), 22 * std::sqrt(i) * std::cos(angle), 1e-6);
        EXPECT_NEAR(before.y(), 22 * std::sqrt(i) * std::sin(angle), 1e-6);
    }
}

TEST(ClusterMapSpiral, AtMostEightLabelsTheLargestFirst)
{
    QList<SkillPattern> patterns;
    // Counts run from 2 to 6, so many radii are equal and the order among them has to come from
    // something other than size.
    for (int i = 0; i < 60; ++i)
        patterns.append(pattern(u"p%1"_s.arg(i), 2 + i % 5));
    // The biggest cluster sits far out on the spiral, yet is labelled before any other.
    patterns[41].memberCount = 400;
    const QList<Bubble> bubbles = ClusterMap::spiral(patterns, canvas);
    EXPECT_EQ(namedCount(bubbles), 8);
    // With 400 members its radius is 3.1 × 20 + 5 = 67 before fitting, against 12.6 at most for
    // the others.
    EXPECT_TRUE(bubbles[41].named);
    expectLabelsApart(bubbles, canvas);
}

// ---- fitting

struct FitCase
{
    const char *name;
    QList<Bubble> input;
    QSizeF size;
    QList<QPointF> centers;
    QList<double> radii;
};

class ClusterMapFit : public testing::TestWithParam<FitCase>
{
};

TEST_P(ClusterMapFit, ScaledIntoTheCanvasSixteenFromTheTighterSide)
{
    const FitCase &row = GetParam();
    const QList<Bubble> fitted = ClusterMap::fit(row.input, row.size);
    ASSERT_EQ(fitted.size(), row.centers.size());
    for (qsizetype i = 0; i < fitted.size(); ++i) {
        SCOPED_TRACE(i);
        // Fitting keeps the order, which callers need in order to match bubbles by position.
        EXPECT_EQ(fitted[i].id, row.input[i].id);
        EXPECT_NEAR(fitted[i].center.x(), row.centers[i].x(), 1e-9);
        EXPECT_NEAR(fitted[i].center.y(), row.centers[i].y(), 1e-9);
        EXPECT_NEAR(fitted[i].radius, row.radii[i], 1e-9);
    }
}

// A single factor serves both directions, the smaller of what the width and the height allow. In
// the third row the reach is 100 + 10 = 110 across and 20 + 5 = 25 down, so 184 / 110 beats 144 /
// 25. The speck grows by 144 to a radius of 72. In the last row both radii would shrink to about
// 0.18 and are held at 3, while the centres still scale by 184 / 1001.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapFit,
    testing::Values(FitCase {"empty", {}, canvas, {}, {}},
        // One circle at the origin grows until it is 16 from the nearer edges.
        FitCase {"oneGrows", {bubble(u"a"_s, {0, 0}, 10)}, canvas, {{200, 160}}, {144}},
        FitCase {"wideCanvasTightHeight", {bubble(u"a"_s, {100, 0}, 10), bubble(u"b"_s, {-50, 20}, 5)},
            canvas, {{200 + 100 * 184.0 / 110, 160}, {200 - 50 * 184.0 / 110, 160 + 20 * 184.0 / 110}},
            {10 * 184.0 / 110, 5 * 184.0 / 110}},
        FitCase {"tallCanvas", {bubble(u"a"_s, {0, 50}, 10)}, QSizeF(100, 400), {{50, 200 + 50 * 184.0 / 60}},
            {10 * 184.0 / 60}},
        // A reach under 1 is measured as 1, so a speck is not blown up without end.
        FitCase {"speck", {bubble(u"a"_s, {0, 0}, 0.5)}, canvas, {{200, 160}}, {72}},
        FitCase {"neverBelowThree", {bubble(u"a"_s, {1000, 0}, 1), bubble(u"b"_s, {-1000, 0}, 1)}, canvas,
            {{200 + 1000 * 184.0 / 1001, 160}, {200 - 1000 * 184.0 / 1001, 160}}, {3, 3}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- labels

struct LabelCase
{
    const char *name;
    QString label;
    QString shown;
    // Characters as a reader counts them, after cutting and with the ellipsis included.
    int characters;
};

class ClusterMapLabel : public testing::TestWithParam<LabelCase>
{
};

TEST_P(ClusterMapLabel, CutAfterTwentySixCharactersBoxFromTheCount)
{
    const LabelCase &row = GetParam();
    EXPECT_EQ(ClusterMap::shownLabel(row.label), row.shown);
    const ClusterMap::LabelBox box = ClusterMap::labelBox(bubble(u"a"_s, {200, 100}, 10, row.label), 400);
    EXPECT_EQ(box.text, row.shown);
    // The width is estimated from the character count and not measured with a font: 11 characters
    // give 56.6, and the longest label, with 26, gives 125.6. The layout therefore does not depend
    // on the fonts installed.
    EXPECT_NEAR(box.box.width(), 4.6 * row.characters + 6, 1e-9);
    EXPECT_DOUBLE_EQ(box.box.height(), 13);
}

const QString pointed = u"\u05D1\u05B0"_s; // a letter and its vowel mark: one character
const QString grin = u"\U0001F600"_s; // two UTF-16 units, one character

// A label of 26 characters is kept whole; from 27 on it is cut to 25 and an ellipsis, which makes
// 26 again. The count goes by whole characters, so a pointed letter or an emoji, two UTF-16 units
// each, counts as one and is not cut through. Cutting by units would leave a letter without its
// mark or half an emoji.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapLabel,
    testing::Values(LabelCase {"short", u"Draft reply"_s, u"Draft reply"_s, 11},
        LabelCase {"twentySixWhole", QString(26, u'a'), QString(26, u'a'), 26},
        LabelCase {"twentySevenCut", QString(27, u'a'), QString(25, u'a') + u'…', 26},
        LabelCase {"fiveHundred", QString(500, u'x'), QString(25, u'x') + u'…', 26},
        LabelCase {"empty", QString(), QString(), 0},
        LabelCase {"pointedHebrewWhole", pointed.repeated(26), pointed.repeated(26), 26},
        LabelCase {"pointedHebrewCut", pointed.repeated(27), pointed.repeated(25) + u'…', 26},
        LabelCase {"emojiNeverSplit", grin.repeated(30), grin.repeated(25) + u'…', 26},
        // The mark joins the 26th letter: still 26 characters.
        LabelCase {"twentySixAndAMark", QString(26, u'a') + u"\u0301"_s, QString(26, u'a') + u"\u0301"_s, 26},
        LabelCase {"hugePointedHebrew", pointed.repeated(100000), pointed.repeated(25) + u'…', 26},
        // Characters of more than ten units each: the label is measured whole.
        LabelCase {"contrivedMarks", (u"a"_s + QString(12, QChar(0x0301))).repeated(30),
            (u"a"_s + QString(12, QChar(0x0301))).repeated(25) + u'…', 26}),
    [](const auto &row) { return std::string(row.param.name); });

struct BoxCase
{
    const char *name;
    QPointF center;
    QString label;
    double canvasWidth;
    double left;
};

class ClusterMapLabelBox : public testing::TestWithParam<BoxCase>
{
};

TEST_P(ClusterMapLabelBox, CentredUnderTheCircleKeptInside)
{
    const BoxCase &row = GetParam();
    // The label is cut before it is measured, which matters for the row with forty letters.
    const QRectF box = ClusterMap::labelBox(bubble(u"a"_s, row.center, 10, row.label), row.canvasWidth).box;
    EXPECT_NEAR(box.left(), row.left, 1e-9);
    // The circle's radius is 10, so the box starts one point below its lower edge.
    EXPECT_DOUBLE_EQ(box.top(), row.center.y() + 11);
}

// Ten characters make a box 52 wide, so centred on 200 it starts at 174. At x = 10 it would start
// at -16 and is moved to 3. At 395 it would end at 421 and is moved back to 345, 3 short of the
// edge. A box wider than the canvas cannot meet both limits, and there the left one wins.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapLabelBox,
    testing::Values(BoxCase {"centred", {200, 100}, u"Ten chars!"_s, 400, 200 - 26},
        BoxCase {"leftEdge", {10, 100}, u"Ten chars!"_s, 400, 3},
        BoxCase {"rightEdge", {395, 100}, u"Ten chars!"_s, 400, 400 - 52 - 3},
        BoxCase {"widerThanCanvas", {50, 100}, QString(40, u'w'), 100, 3}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- choosing labels

struct SpreadCase
{
    const char *name;
    QList<Bubble> input;
    qsizetype cap;
    // One entry for each input bubble, in input order.
    std::vector<bool> named;
};

class ClusterMapSpread : public testing::TestWithParam<SpreadCase>
{
};

TEST_P(ClusterMapSpread, LargestFirstApartAndInside)
{
    const SpreadCase &row = GetParam();
    QList<Bubble> input = row.input;
    for (Bubble &b : input)
        b.named = true; // spread decides afresh
    const QList<Bubble> result = ClusterMap::spread(input, row.cap, canvas);
    ASSERT_EQ(result.size(), qsizetype(row.named.size()));
    for (qsizetype i = 0; i < result.size(); ++i) {
        SCOPED_TRACE(i);
        // Bubbles are considered by size but given back in the order they came, with nothing
        // changed but the label mark.
        EXPECT_EQ(result[i].id, row.input[i].id);
        EXPECT_EQ(result[i].center, row.input[i].center);
        EXPECT_EQ(result[i].named, row.named[size_t(i)]);
    }
    expectLabelsApart(result, canvas);
}

const QString longLabel = QString(26, u'L'); // a box 125.6 wide

// Size decides who is asked first, and place in the list breaks a tie. A bubble is then refused if
// its box leaves the canvas, comes within 3 of an accepted box or has its centre nearer than 58.
// At y = 300 the box would run from 311 to 324, past the canvas at 320. The boxes 130 apart leave
// 4.4 between them and both stay. In capStops the radii 30 and 20 use up the two places.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapSpread,
    testing::Values(SpreadCase {"largestFirst",
                        {bubble(u"a"_s, {200, 100}, 5), bubble(u"b"_s, {210, 100}, 20)}, 8, {false, true}},
        SpreadCase {"equalRadiiEarlierWins", {bubble(u"a"_s, {200, 100}, 10), bubble(u"b"_s, {240, 100}, 10)},
            8, {true, false}},
        SpreadCase {
            "farApart", {bubble(u"a"_s, {100, 100}, 10), bubble(u"b"_s, {300, 100}, 10)}, 8, {true, true}},
        // 128 apart: the boxes are 2.4 apart, inside the 3-point gap.
        SpreadCase {"boxesWithinThree",
            {bubble(u"a"_s, {100, 100}, 10, longLabel), bubble(u"b"_s, {228, 100}, 10, longLabel)}, 8,
            {true, false}},
        SpreadCase {"boxesBeyondThree",
            {bubble(u"a"_s, {100, 100}, 10, longLabel), bubble(u"b"_s, {230, 100}, 10, longLabel)}, 8,
            {true, true}},
        // Empty labels: 6-point boxes whose centres are exact.
        SpreadCase {"centresUnderFiftyEight",
            {bubble(u"a"_s, {100, 100}, 10, QString()), bubble(u"b"_s, {157, 100}, 10, QString())}, 8,
            {true, false}},
        SpreadCase {"centresFiftyEight",
            {bubble(u"a"_s, {100, 100}, 10, QString()), bubble(u"b"_s, {158, 100}, 10, QString())}, 8,
            {true, true}},
        SpreadCase {"belowTheCanvas", {bubble(u"a"_s, {200, 300}, 10)}, 8, {false}},
        SpreadCase {"aboveTheCanvas", {bubble(u"a"_s, {200, -50}, 10)}, 8, {false}},
        // An empty label draws nothing, yet its 6-point box keeps others away.
        SpreadCase {"emptyLabelStillBlocks",
            {bubble(u"a"_s, {200, 100}, 20, QString()), bubble(u"b"_s, {230, 100}, 10)}, 8, {true, false}},
        SpreadCase {"capStops",
            {bubble(u"a"_s, {50, 100}, 10), bubble(u"b"_s, {200, 100}, 30), bubble(u"c"_s, {350, 100}, 20)},
            2, {false, true, true}},
        SpreadCase {"capZero", {bubble(u"a"_s, {50, 100}, 10)}, 0, {false}},
        // One skill listed twice: each copy needs room of its own, or the two labels overlap.
        SpreadCase {"sharedIdEachChecked",
            {bubble(u"x"_s, {100, 100}, 10), bubble(u"x"_s, {110, 100}, 10), bubble(u"x"_s, {300, 100}, 10)},
            8, {true, false, true}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- hit test and taps

struct NearestCase
{
    const char *name;
    QList<Bubble> bubbles;
    QPointF point;
    double zoom;
    // The index of the bubble hit, not its id, since ids can occur twice.
    std::optional<qsizetype> hit;
};

class ClusterMapNearest : public testing::TestWithParam<NearestCase>
{
};

TEST_P(ClusterMapNearest, ByDistanceToTheEdgeWithinElevenScreenPoints)
{
    const NearestCase &row = GetParam();
    EXPECT_EQ(ClusterMap::nearest(row.point, canvas, row.bubbles, row.zoom), row.hit);
}

// At x = 255 the tap is 5 inside the big circle and 10 outside the small one, though the small
// centre is only 15 away. At 272 it is 12 outside the big one and 3 inside the small one.
const QList<Bubble> bigAndSmall {bubble(u"big"_s, {200, 160}, 60), bubble(u"small"_s, {270, 160}, 5)};
const QList<Bubble> lone {bubble(u"lone"_s, {100, 100}, 10)};

// Distance is measured to the edge and is negative inside a circle. For the zoomed rows x = 31
// goes back to 200 + (31 - 200) / 2 = 115.5 and y = 40 to 100. That is 5.5 outside the circle and
// still counts; x = 32 gives 116, which is 6 outside and does not.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapNearest,
    testing::Values(
        // The small circle's centre is nearer, but the tap is deep inside the big one.
        NearestCase {"edgeNotCentre", bigAndSmall, {255, 160}, 1, 0},
        NearestCase {"onTheSmallOne", bigAndSmall, {272, 160}, 1, 1},
        NearestCase {"elevenOutside", lone, {121, 100}, 1, 0},
        NearestCase {"beyondEleven", lone, {121.5, 100}, 1, std::nullopt},
        // At 2× the screen's 11 points are 5.5 on the canvas; the tap is unzoomed about the centre.
        NearestCase {"zoomTwoWithin", lone, {31, 40}, 2, 0},
        NearestCase {"zoomTwoBeyond", lone, {32, 40}, 2, std::nullopt},
        NearestCase {"tieEarlierWins", {bubble(u"a"_s, {100, 100}, 10), bubble(u"b"_s, {100, 100}, 10)},
            {100, 100}, 1, 0},
        NearestCase {"nothing", {}, {100, 100}, 1, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct TapCase
{
    const char *name;
    Bubble target;
    Tap::Kind kind;
    QString id;
};

class ClusterMapTap : public testing::TestWithParam<TapCase>
{
};

TEST_P(ClusterMapTap, SkillOpensMiddleClosesClusterOpens)
{
    const TapCase &row = GetParam();
    const Tap meant = ClusterMap::tap(row.target.center, canvas, {row.target}, 1);
    EXPECT_EQ(meant.kind, row.kind);
    EXPECT_EQ(meant.id, row.id);
    // A corner more than 300 points from the target hits nothing, whatever kind the target is.
    EXPECT_EQ(ClusterMap::tap({399, 1}, canvas, {row.target}, 1).kind, Tap::Kind::Nothing);
}

Bubble skillBubble(const QString &id)
{
    Bubble made = bubble(id, {100, 100}, 10);
    made.skill = true;
    return made;
}

// The skill mark is asked before the id, so the "p:" prefix has a meaning only for bubbles that
// are not members.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapTap,
    testing::Values(TapCase {"member", skillBubble(u"draft"_s), Tap::Kind::Skill, u"draft"_s},
        // A member whose own id starts with "p:" is still a skill.
        TapCase {"memberLikeAMiddle", skillBubble(u"p:draft"_s), Tap::Kind::Skill, u"p:draft"_s},
        TapCase {"middle", bubble(u"p:c"_s, {100, 100}, 10), Tap::Kind::Close, QString()},
        TapCase {"cluster", bubble(u"c"_s, {100, 100}, 10), Tap::Kind::Open, u"c"_s},
        // Such a cluster cannot be opened: it reads as the middle of a star.
        TapCase {"clusterLikeAMiddle", bubble(u"p:c"_s, {100, 100}, 10), Tap::Kind::Close, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- layout choice

struct LayoutCase
{
    const char *name;
    QSizeF size;
    QString open;
    QStringList ids; // of the bubbles, in order
    QString firstLabel;
};

class ClusterMapLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(ClusterMapLayout, StarOfTheFirstOpenPatternElseTheSpiral)
{
    const LayoutCase &row = GetParam();
    // Two patterns share the id "b" but differ in title and member count, so the bubbles show
    // which of them was opened: m0 and m1 without m2 means the first.
    SkillPattern b = withMembers(2, u"b"_s);
    b.title = u"First b"_s;
    SkillPattern twin = withMembers(3, u"b"_s);
    twin.title = u"Second b"_s;
    const QList<SkillPattern> patterns {pattern(u"a"_s, 3), b, twin};
    const QList<Bubble> bubbles = ClusterMap::layout(patterns, {}, row.open, row.size);
    QStringList ids;
    for (const Bubble &shown : bubbles)
        ids.append(shown.id);
    EXPECT_EQ(ids, row.ids);
    // The rows with a canvas one point thin expect no bubbles at all, and first() on an empty list
    // is not allowed.
    if (!bubbles.isEmpty()) {
        EXPECT_EQ(bubbles.first().label, row.firstLabel);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapLayout,
    testing::Values(LayoutCase {"noneOpen", canvas, QString(), {u"a"_s, u"b"_s, u"b"_s}, u"Cluster a"_s},
        LayoutCase {"openIsTheFirstOfTwins", canvas, u"b"_s, {u"p:b"_s, u"m0"_s, u"m1"_s}, u"First b"_s},
        // The host may hold a cluster a reload dropped: the spiral shows.
        LayoutCase {"openNamesNoPattern", canvas, u"gone"_s, {u"a"_s, u"b"_s, u"b"_s}, u"Cluster a"_s},
        LayoutCase {"thinCanvas", QSizeF(1, 320), u"b"_s, {}, QString()},
        LayoutCase {"flatCanvas", QSizeF(400, 1), QString(), {}, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- zoom

struct ZoomCase
{
    const char *name;
    QList<double> pinches;
    double held;
};

class ClusterMapZoom : public testing::TestWithParam<ZoomCase>
{
};

TEST_P(ClusterMapZoom, HeldWithinOneToFour)
{
    // The map is never shown here; the zoom works without a window.
    ClusterMap map;
    for (double magnification : GetParam().pinches) {
        // The factor is relative to the zoom held when the pinch began, so each entry in the list
        // is a whole pinch of its own.
        map.pinchMoved(magnification);
        map.pinchEnded(magnification);
    }
    EXPECT_DOUBLE_EQ(map.heldZoom(), GetParam().held);
    EXPECT_DOUBLE_EQ(map.zoom(), GetParam().held);
}

// The held zoom is clamped after every pinch, and the next one starts from the clamped value. 3
// then 2 stops at 4 and not 6, and 5 then 0.5 gives 2 and not 2.5. A factor that is not a number
// leaves the zoom at 2.
INSTANTIATE_TEST_SUITE_P(Rows, ClusterMapZoom,
    testing::Values(ZoomCase {"threeThenTwo", {3, 2}, 4}, ZoomCase {"belowOne", {0.5}, 1},
        ZoomCase {"inAndOut", {2, 0.75}, 1.5}, ZoomCase {"outFromFour", {5, 0.5}, 2},
        ZoomCase {"notANumber", {2, std::numeric_limits<double>::quiet_NaN()}, 2}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ClusterMapZoomUnderWay, APinchShowsWhileItMovesAndJoinsTheHeldZoomWhenItEnds)
{
    ClusterMap map;
    map.pinchMoved(2);
    EXPECT_DOUBLE_EQ(map.zoom(), 2);
    // The held zoom waits for the end of the pinch. If it moved along, the next step would be
    // multiplied onto a zoom that already contained it.
    EXPECT_DOUBLE_EQ(map.heldZoom(), 1);
    // Replaces the 2 from before and is not multiplied by it: 1 × 9, clamped to 4.
    map.pinchMoved(9);
    EXPECT_DOUBLE_EQ(map.zoom(), 4);
    map.pinchEnded(9);
    EXPECT_DOUBLE_EQ(map.heldZoom(), 4);
}

// ---- bad input

TEST(ClusterMapBadInput, FourHundredClustersWithHugeLabelsAndOddCounts)
{
    QList<SkillPattern> patterns;
    for (int i = 0; i < 400; ++i) {
        // Multiples of 7 get -40 members, other multiples of 11 get 0, and the rest 2 + i. A
        // square root taken of the raw negative count would not be a number and would spoil the
        // fitting for all bubbles.
        SkillPattern made = pattern(u"p%1"_s.arg(i),
            i % 7 == 0        ? -40
                : i % 11 == 0 ? 0
                              : 2 + i,
            i % 3 == 0 ? u"established"_s : u"candidate"_s, QString(500, QChar(u'a' + i % 26)));
        patterns.append(made);
    }
    // The largest possible count makes one circle dwarf the rest, which pushes the others down to
    // the smallest radius.
    patterns[3].memberCount = std::numeric_limits<qint64>::max();
    const QList<Bubble> bubbles = ClusterMap::layout(patterns, {}, QString(), canvas);
    ASSERT_EQ(bubbles.size(), 400);
    EXPECT_LE(namedCount(bubbles), 8);
    // At least one label is required, as the check below would pass without looking at a box if
    // there were none.
    EXPECT_GE(namedCount(bubbles), 1);
    expectLabelsApart(bubbles, canvas);
}

TEST(ClusterMapBadInput, ThreeHundredMembersMissingEmptyAndLongLabels)
{
    SkillPattern big = withMembers(300);
    ClusterMap::Labels labels;
    // Only every third member gets a node, so the others fall back to labels made from their ids.
    // Among those with a node, odd numbers have an empty label and even ones 500 letters, and the
    // reuse is negative up to m99.
    for (int i = 0; i < 300; i += 3)
        labels.insert(
            u"m%1"_s.arg(i), node(u"m%1"_s.arg(i), i % 2 ? QString() : QString(500, u'z'), i - 100));
    // Makes 301 entries, so with the middle 302 bubbles are expected: a repeated member is drawn
    // twice and not merged.
    big.members.append(big.members.first()); // listed twice
    // The narrowest canvas is 120 wide, less than a full label of 125.6, so the case of a box
    // wider than its canvas is covered too.
    for (const QSizeF &size : {canvas, QSizeF(900, 320), QSizeF(120, 320)}) {
        SCOPED_TRACE(size.width());
        const QList<Bubble> bubbles = ClusterMap::layout({big}, labels, u"c"_s, size);
        ASSERT_EQ(bubbles.size(), 302);
        EXPECT_GE(namedCount(bubbles), 1);
        expectLabelsApart(bubbles, size);
    }
}

// ---- the widget

class ClusterMapWidget : public testing::Test
{
protected:
    // Language and layout direction belong to the whole process, and the Hebrew test changes both.
    // They are put back here so that this also happens when a test stops at a failed assertion.
    void TearDown() override
    {
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void make()
    {
        map = std::make_unique<ClusterMap>();
        SkillPattern first = withMembers(5, u"first"_s);
        first.memberCount = 5;
        map->setPatterns({first, pattern(u"second"_s, 3)});
        map->setLabels({{u"m0"_s, node(u"m0"_s, u"Draft the reply"_s, 4)}});
        // The same size as the canvas used above, so screen and canvas coordinates agree as long
        // as the zoom is 1.
        map->resize(400, 320);
        map->show();
        // Events are sent only once the window is up, so that the widget has its final size and
        // layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(map.get()));
    }

    // Searches the bubbles on show at this moment, so it has to be called again after a cluster
    // opens or closes.
    QPoint screenOf(const QString &id) const
    {
        for (const Bubble &shown : map->bubbles())
            if (shown.id == id) {
                // Where the zoom about the centre puts it on screen.
                const QPointF c(map->width() / 2.0, map->height() / 2.0);
                // With the centre at (200, 160) and a zoom of 1.2, a bubble at (250, 160) is
                // clicked at (260, 160). The result is rounded to a whole pixel, well within the
                // reach of a tap.
                return ((shown.center - c) * map->zoom() + c).toPoint();
            }
        // Marks the test as failed but lets it go on, with the top left corner as the point.
        ADD_FAILURE() << "no bubble " << id.toStdString();
        return {};
    }

    std::unique_ptr<ClusterMap> map;
};

TEST_F(ClusterMapWidget, ClicksOpenAClusterPickAMemberAndCloseTheStar)
{
    make();
    QSignalSpy opened(map.get(), &ClusterMap::openChanged);
    QSignalSpy skills(map.get(), &ClusterMap::skillTapped);
    // A zoom other than 1 makes the clicks below pass through the conversion back to canvas
    // coordinates.
    map->pinchEnded(1.2);

    QTest::mouseClick(map.get(), Qt::LeftButton, {}, screenOf(u"first"_s));
    // Fatal, as the next line reads the first signal's argument.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), u"first"_s);
    EXPECT_EQ(map->open(), u"first"_s);
    // The zoom set on the spiral stays on the star.
    EXPECT_DOUBLE_EQ(map->zoom(), 1.2);

    QTest::mouseClick(map.get(), Qt::LeftButton, {}, screenOf(u"m0"_s));
    ASSERT_EQ(skills.size(), 1);
    EXPECT_EQ(skills[0][0].toString(), u"m0"_s);
    // Picking a skill only reports it; the star stays open behind whatever the host shows.
    EXPECT_EQ(map->open(), u"first"_s);

    // A press that wanders off is no tap.
    QTest::mousePress(map.get(), Qt::LeftButton, {}, screenOf(u"p:first"_s));
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, screenOf(u"p:first"_s) + QPoint(30, 0));
    EXPECT_EQ(map->open(), u"first"_s);

    QTest::mouseClick(map.get(), Qt::LeftButton, {}, screenOf(u"p:first"_s));
    // Opening and closing make two. The skill tap and the press that wandered off added none.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(map->open(), QString());
}

TEST_F(ClusterMapWidget, ATouchpadPinchZoomsAboutTheCentre)
{
    make();
    const QPointingDevice *pad = QPointingDevice::primaryPointingDevice();
    const QPointF at(300, 200);
    const auto send = [&](Qt::NativeGestureType type, double value) {
        // Position is passed in local, scene and global form. It lies away from the centre on
        // purpose: the zoom is about the middle wherever the fingers are.
        QNativeGestureEvent event(type, pad, 2, at, at, map->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(map.get(), &event);
    };
    struct Row
    {
        const char *name;
        QList<double> steps;
        double held;
    };
    // The rows run on one map, each starting from the zoom the last one left. Every step
    // multiplies by 1 plus its value, so 0.5 and a third give 1.5 × 4/3 = 2. The tiny pair comes
    // to about 1.008, and the expected 1 means so slight a pinch is not kept. The last row falls
    // to 0.02 and is held at 1.
    const Row rows[] {
        {"tiny", {0.004, 0.004}, 1},
        {"double", {0.5, 1.0 / 3}, 2},
        {"doubleAgainClamped", {1.0}, 4},
        {"halfBack", {-0.5}, 2},
        {"away", {-0.9, -0.9}, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts a new gesture, so that the steps of the row before are not counted again.
        send(Qt::BeginNativeGesture, 0);
        for (double step : row.steps)
            send(Qt::ZoomNativeGesture, step);
        // Checked before the end event, because the zoom on show has to stay within its limits
        // during the gesture too.
        EXPECT_LE(map->zoom(), 4);
        EXPECT_GE(map->zoom(), 1);
        send(Qt::EndNativeGesture, 0);
        EXPECT_NEAR(map->heldZoom(), row.held, 1e-9);
        EXPECT_NEAR(map->zoom(), row.held, 1e-9);
    }
}

TEST_F(ClusterMapWidget, CtrlWithTheWheelStandsInForAPinch)
{
    make();
    const QPointF at(300, 200);
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        // The pixel delta is left empty and only the angle is given, as an ordinary mouse wheel
        // does; 120 is one notch.
        QWheelEvent event(at, map->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(map.get(), &event);
    };
    struct Row
    {
        const char *name;
        QList<int> deltas;
        Qt::KeyboardModifiers modifiers;
        double held;
    };
    // These rows build on each other as well. A notch multiplies by 1.1, so two give 1.21. A notch
    // back divides by it and returns to exactly 1.1, where multiplying by 0.9 would give 1.089. A
    // delta of 1 is too small to change anything. Forty notches would reach far past either limit
    // and stop at 4 and at 1.
    const Row rows[] {
        {"wheelAlone", {120, 120}, Qt::NoModifier, 1},
        {"twoNotchesIn", {120, 120}, Qt::ControlModifier, 1.21},
        {"oneNotchOut", {-120}, Qt::ControlModifier, 1.1},
        {"tinyStep", {1}, Qt::ControlModifier, 1.1},
        {"farIn", QList<int>(40, 120), Qt::ControlModifier, 4},
        {"farOut", QList<int>(40, -120), Qt::ControlModifier, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (int delta : row.deltas)
            wheel(delta, row.modifiers);
        EXPECT_NEAR(map->heldZoom(), row.held, 1e-9);
    }
}

TEST_F(ClusterMapWidget, HebrewDrawsTheSamePictureAsEnglish)
{
    make();
    // The star is used because its layout has a direction that mirroring would reverse, and its
    // labels would show any change in the text.
    map->setOpen(u"first"_s);
    const QImage english = map->grab().toImage();
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Lets the change of language and direction reach the widget before it is drawn again.
    QApplication::processEvents();
    // The map fixes its own direction, so the application's right-to-left setting does not mirror
    // it. Taps would otherwise no longer match the circles.
    EXPECT_EQ(map->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(map->grab().toImage(), english);
}

} // namespace

} // namespace skill_map_test
