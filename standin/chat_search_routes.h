#pragma once

#include <optional>

#include "standin/reply.h"
#include "standin/standin.h"

struct ChatState;

namespace standin {

// Message search over a user's chat (webapi/messages/search?q=) and a window of messages around
// one of them (webapi/messages/around?seq=&before=&after=), both in the conversation the query
// names, as the messages page reads it.
void chatSearchRoutes(Standin &standin);

// GET webapi/tasks/p-<n>?thread=1: the message that started task n and the task's messages. The
// path shares webapi/tasks/* with the other task requests, so the owner of that route asks this
// first; nothing means the path is not a task's own page and the request is someone else's.
std::optional<Reply> taskThread(const ChatState &chats, const Standin::Seen &seen);

} // namespace standin
