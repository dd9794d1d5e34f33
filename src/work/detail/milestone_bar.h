#pragma once

#include <QString>

#include "kit/thin_bar.h"

// The share of a project's milestones reached: a track in the look's line colour filled in green
// from the leading edge, `height` tall and transparent to the mouse (the card under it takes the
// clicks). Fed with milestone percent ÷ 100: the service may report past the whole or below
// nothing, and the bar shows full or empty then.
ThinBar *milestoneBar(const QString &name, int height);
