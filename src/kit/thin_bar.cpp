#include "kit/thin_bar.h"

#include <QPainter>

#include <algorithm>

#include "kit/tint.h"

ThinBar::ThinBar(std::function<Tone()> tone, QWidget *parent)
    : QWidget(parent)
    , m_tone(std::move(tone))
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

void ThinBar::setFraction(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

void ThinBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Tone tone = m_tone();
    const QRectF track = rect();
    const qreal round = track.height() / 2;
    painter.setBrush(tone.opacity(0.2).resolve());
    painter.drawRoundedRect(track, round, round);
    if (m_fraction <= 0)
        return;
    QRectF done = track;
    done.setWidth(track.width() * m_fraction);
    if (isRightToLeft())
        done.moveRight(track.right());
    painter.setBrush(tone.resolve());
    painter.drawRoundedRect(done, round, round);
}
