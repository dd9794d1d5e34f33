#pragma once

#include <QString>

#include <optional>

// The watcher's figures come as reals, some of them of absurd size; turning one that lies beyond
// the 64-bit range into an integer is undefined, so every such turn goes through here.
namespace CyberNumbers {

// The real truncated toward zero, when that whole number fits in 64 bits; none beyond, or when
// the value is not finite.
std::optional<qint64> truncated(double value);
// The digits of the truncated value, or, beyond 64 bits, the real as the kit writes a plain
// double ("1e+19").
QString wholeText(double value);

} // namespace CyberNumbers
