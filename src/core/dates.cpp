/*
 * Formats moments and service dates for display. Numeric times are floored to milliseconds and
 * printed with a given pattern; service texts go through QVDate::read first, then through formats
 * derived from the locale's own long date and short time.
 */
#include "core/dates.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

#include "core/lang.h"
#include "core/qv_date.h"

using namespace Qt::StringLiterals;

QString Dates::stamp(double seconds, const QDateTime &now, const QLocale &locale)
{
    if (!std::isfinite(seconds))
        return {};
    // Taking the zone from `now` puts both dates compared below in the same zone; floor keeps a
    // moment before 1970 from rounding forward.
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

QString Dates::abbreviatedDateFormat(const QLocale &locale)
{
    static const QRegularExpression leadingWeekday(u"^d{3,4}[\\s,\u060C]*"_s);
    static const QRegularExpression trailingWeekday(u"[\\s,\u060C]*d{3,4}$"_s);
    // Three or four d's are a weekday name; one or two are the day number and must stay.
    static const QRegularExpression innerWeekday(u"d{3,4}[,\u060C]?"_s);
    static const QRegularExpression longMonth(u"M{4}"_s);
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The ends go first, taking their separators along: "dddd, MMMM d, yyyy" becomes "MMMM d,
    // yyyy", then "MMM d, yyyy".
    format.remove(leadingWeekday).remove(trailingWeekday).remove(innerWeekday);
    format.replace(longMonth, u"MMM"_s);
    format = format.trimmed();
    return format.isEmpty() ? locale.dateFormat(QLocale::ShortFormat) : format;
}

QString Dates::shortTimeFormat(const QLocale &locale)
{
    // The separator goes with the seconds, so "HH:mm:ss" leaves "HH:mm" without a trailing colon.
    static const QRegularExpression seconds(u"[:.]s{1,2}"_s);
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return format;
}

QString Dates::abbreviatedMoment(const QDateTime &moment, const QLocale &locale)
{
    return locale.toString(moment.date(), abbreviatedDateFormat(locale)) + u", "_s
        + locale.toString(moment.time(), shortTimeFormat(locale));
}

std::optional<QString> Dates::ofService(const QString &text)
{
    const std::optional<QVDate::Read> read = QVDate::read(text);
    if (!read)
        return std::nullopt;
    const QLocale locale = L::locale();
    // A day alone is printed without a time, so no midnight is made up for it.
    if (!read->hasTime)
        return locale.toString(read->at.date(), abbreviatedDateFormat(locale));
    return abbreviatedMoment(read->at, locale);
}

QString Dates::dayAndMonth(double seconds)
{
    return fixed(seconds, u"d MMM"_s, L::locale());
}
