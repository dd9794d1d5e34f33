#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"
#include "decisions/records/impact_records.h"
#include "decisions/records/local_model.h"
#include "decisions/records/loop_version.h"
#include "decisions/records/rux_performance.h"
#include "decisions/records/rux_records.h"

// The two learning-loop replies: the list (webapi/learning-loops?lang=…) and the detail of one
// loop (webapi/learning-loops/<name>?lang=…). Decoded strictly: keys exactly as written, a
// required field present, not null and of its kind, an optional one absent or null meaning no
// value, and any error anywhere failing the whole reply, so nothing partial is ever shown.

// One learning loop, that is one decision system; its identity is `name`.
struct LearningLoop
{
    QString name; // required; the detail reply and the writes are addressed by it
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<QString> phase;
    std::optional<QString> system2Model; // system2_model
    std::optional<qint64> rounds;
    std::optional<qint64> staleRounds; // stale_rounds
    std::optional<qint64> patience;
    std::optional<QString> cohortId; // cohort_id
    std::optional<LoopVersion> currentVersion; // current_version
    std::optional<LoopVersion> bestVersion; // best_version
    std::optional<double> bestScore; // best_score, a fraction
    std::optional<qint64> totalDecisions; // total_decisions
    std::optional<double> totalCostUsd; // total_cost_usd
    std::optional<QString> updatedAt; // updated_at
    std::optional<QString> reason;
    std::optional<QString> activity;
    std::optional<QString> origin;
    std::optional<bool> system2Active; // system2_active
    std::optional<RuxImpactBrief> impact;
    std::optional<bool> enabled;
    std::optional<QString> kind;
    std::optional<QString> kindLabel; // kind_label
    std::optional<RuxMeterBrief> meter;
    std::optional<RuxSavingsBrief> savings;
    std::optional<QString> improvement; // improvement_building, improvement_installed, improvement_none
    std::optional<QString> project;

    // The loop is stable and watched: its status or its phase is exactly "monitoring".
    bool monitoring() const;

    static constexpr const char *decodeName = "LearningLoop";
    static LearningLoop decode(const Json &json);

    bool operator==(const LearningLoop &) const = default;
};

struct LearningLoopsPayload
{
    // Totals over all systems.
    struct Summary
    {
        std::optional<qint64> loops;
        std::optional<qint64> active;
        std::optional<qint64> monitoring;
        std::optional<qint64> totalDecisions; // total_decisions
        std::optional<double> totalCostUsd; // total_cost_usd
        std::optional<qint64> system2Active; // system2_active
        std::optional<qint64> suggestions;
        std::optional<qint64> systems;
        std::optional<qint64> off;
        std::optional<qint64> ruxCalls30d; // rux_calls_30d
        std::optional<double> ruxCost30d; // rux_cost_30d
        std::optional<double> ruxCostToday; // rux_cost_today
        std::optional<double> system2Cost30d; // system2_cost_30d
        std::optional<qint64> savedTokens30d; // saved_tokens_30d
        std::optional<double> savedUsd30d; // saved_usd_30d
        std::optional<double> allCostUsd; // all_cost_usd
        std::optional<bool> allCostComplete; // all_cost_complete
        std::optional<double> costDayUsd; // cost_day_usd

        static constexpr const char *decodeName = "LearningLoopsPayload.Summary";
        static Summary decode(const Json &json);

        bool operator==(const Summary &) const = default;
    };

    // What System 2 is working on now.
    struct System2
    {
        struct Active
        {
            std::optional<QString> name;
            std::optional<QString> title;
            std::optional<QString> model;
            std::optional<QString> phase;

            static constexpr const char *decodeName = "LearningLoopsPayload.System2.Active";
            static Active decode(const Json &json);

            bool operator==(const Active &) const = default;
        };

        std::optional<QList<Active>> active;
        std::optional<QStringList> models; // the thinking models connected to it

        static constexpr const char *decodeName = "LearningLoopsPayload.System2";
        static System2 decode(const Json &json);

        bool operator==(const System2 &) const = default;
    };

    // A system suggested for building, or an install started from the store; its identity is `id`.
    struct Suggestion
    {
        QString id; // required
        std::optional<QString> title;
        std::optional<QString> activity;
        std::optional<QString> why;
        std::optional<QString> request;
        std::optional<QString> note;
        std::optional<QString> source; // "owner", "router", "davivoravar"; else the assistant
        std::optional<double> confidence;
        std::optional<QString> status; // "building", "installed", "pending" …
        std::optional<qint64> taskId; // task_id
        std::optional<QString> createdAt; // created_at
        std::optional<QString> updatedAt; // updated_at
        std::optional<QString> buildTitle; // build_title
        std::optional<QString> buildUrl; // build_url
        std::optional<QString> slug; // the store's name of the system
        std::optional<RuxCostEstimate> cost;

        // The title when not empty, else the request (an empty one too), else nothing.
        QString headline() const;

        static constexpr const char *decodeName = "LearningLoopsPayload.Suggestion";
        static Suggestion decode(const Json &json);

        bool operator==(const Suggestion &) const = default;
    };

    struct Manual
    {
        std::optional<QString> title;
        std::optional<qint64> rules;
        std::optional<QString> updated;

        static constexpr const char *decodeName = "LearningLoopsPayload.Manual";
        static Manual decode(const Json &json);

        bool operator==(const Manual &) const = default;
    };

    struct Store
    {
        std::optional<qint64> count;
        std::optional<qint64> topics;
        std::optional<QString> syncedAt; // synced_at

        static constexpr const char *decodeName = "LearningLoopsPayload.Store";
        static Store decode(const Json &json);

        bool operator==(const Store &) const = default;
    };

    struct FineTunes
    {
        std::optional<qint64> models;
        std::optional<qint64> serving;
        std::optional<qint64> outcomeOrPublic; // outcome_or_public

        static constexpr const char *decodeName = "LearningLoopsPayload.FineTunes";
        static FineTunes decode(const Json &json);

        bool operator==(const FineTunes &) const = default;
    };

    QList<LearningLoop> loops; // required
    std::optional<Summary> summary;
    std::optional<System2> system2;
    std::optional<QList<Suggestion>> suggestions;
    std::optional<Manual> manual;
    std::optional<Store> store;
    std::optional<QList<Suggestion>> storeInstalls; // store_installs
    std::optional<QList<LearningLoop>> codeSystems; // code_systems
    std::optional<QList<LearningLoop>> system2Systems; // system2_systems
    std::optional<QList<LocalModel>> localModels; // local_models
    std::optional<FineTunes> finetunes;

    static constexpr const char *decodeName = "LearningLoopsPayload";
    static LearningLoopsPayload decode(const Json &json);

    bool operator==(const LearningLoopsPayload &) const = default;
};

// The detail reply of one loop.
struct LearningLoopPayload
{
    // One saved version of the instructions; its identity is `version`.
    struct Version
    {
        LoopVersion version; // required
        std::optional<QString> cohortId; // cohort_id
        std::optional<bool> isBaseline; // is_baseline
        std::optional<double> score;
        std::optional<double> holdoutScore; // holdout_score
        std::optional<qint64> decisions;
        std::optional<bool> promoted;
        std::optional<QString> instructions;
        std::optional<QString> createdAt; // created_at

        static constexpr const char *decodeName = "LearningLoopPayload.Version";
        static Version decode(const Json &json);

        bool operator==(const Version &) const = default;
    };

    // One entry of the timeline, keyed by its position.
    struct Event
    {
        std::optional<QString> cohortId; // cohort_id
        std::optional<QString> at;
        std::optional<QString> phase;
        std::optional<QString> kind;
        std::optional<QString> message;
        std::optional<LoopVersion> version;
        std::optional<double> score;

        static constexpr const char *decodeName = "LearningLoopPayload.Event";
        static Event decode(const Json &json);

        bool operator==(const Event &) const = default;
    };

    LearningLoop loop; // required
    QList<Version> versions; // required
    QList<Event> events; // required
    std::optional<QString> contextSummary; // context_summary
    std::optional<RuxImpact> impact;
    std::optional<RuxSystemAbout> system; // present: the system layout of the page
    std::optional<RuxSwitchState> switchState; // switch
    std::optional<RuxMeter> meter;
    std::optional<RuxSavings> savings;
    std::optional<QList<RuxStat>> stats;
    std::optional<RuxImprovement> improvement;
    std::optional<RuxPerformance> performance;

    static constexpr const char *decodeName = "LearningLoopPayload";
    static LearningLoopPayload decode(const Json &json);

    bool operator==(const LearningLoopPayload &) const = default;
};
