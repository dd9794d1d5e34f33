#pragma once

#include <QString>

#include "kit/skin.h"
#include "kit/tone.h"

class QFont;
class QLabel;

// The plain text lines the decision system views are built of: wrapping, on the language's side,
// in a colour that follows the look.
namespace LoopLines {

// In a colour of the current skin.
QLabel *text(const QString &text, const QFont &font, Tone Skin::*tone);
// In a fixed colour (an Ink colour).
QLabel *inked(const QString &text, const QFont &font, const Tone &tone);

} // namespace LoopLines
