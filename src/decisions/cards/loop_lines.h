#pragma once

#include <QString>

#include <functional>

#include "kit/skin.h"
#include "kit/tone.h"

class QFont;
class QLabel;
class QUrl;
class QWidget;

// The plain text lines the decision system views are built of: wrapping, on the language's side,
// in a colour that follows the look.
namespace LoopLines {

// In a colour of the current skin.
QLabel *text(const QString &text, const QFont &font, Tone Skin::*tone);
// In a fixed colour (an Ink colour).
QLabel *inked(const QString &text, const QFont &font, const Tone &tone);
// A symbol before a line that wraps beside it, both in a fixed colour (an Ink colour).
QWidget *withSymbol(const QString &symbol, const QString &text, const Tone &tone);
// A symbol before its line, both in `tone`, `gap` apart; screen readers hear the line.
QWidget *marked(
    const QString &symbol, const QString &text, const QFont &font, int gap, std::function<Tone()> tone);
// A link out of the app: the outward arrow and `text` in the accent, named `name` for tests and
// screen readers; a press hands `target` to the desktop.
QWidget *outwardLink(const QString &name, const QString &text, const QUrl &target);

} // namespace LoopLines
