#pragma once

#include <QColor>

// A colour with a day tone and a night tone. Which one shows is decided each time it is
// resolved, against the appearance in force, so a view that resolves while it paints follows a
// switch between day and night without being rebuilt.
class Tone
{
public:
    Tone() = default;
    Tone(const QColor &day, const QColor &night)
        : m_day(day)
        , m_night(night)
    { }

    // 0xRRGGBB, fully opaque.
    static QColor rgb(quint32 value);
    // Components from 0 to 1.
    static QColor rgbF(double red, double green, double blue, double alpha = 1.0);
    // The colour with its opacity multiplied by `opacity`.
    static QColor faded(QColor color, double opacity);

    const QColor &day() const { return m_day; }
    const QColor &night() const { return m_night; }

    // The tone in force now.
    QColor resolve() const;
    QColor resolve(bool night) const { return night ? m_night : m_day; }
    // Both tones with their opacity multiplied by `opacity`.
    Tone opacity(double opacity) const;

    bool operator==(const Tone &) const = default;

private:
    QColor m_day;
    QColor m_night;
};
