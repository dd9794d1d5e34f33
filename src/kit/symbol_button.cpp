/*
 * Draws a symbol as a push button whose colour is worked out again at every paint, by calling the
 * tone and resolving it against the button. The setters store the new value and ask for a repaint
 * or a new layout. focusInEvent records how the focus arrived, and paintEvent reads that to decide
 * on the ring.
 */
#include "kit/night_area.h"
#include "kit/symbol_button.h"

#include <QFocusEvent>
#include <QPainter>

#include "kit/symbols.h"
#include "kit/tint.h"

SymbolButton::SymbolButton(const QString &name, int size, std::function<Tone()> tone, QWidget *parent)
    : QAbstractButton(parent)
    , m_name(name)
    , m_size(size)
    , m_tone(std::move(tone))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Tint::repaint(this);
}

void SymbolButton::setSymbol(const QString &name, std::function<Tone()> tone)
{
    m_name = name;
    m_tone = std::move(tone);
    update();
}

void SymbolButton::setFrame(QSize frame)
{
    m_frame = frame;
    // The size hints return the frame and the policy is Fixed, so the layout has to ask again.
    updateGeometry();
}

void SymbolButton::focusInEvent(QFocusEvent *event)
{
    // The ring is for those who move with the keyboard, not for a focus that landed here.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    else if (isDown())
        painter.setOpacity(0.7);
    // Centred: 20 in a 44 wide frame starts at 12.
    const QRectF symbol(QPointF(width() - m_size, height() - m_size) / 2.0, QSizeF(m_size, m_size));
    Symbols::paint(painter, symbol, m_name, NightArea::resolve(m_tone(), this), layoutDirection());
    if (hasFocus() && m_keyboardFocus) {
        // Replaces the pressed opacity for the ring.
        painter.setOpacity(0.5);
        painter.setPen(QPen(palette().highlight().color(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }
}
