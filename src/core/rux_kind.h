#pragma once

#include <QString>

#include <optional>

// The money and volume of a decision system as the cards write them. Money is always US digits
// with a dollar sign, whatever the region; token counts follow the device's region.
namespace RuxKind {

// "$1,234.50", "$0.0042", "$0.000012" (a tiny amount, 2 significant digits), "-$3.00", between a
// left-to-right isolate and its pop, so the sign and the digits stay in order inside Hebrew.
// LoopText::unknown() when absent or not a number.
QString dollars(std::optional<double> amount);

// The region's compact count: "950", "1.2K", "5.6M" in an English region; no isolates.
QString tokens(std::optional<qint64> count);

} // namespace RuxKind
