/*
 * Checks the arithmetic behind the drawings first and the widgets that animate them after. The
 * frame functions take the time and the canvas size as arguments, so exact positions can be asked
 * for at any moment without waiting or painting. The widget tests depend on shared state instead:
 * the reduced-motion switch, a clock that can be shifted and the last pointer input together
 * decide whether a widget runs. That state has to be in place before a widget is shown, and the
 * fixture clears the switch after each test.
 */
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/clock.h"
#include "core/decode.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "support/app_input.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "watcher/cards/cyber_drawing.h"

using namespace Qt::StringLiterals;

namespace cyber_drawing_test {

namespace {

template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

constexpr double pi = std::numbers::pi;

struct MixRow
{
    const char *name;
    QColor from;
    QColor to;
    // Share of the way from the first colour to the second. Values outside 0 to 1 and NaN are
    // valid input.
    double t;
    QColor mixed;
};
class Mixed : public testing::TestWithParam<MixRow>
{
};
TEST_P(Mixed, ClampsTheShareAndIsOpaque)
{
    const QColor got = CyberDrawing::mixed(GetParam().from, GetParam().to, GetParam().t);
    // QColor keeps each channel as a 16-bit integer, so a half doesn't come back exactly and the
    // channels are compared with a tolerance. Full alpha is exact.
    EXPECT_NEAR(got.redF(), GetParam().mixed.redF(), 1e-3);
    EXPECT_NEAR(got.greenF(), GetParam().mixed.greenF(), 1e-3);
    EXPECT_NEAR(got.blueF(), GetParam().mixed.blueF(), 1e-3);
    EXPECT_EQ(got.alphaF(), 1.0f);
}
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
// The share is held between 0 and 1: -0.5 gives the first colour, 2 gives the second, and NaN
// counts as 0. The alpha of the inputs is dropped, so mixing alphas of 10 and 20 still gives an
// opaque colour.
INSTANTIATE_TEST_SUITE_P(Rows, Mixed,
    testing::Values(MixRow {"Zero", black, white, 0, black}, MixRow {"One", black, white, 1, white},
        MixRow {"Negative", black, white, -0.5, black}, MixRow {"NaN", black, white, std::nan(""), black},
        MixRow {"Two", black, white, 2, white},
        MixRow {"Half", black, white, 0.5, QColor::fromRgbF(0.5, 0.5, 0.5)},
        MixRow {"TranslucentInputs", QColor(0, 0, 0, 10), QColor(255, 0, 0, 20), 1, QColor(255, 0, 0)},
        MixRow {"SameColour", QColor(10, 20, 30), QColor(10, 20, 30), 0.7, QColor(10, 20, 30)}),
    rowName<MixRow>);

TEST(Sky, TheGlowDriftsBetweenAFifthAndFourFifthsOfTheWidth)
{
    const CyberDrawing::SkyFrame still
        = CyberDrawing::sky(CyberWorld::Tower, CyberWorld::Tower, 0, 0, {400, 800});
    // At time 0 the glow stands at half the width, 200 of 400, and at 0.18 of the height, 144 of
    // 800.
    EXPECT_NEAR(still.glowCentre.x(), 200, 1e-9);
    EXPECT_NEAR(still.glowCentre.y(), 144, 1e-9);
    EXPECT_NEAR(still.glowRadius, 380, 1e-9);
    const CyberDrawing::SkyFrame far
        = CyberDrawing::sky(CyberWorld::Tower, CyberWorld::Tower, 0, 9 * pi / 2, {400, 800});
    // By T = 9π/2 the glow has moved to 312, which is 112 points right of where it began.
    EXPECT_NEAR(far.glowCentre.x(), 0.78 * 400, 1e-9);
    EXPECT_EQ(still.colours, CyberWorlds::sky(CyberWorld::Tower));
    // A share of 1 is wholly the second world, so nothing of the first one's colour may be left in
    // the top.
    EXPECT_EQ(CyberDrawing::sky(CyberWorld::Tower, CyberWorld::Server, 1, 0, {400, 800}).colours.top,
        CyberWorlds::sky(CyberWorld::Server).top);
}

struct StarRow
{
    const char *name;
    int index;
    bool glow;
};
class Stars : public testing::TestWithParam<StarRow>
{
};
// Works out each star's place again from two hashes of its index. With no random source and no
// stored state, a star keeps its place from one frame to the next; a changed constant would move
// the whole field.
TEST_P(Stars, ComeFromTheirIndexAlone)
{
    const double a = 12.9898 * GetParam().index;
    // fmod keeps the sign of the sine, so abs is needed to bring the hash into the range from 0 up
    // to, but not including, 1.
    const double hx = std::abs(std::fmod(std::sin(a) * 43758.5453, 1.0));
    const double hy = std::abs(std::fmod(std::sin(1.7 * a) * 24634.6345, 1.0));
    const CyberDrawing::SkyFrame frame
        = CyberDrawing::sky(CyberWorld::Tower, CyberWorld::Tower, 0, 0, {400, 800});
    // Stops the test if the count differs, because the table reads up to index 45, the last of 46.
    ASSERT_EQ(frame.stars.size(), 46);
    const CyberDrawing::Star &star = frame.stars.at(GetParam().index);
    EXPECT_NEAR(star.box.x(), hx * 400 + 10 * std::sin(a), 1e-9);
    // The start is 3 points lower for each index plus the hashed share of the height, wrapped so
    // that it stays inside the canvas.
    EXPECT_NEAR(star.box.y(), std::fmod(3.0 * GetParam().index + hy * 800, 800), 1e-9);
    EXPECT_GE(star.box.width(), 1.2);
    EXPECT_LE(star.box.width(), 3.6);
    EXPECT_GE(star.opacity, 0.25);
    EXPECT_LE(star.opacity, 0.6);
    EXPECT_EQ(star.glow, GetParam().glow);
}
INSTANTIATE_TEST_SUITE_P(Rows, Stars,
    testing::Values(StarRow {"First", 0, true}, StarRow {"Second", 1, false}, StarRow {"Fifth", 5, true},
        StarRow {"Last", 45, true}, StarRow {"BeforeLast", 44, false}),
    rowName<StarRow>);

TEST(Stars, SinkFourPointsASecondAndComeBackAtTheTopOfAFlatCanvas)
{
    // The first star starts at the top-left corner; on a canvas under a point tall H is 1.
    const auto y = [](double time, double height) {
        return CyberDrawing::sky(CyberWorld::Tower, CyberWorld::Tower, 0, time, {400, height})
            .stars.at(0)
            .box.y();
    };
    // Star 0 has a = 0, so both hashes are 0 and its height is the sinking alone: 10 s · 4 = 40.
    // After 200.25 s it has sunk 801 points, which wraps at 800 to 1.
    EXPECT_NEAR(y(0, 800), 0, 1e-9);
    EXPECT_NEAR(y(10, 800), 40, 1e-9);
    EXPECT_NEAR(y(200.25, 800), 1, 1e-9);
    EXPECT_GE(y(0.1, 0.5), 0);
    EXPECT_LT(y(0.1, 0.5), 1);
    // A clock a hundred years on still places the stars inside the canvas.
    const double late = 100 * 365.25 * 86400;
    // A hundred years are about 3.16e9 seconds, or some 1.26e10 points of sinking. The wrapped
    // result must still lie from 0 up to, but not including, 800.
    for (const CyberDrawing::Star &star :
        CyberDrawing::sky(CyberWorld::Tower, CyberWorld::Tower, 0, late, {400, 800}).stars) {
        EXPECT_GE(star.box.y(), 0);
        EXPECT_LT(star.box.y(), 800);
    }
}

CyberMachine machineWith(const char *json)
{
    return CyberMachine::decode(Json::parse(QByteArray(json)));
}

struct SweepRow
{
    const char *name;
    double time;
    double sweep;
};
class RadarSweep : public testing::TestWithParam<SweepRow>
{
};
// The sweep gains a quarter turn a second and wraps: 1 s gives π/2 and 4 s is back at 0. At 1.2 s
// it stands at 0.6π, the moment a radar shows with reduced motion.
TEST_P(RadarSweep, TurnsOnceEveryFourSeconds)
{
    EXPECT_NEAR(CyberDrawing::radar({}, GetParam().time, {236, 236}).sweep, GetParam().sweep, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Rows, RadarSweep,
    testing::Values(SweepRow {"Start", 0, 0}, SweepRow {"OneSecond", 1, pi / 2}, SweepRow {"FullTurn", 4, 0},
        SweepRow {"Still", 1.2, 0.6 * pi}),
    rowName<SweepRow>);

TEST(Radar, PlacesMachinesOnTheirOrbits)
{
    const CyberDrawing::RadarFrame empty = CyberDrawing::radar({}, 0, {236, 236});
    EXPECT_TRUE(empty.blips.isEmpty());
    // Half of 236 is 118, so the circle leaves 4 points free on each side.
    EXPECT_EQ(empty.radius, 114);
    const QPointF c(118, 118);
    // Turns a distance and an angle into canvas coordinates. Since y grows downwards, a growing
    // angle runs clockwise on screen.
    const auto at = [&](double distance, double angle) {
        return c + QPointF(distance * std::cos(angle), distance * std::sin(angle));
    };
    const CyberDrawing::RadarFrame one
        = CyberDrawing::radar({machineWith(R"({"online":true})")}, 0, {236, 236});
    ASSERT_EQ(one.blips.size(), 1);
    EXPECT_NEAR(one.blips.at(0).at.x(), at(0.8 * 114, 0.7).x(), 1e-9);
    EXPECT_NEAR(one.blips.at(0).at.y(), at(0.8 * 114, 0.7).y(), 1e-9);
    const CyberDrawing::RadarFrame watched
        = CyberDrawing::radar({machineWith(R"({"watched":true})")}, 0, {236, 236});
    // A watched machine sits nearer the centre: 0.48 · 114 = 54.72 points out, against 0.8 · 114 =
    // 91.2 for one that isn't watched.
    EXPECT_NEAR(watched.blips.at(0).at.x(), at(0.48 * 114, 0.7).x(), 1e-9);
    const CyberDrawing::RadarFrame two
        = CyberDrawing::radar({machineWith("{}"), machineWith("{}")}, 0, {236, 236});
    // Two machines share the turn, so the second stands half a turn past the first one's 0.7 rad.
    // It is also drawn in by 0.86, to 0.8 · 0.86 · 114, about 78.4 points.
    EXPECT_NEAR(two.blips.at(1).at.x(), at(0.8 * 0.86 * 114, pi + 0.7).x(), 1e-9);
    EXPECT_NEAR(two.blips.at(1).at.y(), at(0.8 * 0.86 * 114, pi + 0.7).y(), 1e-9);
}

struct BlipRow
{
    const char *name;
    const char *machine;
    double sweepPast; // the share of a turn the sweep has passed the blip
    double brightness;
};
class Blips : public testing::TestWithParam<BlipRow>
{
};
TEST_P(Blips, FlareAsTheSweepCrossesThem)
{
    // The one blip stands at 0.7 rad; the sweep is there at T = 4 · 0.7 / 2π.
    const double time = 4 * (0.7 / (2 * pi) + GetParam().sweepPast);
    const CyberDrawing::RadarFrame frame
        = CyberDrawing::radar({machineWith(GetParam().machine)}, time, {236, 236});
    EXPECT_NEAR(frame.blips.at(0).brightness, GetParam().brightness, 1e-9);
}
// An online blip is at 1 when the sweep crosses it, 0.6 a quarter turn later and 0.25 after half a
// turn. An offline one stays at 0.3 wherever the sweep is.
INSTANTIATE_TEST_SUITE_P(Rows, Blips,
    testing::Values(BlipRow {"Crossed", R"({"online":true})", 0, 1},
        BlipRow {"Dimming", R"({"online":true})", 0.25, 0.6},
        BlipRow {"Dim", R"({"online":true})", 0.5, 0.25}, BlipRow {"OfflineCrossed", "{}", 0, 0.3},
        BlipRow {"OfflineLater", "{}", 0.3, 0.3}),
    rowName<BlipRow>);

TEST(Pulse, StartsABeatLeftOfTheEdgeAndMovesSixtyPointsASecond)
{
    const QList<QPointF> still = CyberDrawing::pulse(0, {300, 38});
    ASSERT_GE(still.size(), 7);
    // The line enters at the left edge at mid-height, 38 / 2 = 19, and the first beat begins 80
    // points outside the canvas. Its peak is 13.3 points above the middle and its dip 15.2 below.
    // QPointF compares with a small tolerance, so rounding doesn't fail these checks.
    EXPECT_EQ(still.at(0), QPointF(0, 19));
    EXPECT_EQ(still.at(1), QPointF(-80, 19));
    EXPECT_EQ(still.at(2), QPointF(-70, 19 - 0.35 * 38));
    EXPECT_EQ(still.at(3), QPointF(-60, 19 + 0.4 * 38));
    const QList<QPointF> later = CyberDrawing::pulse(1, {300, 38});
    EXPECT_EQ(later.at(1), QPointF(-20, 19));
    // The points have to reach the right edge, or the line would end inside the canvas.
    EXPECT_GE(still.last().x(), 300);
}

struct GaugeRow
{
    const char *name;
    double value;
    int colour; // 0 green, 1 amber, 2 red
    double share;
    QString text;
};
class Gauges : public testing::TestWithParam<GaugeRow>
{
};
TEST_P(Gauges, ColourFromTheUnroundedValue)
{
    const CyberDrawing::GaugeLook look = CyberDrawing::gauge(GetParam().value);
    // The order must match the numbers in the table's colour column, which index this array.
    const Tone colours[] = {Ink::green(), Ink::amber(), Ink::red()};
    EXPECT_EQ(look.colour, colours[GetParam().colour]);
    EXPECT_NEAR(look.share, GetParam().share, 1e-9);
    EXPECT_EQ(look.text, GetParam().text);
}
// Colour is decided before rounding: 74.6 reads 75% and stays green, while 75 is amber. The share
// is clamped but the text isn't, so 120 fills the ring and still reads 120%. A half rounds away
// from zero, -0.5 to -1%. A value too large for 64 bits reads as a dash but stays red and full;
// NaN is a dash on an empty green gauge.
INSTANTIATE_TEST_SUITE_P(Rows, Gauges,
    testing::Values(GaugeRow {"JustUnderAmber", 74.6, 0, 0.746, u"75%"_s},
        GaugeRow {"Amber", 75, 1, 0.75, u"75%"_s}, GaugeRow {"Red", 90, 2, 0.9, u"90%"_s},
        GaugeRow {"Over", 120, 2, 1, u"120%"_s}, GaugeRow {"Negative", -5, 0, 0, u"-5%"_s},
        GaugeRow {"Half", 50, 0, 0.5, u"50%"_s}, GaugeRow {"HalfAwayFromZero", -0.5, 0, 0, u"-1%"_s},
        GaugeRow {"Huge", 1e12, 2, 1, u"1000000000000%"_s}, GaugeRow {"Beyond64Bits", 1e300, 2, 1, u"–%"_s},
        GaugeRow {"NaN", std::nan(""), 0, 0, u"–%"_s}),
    rowName<GaugeRow>);

TEST(Gauge, IsOneElementReadAsLabelAndFigure)
{
    CyberGauge gauge(u"CPU"_s, 42.4);
    EXPECT_EQ(gauge.accessibleName(), u"CPU 42%"_s);
    EXPECT_EQ(gauge.layoutDirection(), Qt::LeftToRight);
}

class Animation : public testing::Test
{
protected:
    // Reduced motion is set for the whole process. Clearing it here, even after a failed test,
    // keeps later tests from finding their animations at a standstill.
    void TearDown() override { Motion::setReduced(false); }
};

TEST_F(Animation, RunsOnlyWhileShownAndStandsStillWithReducedMotion)
{
    Motion::setReduced(false);
    CyberRadar radar({}, QColor(30, 200, 180));
    QWidget someone;
    // Counts as input to the app, so the radar isn't held still for want of anybody there. The
    // pointer is over another widget, which shows that the radar needn't be hovered.
    movePointerOver(someone);
    EXPECT_FALSE(radar.running());
    radar.show();
    EXPECT_TRUE(radar.running());
    radar.hide();
    EXPECT_FALSE(radar.running());
    Motion::setReduced(true);
    radar.show();
    EXPECT_FALSE(radar.running());
    // With reduced motion the time is a fixed moment: 1.2 for the radar, which puts the sweep at
    // 0.6π, and 0 for the pulse.
    EXPECT_EQ(radar.time(), 1.2);
    CyberPulse pulse(QColor(Qt::green));
    EXPECT_EQ(pulse.time(), 0.0);
    Motion::setReduced(false);
    // The radar is still shown, so lifting the switch alone starts it again, with no new show().
    EXPECT_TRUE(radar.running());
    // A running radar reads a large clock value, not the seconds since it was shown.
    EXPECT_GT(radar.time(), 1e8);
}

// Each drawing moves by the kit's hold: all stop once the app is left alone and go on at the next
// input from where they held.
TEST_F(Animation, HoldsStillWhileTheAppIsLeftAloneAndGoesOnWithoutAJump)
{
    Motion::setReduced(false);
    ClockShift clock;
    CyberRadar radar({}, QColor(30, 200, 180));
    CyberPulse pulse(QColor(Qt::green));
    CyberSkyView sky;
    QWidget someone;
    movePointerOver(someone);
    radar.show();
    pulse.show();
    sky.show();
    EXPECT_TRUE(radar.running());
    EXPECT_TRUE(pulse.running());
    EXPECT_TRUE(sky.running());

    // One second past the limit after which an idle app holds its drawings.
    clock.by(Motion::stillAfter + 1);
    // The next frame that comes due finds nobody there and stops the timers.
    EXPECT_TRUE(waitUntil([&] { return !radar.running() && !pulse.running() && !sky.running(); }));
    EXPECT_FALSE(radar.running());
    EXPECT_FALSE(pulse.running());
    EXPECT_FALSE(sky.running());
    const double held = radar.time();
    // Once held, the time is frozen: shifting the clock by another 300 s must not change it.
    clock.by(300);
    EXPECT_EQ(radar.time(), held);

    // One pointer move over an unrelated widget wakes all three drawings, since the hold belongs
    // to the app and not to a single widget.
    movePointerOver(someone);
    EXPECT_TRUE(radar.running());
    EXPECT_TRUE(pulse.running());
    EXPECT_TRUE(sky.running());
    // It goes on from the moment it held, not from the five minutes that passed meanwhile.
    EXPECT_NEAR(radar.time(), held, 1);
    // Hiding has to stop the radar after a hold and a wake too, not only after its first show().
    radar.hide();
    EXPECT_FALSE(radar.running());
}

} // namespace

} // namespace cyber_drawing_test
