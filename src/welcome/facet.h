#pragma once

#include <QStringList>

#include <optional>

#include "kit/tone.h"

// The topic of a welcome chapter: the six labels that orbit its sphere and its colour.
enum class Facet { Tools = 0, Memory = 1, Routines = 2, Receipts = 3 };

namespace Facets {

// None outside 0 to 3.
std::optional<Facet> fromRaw(int raw);
// In the interface language of the moment.
QStringList nodes(Facet facet);
Tone tone(Facet facet);

} // namespace Facets
