#pragma once

#include <QObject>

#include <functional>

// Work that start-up needs but the first picture of the window does not (a system backend to
// load, files of earlier runs to look at). While the app shows its first page it holds such work
// back; once that page has painted, each piece runs from the event loop in the order given.
// Where nothing is held back (tests, tools without a window) a piece runs from the next turn of
// the loop. Main thread.
namespace FirstPaint {

// Runs `work` once the first page has painted; nothing when `context` is gone by then, or when
// the application object goes first (what waits is dropped then).
void after(QObject *context, std::function<void()> work);

// The app is about to show its first page: work waits for reached().
void hold();
// The first page has painted (or will not): what waits runs now.
void reached();
// True between hold() and reached().
bool holding();

} // namespace FirstPaint
