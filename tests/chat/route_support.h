#pragma once

// What the tests of the stand-in's chat routes share: the demo's names, a chat socket client
// that keeps what it receives, and the messages that carry a client request id.

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

#include "standin/chat/chat_state.h"
#include "standin/standin.h"
#include "support/run_task.h"

namespace routes {

inline constexpr int deadline = 2000;
inline const QString owner = QStringLiteral("demo");
inline const QString member = QStringLiteral("member");
inline const QString mainChat = ChatState::mainChat.toString();
inline const QString roofChat = ChatState::projectChat(12);
inline const QString roofQuery = QStringLiteral("conversation_id=project:12&project_id=12");

// A chat socket as the client opens it, keeping every frame it receives.
struct SocketClient
{
    QWebSocket socket;
    QList<QJsonObject> frames;
    bool opened = false;
    bool closed = false;

    SocketClient()
    {
        QObject::connect(&socket, &QWebSocket::connected, &socket, [this] { opened = true; });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
            [this](const QString &text) { frames.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
        QObject::connect(&socket, &QWebSocket::disconnected, &socket, [this] { closed = true; });
    }
    // The run's last frame has arrived: a final, an error, or anything else that does not go on.
    bool ended() const
    {
        static const QStringList ongoing {
            QStringLiteral("run_started"), QStringLiteral("delta"), QStringLiteral("tool")};
        return !frames.isEmpty() && !ongoing.contains(frames.last().value(QStringLiteral("type")).toString());
    }
    QStringList types() const
    {
        QStringList all;
        for (const QJsonObject &frame : frames)
            all.append(frame.value(QStringLiteral("type")).toString());
        return all;
    }
    // The frames of that type (and of that run, when one is named).
    QList<QJsonObject> framesOf(const QString &type, const QString &runId = {}) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &frame : frames) {
            if (frame.value(QStringLiteral("type")) == type
                && (runId.isEmpty() || frame.value(QStringLiteral("run_id")) == runId))
                found.append(frame);
        }
        return found;
    }
    // The run_started frames of the turn with that client request id.
    QList<QJsonObject> startedFor(const QString &clientRequestId) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &frame : framesOf(QStringLiteral("run_started"))) {
            if (frame.value(QStringLiteral("client_request_id")) == clientRequestId)
                found.append(frame);
        }
        return found;
    }
};

// Opens webapi/ws with `query` as `user` (no cookie for an empty user); returns once the socket is
// open or has ended.
inline std::unique_ptr<SocketClient> openChatSocket(
    Standin &standin, const QString &user, const QString &query = {})
{
    auto client = std::make_unique<SocketClient>();
    QUrl url = standin.base();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/webapi/ws"));
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    if (!user.isEmpty())
        request.setRawHeader("Cookie", "qv_web_session=" + standin.sessionFor(user).toLatin1());
    client->socket.open(request);
    const bool settled = waitUntil(
        [&] { return client->closed || client->socket.state() == QAbstractSocket::ConnectedState; },
        deadline);
    EXPECT_TRUE(settled) << "the socket neither opened nor failed";
    return client;
}

// The messages of a user's conversation that carry that client request id.
inline QList<QJsonObject> messagesWith(
    const ChatState &chats, const QString &clientRequestId, const QString &user, const QString &conversation)
{
    QList<QJsonObject> found;
    for (const QJsonObject &message : chats.messages(user, conversation)) {
        if (message.value(QStringLiteral("client_request_id")) == clientRequestId)
            found.append(message);
    }
    return found;
}

} // namespace routes
