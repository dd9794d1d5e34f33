#pragma once

#include <QString>

#include <optional>

// A decision system's volume a day, as the cards write it.
namespace RuxDay {

// An average count of decisions in the device's region: one fraction digit below 10 when it is
// not whole ("2.5", "0.0", "10.0"), none otherwise ("13", "1,500"); no unit, no isolates.
// LoopText::unknown() when absent or not a number.
QString decisions(std::optional<double> count);

} // namespace RuxDay
