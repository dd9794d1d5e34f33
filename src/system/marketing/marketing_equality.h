#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>
#include <tuple>

// Value equality and hashing of the marketing records: every field in the order the record lists
// it (its `fields()`), texts compared in their composed form so that canonically equivalent texts
// are one value, while the records keep the texts as the service sent them.
namespace MarketingEquality {

template <typename T>
concept Listed = requires(const T &record)
{
    record.fields();
};

inline bool same(const QString &a, const QString &b)
{
    // Most texts arrive composed already: compare as sent first, compose only when they differ.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

template <typename T> bool same(const T &a, const T &b) requires std::is_arithmetic_v<T>
{
    return a == b;
}

template <Listed T> bool same(const T &a, const T &b);
template <typename T> bool same(const QList<T> &a, const QList<T> &b);

template <typename T> bool same(const std::optional<T> &a, const std::optional<T> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || same(*a, *b);
}

template <typename T> bool same(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!same(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

template <Listed T> bool same(const T &a, const T &b)
{
    return std::apply(
        [&b](const auto &...left) {
            return std::apply(
                [&left...](const auto &...right) { return (same(left, right) && ...); }, b.fields());
        },
        a.fields());
}

inline size_t mix(size_t seed, const QString &text)
{
    return qHashMulti(seed, text.normalized(QString::NormalizationForm_C));
}

template <typename T> size_t mix(size_t seed, const T &value) requires std::is_arithmetic_v<T>
{
    return qHashMulti(seed, value);
}

template <Listed T> size_t mix(size_t seed, const T &record);
template <typename T> size_t mix(size_t seed, const QList<T> &list);

template <typename T> size_t mix(size_t seed, const std::optional<T> &value)
{
    // Absent and present-but-empty hash apart, as they compare apart.
    seed = qHashMulti(seed, value.has_value());
    return value ? mix(seed, *value) : seed;
}

template <typename T> size_t mix(size_t seed, const QList<T> &list)
{
    seed = qHashMulti(seed, list.size());
    for (const T &item : list)
        seed = mix(seed, item);
    return seed;
}

template <Listed T> size_t mix(size_t seed, const T &record)
{
    return std::apply(
        [seed](const auto &...field) {
            size_t out = seed;
            ((out = mix(out, field)), ...);
            return out;
        },
        record.fields());
}

} // namespace MarketingEquality
