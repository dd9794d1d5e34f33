#include <QCoroTask>

#include <gtest/gtest.h>

#include <stop_token>

#include "core/clock.h"
#include "support/run_task.h"

namespace ClockStopTest {

struct Ended
{
    bool done = false;
};

QCoro::Task<> waitThenMark(double seconds, std::stop_token stop, Ended *ended)
{
    co_await Clock::shared().sleep(seconds, std::move(stop));
    ended->done = true;
}

} // namespace ClockStopTest

using ClockStopTest::Ended;
using ClockStopTest::waitThenMark;

// An owner that stops its loops in its destructor may see no event loop again (the app is
// quitting): a frame left waiting then is never freed.
TEST(ClockStop, AStopEndsTheWaitInsideRequestStop)
{
    std::stop_source source;
    Ended ended;
    QCoro::Task<> waiting = waitThenMark(3600, source.get_token(), &ended);
    EXPECT_FALSE(ended.done);
    source.request_stop();
    EXPECT_TRUE(ended.done);
}

TEST(ClockStop, AnUnstoppedWaitEndsAtItsTime)
{
    std::stop_source source;
    Ended ended;
    QCoro::Task<> waiting = waitThenMark(0.05, source.get_token(), &ended);
    EXPECT_FALSE(ended.done);
    EXPECT_TRUE(waitUntil([&] { return ended.done; }));
    source.request_stop(); // after the end: nothing left to wake
}

TEST(ClockStop, AWaitAskedAfterTheStopDoesNotWait)
{
    std::stop_source source;
    source.request_stop();
    Ended ended;
    QCoro::Task<> waiting = waitThenMark(3600, source.get_token(), &ended);
    EXPECT_TRUE(ended.done);
}
