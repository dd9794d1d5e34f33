#pragma once

#include <QHash>
#include <QImage>
#include <QColor>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <tuple>

#include "welcome/facet.h"

class QPainter;

// The turning sphere of points over a welcome chapter, with the facet's labels orbiting it; the
// user drags it to turn it about both axes. It asks for 40 frames a second, and none while
// hidden or while motion is reduced (a drag redraws it at every move, then too).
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
    // `ground`: the colour under the picture, painted with it; none leaves it transparent.
    void paintFrame(QPainter &painter, QSizeF canvas, double t, std::optional<QColor> ground) const;

    Facet m_facet;
    double m_size;
    QPointF m_grab;
    QPointF m_held;
    std::optional<QPointF> m_pressedAt;
    bool m_dragging = false;
    QTimer m_frames;
    QImage m_frame;
    mutable QImage m_halo;
    mutable std::tuple<QSizeF, QRgb, qreal, QRgb> m_haloFor;
    // Pictures reused from frame to frame: a dot of each size and eighth-pixel offset and each
    // label's plate (fill, then border) at each offset, in full colour, and the labels' measured
    // sizes; a frame only places them at their opacity. Kept for one tone, text colour and pixel
    // ratio.
    mutable QHash<quint32, QImage> m_dots;
    mutable QHash<QString, QImage> m_plates;
    mutable QHash<QString, QSizeF> m_textSizes;
    mutable std::tuple<QRgb, QRgb, QRgb, qreal> m_picturesFor;
};
