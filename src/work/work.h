#pragma once

// The agent's work: the tasks page, the task page and the step progress of runs in the chat.
namespace work {

// Installs the tasks and projects pages and the chat's step lines.
void install();
// The work's part of the end of a session (install() adds it to the session's steps): the tasks'
// step lines and what the projects pages keep per account leave the device.
void forgetAccount();

} // namespace work
