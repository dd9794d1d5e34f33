#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "kit/motion.h"
#include "support/app_input.h"
#include "support/run_task.h"

namespace motion_hold_test {

namespace {

// The drawing's own clock, moved by the tests alone.
double drawingClock = 0;
double drawingNow()
{
    return drawingClock;
}

// The smallest moving drawing: frames while someone is at the app, a hold once nobody is.
class Drawing : public QWidget
{
public:
    Drawing()
        : m_hold(*this, m_frames, drawingNow)
    {
        m_frames.setInterval(1);
        connect(&m_frames, &QTimer::timeout, this, [this] {
            if (Motion::settled())
                m_hold.follow();
            else
                update();
        });
        connect(&Motion::changes(), &Motion::Changes::changed, this, [this] { m_hold.follow(); });
    }
    bool running() const { return m_frames.isActive(); }
    double time() const { return m_hold.time(); }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        m_hold.follow();
    }
    void hideEvent(QHideEvent *event) override
    {
        m_frames.stop();
        QWidget::hideEvent(event);
    }

private:
    QTimer m_frames;
    Motion::Hold m_hold;
};

class MotionHold : public testing::Test
{
protected:
    void SetUp() override
    {
        Motion::setReduced(false);
        drawingClock = 1000;
    }
    void TearDown() override { Motion::setReduced(false); }

    ClockShift clock;
    QWidget someone;
};

TEST_F(MotionHold, HoldsStillWhileTheAppIsLeftAloneAndGoesOnWithoutAJump)
{
    Drawing drawing;
    movePointerOver(someone);
    drawing.show();
    EXPECT_TRUE(drawing.running());
    drawingClock += 3;
    EXPECT_EQ(drawing.time(), 1003);

    clock.by(Motion::stillAfter + 1);
    // The next frame that comes due finds nobody there and stops the frames.
    EXPECT_TRUE(waitUntil([&] { return !drawing.running(); }));
    const double held = drawing.time();
    drawingClock += 300;
    EXPECT_EQ(drawing.time(), held);

    movePointerOver(someone);
    EXPECT_TRUE(drawing.running());
    // On from the moment it held, not from the five minutes that passed meanwhile.
    EXPECT_EQ(drawing.time(), held);
    drawingClock += 2;
    EXPECT_EQ(drawing.time(), held + 2);
    drawing.hide();
    EXPECT_FALSE(drawing.running());
}

TEST_F(MotionHold, ADrawingShownToNobodyStandsStill)
{
    movePointerOver(someone);
    clock.by(Motion::stillAfter + 1);
    Drawing drawing;
    drawing.show();
    EXPECT_FALSE(drawing.running());
    const double held = drawing.time();
    drawingClock += 5;
    EXPECT_EQ(drawing.time(), held);
}

TEST_F(MotionHold, OnlyInputFromTheWindowSystemWakesIt)
{
    Drawing drawing;
    movePointerOver(someone);
    clock.by(Motion::stillAfter + 1);
    drawing.show();
    ASSERT_TRUE(Motion::settled());
    // The move Qt itself sends when a widget comes under a resting pointer is nobody's doing.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&drawing, &move);
    EXPECT_TRUE(Motion::settled());
    EXPECT_FALSE(drawing.running());

    movePointerOver(someone);
    EXPECT_FALSE(Motion::settled());
    EXPECT_TRUE(drawing.running());
}

TEST_F(MotionHold, ReducedMotionStopsItAndTheSwitchStartsItAgain)
{
    Drawing drawing;
    movePointerOver(someone);
    drawing.show();
    ASSERT_TRUE(drawing.running());
    Motion::setReduced(true);
    EXPECT_FALSE(drawing.running());
    Motion::setReduced(false);
    EXPECT_TRUE(drawing.running());
}

struct SinceRow
{
    const char *name;
    double after; // seconds of the app's clock since the last input
    bool settled;
};
class SettledAfter : public testing::TestWithParam<SinceRow>
{
};
TEST_P(SettledAfter, CountsFromTheLastInput)
{
    ClockShift clock;
    // The app's input is watched from the first drawing on.
    Drawing drawing;
    QWidget someone;
    movePointerOver(someone);
    clock.by(GetParam().after);
    EXPECT_EQ(Motion::settled(), GetParam().settled);
}
INSTANTIATE_TEST_SUITE_P(Rows, SettledAfter,
    testing::Values(SinceRow {"justNow", 0, false}, SinceRow {"aMomentBefore", Motion::stillAfter - 1, false},
        SinceRow {"atTheLimit", Motion::stillAfter, true}, SinceRow {"longAfter", 3600, true},
        // A clock set back: still until the next input, not kept moving however far it went.
        SinceRow {"clockSetBack", -5, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace motion_hold_test
