#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <limits>

using namespace Qt::StringLiterals;

namespace Numbers {

QString format(const char *format, ...)
{
    // Qt's own printf ignores both the C locale and QLocale's default, unlike vsnprintf.
    va_list arguments;
    va_start(arguments, format);
    QString text = QString::vasprintf(format, arguments);
    va_end(arguments);
    return text;
}

namespace {

template <typename Real> QString shortest(Real value)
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

} // namespace

QString shortestFloat(float value)
{
    return shortest(value);
}

QString shortestDouble(double value)
{
    return shortest(value);
}

std::optional<qint64> decimal(QStringView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    if (at == text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range is one larger, so the lowest value parses too.
    qint64 value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace Numbers

std::optional<qint64> Numbers::integerOf(const QJsonValue &value)
{
    constexpr double largestExact = 9007199254740992.0; // 2^53
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || std::abs(number) > largestExact)
        return std::nullopt;
    return qint64(number);
}
