#include "core/dates.h"

#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

QString Dates::stamp(double seconds, const QDateTime &now, const QLocale &locale)
{
    if (!std::isfinite(seconds))
        return {};
    const QDateTime moment
        = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000)), now.timeZone());
    const bool today = moment.date() == now.date();
    return locale.toString(moment, today ? u"HH:mm"_s : u"d MMM HH:mm"_s);
}

QString Dates::fixed(double seconds, const QString &pattern, const QLocale &locale)
{
    // Beyond some 290,000 years either side the milliseconds no longer fit: no date then.
    if (!std::isfinite(seconds) || std::abs(seconds) > 9.0e12)
        return {};
    const QDateTime moment
        = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000)), QTimeZone::systemTimeZone());
    return locale.toString(moment, pattern);
}
