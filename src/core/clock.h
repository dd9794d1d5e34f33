#pragma once

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <functional>
#include <stop_token>

// The one clock of the app: every wait that behaviour depends on (polls, retries, announced
// reloads) and every "now" goes through it, so tests can run a 60 s wait in milliseconds.
class Clock
{
public:
    static Clock &shared();

    // Seconds since 1970, with fraction.
    double now() const;
    // Seconds on a steady clock that a change of the wall clock never moves (only shift() does),
    // for spans measured on audio threads.
    double uptime() const;
    // Waits `seconds` of app time; a negative or NaN wait is no wait.
    QCoro::Task<> sleep(double seconds);
    // The same wait, ended early by `stop`. A stop request resumes the waiter inside
    // request_stop() itself, so an owner that stops its loops in its destructor leaves no frame
    // suspended here.
    QCoro::Task<> sleep(double seconds, std::stop_token stop);
    // The limit of a request in flight: the same wait, on the deadline scale.
    QCoro::Task<> deadline(double seconds, std::stop_token stop);

    // Tests: 0.001 makes one app second last one real millisecond.
    void setScale(double scale) { m_scale = scale; }
    double scale() const { return m_scale; }
    // How long a request may take before it fails, apart from the pace of waits: a test speeds up
    // its polls without a busy machine's slow reply being taken for a time-out. Only tests of a
    // time-out lower it.
    void setDeadlineScale(double scale) { m_deadlineScale = scale; }
    double deadlineScale() const { return m_deadlineScale; }
    // Tests: moves "now" by this many seconds.
    void shift(double seconds) { m_offset = m_offset + seconds; }
    // Tests: told every wait asked of the clock, in app seconds, before it starts (main thread).
    void setSleepObserverForTesting(std::function<void(double)> observer)
    {
        m_observer = std::move(observer);
    }

private:
    QCoro::Task<> wait(double seconds, double scale, std::stop_token stop);

    // Read by the run-note thread too.
    std::atomic<double> m_scale = 1.0;
    std::atomic<double> m_offset = 0.0;
    std::atomic<double> m_deadlineScale = 1.0;
    std::function<void(double)> m_observer;
};
