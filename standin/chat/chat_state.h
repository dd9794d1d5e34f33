#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// The chats of every user, as the chat routes serve them: per user and conversation ("main" or
// "project:<id>") the messages in seq order, each a JSON object under the client's keys ("seq",
// "role", "text", "created_at", …), and what the agent does there: its live runs, the activity
// records of its runs and the state of each task. Tests and other route files read and change it
// through Standin::state<ChatState>(). Main thread only.
struct ChatState
{
    static constexpr QStringView mainChat = u"main";

    // A run live in a conversation, as the page lists it in `live` and `runs`.
    struct Run
    {
        QString id;
        QString label; // "#<task number>", or any text; may be empty
        QString text; // the latest progress text
        qint64 after = 0; // the message it shows under; 0 = none
        std::optional<qint64> attempt;
        bool operator==(const Run &) const = default;
    };
    struct TaskState
    {
        QString runId;
        QString status;
        std::optional<qint64> attempt;
        bool operator==(const TaskState &) const = default;
    };
    // What the agent does in one conversation.
    struct Activity
    {
        QList<Run> runs; // in the order they started
        QList<QJsonObject> records; // ascending "seq", under the client's keys
        QMap<qint64, TaskState> tasks; // by task number
        bool listIdle = false; // answer an empty `live` while no run is live
        bool operator==(const Activity &) const = default;
    };

    // "project:<id>".
    static QString projectChat(qint64 projectId);

    // Adds a message and returns its seq. A message without a positive integer "seq" gets the one
    // after the conversation's last; one whose seq is held already replaces that message. A missing
    // "created_at" becomes one second after the previous message's, so the chat keeps its order.
    qint64 append(const QString &user, const QString &conversation, QJsonObject message);
    // The whole conversation in seq order; empty for one never written.
    QList<QJsonObject> messages(const QString &user, const QString &conversation) const;
    // At most `limit` messages with a seq above `since`, in seq order.
    QList<QJsonObject> after(const QString &user, const QString &conversation, qint64 since, int limit) const;
    // The highest seq of the conversation; 0 when it is empty.
    qint64 lastSeq(const QString &user, const QString &conversation) const;
    // Sets one key of message `seq`, or removes it for an undefined value; false when no such message.
    bool set(const QString &user, const QString &conversation, qint64 seq, const QString &key,
        const QJsonValue &value);
    // Forgets the conversation, its runs, activity and task states included, so a test can start
    // from an empty or a tiny chat.
    void clear(const QString &user, const QString &conversation);

    // Starts a run: listed live with an empty progress text, and the task its label numbers
    // reported running on it. Starting a live run again replaces it in its place.
    void startRun(const QString &user, const QString &conversation, const QString &runId,
        const QString &label, qint64 after, std::optional<qint64> attempt = std::nullopt);
    // Sets a live run's progress text and logs it as an activity record; returns the record's seq,
    // 0 (and nothing done) when the run is not live.
    qint64 progress(
        const QString &user, const QString &conversation, const QString &runId, const QString &text);
    // Logs a tool step of a live run as an activity record; returns its seq, 0 when the run is not live.
    qint64 tool(const QString &user, const QString &conversation, const QString &runId, const QString &name,
        const QString &summary, const QString &status);
    // Ends a live run: it leaves the live list, a finishing record with `outcome` is logged, and the
    // task its label numbers takes `outcome` as its status. Returns the record's seq, 0 when the run
    // is not live.
    qint64 endRun(
        const QString &user, const QString &conversation, const QString &runId, const QString &outcome);
    // Sets what the page's `task_states` says of task `taskNumber`.
    void setTaskState(const QString &user, const QString &conversation, qint64 taskNumber,
        const QString &runId, const QString &status, std::optional<qint64> attempt = std::nullopt);
    // Whether the page answers an empty `live` list while no run is live; by default it leaves
    // `live` out then.
    void setListIdle(const QString &user, const QString &conversation, bool list);
    // The conversation's runs, records and task states; empty for one never written.
    Activity activity(const QString &user, const QString &conversation) const;
    // At most `limit` activity records with a seq above `since`, in seq order.
    QList<QJsonObject> activityAfter(
        const QString &user, const QString &conversation, qint64 since, int limit) const;
    // The task number a label names: a positive whole number once "#" and spaces are trimmed at
    // both ends ("#311", " 7 "); none for any other label.
    static std::optional<qint64> taskNumberOf(const QString &label);

    // Keeps every message written from now on (appended, changed or cleared), what the agent did
    // in every conversation it worked in since, and which chats have had the demo's run, in `file`,
    // written whole at each change, after taking in what the file holds: a restarted stand-in still
    // knows what users wrote, what the agent answered and how each task ended. A file that does not
    // read as this demo's (damaged, of another format or another demo) is set aside beside it under
    // a name of its own, never overwritten, the chats start afresh, and `note` says so. The file
    // is the user's alone (0600); false when it cannot be kept there, and then nothing is kept.
    bool keepIn(const QString &file, QString *note = nullptr);
    // What the kept file must have been written for: the demo's owner and chats as laid out. A file
    // of another demo is set aside.
    void setEdition(const QString &edition) { m_edition = edition; }

    // Whether the demo's run has been played in the conversation, in this run or one before.
    bool demoPlayed(const QString &user, const QString &conversation) const;
    void setDemoPlayed(const QString &user, const QString &conversation);

    // user → conversation → messages, ascending seq, each seq once.
    QHash<QString, QHash<QString, QList<QJsonObject>>> chats;
    // user → conversation → what the agent does there.
    QHash<QString, QHash<QString, Activity>> activities;

private:
    void keep(const QString &user, const QString &conversation, qint64 seq);
    // The agent's work in the conversation changed: it is kept from now on.
    void worked(const QString &user, const QString &conversation);
    bool take(const QJsonObject &kept);
    void store() const;

    QString m_keptIn;
    QString m_edition;
    // Conversations whose activity is kept: user → conversations.
    QHash<QString, QSet<QString>> m_workedIn;
    QHash<QString, QSet<QString>> m_demoPlayed;
    // What was written since the demo was laid out: user → conversation → seq → message.
    QHash<QString, QHash<QString, QMap<qint64, QJsonObject>>> m_written;
};
