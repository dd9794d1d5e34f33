#pragma once

#include <QString>

#include <optional>

// The automations page's words for its records' date-time texts and archive reasons. Stamps are
// read only as internet date-times; one that does not parse is shown as the server sent it rather
// than guessed at. Dates follow the interface language; the run times of schedules and one-off
// jobs follow the device's own locale.
namespace AutomationPhrases {

// The abbreviated date (no time) of `stamp` in the device's zone, in the interface language.
QString day(const QString &stamp);
// The abbreviated date and short time of `stamp` in the device's zone, in the interface language.
QString dayTime(const QString &stamp);
// The same in the device's own locale: when a schedule or one-off job runs.
QString runTime(const QString &stamp);
// "Expires " and day(stamp), in the interface language.
QString expiryLine(const QString &stamp);
// Whether `runAt` is a readable instant strictly later than `now` (seconds since 1970).
bool ahead(const std::optional<QString> &runAt, double now);
// The same against the app clock's now.
bool ahead(const std::optional<QString> &runAt);
// The pill text of an archive reason; the three known words match case and all.
QString reasonLabel(const QString &word);

} // namespace AutomationPhrases
