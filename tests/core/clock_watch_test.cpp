#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>

#include "core/clock.h"
#include "support/clock_watch.h"

namespace {

// Asks the clock for one wait of `seconds` and ends it at once: what a watcher hears is the asking.
void askWait(double seconds)
{
    std::stop_source source;
    QCoro::Task<> waiting = Clock::shared().sleep(seconds, source.get_token());
    source.request_stop();
}

} // namespace

// A fixture, a helper and the test itself may each watch the clock: none may silence another.
TEST(ClockWatch, TwoWatchersBothHearEveryWait)
{
    const ClockWatch first;
    const ClockWatch second;
    askWait(5);
    askWait(30);
    askWait(5);
    EXPECT_EQ(first.seconds(), (QList<double> {5, 30, 5}));
    EXPECT_EQ(second.seconds(), (QList<double> {5, 30, 5}));
    EXPECT_EQ(first.of(5), 2);
}

TEST(ClockWatch, OneGoingLeavesTheOthersListeningInAnyOrder)
{
    auto first = std::make_unique<ClockWatch>();
    auto second = std::make_unique<ClockWatch>();
    int told = 0;
    const ClockWatch third([&told](double) { ++told; });
    askWait(1);
    first.reset(); // the first made goes first
    askWait(2);
    auto fourth = std::make_unique<ClockWatch>(); // one that comes later hears from then on
    askWait(3);
    second.reset();
    askWait(4);
    fourth.reset();
    askWait(6);
    EXPECT_EQ(third.seconds(), (QList<double> {1, 2, 3, 4, 6}));
    EXPECT_EQ(told, 5);
}

// A watcher told of a wait may end another (a page closing its poll helper): the one ended is not
// told into freed memory.
TEST(ClockWatch, OneEndedWhileAWaitIsToldIsSkipped)
{
    std::unique_ptr<ClockWatch> later;
    int toldLater = 0;
    const ClockWatch first([&later](double) { later.reset(); });
    later = std::make_unique<ClockWatch>([&toldLater](double) { ++toldLater; });
    askWait(7);
    askWait(8);
    EXPECT_EQ(first.seconds(), (QList<double> {7, 8}));
    EXPECT_EQ(later, nullptr);
    EXPECT_EQ(toldLater, 0);
}

TEST(ClockWatch, NoWatcherLeftMeansTheClockIsToldNothing)
{
    {
        const ClockWatch gone;
        askWait(1);
    }
    const ClockWatch fresh;
    askWait(2);
    EXPECT_EQ(fresh.seconds(), QList<double> {2});
}
