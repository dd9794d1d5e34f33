#include "tone_dot.h"

#include <QPainter>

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
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

void ToneDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_tone.resolve());
    painter.drawEllipse(QRectF(0, m_above, m_diameter, m_diameter));
}
