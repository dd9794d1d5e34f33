#include "knowledge/graph/knowledge_canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/tint.h"
#include "kit/whole_button.h"

namespace {

constexpr double fill = 0.86;
constexpr double margin = 20;
constexpr double selectedRadius = 6;
constexpr double ringDiameter = 24;
constexpr double ringWidth = 2;
constexpr double ringOpacity = 0.5;
constexpr double fadedOpacity = 0.2;
constexpr double plainWidth = 0.6;
constexpr double plainOpacity = 0.22;
constexpr double plainOpacityBehindSelection = 0.07;
constexpr double litWidth = 1.3;
constexpr double litOpacity = 0.85;
// Dots grow with zoom, but only up to half as large again, so a close view does not turn into blobs.
constexpr double mostZoomGrowth = 1.5;
// Below this shorter side dots shrink, so a small preview stays legible.
constexpr double fullSizeSide = 360;
constexpr double smallestBase = 1.3;
constexpr double largestBase = 2.8;

// A dot is at most a few pixels wide: a polygon of this many corners is as round as an ellipse
// there and fills in less than half the time, which a frame of thousands of nodes notices.
constexpr int dotCorners = 12;
// Lines wider than this never stick out of the canvas by more.
constexpr double edgeBleed = 2;

const std::array<QPointF, dotCorners> &unitDot()
{
    static const std::array<QPointF, dotCorners> corners = [] {
        std::array<QPointF, dotCorners> out;
        for (int i = 0; i < dotCorners; ++i) {
            const double angle = 2 * M_PI * i / dotCorners;
            out[i] = QPointF(std::cos(angle), std::sin(angle));
        }
        return out;
    }();
    return corners;
}

// Whether a line between two points lies wholly beyond one edge of the canvas, so that it
// would draw nothing there.
bool outside(const QPointF &from, const QPointF &to, const QSizeF &size)
{
    return (from.x() < -edgeBleed && to.x() < -edgeBleed)
        || (from.x() > size.width() + edgeBleed && to.x() > size.width() + edgeBleed)
        || (from.y() < -edgeBleed && to.y() < -edgeBleed)
        || (from.y() > size.height() + edgeBleed && to.y() > size.height() + edgeBleed);
}

constexpr int toolSymbol = 20;
constexpr double pressedOpacity = 0.55;

} // namespace

KnowledgeCanvas::KnowledgeCanvas(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Every frame fills the whole canvas with the skin's background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Tint::repaint(this);
}

void KnowledgeCanvas::setScene(Scene scene)
{
    m_scene = std::move(scene);
    update();
}

void KnowledgeCanvas::setSelected(const QString &id)
{
    if (m_scene.selected == id)
        return;
    m_scene.selected = id;
    update();
}

void KnowledgeCanvas::setZoom(double zoom)
{
    if (m_scene.zoom == zoom)
        return;
    m_scene.zoom = zoom;
    update();
}

void KnowledgeCanvas::setOffset(const QPointF &offset)
{
    if (m_scene.offset == offset)
        return;
    m_scene.offset = offset;
    update();
}

double KnowledgeCanvas::scale(const QSizeF &size, double zoom)
{
    return zoom * fill * std::min(size.width(), size.height());
}

QPointF KnowledgeCanvas::toScreen(
    const QPointF &point, const QSizeF &size, double zoom, const QPointF &offset)
{
    const double s = scale(size, zoom);
    return {point.x() * s + size.width() / 2 + offset.x(), point.y() * s + size.height() / 2 + offset.y()};
}

QPointF KnowledgeCanvas::place(const KnowledgeGeometry::Positions &positions, const QString &id,
    const QSizeF &size, double zoom, const QPointF &offset)
{
    return toScreen(positions.value(id, QPointF(0, 0)), size, zoom, offset);
}

double KnowledgeCanvas::radius(
    const QString &kind, qint64 degree, bool selected, double zoom, const QSizeF &size)
{
    if (selected)
        return selectedRadius;
    const double growth = std::min(std::sqrt(zoom), mostZoomGrowth);
    const double shrink = std::min(std::min(size.width(), size.height()) / fullSizeSide, 1.0);
    double base = largestBase;
    if (kind != u"pattern") {
        // A negative degree is nonsense from the server: it draws as no connections.
        const double v = 0.25 * std::log1p(double(std::max<qint64>(degree, 0)));
        base = v < largestBase - smallestBase ? v + smallestBase : largestBase;
    }
    return base * growth * shrink;
}

bool KnowledgeCanvas::shown(const QPointF &at, const QSizeF &size)
{
    return at.x() > -margin && at.x() < size.width() + margin && at.y() > -margin
        && at.y() < size.height() + margin;
}

double KnowledgeCanvas::opacity(const QString &selected, const QString &id, const QSet<QString> &lit)
{
    if (selected.isEmpty() || id == selected || lit.contains(id))
        return 1;
    return fadedOpacity;
}

KnowledgeCanvas::Drawing KnowledgeCanvas::drawing(const Scene &scene, const QSizeF &size)
{
    Drawing out;
    const bool selecting = !scene.selected.isEmpty();
    out.plainOpacity = selecting ? plainOpacityBehindSelection : plainOpacity;

    QSet<QString> ids;
    ids.reserve(scene.nodes.size());
    for (const KnowledgeNode &node : scene.nodes)
        ids.insert(node.id);

    QSet<QString> lit;
    for (const KnowledgeEdge &edge : scene.edges) {
        // An end that is not drawn (hidden by the caller, or unknown) takes its edge with it.
        if (!ids.contains(edge.source) || !ids.contains(edge.target))
            continue;
        const QPointF from = place(scene.positions, edge.source, size, scene.zoom, scene.offset);
        const QPointF to = place(scene.positions, edge.target, size, scene.zoom, scene.offset);
        const bool touchesSelection
            = selecting && (edge.source == scene.selected || edge.target == scene.selected);
        if (touchesSelection) {
            // A neighbour is lit even when its edge runs off the canvas.
            lit.insert(edge.source);
            lit.insert(edge.target);
        }
        // Clipping would leave nothing of it; leaving it out spares the stroke at high zoom.
        if (outside(from, to, size))
            continue;
        QPainterPath &path = touchesSelection ? out.lit : out.plain;
        path.moveTo(from);
        path.lineTo(to);
    }

    out.dots.reserve(scene.nodes.size());
    for (const KnowledgeNode &node : scene.nodes) {
        const QPointF at = place(scene.positions, node.id, size, scene.zoom, scene.offset);
        if (!shown(at, size))
            continue;
        const bool isSelected = selecting && node.id == scene.selected;
        Dot dot;
        dot.centre = at;
        dot.radius = radius(node.kind, node.degree, isSelected, scene.zoom, size);
        dot.tone = KnowledgeGeometry::tone(node);
        dot.opacity = opacity(scene.selected, node.id, lit);
        dot.ring = isSelected;
        out.dots.append(dot);
    }
    return out;
}

void KnowledgeCanvas::paint(QPainter &painter, const QSizeF &size, const Scene &scene)
{
    const Skin &skin = Skins::current();
    painter.save();
    // Besides keeping to the canvas, the clip lets the stroker cut lines short: without it a
    // zoomed-in frame takes many times as long.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.fillRect(QRectF(QPointF(0, 0), size), skin.shell.resolve());
    const Drawing drawn = drawing(scene, size);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (!drawn.plain.isEmpty())
        painter.strokePath(drawn.plain, QPen(skin.dim.opacity(drawn.plainOpacity).resolve(), plainWidth));
    if (!drawn.lit.isEmpty())
        painter.strokePath(drawn.lit, QPen(skin.accent.opacity(litOpacity).resolve(), litWidth));

    const std::array<QPointF, dotCorners> &corners = unitDot();
    painter.setPen(Qt::NoPen);
    for (const Dot &dot : drawn.dots) {
        const QColor color = dot.tone.opacity(dot.opacity).resolve();
        if (dot.ring) {
            QColor ring = color;
            ring.setAlphaF(ring.alphaF() * ringOpacity);
            painter.setPen(QPen(ring, ringWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(dot.centre, ringDiameter / 2, ringDiameter / 2);
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(color);
        QPointF outline[dotCorners];
        for (int i = 0; i < dotCorners; ++i)
            outline[i] = dot.centre + corners[i] * dot.radius;
        painter.drawPolygon(outline, dotCorners, Qt::WindingFill);
    }
    painter.restore();
}

void KnowledgeCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, size(), m_scene);
}

GraphToolButton::GraphToolButton(const QString &symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(frame, frame);
    Tint::repaint(this);
}

double GraphToolButton::labelOpacity(bool pressed)
{
    return pressed ? pressedOpacity : 1.0;
}

void GraphToolButton::paintEvent(QPaintEvent *)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(labelOpacity(isDown()));
        const QRectF label(
            QPointF(width() - toolSymbol, height() - toolSymbol) / 2.0, QSizeF(toolSymbol, toolSymbol));
        Symbols::paint(painter, label, m_symbol, Skins::current().text.resolve(), layoutDirection());
    }
    paintFocusRing(this, frame / 2.0);
}
