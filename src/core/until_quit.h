#pragma once

#include <functional>

class QThreadPool;

// What the process keeps for its whole run and that runs a thread of its own (a network
// manager's HTTP thread, a worker pool) ends before the application object does: left to the
// statics, it would still run while Qt's globals are torn down after main. It ends when the
// application is about to quit, or, where no event loop quits (the tests' main), when the
// application object is being destroyed, whichever comes first. Whatever asks again afterwards
// makes a new one, which ends the same way.
namespace UntilQuit {

// `end` runs once, on the main thread, at the first of those two moments of the application
// object there is now (or of the next one, when there is none yet). Ends run newest first.
void atEnd(std::function<void()> end);
// Runs every end now: for an owner of the application object that destroys it without quitting
// its loop (the tests' main).
void endNow();
// The pool's work finishes and its threads end at the end; the pool takes work again afterwards.
// From the main thread, as often as the pool is used.
void drain(QThreadPool &pool);

} // namespace UntilQuit
