#pragma once

#include <QSet>
#include <QString>

#include <optional>

#include "core/decode.h"

// The records that the seat plugins carry in their plugin records. Decoded strictly.

// The day and week usage of a seat plugin (the plugin's `usage`).
struct SeatUsage
{
    struct Period
    {
        std::optional<qint64> tokens;
        std::optional<qint64> runs;

        static constexpr const char *decodeName = "SeatUsage.Period";
        static Period decode(const Json &json);

        bool operator==(const Period &) const = default;
    };

    std::optional<Period> day; // the last 24 hours
    std::optional<Period> week; // the last 7 days

    static constexpr const char *decodeName = "SeatUsage";
    static SeatUsage decode(const Json &json);

    bool operator==(const SeatUsage &) const = default;
};

// One failed run of the "health" seat (an element of the plugin's `recent`).
struct SeatHealthEntry
{
    double ts = 0; // seconds since 1970
    std::optional<QString> event;
    std::optional<QString> runId; // run_id

    // Tells rows apart on screen: "812.0-r1", "812.0-" without a run.
    QString id() const;

    static constexpr const char *decodeName = "SeatHealthEntry";
    static SeatHealthEntry decode(const Json &json);

    bool operator==(const SeatHealthEntry &) const = default;
};

namespace PluginText {

// The ids of the seat plugins; only membership counts (exact case), never this order.
const QSet<QString> &seatIDs();

} // namespace PluginText
