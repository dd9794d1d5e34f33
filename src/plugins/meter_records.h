#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// The records of the token meter, the procedures and the model systems as the plugins reply
// carries them to the hub. The meter's own page reads more of the same objects, so what the
// hub does not read of them is kept as the JSON object it came as; the procedures and the model
// systems are read whole, since a system's page shows the record it was opened with. Decoded
// strictly.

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
    // The decision system the procedure is connected to.
    struct Rux
    {
        QString name; // opens the system's page
        std::optional<QString> title;
        std::optional<QString> phase;
        std::optional<double> score;
        std::optional<double> holdout; // a fraction of 1

        static constexpr const char *decodeName = "Procedure.Rux";
        static Rux decode(const Json &json);

        bool operator==(const Rux &) const = default;
    };

    struct Metrics
    {
        std::optional<qint64> activations;
        std::optional<qint64> activations7d; // activations_7d
        std::optional<qint64> checked;
        std::optional<qint64> checked7d; // checked_7d
        std::optional<qint64> matched7d; // matched_7d
        std::optional<qint64> blocked7d; // blocked_7d
        std::optional<double> lastActivationAt; // last_activation_at, seconds since 1970
        std::optional<QMap<QString, qint64>> where; // activations per place key

        static constexpr const char *decodeName = "Procedure.Metrics";
        static Metrics decode(const Json &json);

        bool operator==(const Metrics &) const = default;
    };

    // One task the procedure acted on.
    struct Row
    {
        std::optional<double> at; // seconds since 1970
        std::optional<qint64> taskId; // task_id
        std::optional<QString> title;
        std::optional<QString> type;
        std::optional<QString> act;
        std::optional<bool> ok; // only false counts as failed
        std::optional<QStringList> where; // place keys
        std::optional<QString> detail;

        static constexpr const char *decodeName = "Procedure.Row";
        static Row decode(const Json &json);

        // "57-90.5": the task number and the time, each 0 when absent; tells rows apart only.
        QString id() const;

        bool operator==(const Row &) const = default;
    };

    QString id; // also the last segment of its switch path
    std::optional<QString> title;
    std::optional<QString> what;
    std::optional<bool> enabled; // absent counts as off
    std::optional<Rux> rux;
    std::optional<double> checkedAt; // checked_at, seconds since 1970
    std::optional<Metrics> metrics;
    std::optional<QList<Row>> recent;

    static constexpr const char *decodeName = "Procedure";
    static Procedure decode(const Json &json);

    bool operator==(const Procedure &) const = default;
};

// The service's systems that run on a Claude model, grouped by model family, with their run
// numbers of the week (the reply's `model_systems`), and the code files that call a model but
// belong to no system.
struct ModelSystems
{
    // A system's numbers; each one may be missing on its own.
    struct Stats
    {
        std::optional<qint64> runsToday; // runs_today
        std::optional<qint64> runs7d; // runs_7d
        std::optional<qint64> ok7d; // ok_7d
        std::optional<qint64> failed7d; // failed_7d
        std::optional<double> medianS; // median_s, seconds
        std::optional<double> cost7d; // cost_7d, US dollars
        std::optional<double> lastAt; // last_at, seconds since 1970

        static constexpr const char *decodeName = "ModelSystems.Stats";
        static Stats decode(const Json &json);

        bool operator==(const Stats &) const = default;
    };

    struct System
    {
        QString id;
        QString family; // picks the look of the system's page
        QString name;
        QString what;
        QString model;
        QString modelLabel; // model_label
        std::optional<QStringList> also;
        std::optional<qint64> task;
        std::optional<QStringList> files;
        std::optional<Stats> stats; // none: the system keeps no run log

        static constexpr const char *decodeName = "ModelSystems.System";
        static System decode(const Json &json);

        // Two systems are the same system when their ids are; the other fields take no part.
        bool operator==(const System &other) const { return id == other.id; }
        // Every field alike, as a redraw needs to know.
        bool sameAs(const System &other) const;
    };

    struct Family
    {
        QString id;
        QString title;
        QString line;
        QList<System> systems;

        static constexpr const char *decodeName = "ModelSystems.Family";
        static Family decode(const Json &json);

        // Every field, the systems' numbers included: a family whose week changed is drawn anew.
        bool operator==(const Family &other) const;
    };

    QList<Family> families;
    std::optional<QStringList> unplaced;

    static constexpr const char *decodeName = "ModelSystems";
    static ModelSystems decode(const Json &json);

    bool operator==(const ModelSystems &) const = default;
};

size_t qHash(const ModelSystems::System &system, size_t seed = 0);
