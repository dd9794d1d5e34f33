#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "net/api.h"
#include "app/crash.h"
#include "app/scroll_hitch.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace crash_scroll_test {

namespace {

const QString reportPath = u"webapi/client-report"_s;
using ScrollHitch::Scene;
using ScrollHitch::Tally;

// ---- the arithmetic of one frame

struct FrameCase
{
    const char *name;
    // Seconds the frame took, against the seconds it was due to take.
    double gap;
    double expected;
    qint64 late;
    // Seconds beyond the expected time, which stay 0 when the frame does not count as late.
    double hitch;
    qint64 over50;
    qint64 over100;
};

class FrameAccounting : public testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameAccounting, CountsALateFrameOnlyBeyondHalfAFrameOver)
{
    const FrameCase &row = GetParam();
    Tally tally;
    const Scene scene {u"project chat"_s, 2, 40};
    tally.account(row.gap, row.expected, scene);
    EXPECT_EQ(tally.frames, 1);
    EXPECT_DOUBLE_EQ(tally.seconds, row.gap);
    EXPECT_EQ(tally.late, row.late);
    EXPECT_NEAR(tally.hitch, row.hitch, 1e-9);
    EXPECT_EQ(tally.over50, row.over50);
    EXPECT_EQ(tally.over100, row.over100);
    // A frame on time must leave the worst scene untouched, so the default is expected there.
    EXPECT_EQ(tally.worstScene, row.late ? scene : Scene());
}

// The limit is one and a half times the expected gap: at 0.0167 s that is 0.02505 s, so 0.025 s is
// not late yet. At 0.00833 s it is about 0.0125 s, so 0.020 s is late by 0.01167 s, although the
// slower rate would let the same gap pass. The 50 ms mark belongs to the count, as the exact case
// shows.
INSTANTIATE_TEST_SUITE_P(Frames, FrameAccounting,
    testing::Values(FrameCase {"on_time", 0.0167, 0.0167, 0, 0, 0, 0},
        FrameCase {"just_under_half_a_frame_over", 0.025, 0.0167, 0, 0, 0, 0},
        FrameCase {"late_but_under_50ms", 0.040, 0.0167, 1, 0.0233, 0, 0},
        FrameCase {"exactly_50ms", 0.050, 0.0167, 1, 0.0333, 1, 0},
        FrameCase {"over_100ms", 0.120, 0.0167, 1, 0.1033, 1, 1},
        FrameCase {"at_120hz", 0.020, 0.00833, 1, 0.01167, 0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// The figures are picked so that rounding would show: it would give 42 s, 251 ms, 6 ms/s, 130 ms
// and 20 % in place of 41, 250, 5, 129 and 19.
TEST(ScrollTally, TheReportTextCutsEveryFigureToAWholeNumber)
{
    Tally tally;
    tally.frames = 2400;
    tally.seconds = 41.9;
    tally.late = 3;
    tally.hitch = 0.2509; // 250.9 ms late, 5.98 ms per second
    tally.worst = 0.1299;
    tally.worstScene = {u"project chat"_s, 2, 37};
    tally.over50 = 2;
    tally.over100 = 1;
    tally.gestures = 4;
    tally.lowPower = true;
    tally.busy = 8.3; // 19.8 %
    EXPECT_EQ(tally.text(u"fair"_s, 120),
        u"scrolled 41s in 4 gestures: 250ms late (5ms/s), worst frame 129ms with 2 tasks running and 37 rows "
        "drawn; 3 of 2400 frames late, 2 over 50ms, 1 over 100ms; main thread busy 19%; low_power=1 "
        "heat=fair "
        "hz=120"_s);
}

// Comparing texts covers the figures, the low power flag and the scene's tasks and rows in one go.
// The scene's surface is not part of the text, so this test does not check it.
TEST(ScrollTally, ANewReportStartsFromZeroButRemembersTheWorstScene)
{
    Tally tally;
    tally.account(0.2, 0.0167, {u"chat"_s, 3, 9});
    tally.gestures = 1;
    tally.lowPower = true;
    tally.busy = 1;
    tally.restart();
    Tally expected;
    expected.worstScene = {u"chat"_s, 3, 9};
    EXPECT_EQ(tally.text(u"nominal"_s, 60), expected.text(u"nominal"_s, 60));
}

// ---- gestures, rate limit and the report the service gets

// Frames of 1/64 s add up exactly, so 40 s of them are 40 s.
constexpr double frame = 1.0 / 64;

class ScrollReports : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        Crash::resetForTesting();
        ScrollHitch::resetForTesting();
        // The maker is called when a gesture starts measuring, so the counter tells how many
        // gestures began a link of their own.
        ScrollHitch::setLinkMakerForTesting([this] {
            ++links;
            return std::make_unique<ScrollHitch::FrameLink>();
        });
        // A post waits while no one is signed in, so without this no report would arrive.
        signIn();
    }
    void TearDown() override
    {
        ScrollHitch::setLinkMakerForTesting({});
        ScrollHitch::resetForTesting();
        Crash::resetForTesting();
        // The clock is shared by the whole process; a shift left in place would carry over into
        // later tests.
        Clock::shared().shift(-m_shifted);
        StandinTest::TearDown();
    }
    // One gesture of `seconds` of smooth frames, with `late` extra frames of `lateGap` s.
    void scroll(double seconds, const Scene &scene = {}, int late = 0, double lateGap = 0)
    {
        ScrollHitch::began(scene);
        ScrollHitch::tick(m_time, m_time + frame); // the first frame only starts the count
        // 40 s divided by 1/64 s gives 2560 steps, the frame count that the report of the first
        // test names.
        for (int i = 0; i < int(seconds / frame); ++i)
            step(frame);
        for (int i = 0; i < late; ++i)
            step(lateGap);
    }
    // The second time passed stays one regular frame ahead however long the gap was, so a long gap
    // shows as late and not as a slower screen.
    void step(double gap)
    {
        m_time += gap;
        ScrollHitch::tick(m_time, m_time + frame);
    }
    void shift(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }
    QString reason(int index = -1)
    {
        const QList<Standin::Seen> seen = standin().seen(reportPath);
        if (seen.isEmpty())
            return {};
        const QJsonObject report
            = QJsonDocument::fromJson(seen.at(index < 0 ? seen.size() - 1 : index).body).object();
        return report.value(u"reason"_s).toString();
    }
    // A report of the test's own, posted now and accepted: a report the app posted before it has
    // reached the service by then.
    void markAfter() { ASSERT_TRUE(run(Crash::post(QJsonObject {{u"kind"_s, u"test"_s}}))); }
    // Counts every post to the path, the tests' own marks included, so `count` has to allow for
    // them.
    bool reported(int count)
    {
        return QTest::qWaitFor([&] { return standin().count(reportPath) >= count; }, patientMs);
    }
    // The refresh rate depends on the machine, so it is read here and rounded to a whole number
    // for the comparison.
    static QString tail()
    {
        return u"low_power=0 heat=nominal hz="_s
            + QString::number(qRound(QGuiApplication::primaryScreen()->refreshRate()));
    }

    int links = 0;

private:
    // Runs on from gesture to gesture and never goes back; the pause between two is not measured,
    // as the first tick of each only starts the count.
    double m_time = 1000;
    double m_shifted = 0;
};

TEST_F(ScrollReports, FortySecondsOfSmoothScrollingReportAtTheEndOfTheGesture)
{
    // More than the 30 s of scrolling that make the end of a gesture send a report.
    scroll(40);
    ScrollHitch::ended();
    ASSERT_TRUE(reported(1));
    const QJsonObject report = QJsonDocument::fromJson(standin().last(reportPath).body).object();
    EXPECT_EQ(report.value(u"kind"_s).toString(), u"scroll"_s);
    EXPECT_EQ(report.value(u"surface"_s).toString(), u"chat"_s);
    EXPECT_EQ(report.value(u"build"_s).toString(), API::userAgent());
    EXPECT_EQ(report.value(u"os"_s).toString(), Crash::systemVersion());
    EXPECT_EQ(report.value(u"foreground"_s), QJsonValue(true));
    // Only the busy share is left open, since it depends on how fast the test itself runs.
    static const QRegularExpression text(
        u"^scrolled 40s in 1 gestures: 0ms late \\(0ms/s\\), worst frame 0ms with 0 tasks running and 0 rows "
        "drawn; 0 of 2560 frames late, 0 over 50ms, 0 over 100ms; main thread busy \\d+%; "_s
        + QRegularExpression::escape(tail()) + u"$"_s);
    EXPECT_TRUE(text.match(reason()).hasMatch()) << reason().toStdString();
}

TEST_F(ScrollReports, TheWorstFrameRemembersTheSceneOfItsMoment)
{
    ScrollHitch::began({u"chat"_s, 0, 10});
    ScrollHitch::began({u"project chat"_s, 2, 14}); // same gesture, newer scene
    // 31 s passes the 30 s needed for a report, and the single 125 ms frame is then the one late
    // frame out of 1985.
    scroll(31, {u"project chat"_s, 2, 14}, 1, 0.125);
    ScrollHitch::ended();
    ASSERT_TRUE(reported(1));
    EXPECT_TRUE(reason().contains(u"worst frame 125ms with 2 tasks running and 14 rows drawn; 1 of"_s))
        << reason().toStdString();
    EXPECT_EQ(
        QJsonDocument::fromJson(standin().last(reportPath).body).object().value(u"surface"_s).toString(),
        u"project chat"_s);
    EXPECT_EQ(links, 1); // began within a gesture does not start a second link
}

TEST_F(ScrollReports, WithinTenMinutesTheFiguresRollIntoTheNextReport)
{
    scroll(40);
    ScrollHitch::ended();
    ASSERT_TRUE(reported(1));

    shift(300);
    scroll(40);
    ScrollHitch::ended();
    markAfter();
    EXPECT_EQ(standin().count(reportPath), 2) << "the first report and the mark only";
    // The second gesture stays in the tally, as nothing was sent that could have restarted it.
    EXPECT_EQ(ScrollHitch::tally().gestures, 1);

    // With the 300 s before, this makes 601 s since the first report, just past the ten minutes.
    shift(301);
    // One second would be too short to report by itself; the 40 s held back bring it to 41.
    scroll(1);
    ScrollHitch::ended();
    ASSERT_TRUE(reported(3));
    EXPECT_TRUE(reason().startsWith(u"scrolled 41s in 2 gestures:"_s)) << reason().toStdString();
    EXPECT_EQ(ScrollHitch::tally().gestures, 0);
}

TEST_F(ScrollReports, GoingToTheBackgroundReportsAfterThreeSeconds)
{
    scroll(10);
    ScrollHitch::ended(); // under 30 s: nothing yet
    markAfter();
    EXPECT_EQ(standin().count(reportPath), 1) << "the mark only";
    // The signal is emitted by hand because no real window changes state here; the Active at the
    // end puts the app back in front.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    ASSERT_TRUE(reported(2));
    EXPECT_TRUE(reason().startsWith(u"scrolled 10s in 1 gestures:"_s)) << reason().toStdString();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
}

TEST_F(ScrollReports, GoingToTheBackgroundWithTwoSecondsMeasuredReportsNothing)
{
    scroll(2);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden); // ends the gesture too
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    markAfter();
    EXPECT_EQ(standin().count(reportPath), 1) << "the mark only";
    EXPECT_EQ(links, 1);
    // A second link is made only if no gesture is running, which makes the count a test of whether
    // the first one ended.
    ScrollHitch::began({});
    EXPECT_EQ(links, 2); // the background ended the first gesture
}

TEST_F(ScrollReports, AScrollAreaBeginsAGestureWhenItMovesAndEndsItWhenItRests)
{
    QScrollArea area;
    auto *content = new QWidget;
    content->setMinimumSize(200, 5000);
    area.setWidget(content);
    area.resize(200, 300);
    area.show();
    int live = 0;
    // Counts itself in and out, so `live` shows whether a gesture still holds its link, where
    // `links` only tells how many were made.
    struct CountedLink : ScrollHitch::FrameLink
    {
        explicit CountedLink(int &live)
            : live(live)
        {
            ++live;
        }
        ~CountedLink() override { --live; }
        int &live;
    };
    ScrollHitch::setLinkMakerForTesting([&live] { return std::make_unique<CountedLink>(live); });
    // Content 5000 high in an area of 300 leaves room to scroll, so each value set below really
    // moves the bar.
    ScrollHitch::follow(&area, [] { return Scene {u"chat"_s, 1, 50}; });

    area.verticalScrollBar()->setValue(100);
    area.verticalScrollBar()->setValue(200);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(ScrollHitch::tally().gestures, 1);
    // Nothing calls ended here: the area itself has to notice that the bar came to rest and let go
    // of the link.
    EXPECT_TRUE(QTest::qWaitFor([&] { return live == 0; }, patientMs));
    area.verticalScrollBar()->setValue(300);
    EXPECT_EQ(ScrollHitch::tally().gestures, 2);
    // Ends the second gesture while `live` still exists, since the link's destructor writes to it.
    ScrollHitch::ended();
}

TEST_F(ScrollReports, TheScreensLinkTicksWhileAGestureIsMeasured)
{
    // An empty maker brings back the real link, the one thing the other tests here replace.
    ScrollHitch::setLinkMakerForTesting({});
    ScrollHitch::began({});
    EXPECT_TRUE(QTest::qWaitFor([] { return ScrollHitch::tally().frames >= 3; }, patientMs));
    ScrollHitch::ended();
    const qint64 frames = ScrollHitch::tally().frames;
    // Two frames of the screen's rate go by on a timer of the test's: a link still ticking, started
    // before it at that rate, would have ticked meanwhile.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double rate = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
    QTimer witness;
    witness.setTimerType(Qt::PreciseTimer);
    // At 60 Hz this is 17 ms; the lower bound keeps a very high rate from giving an interval of 0,
    // which would fire on every turn of the event loop.
    witness.setInterval(std::max(1, int(std::lround(1000.0 / rate))));
    int struck = 0;
    QObject::connect(&witness, &QTimer::timeout, [&struck] { ++struck; });
    witness.start();
    ASSERT_TRUE(waitUntil([&struck] { return struck >= 2; }));
    EXPECT_EQ(ScrollHitch::tally().frames, frames); // no link after the gesture
}

} // namespace

} // namespace crash_scroll_test
