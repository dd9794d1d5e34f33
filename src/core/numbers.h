#pragma once

#include <QJsonValue>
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

} // namespace Numbers
