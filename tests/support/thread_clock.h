#pragma once

#include <QtGlobal>

#include <ctime>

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
    qint64 elapsed() const { return qint64(threadCpuMs() - m_from); }

private:
    double m_from;
};
