#include "work/records/project_formats.h"

#include <QLocale>

#include <cmath>

#include "core/dates.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 3600;
constexpr qint64 day = 86400;

QString span(qint64 t)
{
    const QString m = L::t(u"ד"_s, u"m"_s, u"м"_s);
    const QString h = L::t(u"ש"_s, u"h"_s, u"ч"_s);
    if (t < hour)
        return QString::number(t / minute) + m;
    if (t < day)
        return QString::number(t / hour) + h + u' ' + QString::number((t % hour) / minute) + m;
    const QString d = L::t(u"י"_s, u"d"_s, u"д"_s);
    return QString::number(t / day) + d + u' ' + QString::number((t % day) / hour) + h;
}

} // namespace

QString projectCountdown(std::optional<double> seconds)
{
    // Not a number says nothing about when the update is due.
    if (!seconds || std::isnan(*seconds))
        return L::t(u"לא מתוזמן"_s, u"Not scheduled"_s, u"Не запланировано"_s);
    // The service sends ordinary counts; a value no 64-bit count can hold (infinity, 2^63 and
    // beyond) reads as the longest span there is rather than failing.
    const QString text = span(Lenient::truncated(std::abs(*seconds)));
    if (*seconds < 0)
        return L::t(u"עדכון באיחור של "_s, u"Update overdue by "_s, u"Обновление просрочено на "_s) + text;
    return L::t(u"עדכון הבא בעוד "_s, u"Next update in "_s, u"Следующее обновление через "_s) + text;
}

QString projectDate(std::optional<double> seconds)
{
    if (!seconds || !(*seconds > 0))
        return {};
    // The day is written the same way for everyone reading a language, whatever the device's
    // own locale says.
    return Dates::fixed(*seconds, u"d MMM yyyy"_s, L::locale());
}

QString projectFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    if (bytes < 1048576)
        return QString::number(bytes / 1024) + u" KB"_s;
    return Numbers::format("%.1f MB", double(bytes) / 1048576.0);
}
