#include "sparkline.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/tint.h"

namespace {

constexpr double lineWidth = 2;
constexpr double fillOpacity = 0.25;

} // namespace

Sparkline::Sparkline(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Tint::repaint(this);
}

void Sparkline::setPoints(QList<double> points)
{
    if (m_points == points)
        return;
    m_points = std::move(points);
    update();
}

double Sparkline::peak(const QList<double> &points)
{
    double highest = 1;
    for (const double point : points)
        highest = std::max(highest, point);
    return highest;
}

QList<QPointF> Sparkline::geometry(const QList<double> &points, const QSizeF &size)
{
    const double top = peak(points);
    const qsizetype count = points.size();
    const double step = count < 2 ? size.width() : size.width() / double(count - 1);
    QList<QPointF> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out.append(QPointF(double(i) * step, size.height() * (1 - points.at(i) / top)));
    return out;
}

namespace {

QPainterPath lineThrough(const QList<QPointF> &at)
{
    QPainterPath line;
    if (at.isEmpty())
        return line;
    line.moveTo(at.first());
    for (qsizetype i = 1; i < at.size(); ++i)
        line.lineTo(at.at(i));
    return line;
}

} // namespace

QPainterPath Sparkline::path(const QList<double> &points, const QSizeF &size)
{
    return lineThrough(geometry(points, size));
}

QList<QPointF> Sparkline::drawn(const QList<double> &points, const QSizeF &size)
{
    const QList<QPointF> all = geometry(points, size);
    // The columns from the left edge to the right one, both included.
    const qsizetype columns = qsizetype(std::floor(std::max<qreal>(size.width(), 0))) + 1;
    if (all.size() <= columns)
        return all;
    QList<QPointF> out;
    out.reserve(columns);
    // A pair of columns keeps its highest point and its lowest (y grows downwards), the earlier
    // of them on its first column and the later on its second.
    const auto keep = [&](qsizetype first, qsizetype last, qsizetype pair) {
        qsizetype high = first;
        qsizetype low = first;
        for (qsizetype i = first + 1; i <= last; ++i) {
            if (all.at(i).y() < all.at(high).y())
                high = i;
            if (all.at(i).y() > all.at(low).y())
                low = i;
        }
        const qreal left = double(2 * pair);
        const qreal right = std::min<qreal>(left + 1, size.width());
        if (high == low) {
            out.append(QPointF(all.at(high).x(), all.at(high).y()));
            return;
        }
        out.append(QPointF(left, all.at(std::min(high, low)).y()));
        out.append(QPointF(right, all.at(std::max(high, low)).y()));
    };
    qsizetype first = 0;
    qsizetype pair = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // The last point's x may fall a rounding short of the right edge.
        const qsizetype at = qsizetype((all.at(i).x() + 1e-6) / 2);
        if (at == pair)
            continue;
        keep(first, i - 1, pair);
        first = i;
        pair = at;
    }
    keep(first, all.size() - 1, pair);
    return out;
}

void Sparkline::paintEvent(QPaintEvent *)
{
    // A single point is a line of no length: nothing to draw, and no stray cap either.
    if (m_points.size() < 2)
        return;
    // However many points, no more than one a pixel column is stroked.
    const QPainterPath line = lineThrough(drawn(m_points, size()));
    const Tone accent = Skins::current().accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(NightArea::resolve(accent, this), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(line, pen);
    // The line's own outline, filled faintly, softens its edge.
    QPainterPathStroker stroker;
    stroker.setWidth(lineWidth);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    painter.fillPath(stroker.createStroke(line), NightArea::resolve(accent.opacity(fillOpacity), this));
}
