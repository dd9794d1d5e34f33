#pragma once

#include <QList>

// Touch feedback for a tick or a saved day. Desktops have no haptic engine, so nothing is felt;
// the calls are kept so that tests can tell which feedback a gesture asked for.
namespace Haptics {

enum class Kind { Light, Medium, Success };

void play(Kind kind);

// What was played since the last call, oldest first; empties the record.
QList<Kind> takeForTesting();

} // namespace Haptics
