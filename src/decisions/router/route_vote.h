#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/chat_records.h"
#include "chat/timeline/bubble_delegate.h"

class ChatStore;
class QWidget;
class RouteNoteSheet;

// The two thumbs, right route and wrong route, under a route card the owner sees, and the shared
// vocabulary of route feedback. A thumb's look follows the message's route_vote, which the store
// sets at once and takes back when the service does not confirm.
namespace RouteVote {

// The thinking level keys, in the order they are offered.
const QStringList &levels();
// What the route should have been.
const QStringList &wants();
// The phrase of a want key in the UI language; nothing for an absent or unknown key.
std::optional<QString> label(const std::optional<QString> &want);

// The thumbs for the bubble of `message`, the right-route thumb first.
QList<BubbleDelegate::Control> thumbs(const ChatMessage &message, ChatStore &store, QWidget *window);
// A tap on thumb `vote` ("up" or "down"): the selected thumb withdraws the vote and opens
// nothing; the other sends its vote and opens the note sheet over `window` at once, without
// waiting for the reply. Returns the sheet it opened.
RouteNoteSheet *tap(const ChatMessage &message, const QString &vote, ChatStore &store, QWidget *window);

// Hands the thumbs to the chat's bubbles.
void install();

} // namespace RouteVote
