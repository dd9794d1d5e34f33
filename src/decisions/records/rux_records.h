#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// The records in which the service describes one decision system: its meter, its savings, the
// estimate of a system not built yet, what it is, its switch, its improvement loop, what it is
// connected to and its free figures. They arrive inside the learning-loop replies and are decoded
// strictly: every field is optional unless its comment says required, a missing or null key
// leaves it absent, and a value of the wrong JSON kind fails the whole reply. Amounts named
// …Usd are US dollars; dates are texts as the service writes them.

// Usage over one time window.
struct RuxWindow
{
    std::optional<qint64> calls;
    std::optional<qint64> inputTokens; // input_tokens
    std::optional<double> costUsd; // cost_usd
    std::optional<qint64> system2Calls; // system2_calls
    std::optional<double> system2CostUsd; // system2_cost_usd
    std::optional<qint64> savedTokens; // saved_tokens
    std::optional<double> savedUsd; // saved_usd
    std::optional<qint64> failures;
    std::optional<qint64> fallbacks;

    static constexpr const char *decodeName = "RuxWindow";
    static RuxWindow decode(const Json &json);

    bool operator==(const RuxWindow &) const = default;
};

// Averages a day over a window's measured days; the call counts are averages, so reals.
struct RuxPerDay
{
    std::optional<qint64> days;
    std::optional<double> costUsd; // cost_usd
    std::optional<double> ruxCostUsd; // rux_cost_usd
    std::optional<double> system2CostUsd; // system2_cost_usd
    std::optional<double> calls;
    std::optional<double> system2Calls; // system2_calls
    std::optional<double> savedUsd; // saved_usd

    static constexpr const char *decodeName = "RuxPerDay";
    static RuxPerDay decode(const Json &json);

    bool operator==(const RuxPerDay &) const = default;
};

struct RuxPerDays
{
    std::optional<RuxPerDay> d7;
    std::optional<RuxPerDay> d30;

    static constexpr const char *decodeName = "RuxPerDays";
    static RuxPerDays decode(const Json &json);

    bool operator==(const RuxPerDays &) const = default;
};

// The full meter of one system's page.
struct RuxMeter
{
    // One day of the daily list; its identity is `day`.
    struct Day
    {
        QString day; // required
        std::optional<qint64> calls;
        std::optional<double> costUsd; // cost_usd
        std::optional<double> savedUsd; // saved_usd
        std::optional<qint64> inputTokens; // input_tokens

        static constexpr const char *decodeName = "RuxMeter.Day";
        static Day decode(const Json &json);

        bool operator==(const Day &) const = default;
    };

    std::optional<RuxWindow> today;
    std::optional<RuxWindow> d7;
    std::optional<RuxWindow> d30;
    std::optional<RuxWindow> all;
    std::optional<RuxPerDays> perDay; // per_day
    std::optional<QList<Day>> days; // in the order sent
    std::optional<QString> since;
    std::optional<QString> lastAt; // last_at
    std::optional<double> latencyMedianS; // latency_median_s
    std::optional<bool> costComplete; // cost_complete: false when some calls reported no tokens

    static constexpr const char *decodeName = "RuxMeter";
    static RuxMeter decode(const Json &json);

    bool operator==(const RuxMeter &) const = default;
};

// The meter as a row of the systems list carries it.
struct RuxMeterBrief
{
    std::optional<RuxWindow> d30;
    std::optional<RuxWindow> today;
    std::optional<RuxPerDays> perDay; // per_day

    static constexpr const char *decodeName = "RuxMeterBrief";
    static RuxMeterBrief decode(const Json &json);

    bool operator==(const RuxMeterBrief &) const = default;
};

struct RuxSavingsWindow
{
    std::optional<qint64> savedTokens; // saved_tokens
    std::optional<double> savedUsd; // saved_usd
    std::optional<double> ruxCostUsd; // rux_cost_usd
    std::optional<double> netUsd; // net_usd, as the service computes it

    static constexpr const char *decodeName = "RuxSavingsWindow";
    static RuxSavingsWindow decode(const Json &json);

    bool operator==(const RuxSavingsWindow &) const = default;
};

struct RuxSavings
{
    std::optional<RuxSavingsWindow> today;
    std::optional<RuxSavingsWindow> d7;
    std::optional<RuxSavingsWindow> d30;
    std::optional<RuxSavingsWindow> all;
    std::optional<QString> method; // how the saving is counted
    std::optional<QString> since;

    static constexpr const char *decodeName = "RuxSavings";
    static RuxSavings decode(const Json &json);

    bool operator==(const RuxSavings &) const = default;
};

struct RuxSavingsBrief
{
    std::optional<RuxSavingsWindow> d30;
    std::optional<RuxSavingsWindow> all;

    static constexpr const char *decodeName = "RuxSavingsBrief";
    static RuxSavingsBrief decode(const Json &json);

    bool operator==(const RuxSavingsBrief &) const = default;
};

// The estimated daily cost of a system that is suggested or offered in the store.
struct RuxCostEstimate
{
    std::optional<double> decisionsDay; // decisions_day
    std::optional<qint64> tokensDecision; // tokens_decision
    std::optional<double> pricePerMtok; // price_per_mtok
    std::optional<double> ruxDayUsd; // rux_day_usd
    std::optional<double> system2DayUsd; // system2_day_usd
    std::optional<double> costDayUsd; // cost_day_usd

    static constexpr const char *decodeName = "RuxCostEstimate";
    static RuxCostEstimate decode(const Json &json);

    bool operator==(const RuxCostEstimate &) const = default;
};

// What the system is (the detail reply's `system`).
struct RuxSystemAbout
{
    std::optional<QString> kind; // "system2" marks a System 2 improvement loop
    std::optional<QString> kindLabel; // kind_label
    std::optional<QString> kindDefinition; // kind_definition
    std::optional<QString> how;
    std::optional<QString> off; // what happens while the system is off
    std::optional<QString> value;
    std::optional<QStringList> code; // where the system's code lives
    std::optional<QString> installedAt; // installed_at
    std::optional<QString> note;
    std::optional<QString> sourceUrl; // source_url
    std::optional<bool> usesRux; // uses_rux

    static constexpr const char *decodeName = "RuxSystemAbout";
    static RuxSystemAbout decode(const Json &json);

    bool operator==(const RuxSystemAbout &) const = default;
};

// The on/off switch (the detail reply's `switch`).
struct RuxSwitchState
{
    std::optional<bool> on;
    std::optional<QString> at;
    std::optional<QString> offEffect; // off_effect
    std::optional<QString> plugin; // the plugin whose switch this is too

    static constexpr const char *decodeName = "RuxSwitchState";
    static RuxSwitchState decode(const Json &json);

    bool operator==(const RuxSwitchState &) const = default;
};

// The System 2 improvement loop of the system.
struct RuxImprovement
{
    std::optional<bool> installed;
    std::optional<QString> status;
    std::optional<bool> on; // automatic improvement is on
    std::optional<bool> canInstall; // can_install
    std::optional<QString> loop; // the improvement loop's own name
    std::optional<QString> note;
    std::optional<QString> at;
    std::optional<QString> what;

    static constexpr const char *decodeName = "RuxImprovement";
    static RuxImprovement decode(const Json &json);

    bool operator==(const RuxImprovement &) const = default;
};

// The live process the system is connected to.
struct RuxConnection
{
    struct Link
    {
        std::optional<QString> kind;
        std::optional<QString> title;
        std::optional<bool> connected;

        static constexpr const char *decodeName = "RuxConnection.Link";
        static Link decode(const Json &json);

        bool operator==(const Link &) const = default;
    };

    std::optional<QString> status; // "connected" means connected to a live process
    std::optional<QList<Link>> to; // in the service's order
    std::optional<QString> lastCallAt; // last_call_at
    std::optional<qint64> calls7d; // calls_7d

    static constexpr const char *decodeName = "RuxConnection";
    static RuxConnection decode(const Json &json);

    bool operator==(const RuxConnection &) const = default;
};

// One free figure row chosen by the service; its identity is `label`.
struct RuxStat
{
    QString label; // required
    QString value; // required, already written out by the service
    std::optional<QString> kind; // "date": the value is a date

    static constexpr const char *decodeName = "RuxStat";
    static RuxStat decode(const Json &json);

    bool operator==(const RuxStat &) const = default;
};
