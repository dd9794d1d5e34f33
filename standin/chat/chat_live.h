#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "standin/reply.h"
#include "standin/standin.h"

class QObject;
class QWebSocket;
struct ChatState;

// The live side of the chat: the chat sockets of each user and conversation, runs played over them
// event by event as the agent streams them, the run status page (webapi/runs/<id>) and the stop of a
// chat task, which the tasks routes (work_routes.cpp) hand over. A played run keeps ChatState in step,
// so the messages page, the run status and the socket tell one story. Kept in
// Standin::state<ChatLive>(); main thread only.
class ChatLive
{
public:
    struct Tool
    {
        QString name, summary, status;
    };
    struct Script
    {
        QString runId; // empty: one is made up
        qint64 laneNo = 0; // lane_no of run_started; >0 also labels the run "#<laneNo>" (the task number)
        qint64 userSeq = 0; // run_started's user_seq (0: left out)
        QString clientRequestId; // run_started's client_request_id (empty: left out)
        std::optional<qint64> attempt;
        QStringList deltas; // one `delta` event each (label "#<laneNo>" or none, text, attempt)
        // A `tool` event sent right after delta number `first` (0-based); before the first delta when
        // `first` is negative, after the last when it is past the deltas.
        QList<std::pair<int, Tool>> tools;
        QString finalText; // `final` text; may be empty (the run then adds no message)
        QString outcome; // `final` outcome; empty: left out (the run ends "completed")
        QString voiceUrl; // `final` voice_url; empty: left out
        // End with an `error` event (its text; empty text: the field left out) instead of `final`.
        std::optional<QString> error;
        bool superseded = false; // runs/<id> reports superseded at the end; no answer is added
        int paceMs = 20; // between events
        int dropAt = -1; // drop every socket of the user right before event number dropAt (0 = run_started)
        bool quiet = false; // send nothing on the socket: only runs/<id> and the messages page follow the run
    };

    ChatLive();
    ~ChatLive();
    ChatLive(const ChatLive &) = delete;
    ChatLive &operator=(const ChatLive &) = delete;

    // Registers the chat socket (webapi/ws) and webapi/runs/<id> on the stand-in, whose ChatState the
    // runs keep in step.
    void install(Standin &standin, const Standin::Demo &demo);

    // Plays the run in `conversation` of `user`: run_started at once, then the deltas and tools, then
    // final or error, one event every paceMs, to every socket of that user and conversation open at
    // that moment. A run of the same user and id still playing is replaced.
    void play(const QString &user, const QString &conversation, Script script);
    // One event (a JSON object, sent as is) or any text to the user's sockets of that conversation.
    void send(const QString &user, const QString &conversation, const QJsonObject &event);
    void sendText(const QString &user, const QString &conversation, const QString &text);
    // Open sockets of the user in that conversation.
    int sockets(const QString &user, const QString &conversation) const;
    // Some run is still being played.
    bool playing() const { return !m_playbacks.empty(); }
    // Between the events of the demo's run, which starts one and a half of them after its chat
    // opens; a second unless told (tests make it quick).
    void setDemoPace(int ms) { m_demoPaceMs = std::max(ms, 0); }

    // POST webapi/tasks/p-<n>/stop: ends every run of task n in the request's conversation, as
    // cancelTask does. Refuses another method (405), a number that is not a positive whole number
    // and a conversation whose ids disagree (400); 404 for a path of another shape.
    standin::Reply stopTask(const Standin::Seen &seen);
    // A run of the task being played stops where it is and tells its sockets it ended; every live run
    // of the task ends, and the task reads "cancelled", whether it ran or not.
    void cancelTask(const QString &user, const QString &conversation, qint64 task);

private:
    // What webapi/runs/<id> reports of a played run.
    struct RunView
    {
        QString conversation;
        QString status;
        QString text;
        QString label;
        std::optional<qint64> attempt;
        bool superseded = false;
        QString outcome;
        std::optional<qint64> seq;
        QString voiceUrl;
        std::optional<qint64> createdAt;
    };
    enum class Step { Started, Delta, Tool, End };
    struct Playback
    {
        QString user;
        QString conversation;
        Script script;
        QString label;
        QList<std::pair<Step, int>> steps; // each with the index of its delta or tool
        int next = 0;
    };

    void adopt(QWebSocket *socket, const Standin::Seen &seen);
    void forget(QWebSocket *socket);
    QList<QWebSocket *> openSockets(const QString &user, const QString &conversation) const;
    void dropSockets(const QString &user);
    void advance(int id);
    void finish(Playback &playback);
    standin::Reply runOf(const Standin::Seen &seen) const;
    QJsonObject event(const Playback &playback, const QString &type) const;
    qint64 answerTime(const QString &user, const QString &conversation) const;
    Script demoScript() const;

    ChatState *m_chats = nullptr;
    // Pending event timers die with it, so no event outlives the stand-in.
    std::unique_ptr<QObject> m_context;
    // user → conversation → sockets; a socket leaves when it disconnects or is deleted.
    QHash<QString, QHash<QString, QList<QPointer<QWebSocket>>>> m_sockets;
    std::map<int, Playback> m_playbacks;
    int m_lastPlayback = 0;
    // user → run id → what runs/<id> says; kept until the stand-in ends.
    QHash<QString, QHash<QString, RunView>> m_runs;
    QString m_demoOwner;
    bool m_demoRun = false; // the demo still has its one run to play, unless its kept chat had it
    int m_demoPaceMs = 1000;
};
