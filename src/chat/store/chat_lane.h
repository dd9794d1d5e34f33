#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

#include "core/activity_records.h"
#include "core/chat_records.h"
#include "core/decode.h"

// One tool step of a run: what the agent used and on what.
struct ChatActivity
{
    QString id; // a random UUID given when the step is first recorded
    QString title; // the tool's name
    QString detail; // what it works on; may be empty
    QString status; // "started", "complete", or a word of the service

    // The detail worth showing under the title: empty when it only repeats the title.
    QString usefulDetail() const;

    static constexpr const char *decodeName = "ChatStore.Activity";
    static ChatActivity decode(const Json &json); // all four keys required
    QJsonObject encode() const;
    bool operator==(const ChatActivity &) const = default;
};

// One lane of a run's progress in the chat: live while the run goes (the store's lanes), then
// kept as history. Everything here is a pure function of lanes and records: no store, any thread.
struct ChatLane
{
    QString id; // the run id ("run_…"), or another id the service uses for the same work
    QString label; // normally "#<task number>"; may be empty
    QString text; // the latest full progress text
    qint64 after = 0; // the message the lane shows after; 0 = not anchored
    QStringList summaries; // oldest first
    QList<ChatActivity> tools; // oldest first
    bool finished = false;
    std::optional<QString> outcome; // "completed", "error", "continued", …
    std::optional<qint64> attempt;
    std::optional<qint64> eventCursor; // seq of the last activity record replayed into it
    std::optional<QStringList> replaySummaries; // state built from replayed records alone
    std::optional<QList<ChatActivity>> replayTools;

    // "task:<n>" for a label that is a positive whole number (after trimming "#" and spaces),
    // else the id: lanes of one task share it even when their ids differ.
    QString activityKey() const;
    // The label without "#" and spaces at both ends, as a signed decimal; none when it is not one
    // or does not fit.
    std::optional<qint64> taskNumber() const;
    // Whether the id names a run of the service ("run_…"): two runs are never one.
    bool isRun() const;

    // Takes a full progress text in: summaries, tool lines, countdown and elapsed lines.
    void record(const QString &text);
    void recordTool(const QString &name, const QString &detail, const QString &status);
    // Applies one activity record (ignored when not newer than eventCursor).
    void replay(const ActivityUpdate &update);
    // The waiting countdown to show ("00:45"), empty when none or finished.
    QString countdown() const;

    static QStringList mergedSummaries(const QStringList &current, const QStringList &incoming);
    static QList<ChatActivity> mergedTools(
        const QList<ChatActivity> &current, const QList<ChatActivity> &incoming);
    // The lanes of one run folded into one, each at the place its run first appeared; finished
    // lanes without summaries and tools dropped. Near linear in the number of lanes.
    static QList<ChatLane> coalesced(const QList<ChatLane> &lanes);
    // The lanes the records touch, with the records applied, in the order first touched.
    static QList<ChatLane> replayed(const QList<ActivityUpdate> &updates, const QList<ChatLane> &lanes);
    // Whether two lanes describe the same run (symmetric).
    static bool sameRun(const ChatLane &a, const ChatLane &b);
    // The same, with each lane's activity key at hand.
    static bool sameRun(const ChatLane &a, const QString &aKey, const ChatLane &b, const QString &bKey);
    // "#<lane_no>" of a socket event whose "lane_no" is an integer above 0, else empty.
    static QString laneLabel(const QJsonObject &event);
    // A line that stands for no content ("Working on it…" in three languages, dots), ≤ 96 bytes.
    static bool isPlaceholder(QStringView line);

    static constexpr const char *decodeName = "ChatStore.Lane";
    // Seven keys required (id … finished), five optional (null or missing → absent).
    static ChatLane decode(const Json &json);
    QJsonObject encode() const; // absent optionals left out
    bool operator==(const ChatLane &) const = default;
};

// One row of the chat list: a message or a lane. A message row refers to its message inside a
// message list whose storage it shares, so a long chat's rows cost a few words each beside the
// messages rather than a second copy of every message.
class ChatRow
{
public:
    // A row of its own message (an empty one), or lane.
    ChatRow();
    ChatRow(ChatMessage message);
    ChatRow(ChatLane lane);
    // The row of message `at` of `messages`.
    ChatRow(const QList<ChatMessage> &messages, qsizetype at);

    bool isLane() const { return m_lane != nullptr; }
    const ChatMessage *message() const { return m_lane ? nullptr : &m_messages.at(m_at); }
    const ChatLane *lane() const { return m_lane.get(); }
    // The message's id; for a lane "lane:<activityKey>:<after>:<attempt or 0>".
    QString id() const;
    // Equal rows show equal messages or equal lanes.
    bool operator==(const ChatRow &other) const;

private:
    QList<ChatMessage> m_messages;
    qsizetype m_at = 0;
    std::shared_ptr<const ChatLane> m_lane;
};
