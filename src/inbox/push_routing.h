#pragma once

class QWidget;

// Opens the pending route while the gate is inside: a main-chat message is revealed in the chat
// and the shell shows Chat; every other route opens its destination sheet over the window, and
// closing that sheet clears the route. A route that comes while signed out waits for sign-in.
// Main thread.
namespace PushRouting {

// The root to open sheets over; called once it is built and at every change of the gate.
void follow(QWidget *root);
// Acts on the pending route and the gate as they are now.
void apply();

// Tests: no root, no sheet.
void resetForTesting();

} // namespace PushRouting
