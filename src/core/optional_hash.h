#pragma once

#include <QHashFunctions>

#include <optional>

// The presence takes part, so an absent record and an empty one hash apart.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}
