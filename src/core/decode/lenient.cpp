/*
 * Reads loosely typed JSON numbers, texts and write replies without throwing on a wrong kind,
 * apart from laxWholeReal, which hands it to the strict decoder's mismatch. The functions keep no
 * state and build on each other: wholeOrTruncated tries the exact reading before truncated, which
 * clamps what truncatedWithin turns down, and refusal rests on accepted.
 */
#include "core/decode/lenient.h"

#include <QJsonObject>

#include <cmath>
#include <limits>

#include "core/numbers.h"

using namespace Qt::StringLiterals;

std::optional<qint64> Lenient::whole(const QJsonValue &value)
{
    return Numbers::exactWhole(value);
}

std::optional<double> Lenient::wholeReal(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Infinity equals its own floor, so the finite test has to stand beside the fraction test.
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
        // One bad member drops the whole table: {"a": 1, "b": 2.5} gives none, while {} gives an
        // empty table.
        if (!number)
            return std::nullopt;
        out.insert(it.key(), *number);
    }
    return out;
}

QString Lenient::text(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

std::optional<double> Lenient::number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

qint64 Lenient::truncated(double value)
{
    if (const std::optional<qint64> within = truncatedWithin(value))
        return *within;
    // Past the range (no fraction is left that far out) or infinite: the nearer end; NaN is 0.
    if (std::isnan(value))
        return 0;
    return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

std::optional<qint64> Lenient::truncatedWithin(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // 2^63 is exact as a double; the largest qint64 is not, so the upper test is strict.
    constexpr double end = 9223372036854775808.0;
    // The lower end, -2^63, is itself a qint64 and passes.
    if (whole < -end || whole >= end)
        return std::nullopt;
    return qint64(whole);
}

qint64 Lenient::wholeOrTruncated(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    // The exact reading comes first because a double would turn 9007199254740993 into
    // 9007199254740992; 2.7 falls through to 2.
    return whole(value).value_or(truncated(value.toDouble()));
}

double Lenient::laxWholeReal(const Json &object, const QString &key, const char *owner)
{
    const Json field = object.at(key, owner);
    if (field.isNull())
        return 0;
    const std::optional<double> number = wholeReal(field.value());
    // mismatch must not return, as the line after it needs a number.
    if (!number)
        field.mismatch(u"Int"_s);
    return *number;
}

bool Lenient::accepted(const QJsonObject &reply)
{
    const QJsonValue ok = reply.value(u"ok"_s);
    return ok.isBool() && ok.toBool();
}

std::optional<QString> Lenient::refusal(const QJsonObject &reply, const QString &fallback)
{
    // None means success here, the reverse of the readers above.
    if (accepted(reply))
        return std::nullopt;
    return text(reply, u"error"_s, fallback);
}
