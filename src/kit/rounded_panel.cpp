/*
 * Fills the widget's rectangle with round corners, asking the callback for its tone at every paint
 * and resolving it against this widget, so a repaint shows whatever the callback then returns.
 */
#include "kit/night_area.h"
#include "kit/rounded_panel.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "kit/tint.h"

RoundedPanel::RoundedPanel(std::function<Tone()> fill, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_radius(radius)
{
    Tint::repaint(this);
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, NightArea::resolve(m_fill(), this));
}
