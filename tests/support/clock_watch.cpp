#include "clock_watch.h"

#include <algorithm>
#include <vector>

#include "core/clock.h"

// The clock has one observer slot; this owns it while any ClockWatch lives and hands each wait to
// all of them, so one test's watchers never displace each other.
struct ClockWatchDispatch
{
    static std::vector<ClockWatch *> &alive()
    {
        static std::vector<ClockWatch *> watchers;
        return watchers;
    }

    static void hear(double seconds)
    {
        // A watcher may go, or a new one come, while the wait is told: tell those alive before it,
        // and skip any that went meanwhile.
        const std::vector<ClockWatch *> before = alive();
        for (ClockWatch *watcher : before)
            if (std::find(alive().begin(), alive().end(), watcher) != alive().end())
                watcher->hear(seconds);
    }

    static void join(ClockWatch *watcher)
    {
        auto &watchers = alive();
        watchers.push_back(watcher);
        if (watchers.size() == 1)
            Clock::shared().setSleepObserverForTesting(&ClockWatchDispatch::hear);
    }

    static void leave(ClockWatch *watcher)
    {
        auto &watchers = alive();
        watchers.erase(std::remove(watchers.begin(), watchers.end(), watcher), watchers.end());
        if (watchers.empty())
            Clock::shared().setSleepObserverForTesting({});
    }
};

ClockWatch::ClockWatch()
{
    ClockWatchDispatch::join(this);
}

ClockWatch::ClockWatch(std::function<void(double)> heard)
    : m_heard(std::move(heard))
{
    ClockWatchDispatch::join(this);
}

ClockWatch::~ClockWatch()
{
    stop();
}

void ClockWatch::stop()
{
    if (!m_listening)
        return;
    m_listening = false;
    ClockWatchDispatch::leave(this);
}

void ClockWatch::hear(double seconds)
{
    m_seconds.append(seconds);
    if (m_heard)
        m_heard(seconds);
}
