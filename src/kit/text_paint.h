#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>

#include <optional>

#include "core/markup.h"

class QPainter;

// A span of selectable characters to draw selected, as positions of a layout's positionAt.
struct TextSelection
{
    int from = 0;
    int to = 0;
    QColor background;
    QColor foreground;
};

// What the painted texts (a text's lines, a table's cells) share in drawing and hit-testing
// their QTextLayouts.
namespace TextPaint {

// The character formats of styled runs; links take `link` and an underline (`link` invalid: the
// pen's colour, as when measuring, where colour changes no size).
QList<QTextLayout::FormatRange> formats(const QList<Markup::Run> &runs, const QColor &link);

// The part of `selection` that falls on a layout holding the selectable characters
// [start, start + length), in the layout's positions; nothing when none does.
QList<QTextLayout::FormatRange> selected(
    const std::optional<TextSelection> &selection, qsizetype start, qsizetype length);

// The part of the painter's surface that can show anything, in its logical coordinates, so that
// a long text paints only what is in sight; null where that cannot be told.
QRectF visibleArea(const QPainter &painter);

// The shortest distance from a point to a rectangle, 0 inside it.
qreal distance(QPointF point, const QRectF &box);

// The character under a point that lies on the text of one of the layout's lines; nothing
// between or beyond the lines' text.
std::optional<int> characterAt(const QTextLayout &layout, QPointF point);

// The line nearest a point, each line answering for the span [left, left + width) across, so
// that a drag past a line's end or into a cell's padding still lands on that line.
std::optional<QTextLine> nearestLine(const QTextLayout &layout, QPointF point, qreal left, qreal width);

} // namespace TextPaint
