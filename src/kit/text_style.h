#pragma once

#include <QFont>

// The named text styles of the interface, from the smallest up, in the application's family.
namespace TextStyle {

QFont caption2();
QFont caption();
QFont footnote();
QFont subheadline();
QFont callout();
QFont body();
QFont headline();
QFont title3();
QFont title2();
QFont largeTitle();
// An explicit size in pixels.
QFont system(int pixels, QFont::Weight weight = QFont::Normal);
QFont weighted(QFont font, QFont::Weight weight);
QFont semibold(QFont font);
// The same size and weight in the system's fixed-width family.
QFont monospaced(QFont font);

} // namespace TextStyle
