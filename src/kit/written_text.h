#pragma once

#include <QString>

#include "kit/skin.h"

class QFont;
class QLabel;
class QWidget;

// Multi-line text as the interface language writes it: kept to the right in Hebrew and to the
// left otherwise, whatever the direction of the text itself.
namespace WrittenText {

// The side such text keeps to.
Qt::Alignment edge();
// A plain, wrapping text on that side; `tone` may be null (the parent's text colour).
QLabel *label(const QString &text, const QFont &font, Tone Skin::*tone = nullptr, QWidget *parent = nullptr);

} // namespace WrittenText
