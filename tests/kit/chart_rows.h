#pragma once

#include <QColor>
#include <QRectF>

#include <cmath>
#include <ostream>

#include "kit/donut.h"

// GoogleTest prints the charts' geometry as numbers, so a failing row shows where a part went.
inline void PrintTo(const QRectF &rect, std::ostream *out)
{
    *out << '(' << rect.x() << ", " << rect.y() << ' ' << rect.width() << " x " << rect.height() << ')';
}

inline void PrintTo(const Donut::Arc &arc, std::ostream *out)
{
    *out << "from " << arc.start << " for " << arc.span;
}

// Equal but for the rounding of a few operations.
inline bool nearly(const QRectF &a, const QRectF &b)
{
    constexpr double e = 1e-9;
    return std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e && std::abs(a.width() - b.width()) < e
        && std::abs(a.height() - b.height()) < e;
}

// How far apart two colours are, summed over red, green and blue.
inline int toneDistance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
