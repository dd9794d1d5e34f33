#pragma once

#include <QList>

#include <functional>

#include "core/chat_records.h"
#include "chat/timeline/bubble_delegate.h"

class ChatStore;
class QWidget;

// The thumbs under a route card, with which the owner rates how the message was routed, belong to
// the decisions feature, which comes later in the build order: it fills this hook from its
// install(). The bubble asks only for a route card the owner sees; until the hook is filled such
// a card has no row of thumbs.
namespace RouteThumbs {

// Each thumb is a square of this side.
inline constexpr int side = 44;

struct Hooks
{
    // The thumbs in reading order, each with its symbol, tone, selected state and press, its
    // rect a square of `side` at the origin (the bubble places them). `window` is the chat's
    // window, over which a press may open a sheet.
    std::function<QList<BubbleDelegate::Control>(
        const ChatMessage &message, ChatStore &store, QWidget *window)>
        thumbs;
};

Hooks &hooks();

} // namespace RouteThumbs
