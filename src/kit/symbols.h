#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// The system's symbol names ("exclamationmark.triangle", "chevron.forward", and those the
// service sends) drawn from our bundled SVG icons through one table; an unknown name draws a
// neutral rounded square rather than nothing.
namespace Symbols {

bool known(const QString &name);
// The icon's resource path; the neutral one for an unknown name.
QString file(const QString &name);
// Directional symbols (chevrons, arrows that point along the reading order) are mirrored when
// drawn right to left.
bool mirrors(const QString &name);

// Reads the symbol's drawing on a worker now, so that its first paint finds it read: for a
// widget that will be on the first screen and knows its symbol long before it paints. Given the
// size, colour, pixel ratio and direction it will be drawn in, the worker also draws it, so that
// the first pixmap() asked for just that finds it drawn. The worker ends with the application
// (UntilQuit).
void prepare(const QString &name);
void prepare(const QString &name, int size, const QColor &color, qreal devicePixelRatio,
    Qt::LayoutDirection direction = Qt::LeftToRight);

// The symbol filled with `color`, square, `size` pixels wide.
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0,
    Qt::LayoutDirection direction = Qt::LeftToRight);
QIcon icon(const QString &name, const QColor &color = Qt::black);
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color,
    Qt::LayoutDirection direction = Qt::LeftToRight);

} // namespace Symbols
