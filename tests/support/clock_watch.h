#pragma once

#include <QList>

#include <functional>

// The waits asked of the app's clock, in app seconds, in the order they were asked (main thread).
// Any number may live at once: a fixture's, a helper's such as PollTurns, a test's own; each hears
// every wait asked while it lives, and each leaves the others listening when it goes, in whatever
// order that is. A loop that waits between attempts asks for one wait per attempt, so its turns can
// be counted without a bet on how fast they come.
class ClockWatch
{
public:
    // Keeps every wait it hears.
    ClockWatch();
    // Keeps every wait and tells `heard` of each as it is asked, before the wait starts.
    explicit ClockWatch(std::function<void(double)> heard);
    ~ClockWatch();
    ClockWatch(const ClockWatch &) = delete;
    ClockWatch &operator=(const ClockWatch &) = delete;

    const QList<double> &seconds() const { return m_seconds; }
    // How many waits of exactly this length were asked.
    int of(double seconds) const { return int(m_seconds.count(seconds)); }
    int count() const { return int(m_seconds.size()); }
    void clear() { m_seconds.clear(); }
    // Hears no more waits from here on; what it heard stays.
    void stop();

private:
    friend struct ClockWatchDispatch;
    void hear(double seconds);

    std::function<void(double)> m_heard;
    bool m_listening = true;
    QList<double> m_seconds;
};
