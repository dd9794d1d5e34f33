/*
 * Truncation is tried first; the fallback keeps six significant digits, so 12345678901234567890
 * gives "1.23457e+19".
 */
#include "watcher/records/cyber_numbers.h"

#include "core/decode/lenient.h"

QString CyberNumbers::wholeText(double value)
{
    if (const std::optional<qint64> whole = Lenient::truncatedWithin(value))
        return QString::number(*whole);
    return QString::number(value);
}
