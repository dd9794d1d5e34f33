#pragma once

#include <QString>

// Voice time as people read it: "m:ss" below an hour, whole hours and minutes from there on, in
// the interface language.
namespace VoiceClock {

// A negative count reads as 0.
QString read(qint64 seconds);

} // namespace VoiceClock
