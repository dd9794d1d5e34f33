#pragma once

#include <QJsonArray>
#include <QString>

#include <optional>

#include "standin/reply.h"
#include "standin/standin.h"

struct ChatState;

namespace standin {

// Message search over a user's chat (webapi/messages/search?q=) and a window of messages around
// one of them (webapi/messages/around?seq=&before=&after=), both in the conversation the query
// names, as the messages page reads it.
void chatSearchRoutes(Standin &standin);

// What a conversation's messages say of task `number`: the messages that name it (task_no) or one
// of its runs (run_id), opened by the user's message the task answers, as the service's threads are.
// A task whose run has said nothing yet has the message its run shows under.
struct TaskMessages
{
    QJsonArray thread; // empty: the chat says nothing of the task
    std::optional<QString> request; // the text of the user's message the task answers
    QString title; // the request's first line, or "Task #<number>"
};
TaskMessages taskMessages(
    const ChatState &chats, const QString &user, const QString &conversation, qint64 number);

// GET webapi/tasks/p-<n>?thread=1 as the chat alone answers it: the task's title and request, and
// with thread=1 its messages (taskMessages). The tasks routes (work_routes.cpp) answer the same with
// the task's facts added; this serves a route that knows only the chat. Nothing means the path is
// not a task's own page (its stop, the list) and the request is someone else's.
std::optional<Reply> taskThread(const ChatState &chats, const Standin::Seen &seen);

} // namespace standin
