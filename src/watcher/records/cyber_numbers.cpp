#include "watcher/records/cyber_numbers.h"

#include <cmath>

namespace CyberNumbers {

std::optional<qint64> truncated(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // 2^63 is exact as a double; the largest qint64 is not, so the upper test is strict.
    constexpr double limit = 9223372036854775808.0;
    if (whole < -limit || whole >= limit)
        return std::nullopt;
    return qint64(whole);
}

QString wholeText(double value)
{
    if (const std::optional<qint64> whole = truncated(value))
        return QString::number(*whole);
    return QString::number(value);
}

} // namespace CyberNumbers
