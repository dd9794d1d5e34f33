/*
 * Turns the distance between two moments, in seconds since 1970, into one signed count of its
 * largest calendar unit, and then into words through ICU. The span is measured from the earlier
 * moment to the later one, and the sign is put back afterwards. Moments too far off for the
 * calendar are counted in mean years instead.
 */
#include "core/relative_time.h"

#include <QDateTime>

#include <cmath>
#include <map>
#include <memory>

#include <unicode/reldatefmt.h>

namespace relative_time {

using RelativeTime::Span;
using RelativeTime::Unit;

// Dates up to here stay within what QDateTime counts exactly; beyond, years are counted by their
// mean length, as no calendar reaches that far.
constexpr double calendarReach = 2.0e11; // about 6,000 years
constexpr double meanYear = 365.2425 * 86400;

// Needs earlier <= later. Each unit is counted from where the larger one ended, and taken back by
// one if it overshoots. From 31 December to 1 January the year numbers differ by 1, but a full
// year passes the later date, so years becomes 0; months do the same, and one day remains.
Span calendarSpan(double earlier, double later)
{
    // Flooring rounds moments before 1970 downwards as well, where the cast alone would round them
    // towards zero.
    const QDateTime a = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(earlier * 1000)), Qt::LocalTime);
    const QDateTime b = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(later * 1000)), Qt::LocalTime);
    int years = b.date().year() - a.date().year();
    if (a.addYears(years) > b)
        --years;
    const QDateTime afterYears = a.addYears(years);
    int months = (b.date().year() * 12 + b.date().month())
        - (afterYears.date().year() * 12 + afterYears.date().month());
    if (afterYears.addMonths(months) > b)
        --months;
    const QDateTime afterMonths = afterYears.addMonths(months);
    // daysTo compares dates and ignores the time: 23:00 to 01:00 counts as 1, the check below
    // makes it 0, and the result is 2 hours.
    qint64 days = afterMonths.daysTo(b);
    if (afterMonths.addDays(days) > b)
        --days;
    const QDateTime afterDays = afterMonths.addDays(days);
    const qint64 seconds = afterDays.secsTo(b);
    if (years > 0)
        return {Unit::Year, double(years)};
    if (months > 0)
        return {Unit::Month, double(months)};
    if (days >= 7)
        return {Unit::Week, double(days / 7)};
    if (days > 0)
        return {Unit::Day, double(days)};
    if (seconds >= 3600)
        return {Unit::Hour, double(seconds / 3600)};
    if (seconds >= 60)
        return {Unit::Minute, double(seconds / 60)};
    return {Unit::Second, double(std::max<qint64>(seconds, 0))};
}

URelativeDateTimeUnit icuUnit(Unit unit)
{
    switch (unit) {
    case Unit::Year:
        return UDAT_REL_UNIT_YEAR;
    case Unit::Month:
        return UDAT_REL_UNIT_MONTH;
    case Unit::Week:
        return UDAT_REL_UNIT_WEEK;
    case Unit::Day:
        return UDAT_REL_UNIT_DAY;
    case Unit::Hour:
        return UDAT_REL_UNIT_HOUR;
    case Unit::Minute:
        return UDAT_REL_UNIT_MINUTE;
    case Unit::Second:
        break;
    }
    return UDAT_REL_UNIT_SECOND;
}

// Making a formatter reads locale data; a list of rows asks for the same locale again and again.
const icu::RelativeDateTimeFormatter *formatter(const QLocale &locale)
{
    // The map owns the formatters, so a returned pointer lasts as long as its thread and must not
    // be deleted or handed to another thread.
    thread_local std::map<QString, std::unique_ptr<icu::RelativeDateTimeFormatter>> made;
    const QString name = locale.name();
    auto found = made.find(name);
    if (found != made.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(name.toLatin1().constData()),
        nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    // A failure is kept as null, so later calls for this locale return null without trying again.
    if (U_FAILURE(status))
        format.reset();
    return made.emplace(name, std::move(format)).first->second.get();
}

} // namespace relative_time

namespace RelativeTime {

Span span(double instant, double now)
{
    if (!std::isfinite(instant) || !std::isfinite(now))
        return {};
    const double difference = instant - now;
    const double sign = difference < 0 ? -1 : 1;
    if (std::abs(instant) > relative_time::calendarReach || std::abs(now) > relative_time::calendarReach)
        return {Unit::Year, sign * std::floor(std::abs(difference) / relative_time::meanYear)};
    const Span forward = difference < 0 ? relative_time::calendarSpan(instant, now)
                                        : relative_time::calendarSpan(now, instant);
    return {forward.unit, sign * forward.count};
}

QString phrase(double instant, double now, const QLocale &locale)
{
    Span shown = span(instant, now);
    // Zero can arrive as minus zero from the sign, or in years from the mean-year branch; both
    // become plain zero seconds.
    if (shown.count == 0)
        shown = {Unit::Second, 0};
    const icu::RelativeDateTimeFormatter *format = relative_time::formatter(locale);
    if (!format)
        return {};
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    // format picks named phrases where the locale has them, so -1 day can read "yesterday".
    format->format(shown.count, relative_time::icuUnit(shown.unit), text, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace RelativeTime
