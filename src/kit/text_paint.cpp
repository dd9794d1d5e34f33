/*
 * Turns marked-up runs and a text selection into format ranges for a QTextLayout, and answers
 * geometry questions for painting and hit testing. Points are compared directly with line
 * rectangles, so they must be in the layout's own coordinates, after its lines are laid out. Apart
 * from one cached font family, nothing is kept between calls.
 */
#include "text_paint.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TextPaint {

namespace {

const QString &fixedFamily()
{
    static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return family;
}

} // namespace

QList<QTextLayout::FormatRange> formats(const QList<Markup::Run> &runs, const QColor &link)
{
    QList<QTextLayout::FormatRange> out;
    for (const Markup::Run &run : runs) {
        // A plain run adds no range, so it keeps the layout's own font and colour.
        if (!run.intents && run.link.isEmpty())
            continue;
        QTextCharFormat format;
        if (run.intents.testFlag(Markup::Intent::StronglyEmphasized))
            format.setFontWeight(QFont::Bold);
        if (run.intents.testFlag(Markup::Intent::Emphasized))
            format.setFontItalic(true);
        if (run.intents.testFlag(Markup::Intent::Code)) {
            format.setFontFamilies(QStringList {fixedFamily()});
            format.setFontFixedPitch(true);
        }
        if (run.intents.testFlag(Markup::Intent::Strikethrough))
            format.setFontStrikeOut(true);
        if (!run.link.isEmpty()) {
            // Without a valid colour a link keeps the text's colour and is marked by its underline
            // alone.
            if (link.isValid())
                format.setForeground(link);
            format.setFontUnderline(true);
        }
        out.append(QTextLayout::FormatRange {int(run.start), int(run.length), format});
    }
    return out;
}

QList<QTextLayout::FormatRange> selected(
    const std::optional<TextSelection> &selection, qsizetype start, qsizetype length)
{
    if (!selection)
        return {};
    // The ends may come in either order; they are sorted, clamped to this piece of text, then made
    // relative to it. A selection from 12 to 5 over start 8, length 10 gives a = 8, b = 12, so the
    // range starts at 0 with length 4.
    const qsizetype a = std::max<qsizetype>(std::min(selection->from, selection->to), start);
    const qsizetype b = std::min<qsizetype>(std::max(selection->from, selection->to), start + length);
    if (b <= a)
        return {};
    QTextCharFormat format;
    if (selection->background.isValid())
        format.setBackground(selection->background);
    if (selection->foreground.isValid())
        format.setForeground(selection->foreground);
    return {QTextLayout::FormatRange {int(a - start), int(b - a), format}};
}

QRectF visibleArea(const QPainter &painter)
{
    QRectF area;
    if (const QPaintDevice *device = painter.device();
        device && device->width() > 0 && device->height() > 0) {
        bool invertible = false;
        // Maps the device's bounds back into the painter's coordinates; under rotation this is the
        // bounding box, larger than what shows.
        const QTransform back = painter.combinedTransform().inverted(&invertible);
        if (invertible)
            area = back.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    // A null area means the device gave no bounds, so the clip is used alone; intersecting with
    // null would lose it.
    if (painter.hasClipping())
        area = area.isNull() ? painter.clipBoundingRect() : area & painter.clipBoundingRect();
    return area;
}

qreal distance(QPointF point, const QRectF &box)
{
    // Zero wins between the edges. For a box from 10 to 20, x = 25 gives max(-15, 0, 5) = 5.
    const qreal dx = std::max({box.left() - point.x(), qreal(0), point.x() - box.right()});
    const qreal dy = std::max({box.top() - point.y(), qreal(0), point.y() - box.bottom()});
    return std::hypot(dx, dy);
}

std::optional<int> characterAt(const QTextLayout &layout, QPointF point)
{
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QRectF box = line.naturalTextRect();
        // Right and bottom edges are exclusive, so a point on the border of two touching lines
        // belongs to the lower one.
        if (point.y() < box.top() || point.y() >= box.bottom() || point.x() < box.left()
            || point.x() >= box.right())
            continue;
        return line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
    }
    return std::nullopt;
}

std::optional<QTextLine> nearestLine(const QTextLayout &layout, QPointF point, qreal left, qreal width)
{
    std::optional<QTextLine> closest;
    qreal best = std::numeric_limits<qreal>::max();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Measures against the whole column, not the text's natural width, so a point beside a
        // short line still finds it.
        const qreal d = distance(point, QRectF(left, line.y(), width, line.height()));
        // On a tie the earlier line stays.
        if (d < best) {
            best = d;
            closest = line;
        }
    }
    return closest;
}

} // namespace TextPaint
