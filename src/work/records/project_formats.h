#pragma once

#include <QString>

#include <optional>

// Values of the project records as display text in the interface language.

// The time to a project's next progress update ("Next update in 1h 30m", "Update overdue by 2h 0m")
// from the seconds until it, negative when overdue; "Not scheduled" without a value.
QString projectCountdown(std::optional<double> seconds);
// A calendar day ("15 Mar 2024") of a moment in seconds since 1970, in the device's time zone;
// empty without a date to show (none, zero, negative, not a number).
QString projectDate(std::optional<double> seconds);
// A byte count as "512 B", "3 KB" or "1.5 MB", the same in every language.
QString projectFileSize(qint64 bytes);
