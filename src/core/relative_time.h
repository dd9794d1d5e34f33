#pragma once

#include <QLocale>
#include <QString>

#include "core/clock.h"

// A relative time as a sentence of the device's locale, with named phrases where the language has
// them: "now", "yesterday", "last week", "in 2 hours", "5 minutes ago". Unlike Since, which is
// compact and follows the interface language, this follows the device's locale. The unit is the
// largest whose count in the calendar difference (device time zone) is at least one, from years
// down to seconds.
namespace RelativeTime {

enum class Unit { Second, Minute, Hour, Day, Week, Month, Year };

struct Span
{
    Unit unit = Unit::Second;
    double count = 0; // negative in the past
    bool operator==(const Span &) const = default;
};

// The calendar difference from `now` to `instant` in its largest unit; a moment that is not a
// number counts as now.
Span span(double instant, double now);

QString phrase(double instant, double now = Clock::shared().now(), const QLocale &locale = QLocale::system());

} // namespace RelativeTime
