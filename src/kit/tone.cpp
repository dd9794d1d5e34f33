#include "tone.h"

#include <algorithm>
#include <cmath>

#include "kit/appearance.h"

QColor Tone::rgb(quint32 value)
{
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor Tone::rgbF(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QColor Tone::faded(QColor color, double opacity)
{
    // A share computed from motion may land a hair above 1 or below 0, or be no number at all.
    const double alpha = color.alphaF() * opacity;
    color.setAlphaF(std::isfinite(alpha) ? float(std::clamp(alpha, 0.0, 1.0)) : 0.0f);
    return color;
}

QColor Tone::resolve() const
{
    return resolve(Appearance::night());
}

Tone Tone::opacity(double opacity) const
{
    return Tone(faded(m_day, opacity), faded(m_night, opacity));
}
