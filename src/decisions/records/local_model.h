#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// One local decision model (an element of the list reply's `local_models`): the model that decides
// the phones' steps when it is sure, with its counts, its speed against the decision engine and its
// training rounds. Decoded strictly; a model that fails fails the whole list reply.
struct LocalModel
{
    // The figures of one time window.
    struct Window
    {
        std::optional<qint64> nessaDecisions; // nessa_decisions
        std::optional<qint64> ruxDecisions; // rux_decisions
        std::optional<qint64> nessaActions; // nessa_actions
        std::optional<qint64> ruxActions; // rux_actions
        std::optional<qint64> nessaElements; // nessa_elements
        std::optional<qint64> ruxElements; // rux_elements
        std::optional<double> nessaShare; // nessa_share, a fraction of 1
        std::optional<qint64> runs;
        std::optional<double> savedUsd; // saved_usd
        std::optional<double> ruxSpentUsd; // rux_spent_usd

        static constexpr const char *decodeName = "LocalModel.Window";
        static Window decode(const Json &json);

        bool operator==(const Window &) const = default;
    };

    // One training round; its identity is `version`.
    struct Benchmark
    {
        QString version; // required: "base", "tuned", "tuned2", "tuned3" or another word
        std::optional<QString> label; // the name of a round without a built-in one
        std::optional<QString> at;
        std::optional<qint64> holdoutSteps; // holdout_steps
        std::optional<double> actionAcc; // action_acc
        std::optional<double> elementMenu8Acc; // element_menu8_acc
        std::optional<double> elementTournamentAcc; // element_tournament_acc
        std::optional<double> actionMsP50; // action_ms_p50
        std::optional<double> confidentShareAt09; // confident_share_at_0_9
        std::optional<double> confidentAgreeAt09; // confident_agree_at_0_9
        std::optional<double> coverageAt99; // coverage_at_99

        static constexpr const char *decodeName = "LocalModel.Benchmark";
        static Benchmark decode(const Json &json);

        bool operator==(const Benchmark &) const = default;
    };

    QString name; // required; the model's identity
    std::optional<QString> title;
    std::optional<QString> base;
    std::optional<QString> params;
    std::optional<QString> host; // "server-cpu", "mac-mini-mps" or another text
    std::optional<QString> servingVersion; // serving_version
    std::optional<QString> system;
    std::optional<QString> status; // "serving" while it answers on the phone
    std::optional<double> ruxPricePerCallUsd; // rux_price_per_call_usd
    std::optional<Window> today;
    std::optional<Window> d7;
    std::optional<Window> all;
    std::optional<double> nessaDecisionSMedian; // nessa_decision_s_median
    std::optional<double> ruxDecisionSMedian; // rux_decision_s_median
    std::optional<double> speedup;
    std::optional<QList<Benchmark>> benchmarks; // in the service's order, the latest last
    std::optional<QString> updatedAt; // updated_at

    // Exactly "serving", case and all.
    bool serving() const { return status == QStringLiteral("serving"); }

    static constexpr const char *decodeName = "LocalModel";
    static LocalModel decode(const Json &json);

    bool operator==(const LocalModel &) const = default;
};
