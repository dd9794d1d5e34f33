#pragma once

#include <QString>

#include <optional>

#include "core/chat_records.h"
#include "chat/store/chat_store.h"

// The line under an unconfirmed message of the user: how far delivery has got, always saying
// the message is safe on this device, and the one button that pushes a stuck or failed turn on.
// Worked out afresh from the turn's pending state and the time at every redraw; it acts only
// through ChatStore::retry and ChatStore::resend.
namespace DeliveryStatus {

// The first case that holds wins, in this order. Failed is drawn in the failure colour, the rest dim.
enum class Case { Failed, Processing, NotAnswering, Sending, Waiting };

enum class Action {
    None,
    Retry, // ChatStore::retry
    SendAgain, // ChatStore::resend
    ProcessAgain, // ChatStore::resend
};

// Time-driven redraws come this often, so a threshold shows at most this late.
inline constexpr double redrawEvery = 5;

struct Line
{
    Case status = Case::Waiting;
    // In the interface language.
    QString text;
    QString symbol;
    Action action = Action::None;
    QString actionText;
    // The turn the line speaks for: the client request id, else the message's id.
    QString subject;
    // "chat.pending.<subject>" for the label; "chat.pending.resend.<subject>" for a resend button.
    QString identifier;
    QString actionIdentifier;
    // What the button hands to the store; none leaves the store doing nothing.
    std::optional<QString> turnId;
    // App-clock time of the next time-driven redraw; none when time can no longer change the line.
    std::optional<double> redrawAt;

    bool operator==(const Line &) const = default;
};

// None unless the message is the user's own and not yet confirmed (seq 0).
std::optional<Line> line(const ChatStore::PendingTurn &turn, const ChatMessage &message, double now);

} // namespace DeliveryStatus
