/*
 * Draws a skin's three dots, either as a fixed-size widget or through the static paint, which
 * other painting code can call with its own painter. The widget centres the row in whatever space
 * it has and passes on its layout direction.
 */
#include "skin_dots.h"

#include <QPainter>

#include <cmath>

#include "kit/tint.h"

SkinDots::SkinDots(const Skin &skin, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_skin(skin)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Tint::repaint(this);
}

void SkinDots::setSkin(const Skin &skin)
{
    m_skin = skin;
    update();
}

QSize SkinDots::sizeHint() const
{
    return {int(std::ceil(widthFor(m_size))), int(std::ceil(m_size))};
}

void SkinDots::paint(
    QPainter &painter, const QPointF &topLeft, const Skin &skin, qreal size, Qt::LayoutDirection direction)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The step and widthFor must agree: at size 12 the step is 7.8, and two steps plus one dot
    // make 27.6, which is 2.3 * 12.
    const qreal step = size * (1 - 0.35);
    const qreal width = widthFor(size);
    const Tone fills[] = {skin.panel, skin.accent2, skin.accent};
    for (int i = 0; i < 3; ++i) {
        const qreal offset = i * step;
        // From right to left the first dot of that row starts at 15.6 and the last at 0.
        const qreal x
            = direction == Qt::RightToLeft ? topLeft.x() + width - offset - size : topLeft.x() + offset;
        const QRectF dot(x, topLeft.y(), size, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fills[i].resolve());
        painter.drawEllipse(dot);
        if (i == 0) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(skin.text.opacity(0.25).resolve(), 1));
            // The half-pixel inset keeps the outline within the dot.
            painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    painter.restore();
}

void SkinDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPointF topLeft((width() - widthFor(m_size)) / 2, (height() - m_size) / 2);
    paint(painter, topLeft, m_skin, m_size, layoutDirection());
}
