/*
 * Paints a filled circle, with an optional halo beneath it, in a widget whose fixed size is worked
 * out from the diameter, the room above and the halo's room. The tone comes from a function while
 * one is set, else from the stored tone.
 */
#include "tone_dot.h"

#include <QPainter>

#include "kit/night_area.h"
#include "kit/tint.h"

ToneDot::ToneDot(int diameter, Tone tone, int above, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_above(above)
    , m_tone(std::move(tone))
{
    setFixedSize(diameter, above + diameter);
    Tint::repaint(this);
}

void ToneDot::setTone(const Tone &tone)
{
    // While a function is set, the stored tone is not the one showing, so an equal value must
    // still go through to drop the function.
    if (!m_from && tone == m_tone)
        return;
    m_from = nullptr;
    m_tone = tone;
    update();
}

void ToneDot::setToneFrom(std::function<Tone()> tone)
{
    m_from = std::move(tone);
    update();
}

void ToneDot::setHalo(Halo halo, int room)
{
    if (halo == m_halo && room == m_room)
        return;
    m_halo = halo;
    m_room = room;
    // A diameter of 8 with 4 above and a room of 5 gives 18 by 22, and paintEvent puts the circle
    // at (5, 9).
    setFixedSize(m_diameter + 2 * room, m_above + m_diameter + 2 * room);
    update();
}

void ToneDot::paint(QPainter &painter, const QRectF &circle, const QColor &colour, Halo halo)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (halo == Halo::Ring) {
        // The stroke straddles the circle's edge, reaching 2 beyond it; the circle is drawn over
        // the inner half.
        painter.setPen(QPen(Tone::faded(colour, 0.35), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    } else if (halo == Halo::Glow) {
        // Five widening rings of a faint tone, which stack into a glow that fades outwards.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Tone::faded(colour, 0.8 * 0.12));
        const qreal radius = circle.width() / 2;
        // The widest ring reaches 5 beyond the circle, so a smaller room cuts the glow at the
        // widget's edge.
        for (int ring = 5; ring > 0; --ring)
            painter.drawEllipse(circle.center(), radius + ring, radius + ring);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(circle);
    painter.restore();
}

void ToneDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(m_room, m_above + m_room, m_diameter, m_diameter), NightArea::resolve(tone(), this),
        m_halo);
}
