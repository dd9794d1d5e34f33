#pragma once

#include <QWidget>

#include <functional>

#include "kit/tone.h"

class QPainter;

// A filled circle in one tone, resolved against its place as it paints, for keys, states and the
// markers beside a name. `above` leaves that much room over the circle, to line it up with the
// first line of a text.
class ToneDot : public QWidget
{
    Q_OBJECT
public:
    // What shows around the circle: nothing, a faint ring (a live state) or a glow.
    enum class Halo { None, Ring, Glow };

    explicit ToneDot(int diameter, Tone tone = {}, int above = 0, QWidget *parent = nullptr);

    void setTone(const Tone &tone);
    // A tone asked again at each paint, for a colour that follows a skin or a state.
    void setToneFrom(std::function<Tone()> tone);
    Tone tone() const { return m_from ? m_from() : m_tone; }
    // Leaves `room` on every side of the circle, for the halo.
    void setHalo(Halo halo, int room);
    Halo halo() const { return m_halo; }

    // The kit's one dot, for rows that paint their own.
    static void paint(QPainter &painter, const QRectF &circle, const QColor &colour, Halo halo = Halo::None);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    int m_above;
    int m_room = 0;
    Halo m_halo = Halo::None;
    Tone m_tone;
    std::function<Tone()> m_from;
};
