#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

#include "standin/standin.h"

struct ChatState;

namespace standin {

// Plain decimal digits, as the client writes cursors, ids and task numbers; no sign, no blanks.
std::optional<qint64> wholeNumber(QStringView text);
// A JSON integer: 12 and 12.0 are, 12.5, "12" and anything past 2^53 are not.
std::optional<qint64> integerOf(const QJsonValue &value);

struct Conversation
{
    QString id; // "main" or "project:<id>"
    std::optional<qint64> project;
};

// The conversation a chat request or socket names in its query: the main chat unless both project
// parameters are given and name the same project. Any other mix is refused (nothing) rather than
// guessed, so an answer never comes from a chat the client did not mean.
std::optional<Conversation> conversationOf(const Standin::Seen &seen);
// The same rule for a JSON body's `conversation_id` (text) and `project_id` (an integer); a null
// member counts as absent, a member of another kind is refused.
std::optional<Conversation> conversationOf(const QJsonObject &body);

// The task number after every one the conversation shows: its task states, the labels of its live
// runs and the task numbers of its messages. A new run takes it, so its lane never joins an older task.
qint64 nextTaskNumber(const ChatState &chats, const QString &user, const QString &conversation);

// ---- multipart forms

struct FormPart
{
    QHash<QByteArray, QByteArray> disposition; // parameters of Content-Disposition, names lower-case
    QByteArray contentType; // the part's own Content-Type; empty when it names none
    QByteArray data;
};

// The parameters of a header value such as `form-data; name="a"; filename="b c.wav"`, with quoted
// strings read whole (a ";" inside quotes does not split) and backslash escapes undone.
QHash<QByteArray, QByteArray> parametersOf(const QByteArray &value);

// The parts of a multipart/form-data body; nothing when the type is another, the boundary is
// missing, or the body is cut short or out of shape.
std::optional<QList<FormPart>> formParts(const QByteArray &contentType, const QByteArray &body);

} // namespace standin
