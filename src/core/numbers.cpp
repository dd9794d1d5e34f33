#include "core/numbers.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Numbers {

QString shortestFloat(float value)
{
    if (std::isnan(value))
        return u"nan"_s;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_s : u"inf"_s;
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    QString out = QString::fromLatin1(text, result.ptr - text);
    // A whole number still reads as a real one: "0.0", not "0".
    if (!out.contains(u'.') && !out.contains(u'e'))
        out += u".0"_s;
    return out;
}

} // namespace Numbers
