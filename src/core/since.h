#pragma once

#include <QString>

#include "core/clock.h"

// How long ago something happened and how long something took, worded in the interface language
// (read at every call, so a language change shows at the next redraw). Counts are plain ASCII
// integers with no grouping, in every language. Every operation takes "now" as seconds since
// 1970; callers pass nothing and get the app clock.
namespace Since {

// A compact age: 300 gives "5m", "5 м", "5 דקות"; in Hebrew a count of exactly 1 is the word alone
// ("דקה"). Zero and negative ages are written in seconds with their sign ("-5s").
QString short_(qint64 seconds);

// "just now" up to 89 whole seconds (an instant in the future included), else "5m ago".
QString when(double instant, double now = Clock::shared().now());
// As when(), but with its own just-now text ("seen just now").
QString seen(double instant, double now = Clock::shared().now());
// The age of a reading: "read just now" up to 89 seconds (a reading from the future included:
// the age is not clamped), else "read 5m ago".
QString read(qint64 instant, double now = Clock::shared().now());

// A duration in milliseconds: "250ms", "1.5s" (a point in every locale), "2m 5s" (minutes are not
// folded into hours).
QString lasted(qint64 milliseconds);

} // namespace Since
