#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

#include "core/lang.h"

// Dates as the chat shows them.
namespace Dates {

// The time of a message (`seconds` since 1970) in the device's time zone: "HH:mm" when it falls on
// today's date, otherwise "d MMM HH:mm" with the month's short name in `locale`, by default the
// interface language's.
QString stamp(
    double seconds, const QDateTime &now = QDateTime::currentDateTime(), const QLocale &locale = L::locale());

// A moment (`seconds` since 1970) in the device's time zone, in a fixed pattern and locale
// ("d/M HH:mm" in en_GB gives 5/3 14:07), whatever the interface language.
QString fixed(double seconds, const QString &pattern, const QLocale &locale);

// The locale's long date without its weekday and with the month's short name ("May 1, 2024",
// "1 мая 2024 г.", "1 במאי 2024"): the medium style the locale has no name for.
QString abbreviatedDateFormat(const QLocale &locale);
// The locale's short time, to the minute: some locales' short form still carries seconds.
QString shortTimeFormat(const QLocale &locale);
// `moment` as it reads in its own time zone: the abbreviated date, ", " and the short time.
QString abbreviatedMoment(const QDateTime &moment, const QLocale &locale);

// A date the service sent as text, as every page shows one: in the interface language
// (L::locale()): a day alone as the abbreviated date ("29 Dec 2026", "29 дек. 2026 г."), a moment
// as the abbreviated moment in the device's time zone ("29 Dec 2026, 03:10"). Any ISO 8601
// calendar form is read (QVDate::read); a text that is no date gives none, for the page's own
// sign of a missing value.
std::optional<QString> ofService(const QString &text);
// A day and its abbreviated month in the interface language ("28 Dec", "28 дек.", "28 דצמ׳").
QString dayAndMonth(double seconds);

} // namespace Dates
