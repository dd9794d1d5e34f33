#include "sparkline.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>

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

namespace {

// Where the drawn points crowd closer than this, the line is a solid band up and down each
// column and is filled as such: stroking that zigzag with joins costs far more than it shows.
constexpr double denseSpacing = 3;

// The band a line through `at` covers, from left to right: over each step between two points,
// from the higher of them to the lower, widened by half the line above and below. A steep step
// is as wide as the line too, so each step also takes in the reach of the steps beside it.
QPolygonF bandAround(const QList<QPointF> &at)
{
    const qsizetype steps = at.size() - 1;
    QList<qreal> tops(steps);
    QList<qreal> bottoms(steps);
    for (qsizetype i = 0; i < steps; ++i) {
        tops[i] = std::min(at.at(i).y(), at.at(i + 1).y()) - lineWidth / 2;
        bottoms[i] = std::max(at.at(i).y(), at.at(i + 1).y()) + lineWidth / 2;
    }
    const auto reach = [&](const QList<qreal> &edge, qsizetype i, auto pick) {
        qreal out = edge.at(i);
        if (i > 0)
            out = pick(out, edge.at(i - 1));
        if (i + 1 < steps)
            out = pick(out, edge.at(i + 1));
        return out;
    };
    const auto higher = [](qreal a, qreal b) { return std::min(a, b); };
    const auto lower = [](qreal a, qreal b) { return std::max(a, b); };
    QPolygonF band;
    band.reserve(4 * steps);
    for (qsizetype i = 0; i < steps; ++i) {
        const qreal top = reach(tops, i, higher);
        band.append(QPointF(at.at(i).x(), top));
        band.append(QPointF(at.at(i + 1).x(), top));
    }
    for (qsizetype i = steps - 1; i >= 0; --i) {
        const qreal bottom = reach(bottoms, i, lower);
        band.append(QPointF(at.at(i + 1).x(), bottom));
        band.append(QPointF(at.at(i).x(), bottom));
    }
    return band;
}

} // namespace

void Sparkline::paintEvent(QPaintEvent *)
{
    // A single point is a line of no length: nothing to draw, and no stray cap either.
    if (m_points.size() < 2)
        return;
    // However many points, no more than one a pixel column is stroked.
    const QList<QPointF> at = drawn(m_points, size());
    const Tone accent = Skins::current().accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (at.size() >= 2 && width() < denseSpacing * double(at.size() - 1)) {
        // The faint outline would vanish inside the band anyway.
        painter.setPen(Qt::NoPen);
        painter.setBrush(NightArea::resolve(accent, this));
        painter.drawPolygon(bandAround(at), Qt::WindingFill);
        return;
    }
    const QPainterPath line = lineThrough(at);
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
