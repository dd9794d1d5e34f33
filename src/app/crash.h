#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

// Crash capture: a record written at the moment of a fatal signal or an uncaught exception,
// a note about the running process rewritten every five seconds and at every foreground and
// page change, and a one-second heartbeat on the main thread that measures how long it was
// stuck. The next launch reports what the previous run left.
namespace Crash {

// Once, on the main thread, at launch once the application object exists; runs by itself for
// the life of the process.
void arm();

// The folder of the crash record and the run note (the app data folder).
QString folder();

// The page the user is on ("launch" until the shell says otherwise). Setting it rewrites the
// run note at once. Main thread.
QString surface();
void setSurface(const QString &surface);

// Writes the run note; any thread.
void note();

// "<major>.<minor>.<patch>" of the running system.
QString systemVersion();

// Posts one client report; see ClientReport::post.
QCoro::Task<bool> post(QJsonObject report);

// Tests: forgets the arming (folder, vitals, page) so that the next arm() acts as a new launch
// in the current app data folder. The handlers, heartbeat and note loop stay installed.
void resetForTesting();

} // namespace Crash
