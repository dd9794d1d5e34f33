#pragma once

// The agent's work: the tasks page, the task page and the step progress of runs in the chat.
namespace work {

// Installs the tasks and projects pages and the chat's step lines.
void install();

} // namespace work
