/*
 * Turns time and drag into two angles, then places dots and labels around a sphere turned by them
 * and seen in perspective. The same Turn should go to points() and labels(), or the two would
 * drift apart. Both return their items from back to front, so painting in list order puts near
 * ones on top.
 */
#include "welcome/sphere_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SphereFrame {

namespace {

double finiteOr0(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

struct Projected
{
    QPointF at;
    double depth;
};

// Yaw is applied first, then pitch, then perspective: depth 1 is enlarged about 1.45 times and
// depth -1 shrunk to about 0.76.
Projected project(double px, double py, double pz, QPointF centre, double radius, Turn turn)
{
    const double x1 = px * std::cos(turn.yaw) + pz * std::sin(turn.yaw);
    const double z1 = pz * std::cos(turn.yaw) - px * std::sin(turn.yaw);
    const double y2 = py * std::cos(turn.pitch) - z1 * std::sin(turn.pitch);
    const double z2 = z1 * std::cos(turn.pitch) + py * std::sin(turn.pitch);
    const double k = 3.2 / (3.2 - z2);
    return {{centre.x() + k * radius * x1, centre.y() + k * radius * y2}, z2};
}

} // namespace

Turn turn(double t, QPointF drag, bool reduceMotion)
{
    // Very large drags or times only lose precision in the angle, never turn it into NaN.
    const double spin = reduceMotion ? 0.0 : 0.22 * finiteOr0(t);
    const double yaw = std::fmod(spin + 0.012 * finiteOr0(drag.x()), 2 * std::numbers::pi);
    // A vertical drag of 110 reaches the limit; dragging further changes nothing.
    const double pitch = std::clamp(-0.01 * finiteOr0(drag.y()), -pitchLimit, pitchLimit);
    return {finiteOr0(yaw), pitch};
}

QList<Dot> points(QSizeF canvas, Turn turn, int count)
{
    QList<Dot> out;
    if (count <= 0 || !(canvas.width() > 0) || !(canvas.height() > 0))
        return out;
    out.reserve(count);
    const QPointF centre(canvas.width() / 2, canvas.height() / 2);
    const double r = canvas.height() / 4;
    for (int i = 0; i < count; ++i) {
        const double y = 1 - 2 * (i + 0.5) / count;
        // Rounding could push the difference just below zero, and the root would then be NaN.
        const double s = std::sqrt(std::max(0.0, 1 - y * y));
        const double a = i * 2.399963229728653;
        const Projected p = project(s * std::cos(a), y, s * std::sin(a), centre, r, turn);
        // Derived from the index alone, so a dot keeps its jitter, from 0 up to 1, in every frame.
        const double v = std::sin(i * 12.9898 + 78.233) * 43758.5453;
        const double jitter = v - std::floor(v);
        const double f = (p.depth + 1) / 2;
        out.append({i, p.at, p.depth, jitter, 0.7 + 1.9 * f + 0.5 * jitter, 0.1 + 0.55 * f});
    }
    std::stable_sort(out.begin(), out.end(), [](const Dot &a, const Dot &b) { return a.depth < b.depth; });
    return out;
}

QList<Label> labels(QSizeF canvas, Turn turn, int count)
{
    QList<Label> out;
    if (count <= 0 || !(canvas.width() > 0) || !(canvas.height() > 0))
        return out;
    const QPointF centre(canvas.width() / 2, canvas.height() / 2);
    const double rl = 1.62 * canvas.height() / 4;
    for (int k = 0; k < count; ++k) {
        const double a = 2 * std::numbers::pi * k / count;
        const Projected p = project(std::cos(a), 0.52 * std::sin(2 * a), std::sin(a), centre, rl, turn);
        out.append({k, p.at, p.depth, 0.35 + 0.65 * (p.depth + 1) / 2});
    }
    std::stable_sort(
        out.begin(), out.end(), [](const Label &a, const Label &b) { return a.depth < b.depth; });
    out.removeIf([](const Label &label) { return label.depth <= -0.35; });
    return out;
}

double plateX(double labelX, double textWidth, double canvasWidth)
{
    const double half = textWidth / 2 + 7;
    // With a text of 86, half is 50; on a canvas of 300 a label at 20 moves to 51 and one at 290
    // to 249.
    return std::min(canvasWidth - half - 1, std::max(labelX, half + 1));
}

} // namespace SphereFrame
