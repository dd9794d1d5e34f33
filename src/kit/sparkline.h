#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

// A small line chart without axes, labels or interaction that fills the frame it is given: 0 on
// the bottom edge, the largest point (at least 1) on the top edge, the points spread evenly
// from the left edge to the right one. Painted in the skin's accent, resolved as it paints.
class Sparkline : public QWidget
{
    Q_OBJECT
public:
    explicit Sparkline(QWidget *parent = nullptr);

    void setPoints(QList<double> points);
    const QList<double> &points() const { return m_points; }

    // The value drawn on the top edge: the largest point, raised to at least 1.
    static double peak(const QList<double> &points);
    // Where each point goes in a frame of `size`; y grows downwards, so a negative point falls
    // below the frame.
    static QList<QPointF> geometry(const QList<double> &points, const QSizeF &size);
    // The line through those points; one point or none gives a path with nothing to stroke.
    static QPainterPath path(const QList<double> &points, const QSizeF &size);
    // The points the line is drawn through: all of them while each has a pixel column of its
    // own, else for each pair of columns the lowest and the highest of its points, in the order
    // they come, so that no peak or dip is lost and no column holds more than one point.
    static QList<QPointF> drawn(const QList<double> &points, const QSizeF &size);

    QSize sizeHint() const override { return {240, 60}; }
    QSize minimumSizeHint() const override { return {40, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_points;
};
