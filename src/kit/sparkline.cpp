#include "sparkline.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>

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

QPainterPath Sparkline::path(const QList<double> &points, const QSizeF &size)
{
    const QList<QPointF> at = geometry(points, size);
    QPainterPath line;
    if (at.isEmpty())
        return line;
    line.moveTo(at.first());
    for (qsizetype i = 1; i < at.size(); ++i)
        line.lineTo(at.at(i));
    return line;
}

void Sparkline::paintEvent(QPaintEvent *)
{
    // A single point is a line of no length: nothing to draw, and no stray cap either.
    if (m_points.size() < 2)
        return;
    const QPainterPath line = path(m_points, size());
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
