#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// The records of the token meter, the procedures and the model systems as far as the plugins
// reply carries them to the hub. Their own pages read more of the same objects, so what the hub
// does not read is kept as the JSON object it came as. Decoded strictly.

// The week or today summary of the token meter (the plugin's `week` and `today`).
struct MeterSummary
{
    // One agent's share of the window's tokens.
    struct Agent
    {
        QString agent; // "lead" is the lead agent
        std::optional<qint64> tokens;
        std::optional<double> share; // a fraction of 1

        static constexpr const char *decodeName = "MeterSummary.Agent";
        static Agent decode(const Json &json);

        bool operator==(const Agent &) const = default;
    };

    std::optional<qint64> tasks;
    std::optional<double> costUsd; // cost_usd
    std::optional<double> medianTaskUsd; // median_task_usd
    std::optional<double> maxUsd; // max_usd
    std::optional<double> medianTaskMaxUsd; // median_task_max_usd
    std::optional<double> subagentShare; // subagent_share, a fraction of 1
    std::optional<QList<Agent>> agents;

    static constexpr const char *decodeName = "MeterSummary";
    static MeterSummary decode(const Json &json);

    bool operator==(const MeterSummary &) const = default;
};

// The decision engine's part of the token meter (the plugin's `rux`).
struct MeterRux
{
    std::optional<qint64> calls;
    std::optional<double> costUsd; // cost_usd

    static constexpr const char *decodeName = "MeterRux";
    static MeterRux decode(const Json &json);

    bool operator==(const MeterRux &) const = default;
};

// One task row of the token meter, kept whole for the meter page.
struct MeterTask
{
    QJsonObject raw;

    static constexpr const char *decodeName = "MeterTask";
    static MeterTask decode(const Json &json);

    bool operator==(const MeterTask &) const = default;
};

// The meter's before/after comparison, kept whole for the meter page.
struct MeterEfficiency
{
    QJsonObject raw;

    static constexpr const char *decodeName = "MeterEfficiency";
    static MeterEfficiency decode(const Json &json);

    bool operator==(const MeterEfficiency &) const = default;
};

// One learned procedure (an element of the reply's `procedures`); its identity is `id`.
struct Procedure
{
    QString id; // also the last segment of its switch path
    std::optional<QString> title;
    std::optional<QString> what;
    std::optional<bool> enabled; // absent counts as off
    std::optional<QJsonObject> rux; // the decision system it is connected to
    std::optional<double> checkedAt; // checked_at, seconds since 1970
    std::optional<QJsonObject> metrics;
    std::optional<QList<QJsonObject>> recent;

    static constexpr const char *decodeName = "Procedure";
    static Procedure decode(const Json &json);

    bool operator==(const Procedure &) const = default;
};

// The model-systems overview (the reply's `model_systems`).
struct ModelSystems
{
    QList<QJsonObject> families; // required: a block without it fails the reply
    std::optional<QStringList> unplaced;

    static constexpr const char *decodeName = "ModelSystems";
    static ModelSystems decode(const Json &json);

    bool operator==(const ModelSystems &) const = default;
};
