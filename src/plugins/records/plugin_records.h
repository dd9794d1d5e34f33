#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"
#include "plugins/records/meter_records.h"
#include "plugins/records/run_records.h"
#include "plugins/records/seat_records.h"
#include "plugins/records/watcher_records.h"

// The reply of webapi/plugins: every plugin the service runs on its own side, the learned
// procedures and the model systems. Decoded strictly: a missing required key or a wrong JSON kind
// anywhere fails the whole reply, and nothing of it is used.
struct PluginsPayload
{
    // Counters of one plugin; each plugin fills the ones it keeps.
    struct Stats
    {
        std::optional<qint64> runs;
        std::optional<qint64> passed;
        std::optional<qint64> qaPending; // qa_pending
        std::optional<qint64> failing;
        std::optional<qint64> prdPending; // prd_pending
        std::optional<qint64> qaRows; // qa_rows
        std::optional<qint64> visual;
        std::optional<qint64> data;
        std::optional<qint64> watched;
        std::optional<qint64> answered;
        std::optional<qint64> fixes24h; // fixes_24h
        std::optional<qint64> repairs24h; // repairs_24h
        std::optional<qint64> fixes;
        std::optional<qint64> automationAlerts; // automation_alerts
        std::optional<qint64> automationFixes24h; // automation_fixes_24h

        static constexpr const char *decodeName = "PluginsPayload.Stats";
        static Stats decode(const Json &json);

        bool operator==(const Stats &) const = default;
    };

    // One server plugin; its identity is `id`. Which keys it carries depends on its kind.
    struct Plugin
    {
        QString id;
        std::optional<QString> section;
        std::optional<bool> enabled; // absent reads as off
        std::optional<qint64> minComplexity; // min_complexity
        std::optional<Stats> stats;
        std::optional<QList<ReliabilityRunSummary>> runs;
        std::optional<bool> live;
        std::optional<qint64> deadlineS; // deadline_s, whole seconds
        std::optional<double> usualS; // usual_s, seconds
        std::optional<double> checkedAt; // checked_at, seconds since 1970
        std::optional<QList<HealthFix>> fixes;
        std::optional<AutomationWatch> automation;
        std::optional<TaskCheck> taskCheck; // task_check
        std::optional<QString> prompt;
        std::optional<MeterSummary> week;
        std::optional<MeterSummary> today;
        std::optional<MeterRux> rux;
        std::optional<QList<MeterTask>> tasks;
        std::optional<MeterEfficiency> efficiency;
        std::optional<QList<SeatHealthEntry>> recent;
        std::optional<SeatUsage> usage;

        static constexpr const char *decodeName = "PluginsPayload.Plugin";
        static Plugin decode(const Json &json);

        bool operator==(const Plugin &) const = default;
    };

    std::optional<QList<Plugin>> plugins;
    std::optional<QList<Procedure>> procedures;
    std::optional<ModelSystems> modelSystems; // model_systems

    // The first plugin with each fixed id, in list order; a later one with the same id is never
    // reached.
    std::optional<Plugin> reliability() const;
    std::optional<Plugin> watcher() const;
    std::optional<Plugin> motionQA() const;
    std::optional<Plugin> ranker() const;
    std::optional<Plugin> alive() const;
    std::optional<Plugin> meter() const;
    // The first plugin whose id is exactly `id`.
    std::optional<Plugin> plugin(const QString &id) const;
    // Every seat plugin, duplicates included, in the reply's order.
    QList<Plugin> seat() const;

    static constexpr const char *decodeName = "PluginsPayload";
    static PluginsPayload decode(const Json &json);

    bool operator==(const PluginsPayload &) const = default;
};
