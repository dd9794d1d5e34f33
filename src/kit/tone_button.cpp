/*
 * Draws a button as a rounded face with an optional symbol and its text centred on it as one
 * group. Both paint steps take their colours from face() and ink(), which resolve the tones afresh
 * at each call, while symbolRoom() keeps the size hints and the painting agreed on the space the
 * symbol takes. The look's tone function must be set, since face() calls it unchecked.
 */
#include "kit/night_area.h"
#include "kit/tone_button.h"

#include <QFocusEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/tint.h"

namespace {

constexpr int symbolSize = 16;
constexpr int symbolGap = 6;

} // namespace

ToneButton::ToneButton(Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Has Qt repaint the button as the pointer enters and leaves, which the colours that depend on
    // underMouse() need.
    setAttribute(Qt::WA_Hover);
    setFont(m_look.font);
    Tint::repaint(this);
}

int ToneButton::symbolRoom() const
{
    return m_look.symbol.isEmpty() ? 0 : symbolSize + symbolGap;
}

QSize ToneButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + symbolRoom() + 2 * m_look.pad, m_look.height};
}

QSize ToneButton::minimumSizeHint() const
{
    // With a symbol the button may shrink until its text is cut, down to 16 + 2 * 12 = 40 at the
    // default padding; without one it keeps its full text.
    return m_look.symbol.isEmpty() ? sizeHint() : QSize(symbolSize + 2 * m_look.pad, m_look.height);
}

void ToneButton::focusInEvent(QFocusEvent *event)
{
    // Focus that arrives by any other route, such as code or the window's activation, clears the
    // flag and shows no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

QColor ToneButton::face() const
{
    QColor fill = NightArea::resolve(m_look.tone(), this);
    if (!m_look.prominent)
        fill.setAlphaF(underMouse() && isEnabled() ? 0.2f : 0.13f);
    return fill;
}

QColor ToneButton::ink() const
{
    return m_look.prominent ? NightArea::resolve(Ink::onAccent(), this)
                            : NightArea::resolve(m_look.tone(), this);
}

void ToneButton::paintFace(QPainter &painter, double radius) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    QColor fill = face();
    // A tinted face already shows the pointer through its alpha in face(), so only a prominent one
    // is lightened here.
    if (m_look.prominent && underMouse() && isEnabled())
        fill = fill.lighter(110);
    if (isDown())
        fill = fill.darker(115);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, radius, radius);
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(NightArea::resolve(Skins::current().accent, this), 2));
        painter.setBrush(Qt::NoBrush);
        // The inset and the smaller radius keep the ring's corners parallel to the face's.
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

void ToneButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFace(painter, 8);

    const QColor ink = this->ink();
    const int symbol = symbolRoom();
    // The text may reach into half of each side's padding before it is cut.
    const int room = width() - m_look.pad - symbol;
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
    const int textWidth = fontMetrics().horizontalAdvance(shown);
    // For a width of 100, a text of 38 and a symbol, start is (100 - 60) / 2 = 20: left to right
    // the symbol sits at 20 and the text at 42, right to left the text at 20 and the symbol at 64.
    const int start = (width() - (symbol + textWidth)) / 2;
    // The symbol leads: on the left in English, on the right in Hebrew.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int textX = rtl ? start : start + symbol;
    if (symbol > 0) {
        const int symbolX = rtl ? start + textWidth + symbolGap : start;
        Symbols::paint(painter, QRectF(symbolX, (height() - symbolSize) / 2.0, symbolSize, symbolSize),
            m_look.symbol, ink, layoutDirection());
    }
    painter.setPen(ink);
    painter.drawText(QRect(textX, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}
