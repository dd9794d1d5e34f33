#include "tone.h"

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
    color.setAlphaF(float(color.alphaF() * opacity));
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
