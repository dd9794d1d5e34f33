#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "standin/reply.h"
#include "standin/standin.h"

class ChatLive;
struct ChatState;

// The sending side of the chat: webapi/upload takes one file of a turn, webapi/chat takes the turn
// itself, adds it to the conversation and starts the agent's run on it. The client retries a turn
// until it learns the answer, so both take each client_request_id of a user once and answer a repeat
// as they answered the first. Kept in Standin::state<ChatSend>(); main thread only.
//
// A scripted answer or drop (Standin::answer, drop) answers before the routes, which then take
// nothing and count nothing; a delay holds the answer of a request the route has already taken.
class ChatSend
{
public:
    // A file as webapi/upload took it; its bytes are not kept.
    struct Upload
    {
        QString fileId;
        QString clientRequestId;
        QString name;
        QString mime;
        qint64 size = 0;
        QByteArray sha256; // lower-case hex of the bytes
        bool operator==(const Upload &) const = default;
    };
    // What a taken turn became: its message's seq and the run started on it (empty: none).
    struct Accepted
    {
        qint64 userSeq = 0;
        QString runId;
    };

    // Between two events of the run that a post starts; slow enough for the demo to be followed.
    int runPaceMs = 700;
    // Whether an accepted post starts a run; without one the answer and the message carry no run_id.
    bool startRuns = true;

    ChatSend();
    ~ChatSend();
    ChatSend(const ChatSend &) = delete;
    ChatSend &operator=(const ChatSend &) = delete;

    // Registers webapi/upload and webapi/chat on the stand-in, whose ChatState and ChatLive the posts use.
    void install(Standin &standin);

    // The user's files in the order taken, each once.
    QList<Upload> uploads(const QString &user) const;
    // Requests of the user carrying that client_request_id that reached either route, repeats and
    // refused ones included.
    int requests(const QString &user, const QString &clientRequestId) const;
    // Of those, the ones that were chat posts.
    int posts(const QString &user, const QString &clientRequestId) const;

    // Turns that reach the service another way (a voice note) become messages by the same two steps.
    // Marks `message` as answering `replyId` (nothing for an empty id); the service's own "seq:" ids
    // also quote that message's role and text. False when that message is not in the conversation.
    bool quoteReply(
        QJsonObject &message, const QString &user, const QString &conversation, const QString &replyId) const;
    // Appends the user's message to the conversation, stamped after its last one and given a run when
    // runs start; the run starts after the current reply is written, as the service answers a turn
    // before its agent starts. The run reads the message's "text".
    Accepted take(const QString &user, const QString &conversation, QJsonObject message);

private:
    standin::Reply upload(const Standin::Seen &seen);
    standin::Reply post(const Standin::Seen &seen);
    void startRun(const QString &user, const QString &conversation, const QString &clientRequestId,
        qint64 userSeq, const QString &runId, const QString &text);

    ChatState *m_chats = nullptr;
    ChatLive *m_live = nullptr;
    // Runs not started yet die with it, so none starts after the stand-in ends.
    std::unique_ptr<QObject> m_context;
    QHash<QString, QList<Upload>> m_uploads; // by user
    QHash<QString, QHash<QString, Accepted>> m_accepted; // user → client_request_id → answer
    QHash<QString, QHash<QString, int>> m_requests; // user → client_request_id → count
    QHash<QString, QHash<QString, int>> m_posts; // user → client_request_id → count
    int m_lastFile = 0;
    qint64 m_lastRun = 0;
    bool m_runsCounted = false; // m_lastRun counts on from the runs the chats held
};
