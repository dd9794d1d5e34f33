#pragma once

#include <QString>

#include "kit/skin.h"

class QFont;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// What the sections of a machine's dashboard share.
namespace MachineParts {

// A one-line text in a skin colour (`tone` may be null: the parent's text colour).
QLabel *label(const QString &content, const QFont &font, Tone Skin::*tone);
// A one-line text in a fixed signal colour.
QLabel *toned(const QString &content, const QFont &font, const Tone &tone);
// A new line of items `spacing` apart at the end of `column`.
QHBoxLayout *row(QVBoxLayout *column, int spacing = 8);

} // namespace MachineParts
