/*
 * Checks the small drawing pieces of the skills page: the donut and thin bar made by SkillCharts,
 * and the Flow layout that wraps widgets into lines. For donut and bar, the figures and geometry
 * are tested as numbers first, and then single pixels of a grabbed image confirm that the painting
 * agrees, in both layout directions. Flow is tested by the height it reports for a width and by
 * where its children end up in a shown host. The application's direction is process-wide, so pixel
 * tests set it through a guard object that must be created before the widgets.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "knowledge/skills/flow_layout.h"
#include "knowledge/skills/skill_charts.h"
#include "support/colours.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace {

// The alpha check comes first because a nearly transparent pixel can carry matching colour
// channels while nothing was painted there.
bool near(const QColor &seen, const QColor &want)
{
    return seen.alpha() > 200 && distance(seen, want) < 40;
}

// Puts the application's direction back whatever a test set.
struct Direction
{
    // Declared before the widgets in a test, so it is destroyed after them and they keep one
    // direction for life. The destructor sets left to right rather than the former value, so
    // guards are not meant to be nested.
    explicit Direction(Qt::LayoutDirection direction) { QGuiApplication::setLayoutDirection(direction); }
    ~Direction() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
};

// ---- donut figures

struct DonutCase
{
    // percent is 64-bit and part and whole are int, because a hundred times a large int does not
    // fit in an int.
    const char *name;
    int part;
    int whole;
    qint64 percent;
    double fraction;
    QString percentText;
    QString fractionText;
};

using rows::PrintTo; // a failing row prints as its name

class DonutFigures : public testing::TestWithParam<DonutCase>
{
};

// All four functions get the same pair, so the rounded text, the raw fraction and the "part/whole"
// text cannot drift apart unnoticed.
TEST_P(DonutFigures, PercentFractionAndTexts)
{
    const DonutCase &row = GetParam();
    EXPECT_EQ(SkillCharts::percent(row.part, row.whole), row.percent);
    EXPECT_DOUBLE_EQ(SkillCharts::fraction(row.part, row.whole), row.fraction);
    EXPECT_EQ(SkillCharts::percentText(row.part, row.whole), row.percentText);
    EXPECT_EQ(SkillCharts::fractionText(row.part, row.whole), row.fractionText);
}

// Halves round away from zero: 1 of 8 is 12.5 and reads 13%, and -1 of 8 reads -13%. A whole of
// zero or less gives 0% instead of a division, while the fraction text still shows the raw
// numbers, as in "5/0". Nothing is capped at this stage, so 9 of 6 stays at 150%.
INSTANTIATE_TEST_SUITE_P(Values, DonutFigures,
    testing::Values(DonutCase {"three_sevenths", 3, 7, 43, 3.0 / 7, u"43%"_s, u"3/7"_s},
        DonutCase {"half_rounds_up", 1, 8, 13, 0.125, u"13%"_s, u"1/8"_s},
        DonutCase {"smallest_half_rounds_up", 1, 200, 1, 0.005, u"1%"_s, u"1/200"_s},
        DonutCase {"negative_half_rounds_away", -1, 8, -13, -0.125, u"-13%"_s, u"-1/8"_s},
        DonutCase {"no_whole", 5, 0, 0, 0, u"0%"_s, u"5/0"_s},
        DonutCase {"negative_whole", 5, -2, 0, 0, u"0%"_s, u"5/-2"_s},
        DonutCase {"over_the_whole", 9, 6, 150, 1.5, u"150%"_s, u"9/6"_s},
        DonutCase {"nothing_of_something", 0, 7, 0, 0, u"0%"_s, u"0/7"_s},
        // An int percentage would overflow into a wrong figure.
        DonutCase {"huge_part", std::numeric_limits<int>::max(), 1, 214748364700LL,
            double(std::numeric_limits<int>::max()), u"214748364700%"_s, u"2147483647/1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct SweepCase
{
    // Sweep is in degrees with the painter's sign, so a full ring is -360.
    const char *name;
    double fraction;
    double sweep;
};

class DonutSweep : public testing::TestWithParam<SweepCase>
{
};

// The sweep as QPainter counts it: negative is clockwise.
TEST_P(DonutSweep, ClockwiseAndNeverPastTheFullRing)
{
    // The 1 of 1 ring serves only as a source of data with one slice. Its value is then
    // overwritten in a copy, which lets the test feed geometry fractions such as -0.5.
    const std::unique_ptr<Donut> ring(SkillCharts::share(1, 1, Ink::green(), QString()));
    Donut::Data data = ring->data();
    data.slices.first().value = GetParam().fraction;
    const QList<Donut::Arc> arcs = Donut::geometry(data, 120).arcs;
    // Even a zero or negative fraction keeps its arc, with a span of 0, so the list has one entry
    // in every row.
    ASSERT_EQ(arcs.size(), 1);
    EXPECT_DOUBLE_EQ(arcs.first().start, 0); // from 12 o'clock
    // The arc's span counts clockwise as positive, opposite to the table, hence the minus sign: an
    // eighth has a span of 45 and is listed as -45.
    EXPECT_DOUBLE_EQ(-arcs.first().span, GetParam().sweep);
}

// Out-of-range fractions are clamped here rather than in the figures: 1.5 sweeps a full 360
// degrees and -0.5 sweeps none.
INSTANTIATE_TEST_SUITE_P(Values, DonutSweep,
    testing::Values(SweepCase {"none", 0, 0}, SweepCase {"negative", -0.5, 0},
        SweepCase {"eighth", 0.125, -45}, SweepCase {"whole", 1, -360}, SweepCase {"beyond", 1.5, -360}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- donut painting: the arc starts at 12 o'clock, runs clockwise, in either direction

struct ArcCase
{
    const char *name;
    int part;
    int whole;
    Qt::LayoutDirection direction;
    double degrees; // clockwise from 12 o'clock
    bool arc; // the tone there, else the track
};

class DonutArc : public testing::TestWithParam<ArcCase>
{
};

TEST_P(DonutArc, ToneOrTrackAt)
{
    const ArcCase &row = GetParam();
    const Direction direction(row.direction);
    QWidget host; // a Hebrew page around it must not mirror the ring
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    Donut *donut = SkillCharts::share(row.part, row.whole, Ink::green(), u"Ever retrieved"_s);
    layout->addWidget(donut);
    host.resize(120, donut->heightForWidth(120));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The sample points below are computed for a ring centred at x = 60, so any other width would
    // make them miss the stroke.
    ASSERT_EQ(donut->width(), 120);
    const QImage image = donut->grab().toImage();
    // Mid-stroke on the 78-point circle, whose centre sits in the middle of the ring area.
    const QPointF centre(60, 5 + 39);
    const double angle = row.degrees * std::numbers::pi / 180;
    // Zero degrees points up and image y grows downwards, hence sine for x and minus cosine for y.
    // At 270 degrees this gives x = 60 - 39 = 21 and y = 44, the leftmost point of the circle.
    const QPoint at = (centre + 39 * QPointF(std::sin(angle), -std::cos(angle))).toPoint();
    const QColor seen = image.pixelColor(at);
    const QColor want = row.arc ? Ink::green().resolve() : Skins::current().raised.resolve();
    EXPECT_TRUE(near(seen, want)) << "at " << at.x() << "," << at.y() << " saw " << seen.name().toStdString();
}

// Three sevenths ends at about 154 degrees, so 60 is inside and 200 and 270 are outside. A
// mirrored ring would cover roughly 206 to 360 and show the tone at 300, which the right-to-left
// row rules out. One eighth ends at 45, between the samples 25 and 90.
INSTANTIATE_TEST_SUITE_P(Values, DonutArc,
    testing::Values(ArcCase {"three_sevenths_first_quarter", 3, 7, Qt::LeftToRight, 60, true},
        ArcCase {"three_sevenths_left_side", 3, 7, Qt::LeftToRight, 270, false},
        ArcCase {"three_sevenths_past_the_end", 3, 7, Qt::LeftToRight, 200, false},
        ArcCase {"rtl_still_clockwise", 3, 7, Qt::RightToLeft, 60, true},
        ArcCase {"rtl_not_mirrored", 3, 7, Qt::RightToLeft, 300, false},
        ArcCase {"one_eighth_inside", 1, 8, Qt::LeftToRight, 25, true},
        ArcCase {"one_eighth_beyond", 1, 8, Qt::LeftToRight, 90, false},
        ArcCase {"no_whole_no_arc", 5, 0, Qt::LeftToRight, 60, false},
        ArcCase {"over_the_whole_full_ring", 9, 6, Qt::LeftToRight, 300, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(DonutCaption, WrapsToTheWidthInsteadOfOverflowing)
{
    // A caption that fits on one line at both widths must not change the height, so the ring
    // itself does not grow with the width.
    const std::unique_ptr<Donut> short_(SkillCharts::share(1, 2, Ink::green(), u"Live"_s));
    EXPECT_EQ(short_->heightForWidth(300), short_->heightForWidth(150));

    const std::unique_ptr<Donut> words(
        SkillCharts::share(1, 2, Ink::green(), u"May take a slot in the prompt of the next run"_s));
    EXPECT_GT(words->heightForWidth(90), words->heightForWidth(600));

    // One long unbroken word still wraps, anywhere if it must.
    const std::unique_ptr<Donut> word(SkillCharts::share(1, 2, Ink::green(), QString(80, u'x')));
    EXPECT_GT(word->heightForWidth(90), word->heightForWidth(2000));

    // No caption: only the ring, with room for its stroke.
    const std::unique_ptr<Donut> bare(SkillCharts::share(1, 2, Ink::green(), QString()));
    EXPECT_GE(bare->heightForWidth(120), 78 + 9);
}

// ---- bar

struct FillCase
{
    // width is the track's length and fill the expected length of the coloured part, both in
    // points.
    const char *name;
    double ratio;
    double width;
    double fill;
};

class BarFill : public testing::TestWithParam<FillCase>
{
};

TEST_P(BarFill, Width)
{
    // The ratio passes through the widget before the static fill function sees it, so clamping and
    // NaN handling are covered wherever they happen.
    const std::unique_ptr<ThinBar> bar(SkillCharts::bar(GetParam().ratio, Ink::green()));
    const QRectF track(0, 0, GetParam().width, 6);
    EXPECT_DOUBLE_EQ(
        ThinBar::fill(track, bar->fraction(), Qt::LeftToRight, bar->least()).width(), GetParam().fill);
}

// The coloured part is at least 2 points long: 0.001 of 200 would be 0.2 and is raised to 2.
// Ratios above 1, infinity included, stop at the track's 200, and NaN is treated like nothing.
INSTANTIATE_TEST_SUITE_P(Values, BarFill,
    testing::Values(FillCase {"zero_is_a_stub", 0, 200, 2}, FillCase {"half", 0.5, 200, 100},
        FillCase {"tiny_is_a_stub", 0.001, 200, 2}, FillCase {"beyond_fills_the_track", 1.7, 200, 200},
        FillCase {"negative_is_a_stub", -1, 200, 2},
        FillCase {"nan_is_a_stub", std::numeric_limits<double>::quiet_NaN(), 200, 2},
        FillCase {"infinite_fills_the_track", std::numeric_limits<double>::infinity(), 200, 200}),
    [](const auto &row) { return std::string(row.param.name); });

struct EdgeCase
{
    const char *name;
    double ratio;
    Qt::LayoutDirection direction;
    std::vector<int> tone; // columns of a 200-point bar in the fill's colour
    std::vector<int> track; // and in the track's
};

class BarEdge : public testing::TestWithParam<EdgeCase>
{
};

TEST_P(BarEdge, FillsFromTheLeadingEdge)
{
    const EdgeCase &row = GetParam();
    const Direction direction(row.direction);
    const std::unique_ptr<ThinBar> bar(SkillCharts::bar(row.ratio, Ink::pink()));
    // grab renders a widget that was never shown, so setting the size is enough here. Row 3 is the
    // middle of the 6-point height.
    bar->resize(200, 6);
    const QImage image = bar->grab().toImage();
    const QColor tone = Ink::pink().resolve();
    const QColor track = Skins::current().raised.resolve();
    for (const int x : row.tone)
        EXPECT_TRUE(near(image.pixelColor(x, 3), tone)) << "fill expected at " << x;
    for (const int x : row.track)
        EXPECT_TRUE(near(image.pixelColor(x, 3), track)) << "track expected at " << x;
}

// A quarter of 200 is 50 columns. From the left these are 0 to 49, so 45 is filled and 55 is
// track; from the right they are 150 to 199, so 154 is filled and 144 is track.
INSTANTIATE_TEST_SUITE_P(Values, BarEdge,
    testing::Values(EdgeCase {"ltr_quarter", 0.25, Qt::LeftToRight, {10, 45}, {55, 189}},
        EdgeCase {"rtl_quarter", 0.25, Qt::RightToLeft, {154, 189}, {10, 144}},
        // The 2-point stub at the leading edge, drawn even for nothing.
        EdgeCase {"ltr_stub", 0, Qt::LeftToRight, {0}, {10, 189}},
        EdgeCase {"rtl_stub", 0, Qt::RightToLeft, {199}, {10, 189}},
        EdgeCase {
            "rtl_nan_stub", std::numeric_limits<double>::quiet_NaN(), Qt::RightToLeft, {199}, {10, 189}},
        EdgeCase {"rtl_full", 1.7, Qt::RightToLeft, {10, 189}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BarStub, SitsAgainstTheLeadingEdge)
{
    const std::unique_ptr<ThinBar> bar(SkillCharts::bar(0, Ink::pink()));
    // The track starts at 10 rather than 0, so a fill that ignores the track's origin fails. Right
    // to left, the stub begins at 10 + 200 - 2 = 208.
    const QRectF track(10, 0, 200, 6);
    EXPECT_EQ(ThinBar::fill(track, bar->fraction(), Qt::LeftToRight, bar->least()), QRectF(10, 0, 2, 6));
    EXPECT_EQ(ThinBar::fill(track, bar->fraction(), Qt::RightToLeft, bar->least()), QRectF(208, 0, 2, 6));
}

// ---- flow

struct FlowCase
{
    // children are fixed sizes in the order they are added, and places has one corner for each of
    // them.
    const char *name;
    std::vector<QSize> children;
    std::optional<int> width; // none: nobody offers a width
    int height;
    std::vector<QPoint> places; // from the granted rectangle's top-left corner
};

class FlowLayout : public testing::TestWithParam<FlowCase>
{
};

TEST_P(FlowLayout, MeasuresAndPlaces)
{
    const FlowCase &row = GetParam();
    // Both directions are held to the same places, so the flow fills its lines from the left even
    // when the host runs right to left.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget host;
        host.setLayoutDirection(direction);
        // The granted rectangle is offset, so places must count from its corner, not from 0.
        host.setContentsMargins(7, 3, 0, 0);
        auto *flow = new Flow(5, &host);
        std::vector<QWidget *> children;
        for (const QSize &size : row.children) {
            auto *child = new QWidget(&host);
            child->setFixedSize(size);
            flow->addWidget(child);
            children.push_back(child);
        }
        // With no width offered, the expected layout is that of Flow::openWidth, which sizeHint
        // must then report along with the height.
        const int lineWidth = row.width.value_or(Flow::openWidth);
        if (row.width) {
            EXPECT_EQ(flow->heightForWidth(lineWidth), row.height);
        } else {
            EXPECT_EQ(flow->sizeHint(), QSize(Flow::openWidth, row.height));
        }
        // Adds the margins back, so the flow is granted exactly lineWidth. The 400 points of
        // height are more than any row needs.
        host.resize(7 + lineWidth, 3 + 400);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Forces a pending layout pass now, so the geometries read below are final.
        flow->activate();
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(children[i]->geometry(), QRect(QPoint(7, 3) + row.places[i], row.children[i]));
        }
    }
}

const QSize hundred(100, 20);

// The gap of 5 applies between neighbours and between lines. Two of 100 need 205, so 205 fits and
// 204 wraps. A third would need 310 and goes to y = 20 + 5 = 25, for a height of 45. A child wider
// than the line gets a line to itself at its full size. In the last row the 40-point child sets
// its line's height, so the next starts at 45.
INSTANTIATE_TEST_SUITE_P(Values, FlowLayout,
    testing::Values(FlowCase {"nothing", {}, 210, 0, {}},
        FlowCase {"two_share_a_line", {hundred, hundred, hundred}, 210, 45, {{0, 0}, {105, 0}, {0, 25}}},
        FlowCase {"exact_fit", {hundred, hundred}, 205, 20, {{0, 0}, {105, 0}}},
        FlowCase {"one_point_short", {hundred, hundred}, 204, 45, {{0, 0}, {0, 25}}},
        FlowCase {"open_width_is_320", {hundred, hundred, hundred, hundred}, std::nullopt, 45,
            {{0, 0}, {105, 0}, {210, 0}, {0, 25}}},
        FlowCase {"oversized_alone", {QSize(400, 20), QSize(50, 20)}, 210, 45, {{0, 0}, {0, 25}}},
        FlowCase {"oversized_in_the_middle", {QSize(50, 20), QSize(400, 20), QSize(50, 20)}, 210, 70,
            {{0, 0}, {0, 25}, {0, 50}}},
        FlowCase {"tallest_sets_the_line", {hundred, QSize(60, 40), QSize(100, 10)}, 210, 55,
            {{0, 0}, {105, 0}, {0, 45}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FlowHost, TakesTheHeightOfItsLinesInAColumn)
{
    // Where the suite above drives the flow directly, this one puts its host in an ordinary
    // column, which must ask for the height at the granted width.
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *pills = new QWidget;
    auto *flow = new Flow(5, pills);
    for (int i = 0; i < 3; ++i) {
        auto *child = new QWidget;
        child->setFixedSize(hundred);
        flow->addWidget(child);
    }
    column->addWidget(pills);
    column->addStretch();
    page.resize(210, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(pills->geometry(), QRect(0, 0, 210, 45));
    page.resize(320, 300);
    // The new width reaches the nested layout through events, so the test waits for the height
    // instead of reading it at once. At 320 points the three children need 310 and fit on one line
    // of 20.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pills->height() == 20; }, patientMs));
    EXPECT_EQ(pills->geometry(), QRect(0, 0, 320, 20));
}

// ---- how they look

class SmallChartShots : public testing::TestWithParam<ShotCase>
{
protected:
    // Appearance, language, direction and palette belong to the whole process, and the suites
    // above compare against the current skin and inks.
    void TearDown() override
    {
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
    QTemporaryDir m_scratch;
};

TEST_P(SmallChartShots, DonutsBarsAndPills)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    // Comes before the widgets because the captions, the theme words and the page's background are
    // looked up once, while the page is being built.
    const Shots shots(GetParam(), u"small-charts"_s, m_scratch.path());
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().panel.resolve());
    page.setPalette(palette);
    auto *column = new QVBoxLayout(&page);
    column->setSpacing(12);
    auto *donuts = new QHBoxLayout;
    donuts->setSpacing(10);
    // The four donuts cover an ordinary share, one that rounds up to 13%, one without a whole, and
    // one past the whole with a caption long enough to wrap.
    donuts->addWidget(SkillCharts::share(
        3, 7, Ink::green(), L::t(u"עשויים לתפוס מקום"_s, u"May take a slot"_s, u"Могут занять место"_s)));
    donuts->addWidget(SkillCharts::share(
        1, 8, Ink::amber(), L::t(u"נשלפו אי פעם"_s, u"Ever retrieved"_s, u"Хоть раз извлечены"_s)));
    donuts->addWidget(
        SkillCharts::share(5, 0, Ink::pink(), L::t(u"אין שלם"_s, u"No whole"_s, u"Нет целого"_s)));
    donuts->addWidget(SkillCharts::share(9, 6, Skins::current().accent,
        L::t(u"יותר מהשלם, בכיתוב ארוך שנשבר לשורות"_s,
            u"More than the whole, in a caption long enough to wrap"_s,
            u"Больше целого, с подписью, которая переносится"_s)));
    column->addLayout(donuts);
    // One bar for each visible case: the bare stub, a partial fill and a ratio beyond 1 that fills
    // the track.
    for (const double ratio : {0.0, 0.4, 1.7})
        column->addWidget(SkillCharts::bar(ratio, Ink::green()));
    auto *pills = new QWidget;
    auto *flow = new Flow(5, pills);
    // Nine words of different lengths make the pills wrap over several lines. Looks in a language
    // other than Hebrew use the English list.
    const QStringList themes = L::current() == L::Language::He
        ? QStringList {u"חשבוניות"_s, u"ספקים"_s, u"תזמון פגישות"_s, u"דוחות חודשיים"_s, u"גיבוי"_s,
            u"תמיכה בלקוחות"_s, u"שכר"_s, u"מלאי"_s, u"מיסים"_s}
        : QStringList {u"invoices"_s, u"suppliers"_s, u"meeting scheduling"_s, u"monthly reports"_s,
            u"backup"_s, u"customer support"_s, u"payroll"_s, u"stock"_s, u"taxes"_s};
    for (const QString &theme : themes)
        flow->addWidget(new Pill(theme, Skins::current().accent));
    column->addWidget(pills);
    column->addStretch();
    page.resize(420, 420);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    shots.save(page, u"row"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, SmallChartShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
