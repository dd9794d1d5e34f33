#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include <locale.h>

using namespace Qt::StringLiterals;

namespace Numbers {

namespace {

// The C library's own printf, read in the "C" locale: its rounding (an exact half goes to the
// even digit) with a decimal point whatever LC_NUMERIC says. Qt's printf rounds a half away from
// zero.
locale_t plainLocale()
{
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return plain;
}

} // namespace

QString format(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const locale_t before = uselocale(plainLocale());
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    QString text;
    if (length >= 0 && size_t(length) < sizeof small) {
        text = QString::fromUtf8(small, length);
    } else if (length >= 0) {
        QByteArray large(length + 1, Qt::Uninitialized);
        std::vsnprintf(large.data(), size_t(large.size()), format, again);
        text = QString::fromUtf8(large.constData(), length);
    }
    uselocale(before);
    va_end(again);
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
