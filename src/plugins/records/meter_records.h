#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// The records of the token meter, the procedures and the model systems as the plugins reply
// carries them to the hub. They are read whole, since the meter's page and a system's page show
// the record they were opened with. Decoded strictly; every optional figure stays absent when the
// service sends none, so that an absent figure and a zero stay apart.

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

    // The tasks and their median cost at one thinking level.
    struct Effort
    {
        std::optional<qint64> tasks;
        std::optional<double> medianUsd; // median_usd, at API prices

        static constexpr const char *decodeName = "MeterSummary.Effort";
        static Effort decode(const Json &json);

        bool operator==(const Effort &) const = default;
    };

    // What the builder picked in place of the lead agent.
    struct Picks
    {
        std::optional<qint64> picks;
        std::optional<qint64> changed;
        std::optional<qint64> fallbacks;
        std::optional<double> costUsd; // cost_usd

        static constexpr const char *decodeName = "MeterSummary.Picks";
        static Picks decode(const Json &json);

        bool operator==(const Picks &) const = default;
    };

    std::optional<qint64> tasks;
    std::optional<qint64> claudeTokens; // claude_tokens
    std::optional<qint64> codexTokens; // codex_tokens
    std::optional<double> costUsd; // cost_usd
    std::optional<double> medianTaskUsd; // median_task_usd
    std::optional<double> maxShare; // max_share: API value to the real cost on the Max account
    std::optional<double> maxUsd; // max_usd
    std::optional<double> medianTaskMaxUsd; // median_task_max_usd
    std::optional<double> codexQuotaPct; // codex_quota_pct, already a percentage
    std::optional<double> subagentShare; // subagent_share, a fraction of 1
    std::optional<QList<Agent>> agents;
    std::optional<QMap<QString, Effort>> byEffort; // by_effort, by level name
    std::optional<Picks> workerPicks; // worker_picks

    static constexpr const char *decodeName = "MeterSummary";
    static MeterSummary decode(const Json &json);

    bool operator==(const MeterSummary &) const = default;
};

// The decision engine's part of the token meter (the plugin's `rux`).
struct MeterRux
{
    struct System
    {
        QString name;
        std::optional<qint64> calls;
        std::optional<double> costUsd; // cost_usd
        std::optional<double> savedUsd; // saved_usd

        static constexpr const char *decodeName = "MeterRux.System";
        static System decode(const Json &json);

        bool operator==(const System &) const = default;
    };

    std::optional<qint64> calls;
    std::optional<double> costUsd; // cost_usd
    std::optional<double> savedUsd; // saved_usd
    std::optional<QList<System>> systems;

    static constexpr const char *decodeName = "MeterRux";
    static MeterRux decode(const Json &json);

    bool operator==(const MeterRux &) const = default;
};

// One recent task with usage; its identity is `taskId`.
struct MeterTask
{
    qint64 taskId = 0; // task_id
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<QString> engine;
    std::optional<QString> effort;
    std::optional<double> createdAt; // created_at
    std::optional<double> costUsd; // cost_usd, at API prices
    std::optional<qint64> claudeTokens; // claude_tokens
    std::optional<qint64> subagentTokens; // subagent_tokens
    std::optional<qint64> codexTokens; // codex_tokens
    std::optional<double> codexQuotaPct; // codex_quota_pct
    std::optional<QMap<QString, qint64>> agents; // tokens per agent key
    std::optional<qint64> ruxPicks; // rux_picks

    static constexpr const char *decodeName = "MeterTask";
    static MeterTask decode(const Json &json);

    bool operator==(const MeterTask &) const = default;
};

// The comparison of the baseline days before a change of models with everything since.
struct MeterEfficiency
{
    struct Money
    {
        std::optional<double> sonnet;
        std::optional<double> opus;
        std::optional<double> other;

        static constexpr const char *decodeName = "MeterEfficiency.Money";
        static Money decode(const Json &json);

        bool operator==(const Money &) const = default;
    };

    // Figures per task are medians per task.
    struct Period
    {
        std::optional<double> costUsd; // cost_usd
        std::optional<Money> usdByModel; // usd_by_model
        std::optional<double> sonnetSavedUsd; // sonnet_saved_usd
        std::optional<qint64> tasks;
        std::optional<qint64> claudeTokens; // claude_tokens
        std::optional<qint64> tokensPerTask; // tokens_per_task
        std::optional<double> costPerTask; // cost_per_task
        std::optional<double> minutesPerTask; // minutes_per_task
        std::optional<double> completionRate; // completion_rate, a fraction
        std::optional<qint64> reviewedTasks; // reviewed_tasks
        std::optional<double> firstPassRate; // first_pass_rate, a fraction
        std::optional<double> subagentShare; // subagent_share, a fraction
        std::optional<double> sonnetSubagentShare; // sonnet_subagent_share, a fraction

        static constexpr const char *decodeName = "MeterEfficiency.Period";
        static Period decode(const Json &json);

        bool operator==(const Period &) const = default;
    };

    // One calendar day; its identity is `day`.
    struct Day
    {
        QString day; // "yyyy-MM-dd", a UTC day; kept as sent even when it is no date
        std::optional<double> costUsd; // cost_usd
        std::optional<qint64> tasks;
        std::optional<qint64> claudeTokens; // claude_tokens
        std::optional<double> minutesPerTask; // minutes_per_task

        static constexpr const char *decodeName = "MeterEfficiency.Day";
        static Day decode(const Json &json);

        bool operator==(const Day &) const = default;
    };

    // Dollars per million tokens.
    struct Price
    {
        std::optional<double> input;
        std::optional<double> output;
        std::optional<double> cacheRead; // cache_read

        static constexpr const char *decodeName = "MeterEfficiency.Price";
        static Price decode(const Json &json);

        bool operator==(const Price &) const = default;
    };

    struct Prices
    {
        std::optional<Price> sonnet;
        std::optional<Price> opus;

        static constexpr const char *decodeName = "MeterEfficiency.Prices";
        static Prices decode(const Json &json);

        bool operator==(const Prices &) const = default;
    };

    // The baseline's Opus sub-agent work priced again at Sonnet prices.
    struct Reprice
    {
        std::optional<double> opusUsd; // opus_usd
        std::optional<double> atSonnetUsd; // at_sonnet_usd
        std::optional<double> saving; // a fraction

        static constexpr const char *decodeName = "MeterEfficiency.Reprice";
        static Reprice decode(const Json &json);

        bool operator==(const Reprice &) const = default;
    };

    // What Sonnet 5.5 cost since the change, against the same tokens at Opus prices.
    struct Since
    {
        std::optional<double> usd;
        std::optional<double> atOpusUsd; // at_opus_usd
        std::optional<double> savedUsd; // saved_usd

        static constexpr const char *decodeName = "MeterEfficiency.Since";
        static Since decode(const Json &json);

        bool operator==(const Since &) const = default;
    };

    std::optional<double> cutover; // seconds since 1970, UTC
    std::optional<qint64> baselineDays; // baseline_days
    std::optional<Period> before;
    std::optional<Period> after;
    std::optional<QList<Day>> daily;
    std::optional<Prices> prices;
    std::optional<Reprice> baselineSubagentsAtSonnet; // baseline_subagents_at_sonnet
    std::optional<Since> sonnet55SinceSwitch; // sonnet55_since_switch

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
