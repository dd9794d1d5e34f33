#pragma once

#include <QPixmap>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <tuple>

#include "welcome/facet.h"

class QPainter;

// The turning sphere of points over a welcome chapter, with the facet's labels orbiting it; the
// user drags it to turn it about both axes. It asks for at most 60 frames a second, and none
// while hidden or while motion is reduced (a drag still redraws it then).
class OperatorSphere : public QWidget
{
    Q_OBJECT
public:
    OperatorSphere(Facet facet, double size, QWidget *parent = nullptr);

    // Seconds since 2001-01-01, the time the sphere's spin is reckoned from.
    static double now();
    // One frame of the picture at time `t`, into a canvas of `canvas`.
    void draw(QPainter &painter, QSizeF canvas, double t) const;
    QPointF drag() const { return m_held + m_grab; }
    bool ticking() const { return m_frames.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();

    Facet m_facet;
    double m_size;
    QPointF m_grab;
    QPointF m_held;
    std::optional<QPointF> m_pressedAt;
    bool m_dragging = false;
    QTimer m_frames;
    mutable QPixmap m_halo;
    mutable std::tuple<QSizeF, QRgb, qreal> m_haloFor;
};
