#pragma once

// The chat with the agent: the main chat's page in the shell, the stores of the main chat and
// the project chats, and what the session and the shell ask of them.
namespace chat {

// Installs the chat page and the chat's shell and session hooks.
void install();
// The chat's part of the end of a session (install() adds it to the session's steps): every chat
// store reset and what the chats kept of the account removed, the transcripts included.
void forgetAccount();

} // namespace chat
