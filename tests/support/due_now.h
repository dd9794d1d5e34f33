#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include "support/run_task.h"

// Runs the event loop until everything already due at once has run: every zero timer started,
// every call queued to the event loop and every QTimer::singleShot(0, …) made before this one. A
// zero timer started after others fires after them, and a queued call runs after those queued
// before it, so one of each, made here, ends the wait when all of them have run.
inline bool waitForWhatIsDueNow()
{
    int ran = 0;
    QObject context;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &context, [&ran] { ++ran; });
    later.start(0);
    QTimer::singleShot(0, &context, [&ran] { ++ran; });
    QMetaObject::invokeMethod(
        &context, [&ran] { ++ran; }, Qt::QueuedConnection);
    return waitUntil([&ran] { return ran == 3; });
}
