#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// ISO-8601 internet date-times as the service writes them.
namespace QVDate {

// "2026-03-01T09:30:00Z" or "2026-03-01T09:30:00.250+02:00": a full date, "T", hours, minutes and
// seconds, an optional fraction, and "Z" or an offset. Anything else, a time without a zone among
// them, is none: guessing a zone would move the instant by hours. The instant comes back in UTC.
std::optional<QDateTime> parse(const QString &text);
// The same without a fraction: "2026-03-01T09:30:00Z" only, as the internet date-time form
// readers that refuse fractions take it.
std::optional<QDateTime> parseWholeSeconds(const QString &text);
// A calendar day "2025-03-09" read as that day's midnight in UTC: four, two and two ASCII digits
// and nothing around them; a day the calendar lacks (2025-02-30) is none.
std::optional<QDateTime> parseDay(const QString &text);

} // namespace QVDate
