#pragma once

#include <QString>

// The watcher's figures come as reals, some of them of absurd size; turning one that lies beyond
// the 64-bit range into an integer is undefined, so every such turn goes through
// Lenient::truncatedWithin, which says none there.
namespace CyberNumbers {

// The digits of the real truncated toward zero, or, beyond 64 bits, the real as the kit writes a
// plain double ("1e+19"): a figure past the range is shown as sent, not clamped to its end.
QString wholeText(double value);

} // namespace CyberNumbers
