#include "core/decode/lenient.h"

#include <QJsonObject>

#include <cmath>
#include <limits>

#include "core/numbers.h"

using namespace Qt::StringLiterals;

std::optional<qint64> Lenient::whole(const QJsonValue &value)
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

std::optional<double> Lenient::wholeReal(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number)
        return std::nullopt;
    return number;
}

std::optional<QHash<QString, qint64>> Lenient::wholes(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    QHash<QString, qint64> out;
    out.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const std::optional<qint64> number = Numbers::integerOf(it.value());
        if (!number)
            return std::nullopt;
        out.insert(it.key(), *number);
    }
    return out;
}

double Lenient::laxWholeReal(const Json &object, const QString &key, const char *owner)
{
    const Json field = object.at(key, owner);
    if (field.isNull())
        return 0;
    const std::optional<double> number = wholeReal(field.value());
    if (!number)
        field.mismatch(u"Int"_s);
    return *number;
}
