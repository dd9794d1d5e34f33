#include "clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>
#include <cmath>
#include <coroutine>
#include <optional>
#include <utility>

namespace ClockWaits {

// What resumes a sleeping coroutine: its timer or a stop request, whichever comes first. It lives
// in the sleeping frame; the awaitable that co_await copies only points to it.
class Wakeup
{
public:
    Wakeup(QTimer &timer, std::stop_token stop)
        : m_timer(timer)
        , m_stop(std::move(stop))
    { }
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    bool stopped() const { return m_stop.stop_requested(); }
    bool suspend(std::coroutine_handle<> waiter)
    {
        // A stop requested meanwhile runs the callback right here, while no waiter is set.
        m_onStop.emplace(m_stop, Wake {this});
        if (m_stop.stop_requested())
            return false;
        m_waiter = waiter;
        m_onTimeout = QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { wake(); });
        return true;
    }
    void resumed() { QObject::disconnect(m_onTimeout); }

private:
    struct Wake
    {
        Wakeup *wakeup;
        void operator()() const { wakeup->wake(); }
    };

    // The waiter may end its frame, and this object with it, before resume() returns.
    void wake()
    {
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    QTimer &m_timer;
    std::stop_token m_stop;
    std::coroutine_handle<> m_waiter;
    QMetaObject::Connection m_onTimeout;
    std::optional<std::stop_callback<Wake>> m_onStop;
};

struct Until
{
    Wakeup *wakeup;
    bool await_ready() const noexcept { return wakeup->stopped(); }
    bool await_suspend(std::coroutine_handle<> waiter) const { return wakeup->suspend(waiter); }
    void await_resume() const { wakeup->resumed(); }
};

} // namespace ClockWaits

Clock &Clock::shared()
{
    static Clock clock;
    return clock;
}

double Clock::now() const
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + m_offset;
}

double Clock::uptime() const
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count() + m_offset;
}

namespace {

// The tests' observer hears the main thread's waits only: the run note's loop waits on a thread of
// its own, and an observer called from there would race the test that set or reads it.
bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

QCoro::Task<> Clock::sleep(double seconds)
{
    if (onMainThread() && m_observer)
        m_observer(seconds);
    if (!(seconds > 0))
        co_return;
    const double real = std::min(seconds * m_scale * 1000.0, double(std::numeric_limits<int>::max()));
    co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(std::ceil(real))));
}

QCoro::Task<> Clock::sleep(double seconds, std::stop_token stop)
{
    return wait(seconds, m_scale, std::move(stop));
}

QCoro::Task<> Clock::deadline(double seconds, std::stop_token stop)
{
    return wait(seconds, m_deadlineScale, std::move(stop));
}

QCoro::Task<> Clock::wait(double seconds, double scale, std::stop_token stop)
{
    if (onMainThread() && m_observer)
        m_observer(seconds);
    if (!(seconds > 0) || stop.stop_requested())
        co_return;
    const double real = std::min(seconds * scale * 1000.0, double(std::numeric_limits<int>::max()));
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(qint64(std::ceil(real))));
    ClockWaits::Wakeup wakeup(timer, std::move(stop));
    co_await ClockWaits::Until {&wakeup};
}
