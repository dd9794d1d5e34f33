#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "support/slowdown.h"
#include "support/thread_clock.h"

// Runs a coroutine on the event loop until it ends, for at most `deadline`; its exception is
// thrown here, and a coroutine that never ends fails the test instead of hanging it.
struct Timeout : std::runtime_error
{
    Timeout()
        : std::runtime_error("the coroutine did not finish before its deadline")
    { }
};

// How long a wait lasts unless told: what a crowded machine running the whole suite on two cores
// needs for a few round trips and a layout (more in a sanitized build). A wait ends the moment its
// condition holds, so only a failing one takes it whole.
constexpr int patientMs = 5000 * buildSlowdown;

// Runs the event loop until `done` holds, for at most `ms` milliseconds; answers whether it held.
// Unlike QTest::qWaitFor, which sleeps 10 ms between rounds of events, network replies and
// timers are handled the moment they are due, so a test of many round trips runs at their speed.
// Objects given to deleteLater() go as the loop turns, so a wait for a window to close or a page
// to go ends when it has gone (a nested loop would otherwise keep them until it ends).
// What it answers is what the check saw: the loop finishes the round of events it is in after the
// check, and a timer due in that round (a poll's next request) may have moved on what the
// condition reads by the time the loop returns.
inline bool waitUntil(const std::function<bool()> &done, int ms = patientMs)
{
    if (done())
        return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    bool held = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        held = held || done();
        if (held || clock.elapsed() >= ms)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return held || done();
}

// Runs the event loop until `done` holds, for what the test's own thread computes (building
// hundreds of widgets, laying out a megabyte): the limit counts this thread's CPU time, which a
// crowded machine does not use up, and a minute of wall time still ends a wait for what never comes.
inline bool waitUntilComputed(const std::function<bool()> &done, int cpuMs = patientMs)
{
    const double from = threadCpuMs();
    waitUntil([&] { return done() || threadCpuMs() - from >= cpuMs; }, 60000);
    return done();
}

// Runs the event loop until `reading` has given the same value twice `quietMs` apart, for at most
// `ms` milliseconds: for what settles in steps nobody announces (layouts, requests in flight).
inline void waitUntilSteady(const std::function<qint64()> &reading, int quietMs = 100, int ms = 2000)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = reading();
    while (clock.elapsed() < ms) {
        QTest::qWait(quietMs);
        const qint64 now = reading();
        if (now == last)
            return;
        last = now;
    }
}

namespace detail {

template <typename T> struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
struct Nothing
{
};

// The outcome is shared, so a coroutine that finishes after its deadline writes nowhere stale.
template <typename T> QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::shared_ptr<Outcome<Nothing>> outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

template <typename T>
void wait(const std::shared_ptr<Outcome<T>> &outcome, std::chrono::milliseconds deadline)
{
    if (!waitUntil([&] { return outcome->done; }, int(deadline.count())))
        throw Timeout();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

} // namespace detail

template <typename T>
T run(QCoro::Task<T> task, std::chrono::milliseconds deadline = std::chrono::milliseconds(2 * patientMs))
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::capture(std::move(task), outcome);
    detail::wait(outcome, deadline);
    return std::move(*outcome->value);
}

inline void run(
    QCoro::Task<> task, std::chrono::milliseconds deadline = std::chrono::milliseconds(2 * patientMs))
{
    auto outcome = std::make_shared<detail::Outcome<detail::Nothing>>();
    detail::captureVoid(std::move(task), outcome);
    detail::wait(outcome, deadline);
}
