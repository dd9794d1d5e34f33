#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO-8601 internet date-times as the service writes them: the one reader of the app.
namespace QVDate {

// What a time without a zone means where the service writes some that way.
enum class Zoneless {
    Refused, // none: guessing a zone would move the instant by hours
    Utc, // the service's own clock
};

// A full date, "T", hours, minutes and seconds, an optional fraction, then "Z" or an offset with
// or without its colon ("+02:00", "+0200"): "2026-03-01T09:30:00Z",
// "2026-12-17T16:05:33.250+0200". A time without a zone is read as `zoneless` says; anything else
// is none. The instant comes back in UTC.
std::optional<QDateTime> parse(const QString &text, Zoneless zoneless = Zoneless::Refused);
// A calendar day "2025-03-09" read as that day's midnight in UTC: four, two and two ASCII digits
// and nothing around them; a day the calendar lacks (2025-02-30) is none.
std::optional<QDateTime> parseDay(const QString &text);

// A date or moment in any of ISO 8601's calendar forms, for texts shown rather than computed
// with: a day alone ("2026-12-29", "20261229"), or a day, "T" or a space, and a time of hours and
// minutes with optional seconds and fraction (a point or a comma), in the extended or the basic
// form, then "Z", an offset ("+02", "+02:00", "+0200") or nothing. A time without a zone is the
// device's own wall time, shown as written.
struct Read
{
    QDateTime at; // in the device's time zone, or for a day alone that day's midnight there
    bool hasTime = false;
};
std::optional<Read> read(const QString &text);

} // namespace QVDate
