#pragma once

#include <QString>

#include <optional>

#include "core/decode.h"

// An error that the service embeds in a feature payload (a check's or a pass's `error`).
// Every field is optional but strictly typed: a wrong kind fails the record that holds it.
struct AppErrorPayload
{
    std::optional<QString> id;
    std::optional<QString> source;
    std::optional<QString> title;
    std::optional<QString> detail;
    std::optional<QString> category;
    // Seconds since 1970.
    std::optional<double> at;

    static constexpr const char *decodeName = "AppErrorPayload";
    static AppErrorPayload decode(const Json &json);

    // The short label of `category` in the current language; "Error" for any unknown category.
    QString kindLabel() const;

    bool operator==(const AppErrorPayload &) const = default;
};
