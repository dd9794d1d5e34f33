/*
 * Turns optional amounts and counts into card text, giving the unknown text when there is nothing
 * to write.
 */
#include "core/rux_kind.h"

#include <cmath>

#include "core/bidi.h"
#include "core/device_region.h"
#include "core/loop_text.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace RuxKind {

QString dollars(std::optional<double> amount)
{
    if (!amount || !std::isfinite(*amount))
        return LoopText::unknown();
    const double x = *amount;
    std::optional<QString> digits;
    QString sign = u"$"_s;
    // Four fixed digits would round such an amount to 0.0000, so it takes significant digits
    // instead.
    if (x > 0 && x < 0.00005) {
        digits = Numbers::usSignificant(x, 2);
    } else {
        const double magnitude = std::abs(x);
        // Digits come from the magnitude because the minus goes before the dollar sign: -3 becomes
        // "-$3.00". An exact zero keeps two digits.
        digits = Numbers::usFixed(magnitude, x != 0 && magnitude < 0.01 ? 4 : 2);
        if (x < 0)
            sign = u"-$"_s;
    }
    if (!digits)
        return LoopText::unknown();
    return Bidi::isolated(sign + *digits, false);
}

QString tokens(std::optional<qint64> count)
{
    if (!count)
        return LoopText::unknown();
    return Numbers::compact(*count, DeviceRegion::locale());
}

} // namespace RuxKind
