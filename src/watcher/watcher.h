#pragma once

// The security watcher: the feed of the user's watched machines, its phrases and the pieces of
// its cards.
namespace watcher {

// Registers the pages of this library with the shell.
void install();

} // namespace watcher
