#pragma once

#include <QColor>

#include <cstdlib>

// How far apart two colours are on screen: the sum of their red, green and blue differences
// (0 to 765).
inline int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether each channel of the two lies within `slack` of the other's, alpha too when asked: the
// same colour after antialiasing and rounding.
inline bool nearColour(const QColor &a, const QColor &b, int slack, bool withAlpha = false)
{
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack
        && std::abs(a.blue() - b.blue()) <= slack && (!withAlpha || std::abs(a.alpha() - b.alpha()) <= slack);
}
