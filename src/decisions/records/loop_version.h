#pragma once

#include <QHashFunctions>
#include <QString>

#include <variant>

#include "core/decode.h"

// The label of one version of a loop's instructions: a number or a name, read from one JSON
// value. The number 3 and the name "3" are two different versions.
struct LoopVersion
{
    std::variant<qint64, QString> value;

    static LoopVersion number(qint64 number) { return {number}; }
    static LoopVersion name(QString name) { return {std::move(name)}; }
    bool isNumber() const { return std::holds_alternative<qint64>(value); }

    static constexpr const char *decodeName = "LoopVersion";
    // An integer (12 or 12.0) is a number, a string a name; anything else fails as a string would.
    static LoopVersion decode(const Json &json);

    bool operator==(const LoopVersion &) const = default;
};

size_t qHash(const LoopVersion &version, size_t seed = 0) noexcept;
