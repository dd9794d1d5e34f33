#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include "kit/tone.h"
#include "knowledge/graph/knowledge_geometry.h"
#include "knowledge/graph/knowledge_records.h"

class QPainter;

// Draws a laid-out knowledge graph: edges as thin lines, nodes as coloured dots, and around a
// selected node its edges and neighbours lit while the rest fades. It keeps nothing between
// frames but what its caller gives it, and draws no text. Point (0, 0) of the layout is the
// middle of the canvas; zoom 1 fits the layout's [-0.5, 0.5] square into 86 % of the shorter side.
class KnowledgeCanvas : public QWidget
{
    Q_OBJECT
public:
    // What one frame shows. The caller may pass a subset of a store's nodes and edges; the
    // positions come whole from the store.
    struct Scene
    {
        // In drawing order, later ones on top.
        QList<KnowledgeNode> nodes;
        QList<KnowledgeEdge> edges;
        KnowledgeGeometry::Positions positions;
        // Empty when nothing is selected.
        QString selected;
        double zoom = 1;
        // Pan in pixels, added after scaling.
        QPointF offset;
    };

    // One node as a frame draws it.
    struct Dot
    {
        QPointF centre;
        double radius = 0;
        Tone tone;
        double opacity = 1;
        // The selected node's ring.
        bool ring = false;
    };

    // Everything a frame strokes and fills, in a canvas of a given size.
    struct Drawing
    {
        // One path for all plain edges and one for those of the selected node, so a frame
        // strokes twice however many edges there are.
        QPainterPath plain;
        QPainterPath lit;
        double plainOpacity = 0;
        // Only the nodes inside the canvas (with a margin), in drawing order.
        QList<Dot> dots;
    };

    explicit KnowledgeCanvas(QWidget *parent = nullptr);

    const Scene &scene() const { return m_scene; }
    void setScene(Scene scene);
    void setSelected(const QString &id);
    void setZoom(double zoom);
    void setOffset(const QPointF &offset);

    // Layout units to pixels at a zoom: zoom · 0.86 · the shorter side.
    static double scale(const QSizeF &size, double zoom);
    // Where a layout point is drawn.
    static QPointF toScreen(const QPointF &point, const QSizeF &size, double zoom, const QPointF &offset);
    // Where a node is drawn; a node without a position sits on the centre (plus the pan).
    static QPointF place(const KnowledgeGeometry::Positions &positions, const QString &id, const QSizeF &size,
        double zoom, const QPointF &offset);
    // A dot's radius: larger with more connections and with zoom (up to half as large again),
    // smaller on a small canvas; a pattern always gets the largest, the selected node a fixed 6.
    static double radius(const QString &kind, qint64 degree, bool selected, double zoom, const QSizeF &size);
    // Whether a node centred at `at` is drawn: up to 20 pixels beyond each edge, exclusive.
    static bool shown(const QPointF &at, const QSizeF &size);
    // A node's opacity: full without a selection; with one, full for the selected node and its
    // neighbours (`lit`), faded for the rest.
    static double opacity(const QString &selected, const QString &id, const QSet<QString> &lit);
    static Drawing drawing(const Scene &scene, const QSizeF &size);
    // A whole frame, background included, onto any paint device.
    static void paint(QPainter &painter, const QSizeF &size, const Scene &scene);

    QSize sizeHint() const override { return {360, 195}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Scene m_scene;
};

// The explorer's tool buttons (zoom in, zoom out, fit, whole graph): a symbol in the middle of a
// 40 × 40 frame in the skin's text colour, faded while pressed; no background of its own, since
// the group sits on one shared capsule.
class GraphToolButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit GraphToolButton(const QString &symbol, QWidget *parent = nullptr);

    // The side of its square frame.
    static constexpr int frame = 40;

    const QString &symbol() const { return m_symbol; }
    // The label's opacity in a pressed or released state.
    static double labelOpacity(bool pressed);

    QSize sizeHint() const override { return {frame, frame}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
