#pragma once

#include <QString>

#include "call/call.h"
#include "kit/tone.h"

// The status line of a live call and its colour for a phase, as the call page and its command
// card show them.
QString callStatus(const Call::Phase &phase);
Tone callStatusTone(const Call::Phase &phase);
