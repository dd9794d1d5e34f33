#pragma once

#include <QString>

#include "kit/tone.h"

// The signal colours, the same in every skin: green runs or is fine, amber waits or warns, red
// is being cancelled, pink failed or needs attention, gold highlights.
namespace Ink {

const Tone &green();
const Tone &amber();
const Tone &gold();
const Tone &red();
const Tone &pink();
// Text and symbols on controls filled with the skin's accent.
const Tone &onAccent();
// The shadow of a card; clear by night, so cards cast none.
const Tone &lift();

// The colour of a status word exactly as the server sent it (no lower-casing: "Running" is not
// "running"); an unknown word takes the current skin's accent.
Tone state(const QString &word);

} // namespace Ink
