#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <ctime>
#include <utility>

// Beside this header, so the benchmarks reach it too.
#include "slowdown.h"

// The time this thread has spent computing, in milliseconds.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times work done on the test's own thread as QElapsedTimer times it, but counting only what the
// thread computes: a busy machine that keeps the test waiting for a core does not count against
// the work. Work sent to other threads, or waited for on a timer, is not counted.
class ThreadClock
{
public:
    ThreadClock()
        : m_from(threadCpuMs())
    { }
    // A limit on it is written for the ordinary build; elapsed() counts a sanitized build's time as
    // the ordinary build would have spent it.
    qint64 elapsed() const { return qint64((threadCpuMs() - m_from) / buildSlowdown); }
    // Starts again from now; answers the time until now.
    qint64 restart()
    {
        const double now = threadCpuMs();
        return qint64((now - std::exchange(m_from, now)) / buildSlowdown);
    }

private:
    double m_from;
};

// The longest stretch of computing the test's thread did between two turns of its event loop,
// while one lives: the longest freeze a user would see, counted in the thread's own time, so a
// machine that keeps the process waiting for a core adds nothing to it.
class LongestStall
{
public:
    LongestStall()
    {
        QObject::connect(&m_beat, &QTimer::timeout, &m_beat, [this] {
            const double now = threadCpuMs();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_beat.start(1);
    }
    // In milliseconds of the thread's CPU time, the stretch still open included.
    qint64 longest() const { return qint64(longestCpuMs() / buildSlowdown); }
    // The same to the fraction, as this build spent it.
    double longestCpuMs() const { return std::max(m_longest, threadCpuMs() - m_last); }
    void stop() { m_beat.stop(); }

private:
    QTimer m_beat;
    double m_last = threadCpuMs();
    double m_longest = 0;
};
