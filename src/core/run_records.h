#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// One run of the agent on a task.
struct Run
{
    // How many of the proof items the task requires are satisfied.
    struct Proof
    {
        std::optional<qint64> satisfied;
        std::optional<qint64> total;

        static constexpr const char *decodeName = "Run.Proof";
        static Proof decode(const Json &json);

        bool operator==(const Proof &) const = default;
    };

    // Step progress: `done` of `total` steps, with the text of the current one.
    struct Tracker
    {
        std::optional<qint64> done;
        std::optional<qint64> total;
        std::optional<QString> current;

        static constexpr const char *decodeName = "Run.Tracker";
        static Tracker decode(const Json &json);

        bool operator==(const Tracker &) const = default;
    };

    QString id;
    // The task's number.
    std::optional<qint64> number;
    std::optional<QString> kind;
    std::optional<QString> lane;
    QString title;
    // The service's status word ("running", "queued", …).
    QString state;
    bool attention = false;
    // Seconds since 1970; 0 when the service sent none.
    double createdAt = 0;
    double updatedAt = 0;
    double elapsedSec = 0;
    QString outcome;
    QString error;
    std::optional<QString> engine;
    std::optional<QString> runId;
    std::optional<QString> effort;
    std::optional<qint64> followups;
    std::optional<Proof> proof;
    std::optional<Tracker> tracker;

    static constexpr const char *decodeName = "Run";
    static Run decode(const Json &json);

    // "#<number>", or the first six characters of the id when the run has no number.
    QString label() const;
    // "42s", "5m", "1h 2m"; empty when the elapsed time has no whole-second form.
    QString elapsed() const;

    bool operator==(const Run &) const = default;
};

// One action that waits for the user to approve or reject it.
struct Approval
{
    QString id;
    QString what;
    QString why;
    std::optional<QString> action;
    QString risk;
    std::optional<QString> source;
    // Kept as the text the service sent.
    std::optional<QString> createdAt;

    static constexpr const char *decodeName = "Approval";
    static Approval decode(const Json &json);

    bool operator==(const Approval &) const = default;
};

// The task list page.
struct TasksFeed
{
    struct Stats
    {
        qint64 total = 0;
        qint64 active = 0;
        qint64 running = 0;
        qint64 queued = 0;
        qint64 completed = 0;
        qint64 attention = 0;

        static constexpr const char *decodeName = "TasksFeed.Stats";
        static Stats decode(const Json &json);
    };

    Stats stats;
    QList<Run> tasks;

    static constexpr const char *decodeName = "TasksFeed";
    static TasksFeed decode(const Json &json);
};

// The board page: the runs that are running and the approvals that wait.
struct BoardFeed
{
    QList<Run> running;
    QList<Approval> pending;

    static constexpr const char *decodeName = "BoardFeed";
    static BoardFeed decode(const Json &json);
};
