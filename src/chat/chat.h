#pragma once

// The chat with the agent: the main chat's page in the shell, the stores of the main chat and
// the project chats, and what the session and the shell ask of them.
namespace chat {

// Installs the chat page and the chat's shell and session hooks.
void install();

} // namespace chat
