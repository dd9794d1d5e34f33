#include "clock.h"

#include <QDateTime>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>
#include <cmath>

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

QCoro::Task<> Clock::sleep(double seconds)
{
    if (m_observer)
        m_observer(seconds);
    if (!(seconds > 0))
        co_return;
    const double real = std::min(seconds * m_scale * 1000.0, double(std::numeric_limits<int>::max()));
    co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(std::ceil(real))));
}
