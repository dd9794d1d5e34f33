#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "core/chat_records.h"
#include "core/decode.h"

// One lane of live agent work shown in the chat list while a run is going.
struct LiveLane
{
    // A lane of a run carries the run id.
    QString id;
    std::optional<QString> label;
    QString text;
    // The `seq` of the message the lane follows.
    std::optional<qint64> after;
    std::optional<qint64> attempt;

    static constexpr const char *decodeName = "LiveLane";
    static LiveLane decode(const Json &json);

    bool operator==(const LiveLane &) const = default;
};

// One activity record of a live run.
struct ActivityUpdate
{
    struct Tool
    {
        QString name;
        QString summary;
        QString status;

        static constexpr const char *decodeName = "ActivityUpdate.Tool";
        static Tool decode(const Json &json);
    };

    qint64 seq = 0;
    // The lane the record belongs to.
    QString id;
    QString label;
    QString text;
    qint64 after = 0;
    std::optional<qint64> attempt;
    // The run ended with this record.
    bool finished = false;
    std::optional<QString> outcome;
    std::optional<Tool> tool;

    static constexpr const char *decodeName = "ActivityUpdate";
    static ActivityUpdate decode(const Json &json);
};

// The state of one task's current run.
struct TaskActivityState
{
    QString runId;
    QString status;
    std::optional<qint64> attempt;

    static constexpr const char *decodeName = "TaskActivityState";
    static TaskActivityState decode(const Json &json);
};

// A page of a conversation together with what the agent is doing right now.
struct MessagesFeed
{
    bool ok = false;
    // "main" or "project:<id>"; absent stands for "main".
    std::optional<QString> conversationId;
    std::optional<qint64> projectId;
    QList<ChatMessage> messages;
    qint64 cursor = 0;
    std::optional<bool> hasMore;
    // Keyed by the task number as decimal text.
    std::optional<QMap<QString, TaskActivityState>> taskStates;
    std::optional<QList<LiveLane>> live;
    std::optional<QList<LiveLane>> runs;
    std::optional<QList<ActivityUpdate>> activity;
    std::optional<qint64> activityCursor;
    std::optional<bool> activityHasMore;

    static constexpr const char *decodeName = "MessagesFeed";
    static MessagesFeed decode(const Json &json);
};
