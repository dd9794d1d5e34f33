#pragma once

#include <QColor>

#include "kit/tone.h"

class QWidget;

// A part of the window that is always drawn dark, whatever the appearance (the security watcher,
// its sheets): the kit's painted widgets inside it resolve their tones at night.
namespace NightArea {

// Marks `root` and everything it holds, now and later.
void mark(QWidget *root);
// Whether `widget` lies inside a marked part (itself included).
bool holds(const QWidget *widget);
// The tone as a widget at that place shows it.
QColor resolve(const Tone &tone, const QWidget *widget);

} // namespace NightArea
