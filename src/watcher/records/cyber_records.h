#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/app_error.h"
#include "core/decode.h"

class Tone;

// The reply of webapi/cyber-watcher: the Watcher's view of the user's machines, its runs on the
// service's own server, the automations and ideas, and the prompt-injection guard. Most fields are
// lenient (missing or null gives the fallback); an optional one is absent when missing or null;
// a value of the wrong kind anywhere fails the whole reply, so nothing partial is ever shown.
// Whole numbers take 3 and 3.0 and refuse 2.5.

// One treatment a finding offers. Identity: `id`.
struct CyberOption
{
    QString id;
    QString title;
    QString detail;

    static constexpr const char *decodeName = "CyberOption";
    static CyberOption decode(const Json &json);
    bool operator==(const CyberOption &) const = default;
};

// The last treatment of a finding.
struct CyberTreatment
{
    double at = 0;
    double doneAt = 0; // done_at
    QString choice;
    QString answer;
    bool ok = false;

    static constexpr const char *decodeName = "CyberTreatment";
    static CyberTreatment decode(const Json &json);
    bool operator==(const CyberTreatment &) const = default;
};

// The result of one action of a run.
struct CyberActionResult
{
    QString action;
    bool ok = false;
    QStringList lines; // the report lines of the machine's agent
    QString error;

    static constexpr const char *decodeName = "CyberActionResult";
    static CyberActionResult decode(const Json &json);
    bool operator==(const CyberActionResult &) const = default;
};

// One run of actions on a machine.
struct CyberActionRun
{
    QString id;
    double at = 0;
    double doneAt = 0; // done_at; 0 when not given
    QString source; // beginning "automation": started by an automation
    QStringList actions;
    QString instruction;
    QList<CyberActionResult> results;
    QString answer; // "unclear": the words did not say what to do
    bool ok = false;
    std::optional<double> freedMb; // freed_mb
    std::optional<double> freeGb; // free_gb

    static constexpr const char *decodeName = "CyberActionRun";
    static CyberActionRun decode(const Json &json);
    bool operator==(const CyberActionRun &) const = default;
};

// A text in the three interface languages at once.
struct CyberTexts
{
    QString he;
    QString en;
    QString ru;

    bool operator==(const CyberTexts &) const = default;
};

// One automation of the user's, or one idea of the Watcher's for a new one. Identity: `id`.
struct CyberRule
{
    QString id;
    QString deviceId; // device_id
    QString label;
    QString metric; // "cpu", "memory", "schedule"; anything else is the disk
    double above = 0;
    // Whole numbers kept as sent: a count beyond the 64-bit range still decodes and is written as
    // a real, never through an integer.
    double forChecks = 0; // for_checks, checks half an hour apart
    QStringList actions;
    QString instruction;
    bool enabled = false;
    QString name;
    double lastRunAt = 0; // last_run_at
    bool hot = false;
    double everyDays = 0; // every_days, a whole number
    QString kind; // "once": a one-time action
    QString title;
    QString why;
    std::optional<double> now;
    bool drafted = false;

    // The heading of the rule's card: the title, else the name of a drafted or schedule rule.
    QString heading() const;
    // The trigger in the interface language: "When the CPU is over 90% for an hour".
    QString when() const;
    // The duration of `checks` checks in the three languages: " for an hour", empty for one.
    static CyberTexts span(double checks);
    // The rule's symbol name.
    QString icon() const;

    static constexpr const char *decodeName = "CyberRule";
    static CyberRule decode(const Json &json);
    bool operator==(const CyberRule &) const = default;
};

// The prompt-injection guard. Decoded only: no equality.
struct CyberGuard
{
    struct Stats
    {
        std::optional<qint64> runs;
        std::optional<qint64> answered;
        std::optional<qint64> fixes24h; // fixes_24h

        static constexpr const char *decodeName = "Stats";
        static Stats decode(const Json &json);
    };

    // The service's own second model, which reads every check beside the guard.
    struct Model
    {
        std::optional<bool> online;
        std::optional<qint64> checked;
        std::optional<qint64> agreed;
        std::optional<qint64> flaggedAlone; // flagged_alone

        static constexpr const char *decodeName = "Model";
        static Model decode(const Json &json);
    };

    // A source the guard blocked. Identity: `source`, the one key of the reply that must be there.
    struct Blocked
    {
        QString source;
        std::optional<double> at;
        std::optional<QString> tool;
        std::optional<QString> family;
        std::optional<qint64> hits;
        std::optional<QString> evidence;

        static constexpr const char *decodeName = "Blocked";
        static Blocked decode(const Json &json);
    };

    // One text the guard cut.
    struct Cut
    {
        std::optional<double> at;
        std::optional<QString> source;
        std::optional<QString> family;
        std::optional<double> p;
        std::optional<QString> evidence;

        // "12.25-mail", "12.0-mail", "0.0-" with neither.
        QString identity() const;

        static constexpr const char *decodeName = "Cut";
        static Cut decode(const Json &json);
    };

    std::optional<bool> enabled; // false is off; true and none are on
    std::optional<QString> engine; // none: the guard runs on rules alone
    std::optional<Stats> stats;
    std::optional<Model> model;
    QList<Blocked> blocked;
    QList<Cut> recent;

    bool on() const { return enabled.value_or(true); }
    // The word for an attack family in the interface language; a key the app does not know,
    // the empty key and none are all "Injection".
    static QString family(const std::optional<QString> &key);

    static constexpr const char *decodeName = "CyberGuard";
    static CyberGuard decode(const Json &json);
};

// The outcome of running a finding's fix command.
struct CyberFixResult
{
    double at = 0;
    bool ok = false;
    QString output;

    static constexpr const char *decodeName = "CyberFixResult";
    static CyberFixResult decode(const Json &json);
    bool operator==(const CyberFixResult &) const = default;
};

// One thing a check found. Identity: `id`.
struct CyberFinding
{
    QString id;
    QString severity; // "critical", "high", "medium"; anything else is low
    QString title;
    QString evidence;
    QString fixCommand; // fix_command
    QString fixRisk; // fix_risk: "high", "medium"; anything else is low
    bool fixing = false;
    std::optional<CyberFixResult> fix;
    QList<CyberOption> options;
    bool treating = false;
    std::optional<CyberTreatment> treatment;

    // "Critical", "High", "Medium"; "Low" for any other word.
    QString severityWord() const;
    // "high risk", "medium risk"; "low risk" for any other word.
    QString riskWord() const;

    static constexpr const char *decodeName = "CyberFinding";
    static CyberFinding decode(const Json &json);
    bool operator==(const CyberFinding &) const = default;
};

// The measurements of one check: a missing one was not measured, which is not 0.
struct CyberVitals
{
    std::optional<double> cpuPct; // cpu_pct
    std::optional<double> memFreePct; // mem_free_pct
    std::optional<double> diskUsedPct; // disk_used_pct
    std::optional<double> diskFreeGb; // disk_free_gb
    std::optional<QString> os;
    std::optional<QString> model;
    std::optional<double> cores;
    std::optional<double> memTotalMb; // mem_total_mb
    std::optional<double> uptimeS; // uptime_s
    std::optional<double> batteryPct; // battery_pct
    std::optional<double> batteryTempC; // battery_temp_c
    std::optional<double> charging; // above 0: charging

    static constexpr const char *decodeName = "CyberVitals";
    static CyberVitals decode(const Json &json);
    bool operator==(const CyberVitals &) const = default;
};

// One check of a machine.
struct CyberCheck
{
    QString id;
    double at = 0;
    QString level;
    QString status; // "healthy", "attention", "urgent", "failed"
    QString summary;
    std::optional<CyberVitals> vitals;
    QList<CyberFinding> findings;
    std::optional<AppErrorPayload> error; // why the check failed

    static constexpr const char *decodeName = "CyberCheck";
    static CyberCheck decode(const Json &json);
    bool operator==(const CyberCheck &) const = default;
};

// What is under way on a machine.
struct CyberBusy
{
    QString what; // "fix", "act"; anything else is a check
    QString stage;
    std::optional<QString> findingId; // finding_id

    static constexpr const char *decodeName = "CyberBusy";
    static CyberBusy decode(const Json &json);
    bool operator==(const CyberBusy &) const = default;
};

// One enrolled computer or phone. Identity: `deviceId`.
struct CyberMachine
{
    QString deviceId; // device_id
    QString label;
    QString platform;
    QString os;
    bool online = false;
    bool watched = false;
    double lastSeen = 0; // last_seen
    QString kind; // "phone"; anything else is a computer
    QString role;
    std::optional<CyberBusy> busy;
    std::optional<CyberCheck> lastCheck; // last_check
    std::optional<CyberActionRun> lastAction; // last_action

    // The machine needs the user now: a vital at 90 % or more, or an urgent check.
    bool inTrouble() const;
    // The machine's symbol name: the kind first, then the platform's prefix in lower case.
    QString icon() const;
    // The machine's colour: its last check's status; light blue for an online machine whose
    // status says nothing, faint for an offline one.
    Tone tone() const;
    // The findings of the last check in their order, but those whose fix ran well.
    QList<CyberFinding> openFindings() const;

    static constexpr const char *decodeName = "CyberMachine";
    static CyberMachine decode(const Json &json);
    bool operator==(const CyberMachine &) const = default;
};

// One run of the Watcher on the service's own server. Identity: `at`.
struct CyberServerRun
{
    QString at; // ISO 8601 text, kept as sent
    QString level;
    QString status; // "healthy", "fixed", "degraded", "urgent"
    QString summary;
    QStringList actions;
    QStringList followups;

    // The run's colour.
    const Tone &tone() const;
    // "Healthy", "Fixed", "Degraded", "Urgent"; "Not checked" for any other word.
    QString word() const;

    static constexpr const char *decodeName = "CyberServerRun";
    static CyberServerRun decode(const Json &json);
    bool operator==(const CyberServerRun &) const = default;
};

// The top of the reply. Decoded only.
struct CyberFeed
{
    bool added = false;
    QList<CyberMachine> machines;
    std::optional<QList<CyberServerRun>> server;
    QList<CyberRule> automations;
    QList<CyberRule> ideas;
    bool ideasMaking = false; // ideas_making
    std::optional<CyberGuard> guard;
    bool canInstruct = false; // can_instruct

    static constexpr const char *decodeName = "CyberFeed";
    static CyberFeed decode(const Json &json);
};
