/*
 * Reads ISO 8601 text into moments, giving nothing when the text does not fit. Each reader first
 * matches the whole text against a pattern, then checks the ranges the pattern leaves open. One is
 * strict and answers in UTC, one takes looser forms and answers in the device's zone, and one
 * takes a bare day. The code picks values by group number, so adding a capturing group to a
 * pattern shifts the numbers used after the match.
 */
#include "core/qv_date.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// ASCII digits only: \d would take other scripts' digits too.
const QRegularExpression &form()
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction's digits, 8 the whole zone, and
    // 9 to 11 its sign, hours and minutes. With "Z", group 8 is set and 9 to 11 are not.
    static const QRegularExpression pattern(
        u"\\A([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?(Z|([+-])([0-9]{2}):?([0-9]{2}))?\\z"_s);
    return pattern;
}

const QRegularExpression &dayForm()
{
    // \z, not $: a dollar would also take the day followed by a line break.
    static const QRegularExpression pattern(u"\\A([0-9]{4})-([0-9]{2})-([0-9]{2})\\z"_s);
    return pattern;
}

// Callers pass groups of two or four digits, so toInt cannot overflow. The fraction may be of any
// length and is cut before it is converted.
int number(const QRegularExpressionMatch &match, int group)
{
    return match.capturedView(group).toInt();
}

} // namespace

std::optional<QDateTime> QVDate::parse(const QString &text, Zoneless zoneless)
{
    // Only texts of a date-time's length are matched: a long paste costs nothing.
    if (text.size() < 19 || text.size() > 64)
        return std::nullopt;
    const QRegularExpressionMatch match = form().match(text);
    if (!match.hasMatch() || (!match.hasCaptured(8) && zoneless == Zoneless::Refused))
        return std::nullopt;
    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    const int hours = number(match, 4);
    const int minutes = number(match, 5);
    const int seconds = number(match, 6);
    // QDate refuses days the calendar lacks and the year 0000. Second 60 is refused too, so a leap
    // second gives nothing.
    if (!date.isValid() || hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    // Milliseconds are all a QDateTime holds; further digits are cut, not rounded into the next second.
    const int millis = match.capturedView(7).isEmpty() ? 0 : (match.captured(7) + u"00"_s).left(3).toInt();
    // Stays 0 for "Z" and for a zoneless text that Zoneless::Utc lets through.
    int offset = 0;
    if (match.hasCaptured(8) && match.capturedView(8) != u"Z") {
        const int offsetHours = number(match, 10);
        const int offsetMinutes = number(match, 11);
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (match.capturedView(9) == u"-" ? -1 : 1);
    }
    const QDateTime at(date, QTime(hours, minutes, seconds, millis), QTimeZone(offset));
    // An offset such as +23:00 passes the check above but is wider than QTimeZone accepts, which
    // makes the moment invalid.
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

std::optional<QVDate::Read> QVDate::read(const QString &text)
{
    // The longest form with a fraction of nanoseconds and an offset is some 35 characters.
    if (text.size() < 8 || text.size() > 48)
        return std::nullopt;
    // Both patterns number their groups alike, 4 to 8 being hours, minutes, seconds, fraction and
    // zone, so the code below need not know which one matched.
    static const QRegularExpression extended(
        u"\\A([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?(Z|[+-][0-9]{2}(?::?[0-9]{2})?)?)?\\z"_s);
    static const QRegularExpression basic(
        u"\\A([0-9]{4})([0-9]{2})([0-9]{2})(?:T([0-9]{2})([0-9]{2})(?:([0-9]{2})(?:[.,]([0-9]+))?)?(Z|[+-][0-9]{2}(?:[0-9]{2})?)?)?\\z"_s);
    QRegularExpressionMatch match = extended.match(text.trimmed());
    if (!match.hasMatch())
        match = basic.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    if (!date.isValid())
        return std::nullopt;
    const QTimeZone here = QTimeZone::systemTimeZone();
    if (!match.hasCaptured(4))
        return Read {QDateTime(date, QTime(0, 0), here), false};
    const int hours = number(match, 4);
    const int minutes = number(match, 5);
    const int seconds = match.hasCaptured(6) ? number(match, 6) : 0;
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    // The padding keeps the digits' place value: "5" becomes "500", so 500 ms.
    const int millis = match.capturedView(7).isEmpty() ? 0 : (match.captured(7) + u"00"_s).left(3).toInt();
    const QTime time(hours, minutes, seconds, millis);
    const QStringView zone = match.capturedView(8);
    if (zone.isEmpty())
        return Read {QDateTime(date, time, here), true};
    int offset = 0;
    if (zone != u"Z") {
        // "+02:00" and "+0200" both become "0200"; "+02" leaves two digits, hence zero minutes.
        const QString digits = zone.mid(1).toString().remove(u':');
        const int offsetHours = digits.left(2).toInt();
        const int offsetMinutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (zone.front() == u'-' ? -1 : 1);
    }
    const QDateTime at(date, time, QTimeZone(offset));
    if (!at.isValid())
        return std::nullopt;
    return Read {at.toTimeZone(here), true};
}

std::optional<QDateTime> QVDate::parseDay(const QString &text)
{
    const QRegularExpressionMatch match = dayForm().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(number(match, 1), number(match, 2), number(match, 3));
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}
