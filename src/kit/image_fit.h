#pragma once

#include <QImage>
#include <QSize>

class QImageReader;

// Pictures read for showing, never larger than they are shown: the reader is asked for the size
// in the box (formats that can, such as JPEG, then decode small from the start), and its own
// allocation limit refuses a picture too large to decode whole.
namespace ImageFit {

// Reads the picture upright (as the camera meant it) and, when larger, scaled to fit `box`, the
// box applying to the picture as shown, after its own quarter turn. Null when it does not read.
QImage read(QImageReader &reader, QSize box);
QImage read(const QString &file, QSize box);

} // namespace ImageFit
