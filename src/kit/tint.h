#pragma once

#include <functional>

#include "kit/skin.h"
#include "kit/tone.h"

class QWidget;

// Colours that stay right when the look changes: a tint is resolved now and again after every
// change of tone, skin or language, for as long as the widget lives.
namespace Tint {

// The widget's text colour (window text, text and button text).
void text(QWidget *widget, std::function<Tone()> tone);
// A colour role of the current skin, read again at each change.
void text(QWidget *widget, Tone Skin::*role, double opacity = 1.0);
// A fixed tone (an Ink colour or a role of a given skin).
void text(QWidget *widget, const Tone &tone);
// For widgets that resolve their tones as they paint.
void repaint(QWidget *widget);

} // namespace Tint
