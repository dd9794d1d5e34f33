#pragma once

// The Center: how healthy and how busy the agent system is, its key figures, activity and
// insights, with one-tap repairs. The sidebar lists it among the work pages.
namespace center {

// Registers the Center page in the shell.
void install();

} // namespace center
