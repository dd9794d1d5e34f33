#pragma once

#include <QJsonValue>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

// Numbers as text, the same in every locale.
namespace Numbers {

// printf-style text with the C library's rules in every locale: "%.1f" of 3.14 is "3.1" under a
// Russian or Hebrew locale too, never "3,1". Text arguments (%s) are UTF-8.
QString format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The shortest decimal text that reads back as the same 32-bit float, always with a fraction
// or an exponent ("0.0", "1.5", "1e-07"); "nan", "inf" and "-inf" for the special values.
QString shortestFloat(float value);
// The same for a 64-bit double ("812.0", "1.5", "1e+300").
QString shortestDouble(double value);

// A decimal integer as the service writes task numbers and Telegram ids: an optional sign, ASCII
// digits and nothing else, within 64 bits; anything else (empty, a word, 21 nines) is none.
std::optional<qint64> decimal(QStringView text);

// A JSON integer as the service sends seqs and times: 12 and 12.0 are; 12.5, "12", and anything
// past 2^53 (1e300) are not.
std::optional<qint64> integerOf(const QJsonValue &value);

// A whole number that 64 bits hold exactly: an integer as sent keeps its exact value beyond 2^53,
// a real without a fraction (3.0) is that integer; none for a fraction, a number past 64 bits,
// text or any other kind. The strict decoder's integers and the lenient reader's both read so.
std::optional<qint64> exactWhole(const QJsonValue &value);

// Reals as US digits whatever the region: "." as the decimal point and "," between groups of three
// integer digits ("1,234.50"). An exact half goes to the even digit, judged on the real's exact
// value as the C library does (0.125 to 2 digits is "0.12"; 2.675, a little below its decimal, is
// "2.67"). None for a value that is not finite; a negative zero is written as zero.
std::optional<QString> usFixed(double value, int fractionDigits);
// Exactly `digits` significant digits in US digits, trailing zeros kept and never an exponent:
// 0.0000123 to 2 digits is "0.000012", 0.00001 is "0.000010", 1234 is "1,200".
std::optional<QString> usSignificant(double value, int digits);

// The same digits in the region's way (its decimal separator, grouping and minus sign): 2.5 to 1
// digit is "2.5" in en_US, "2,5" in de_DE. Rounding is the one above; the region only writes.
std::optional<QString> regionFixed(double value, int fractionDigits, const QLocale &region);
// A percentage (already multiplied by 100) with the region's sign and spacing: "87.3%", "87,3 %".
std::optional<QString> regionPercent(double percent, int fractionDigits, const QLocale &region);
// A whole number with the region's grouping: "12,345", "12.345".
QString regionInteger(qint64 value, const QLocale &region);
// The region's short compact notation of a count: "950", "1.2K", "5.6M" in an English region,
// "5,6 Mio." in a German one.
QString compact(qint64 value, const QLocale &region);

} // namespace Numbers
