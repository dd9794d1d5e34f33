#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The texts and formats of the plan-usage views, in the interface language of the call. Dates
// are written in a fixed locale per language (he_IL, ru_RU, en_GB, all on a 24-hour clock); "—"
// marks a missing value.
namespace UsageText {

// "<0.1%" above 0 and below 0.05, one decimal below 10 (negatives included), none from 10 up and
// for 0; "—" for none or a value that is not finite.
QString percent(std::optional<double> value);
// The whole number nearest, halves away from zero; "—" for none or what 64 bits cannot hold.
QString count(std::optional<double> value);
// The weekday and time of an instant in the device's time zone; none when it does not read.
std::optional<QString> when(const std::optional<QString> &instant);
// The day and short month of an instant in the device's time zone; none when it does not read.
std::optional<QString> date(const std::optional<QString> &instant);
// The weekday and day of a calendar day "yyyy-MM-dd", the same in every time zone; any other text
// comes back as it is, none as "—".
QString day(const std::optional<QString> &day);
// The calendar day of a strict "yyyy-MM-dd" text.
std::optional<QDate> calendarDay(const QString &text);
// "Claude", "Codex", else the word as sent; "—" for none.
QString engine(const std::optional<QString> &engine);
// The name of a kind of person ("owner", "swe", "design", "test" exactly), else none.
std::optional<QString> kind(const std::optional<QString> &kind);
// The state of a weekly allowance ("reconnect", "unavailable" exactly), else none.
std::optional<QString> status(const std::optional<QString> &status);

} // namespace UsageText
