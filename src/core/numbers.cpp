#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <locale.h>

#include <unicode/numberformatter.h>

using namespace Qt::StringLiterals;

std::optional<qint64> Numbers::exactWhole(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // isDouble() is true for integers too; an integer that came as an integer keeps its exact
    // value beyond 2^53, while a fractional or out-of-range number is refused.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 exact = value.toInteger(sentinel);
    if (exact == sentinel && value.toDouble() != -9223372036854775808.0)
        return std::nullopt;
    return exact;
}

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

namespace Numbers {

namespace {

// Past this, std::to_chars would need a buffer larger than any figure a screen shows, and the
// extra digits are zeros anyway.
constexpr int mostFractionDigits = 40;
constexpr int mostSignificantDigits = 17;

struct Digits
{
    bool negative = false;
    std::string whole; // at least one digit
    std::string fraction;
};

// The exact value rounded to `fractionDigits`, ties to even, as plain digits.
std::optional<Digits> fixedDigits(double value, int fractionDigits)
{
    if (!std::isfinite(value))
        return std::nullopt;
    fractionDigits = std::clamp(fractionDigits, 0, mostFractionDigits);
    // The largest double written out is 309 digits, plus sign, point and fraction.
    char text[400];
    const auto result
        = std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::fixed, fractionDigits);
    std::string_view written(text, size_t(result.ptr - text));
    Digits digits;
    // A negative value that rounds to zero keeps its sign, as the C library writes "-0.0"; only
    // a negative zero itself was made positive above.
    if (!written.empty() && written.front() == '-') {
        digits.negative = true;
        written.remove_prefix(1);
    }
    const size_t point = written.find('.');
    digits.whole = std::string(written.substr(0, point));
    if (point != std::string_view::npos)
        digits.fraction = std::string(written.substr(point + 1));
    return digits;
}

QString usGrouped(const std::string &whole)
{
    QString out;
    out.reserve(qsizetype(whole.size() + whole.size() / 3));
    for (size_t at = 0; at < whole.size(); ++at) {
        if (at > 0 && (whole.size() - at) % 3 == 0)
            out += u',';
        out += QLatin1Char(whole[at]);
    }
    return out;
}

QString usText(const Digits &digits)
{
    QString out = digits.negative ? u"-"_s : QString();
    out += usGrouped(digits.whole);
    if (!digits.fraction.empty())
        out += u'.' + QString::fromLatin1(digits.fraction.data(), qsizetype(digits.fraction.size()));
    return out;
}

std::string decimalText(const Digits &digits)
{
    std::string out = digits.negative ? "-" : "";
    out += digits.whole;
    if (!digits.fraction.empty())
        out += '.' + digits.fraction;
    return out;
}

enum class Style { Decimal, Percent, Compact };

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ICU writes the region's symbols and grouping. Making a formatter reads locale data, so one
// is kept per region, style and digit count; a list of rows asks for the same few again and again.
const icu::number::LocalizedNumberFormatter &formatter(const QLocale &region, Style style, int fractionDigits)
{
    using Key = std::tuple<QString, Style, int>;
    thread_local std::map<Key, icu::number::LocalizedNumberFormatter> made;
    const Key key {region.name(), style, fractionDigits};
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    icu::number::UnlocalizedNumberFormatter format = icu::number::NumberFormatter::with();
    if (style == Style::Compact) {
        format = format.notation(icu::number::Notation::compactShort());
    } else {
        // The digits arrive rounded already; this only keeps their trailing zeros.
        format = format.precision(icu::number::Precision::fixedFraction(fractionDigits))
                     .roundingMode(UNUM_ROUND_HALFEVEN);
        if (style == Style::Percent)
            format = format.unit(icu::MeasureUnit::getPercent());
    }
    const icu::Locale locale(std::get<0>(key).toLatin1().constData());
    return made.emplace(key, format.locale(locale)).first->second;
}

std::optional<QString> regionText(const QLocale &region, Style style, const Digits &digits)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::string decimal = decimalText(digits);
    const icu::number::FormattedNumber formatted
        = formatter(region, style, int(digits.fraction.size())).formatDecimal(decimal.c_str(), status);
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromIcu(text);
}

} // namespace

std::optional<QString> usFixed(double value, int fractionDigits)
{
    const std::optional<Digits> digits = fixedDigits(value, fractionDigits);
    if (!digits)
        return std::nullopt;
    return usText(*digits);
}

std::optional<QString> usSignificant(double value, int digits)
{
    if (!std::isfinite(value))
        return std::nullopt;
    digits = std::clamp(digits, 1, mostSignificantDigits);
    char text[64];
    const auto result
        = std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::scientific, digits - 1);
    std::string_view written(text, size_t(result.ptr - text));
    Digits out;
    if (written.front() == '-') {
        out.negative = true;
        written.remove_prefix(1);
    }
    const size_t e = written.find('e');
    std::string mantissa;
    for (const char c : written.substr(0, e))
        if (c != '.')
            mantissa += c;
    int exponent = 0;
    const std::string_view power = written.substr(e + 1);
    std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(), exponent);
    // The mantissa's first digit stands for 10^exponent.
    const int wholeDigits = exponent + 1;
    if (wholeDigits <= 0) {
        out.whole = "0";
        out.fraction = std::string(size_t(-wholeDigits), '0') + mantissa;
    } else if (size_t(wholeDigits) >= mantissa.size()) {
        out.whole = mantissa + std::string(size_t(wholeDigits) - mantissa.size(), '0');
    } else {
        out.whole = mantissa.substr(0, size_t(wholeDigits));
        out.fraction = mantissa.substr(size_t(wholeDigits));
    }
    return usText(out);
}

std::optional<QString> regionFixed(double value, int fractionDigits, const QLocale &region)
{
    const std::optional<Digits> digits = fixedDigits(value, fractionDigits);
    if (!digits)
        return std::nullopt;
    return regionText(region, Style::Decimal, *digits);
}

std::optional<QString> regionPercent(double percent, int fractionDigits, const QLocale &region)
{
    const std::optional<Digits> digits = fixedDigits(percent, fractionDigits);
    if (!digits)
        return std::nullopt;
    return regionText(region, Style::Percent, *digits);
}

QString regionInteger(qint64 value, const QLocale &region)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    Digits digits;
    std::string_view written(text, size_t(result.ptr - text));
    if (written.front() == '-') {
        digits.negative = true;
        written.remove_prefix(1);
    }
    digits.whole = std::string(written);
    return regionText(region, Style::Decimal, digits).value_or(QString::number(value));
}

QString compact(qint64 value, const QLocale &region)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted
        = formatter(region, Style::Compact, 0).formatInt(int64_t(value), status);
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status))
        return QString::number(value);
    return fromIcu(text);
}

} // namespace Numbers
