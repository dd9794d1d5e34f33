#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"
#include "decisions/records/loop_version.h"
#include "decisions/records/rux_records.h"

// Where a decision system acts and what it has done there: the full record of the detail reply
// and the short one of each list row. The effect figures count live decisions only. Decoded
// strictly: every field is optional unless its comment says required.
struct RuxImpact
{
    // One place where the system acts.
    struct Affect
    {
        QString kind; // required: "automation", "script", "machine", "plugin", "process", "procedure" …
        QString id; // required, within its kind
        std::optional<QString> title;
        std::optional<QString> how;
        std::optional<bool> enabled;
        std::optional<QString> schedule;
        std::optional<QString> lastRunAt; // last_run_at
        std::optional<QString> lastStatus; // last_status
        std::optional<QString> nextRunAt; // next_run_at
        std::optional<qint64> failures;
        std::optional<QStringList> via; // what the place reaches the system through
        std::optional<QString> source;

        static constexpr const char *decodeName = "RuxImpact.Affect";
        static Affect decode(const Json &json);

        bool operator==(const Affect &) const = default;
    };

    // Live decisions of one day; its identity is `day`.
    struct Day
    {
        QString day; // required
        qint64 decisions = 0; // required

        static constexpr const char *decodeName = "RuxImpact.Day";
        static Day decode(const Json &json);

        bool operator==(const Day &) const = default;
    };

    struct Metrics
    {
        std::optional<qint64> liveDecisions; // live_decisions
        std::optional<qint64> last24h; // last_24h
        std::optional<qint64> last7d; // last_7d
        std::optional<QList<Day>> perDay; // per_day
        std::optional<double> latencyMedianS; // latency_median_s
        std::optional<double> latencyP90S; // latency_p90_s
        std::optional<qint64> latencySamples; // latency_samples
        std::optional<double> costPerDecisionUsd; // cost_per_decision_usd
        std::optional<qint64> verified;
        std::optional<qint64> verifiedRight; // verified_right
        std::optional<double> verifiedAccuracy; // verified_accuracy
        std::optional<double> baselineHoldout; // baseline_holdout
        std::optional<double> bestHoldout; // best_holdout
        std::optional<double> qualityGain; // quality_gain
        std::optional<QString> lastLiveAt; // last_live_at

        static constexpr const char *decodeName = "RuxImpact.Metrics";
        static Metrics decode(const Json &json);

        bool operator==(const Metrics &) const = default;
    };

    // One decision of the effect log, keyed by its position.
    struct Entry
    {
        std::optional<QString> at;
        std::optional<QString> id;
        std::optional<QString> caller;
        std::optional<QString> choice;
        std::optional<LoopVersion> version;
        std::optional<double> latencyS; // latency_s
        std::optional<QString> outcome; // "right": checked as right

        static constexpr const char *decodeName = "RuxImpact.Entry";
        static Entry decode(const Json &json);

        bool operator==(const Entry &) const = default;
    };

    std::optional<bool> live;
    std::optional<QString> note;
    std::optional<RuxConnection> connection;
    QList<Affect> affects; // required, may be empty
    std::optional<qint64> automationsOn; // automations_on
    std::optional<Metrics> metrics;
    QList<Entry> log; // required, may be empty

    static constexpr const char *decodeName = "RuxImpact";
    static RuxImpact decode(const Json &json);

    bool operator==(const RuxImpact &) const = default;
};

// The short impact record of a list row.
struct RuxImpactBrief
{
    std::optional<bool> live;
    std::optional<QString> note;
    std::optional<RuxConnection> connection;
    std::optional<qint64> automationsOn; // automations_on
    std::optional<QStringList> touches; // the places it touches, as the service words them
    std::optional<qint64> last7d; // last_7d
    std::optional<double> latencyMedianS; // latency_median_s

    static constexpr const char *decodeName = "RuxImpactBrief";
    static RuxImpactBrief decode(const Json &json);

    bool operator==(const RuxImpactBrief &) const = default;
};
