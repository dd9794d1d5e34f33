#pragma once

#include <QString>

// The demo's times. Its data is written as of its own day, 2026-12-19; each run moves it to the day
// the stand-in starts, so that what the demo calls yesterday reads as yesterday.
namespace standin {

// The number of whole days between the demo's own day and the day this process started.
qint64 demoShiftDays();
// An ISO 8601 time of the demo moved by demoShiftDays(), written in the same form (zone, fraction);
// a text that is no such time comes back unchanged.
QString demoStamp(const QString &written);
// Seconds since 1970 of the demo moved by the same days.
double demoSeconds(double written);
// The moment this process started, in seconds since 1970: the "now" of demo data written as
// spans before or after it ("an hour ago").
double demoNow();
// The ISO week ("2026-W51") `weeksBefore` weeks before the demo's week, moved as demoStamp() moves
// days.
QString demoWeek(int weeksBefore = 0);
// A moment as the service writes a call's time: whole seconds and the device's offset.
QString offsetStamp(double seconds);

} // namespace standin
