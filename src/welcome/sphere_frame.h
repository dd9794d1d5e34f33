#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

// The geometry of one frame of the welcome sphere, as plain functions of the canvas size, the
// time and the drag, so that every frame can be checked without painting it.
namespace SphereFrame {

inline constexpr int dots = 260;
inline constexpr double pitchLimit = 1.1;

struct Turn
{
    double yaw = 0;
    double pitch = 0;
};
// `t` in seconds since 2001-01-01; `drag` the sum of finished drags and the one in progress.
Turn turn(double t, QPointF drag, bool reduceMotion);

struct Dot
{
    int index;
    QPointF at;
    double depth;
    double jitter;
    double radius;
    double opacity;
};
// Far ones first.
QList<Dot> points(QSizeF canvas, Turn turn, int count = dots);

struct Label
{
    int index;
    QPointF at; // before the plate is kept inside the canvas
    double depth;
    double opacity; // of the text
};
// Far ones first, and only those in front of the cut-off behind the sphere.
QList<Label> labels(QSizeF canvas, Turn turn, int count);

// The centre of a plate `textWidth` wide, kept at least 1 point inside both edges; when the
// plate is wider than the canvas the right-hand limit wins.
double plateX(double labelX, double textWidth, double canvasWidth);

} // namespace SphereFrame
