#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

#include "core/decode.h"

// What the system health watcher reports inside its plugin record: its acts on user messages,
// its watch over scheduled automations and its checks of finished work. Decoded strictly: a
// missing required key or a wrong JSON kind anywhere fails the whole plugins reply.

// One act of the watcher on one user message (an element of the plugin's `fixes`).
struct HealthFix
{
    // A task that a repair names.
    struct FixTask
    {
        qint64 id = 0;
        std::optional<QString> status;
        std::optional<QString> title;
        std::optional<double> finishedAt; // finished_at, seconds since 1970

        static constexpr const char *decodeName = "HealthFix.FixTask";
        static FixTask decode(const Json &json);

        bool operator==(const FixTask &) const = default;
    };

    double at = 0; // seconds since 1970
    QString act; // what the watcher did
    std::optional<bool> ok;
    std::optional<QString> detail; // the system's own record of the act
    std::optional<qint64> seq; // the message's place in its conversation
    std::optional<qint64> taskId; // task_id
    std::optional<qint64> age; // seconds the message waited with no sign in the chat
    std::optional<qint64> deadline; // the limit in seconds the wait was measured against
    std::optional<QString> message;
    std::optional<QString> conversationId; // conversation_id; absent means "main"
    std::optional<QList<qint64>> lanes;
    std::optional<QString> reason; // why the act was needed
    std::optional<QString> prior;
    std::optional<QString> status; // state word of the message's task
    std::optional<QString> posted; // what the system posted in the chat, word for word
    std::optional<qint64> repairTask; // repair_task
    std::optional<QString> messageFull; // message_full: the whole message, when sent
    std::optional<double> sentAt; // sent_at, seconds since 1970
    std::optional<FixTask> task;
    std::optional<FixTask> repair;

    // Tells rows apart on screen: "812.0-0-redispatch" (at, seq or 0, act).
    QString id() const;

    static constexpr const char *decodeName = "HealthFix";
    static HealthFix decode(const Json &json);

    bool operator==(const HealthFix &) const = default;
};

// One automation that needs attention; automation times are ISO 8601 texts kept as received.
struct AutomationAlert
{
    QString jobId; // job_id, also the alert's identity
    std::optional<QString> jobName; // job_name
    std::optional<QString> kind;
    std::optional<QString> detail;
    std::optional<QString> lastAct; // last_act
    std::optional<QString> openedAt; // opened_at
    std::optional<QString> reason;
    std::optional<QString> dueAt; // due_at
    std::optional<QString> nextAt; // next_at
    std::optional<QString> error;
    std::optional<QString> outward; // what the failed run had already done outside the system

    QString id() const { return jobId; }

    static constexpr const char *decodeName = "AutomationAlert";
    static AutomationAlert decode(const Json &json);

    bool operator==(const AutomationAlert &) const = default;
};

// One act of the watcher on one automation.
struct AutomationFix
{
    double at = 0; // seconds since 1970
    QString act;
    std::optional<bool> ok;
    std::optional<QString> jobId; // job_id
    std::optional<QString> jobName; // job_name
    std::optional<QString> detail;
    std::optional<QString> kind;
    std::optional<QString> reason;
    std::optional<QString> dueAt; // due_at
    std::optional<QString> nextAt; // next_at
    std::optional<QString> doneAt; // done_at
    std::optional<QString> error;
    std::optional<QString> outward;
    std::optional<qint64> waited; // minutes in the queue
    std::optional<QString> repairId; // repair_id: a text here, unlike HealthFix::repairTask
    std::optional<QString> liftedAt; // lifted_at: when a provider limit lifted

    // Tells rows apart on screen: "812.5--rerun" (at, job id or empty, act).
    QString id() const;

    static constexpr const char *decodeName = "AutomationFix";
    static AutomationFix decode(const Json &json);

    bool operator==(const AutomationFix &) const = default;
};

// The watch over scheduled automations (the plugin's `automation`).
struct AutomationWatch
{
    std::optional<bool> live;
    std::optional<double> checkedAt; // checked_at, seconds since 1970
    std::optional<qint64> fixes24h; // fixes_24h
    std::optional<QList<AutomationAlert>> alerts; // open now
    std::optional<QList<AutomationAlert>> fixing; // being fixed now
    std::optional<QList<AutomationFix>> fixes; // for the fix log

    static constexpr const char *decodeName = "AutomationWatch";
    static AutomationWatch decode(const Json &json);

    bool operator==(const AutomationWatch &) const = default;
};

// What was started to finish the missing part of a checked unit: a task number (a bare JSON
// integer) or a round's unit (a bare JSON string).
struct TaskCheckCompletion
{
    std::variant<qint64, QString> value;

    const qint64 *task() const { return std::get_if<qint64>(&value); }
    const QString *unit() const { return std::get_if<QString>(&value); }

    static constexpr const char *decodeName = "TaskCheckCompletion";
    static TaskCheckCompletion decode(const Json &json);

    bool operator==(const TaskCheckCompletion &) const = default;
};

// One check of finished work against what was asked.
struct TaskCheckRow
{
    double at = 0; // seconds since 1970
    QString act;
    std::optional<bool> ok;
    QString unit; // a task, or "x_round:" and a post's id for an X reply round
    std::optional<QString> verdict;
    std::optional<qint64> asked;
    std::optional<qint64> delivered;
    std::optional<qint64> missing;
    std::optional<TaskCheckCompletion> completion;
    std::optional<QString> title;

    // Tells rows apart on screen: at, unit, act.
    QString id() const;

    static constexpr const char *decodeName = "TaskCheckRow";
    static TaskCheckRow decode(const Json &json);

    bool operator==(const TaskCheckRow &) const = default;
};

// The task checker (the plugin's `task_check`).
struct TaskCheck
{
    std::optional<double> checkedAt; // checked_at, seconds since 1970
    std::optional<qint64> checks24h; // checks_24h
    std::optional<qint64> shortfalls24h; // shortfalls_24h
    std::optional<qint64> completions24h; // completions_24h
    std::optional<QList<TaskCheckRow>> recent;

    static constexpr const char *decodeName = "TaskCheck";
    static TaskCheck decode(const Json &json);

    bool operator==(const TaskCheck &) const = default;
};

// One row of the watcher's fix log: a message repair or an automation repair. Built from
// decoded records, never decoded itself; readers that order the log read `at` of the record.
struct WatcherLogRow
{
    std::variant<HealthFix, AutomationFix> entry;

    const HealthFix *message() const { return std::get_if<HealthFix>(&entry); }
    const AutomationFix *automation() const { return std::get_if<AutomationFix>(&entry); }

    // "m-" and the message repair's identity, or "a-" and the automation repair's, so that
    // the two kinds never share one even with the same time and act.
    QString id() const;

    bool operator==(const WatcherLogRow &) const = default;
};
