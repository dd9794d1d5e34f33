#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "net/project_cache.h"
#include "support/run_task.h"

// Holds the page cache's workers at their gate until released: a test can sign out, remove or
// read while a read or write of the cache is under way. Released and drained at the end.
class HeldWorker
{
public:
    HeldWorker()
    {
        ProjectCache::setWorkerGateForTesting([this] {
            std::unique_lock lock(m_lock);
            ++m_arrived;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        });
    }
    ~HeldWorker()
    {
        release();
        ProjectCache::waitForWritesForTesting();
        ProjectCache::setWorkerGateForTesting({});
    }
    // Until a worker stands at the gate, for the suite's patience at most.
    bool waitArrived(int count = 1)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(
            lock, std::chrono::milliseconds(patientMs), [&] { return m_arrived >= count; });
    }
    void release()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};
