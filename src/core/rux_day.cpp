/*
 * Words an average daily count, giving the unknown text for an absent or non-finite number.
 */
#include "core/rux_day.h"

#include <cmath>

#include "core/device_region.h"
#include "core/loop_text.h"
#include "core/numbers.h"

namespace RuxDay {

QString decisions(std::optional<double> count)
{
    if (!count || !std::isfinite(*count))
        return LoopText::unknown();
    const double x = *count;
    // The unrounded value decides: 9.96 is below 10 and not whole, so it keeps its digit and reads
    // "10.0".
    const int fractionDigits = x != std::round(x) && x < 10 ? 1 : 0;
    return Numbers::regionFixed(x, fractionDigits, DeviceRegion::locale()).value_or(LoopText::unknown());
}

} // namespace RuxDay
