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
