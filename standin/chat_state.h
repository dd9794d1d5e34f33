#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// The chats of every user, as the chat routes serve them: per user and conversation ("main" or
// "project:<id>") the messages in seq order, each a JSON object under the client's keys ("seq",
// "role", "text", "created_at", …). Tests and other route files read and change it through
// Standin::state<ChatState>(). Main thread only.
struct ChatState
{
    static constexpr QStringView mainChat = u"main";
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
    // Forgets the conversation, so a test can start from an empty or a tiny chat.
    void clear(const QString &user, const QString &conversation);

    // user → conversation → messages, ascending seq, each seq once.
    QHash<QString, QHash<QString, QList<QJsonObject>>> chats;
};
