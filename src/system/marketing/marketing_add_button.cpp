/*
 * Paints a button by hand: a rounded panel, then a plus symbol and the label centred together as
 * one group. The size hints and the painting share the same constants, so a label that fits the
 * hinted width is drawn uncut and a narrower button elides it.
 */
#include "system/marketing/marketing_add_button.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/tint.h"
#include "kit/whole_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int addSymbolSize = 14;
constexpr int addGap = 6;
constexpr int addSides = 32;

} // namespace

MarketingAddButton::MarketingAddButton(
    const QString &name, const QString &text, const QFont &font, int padding, qreal radius, QWidget *parent)
    : QAbstractButton(parent)
    , m_padding(padding)
    , m_radius(radius)
{
    setObjectName(name);
    setText(text);
    setAccessibleName(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

QSize MarketingAddButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + addSymbolSize + addGap + addSides,
        fontMetrics().height() + 2 * m_padding};
}

QSize MarketingAddButton::minimumSizeHint() const
{
    // Leaves out the label and the gap, 14 + 32 = 46 pixels, so a tight layout may squeeze the
    // text but not the symbol.
    return {addSymbolSize + addSides, fontMetrics().height() + 2 * m_padding};
}

void MarketingAddButton::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1-pixel outline on whole pixels, so it stays sharp and
    // inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    QColor fill = skin.panel.resolve();
    if (isDown())
        fill = fill.darker(110);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(skin.line.resolve(), 1));
    painter.drawPath(shape);
    const QColor ink = skin.accent.resolve();
    const QFontMetrics metrics = fontMetrics();
    const int room = width() - addSides - addSymbolSize - addGap;
    // At the minimum width the room is 46 - 32 - 14 - 6 = -6, hence the floor of 0.
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, std::max(room, 0));
    const int whole = addSymbolSize + addGap + metrics.horizontalAdvance(shown);
    const int start = (width() - whole) / 2;
    // The symbol leads: on the left, or on the right when the page runs right to left.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // With a width of 200 and a group of 120, start is 40: symbol at 40 and text at 60, or
    // mirrored, text at 40 and symbol at 146.
    const int symbolX = rightToLeft ? width() - start - addSymbolSize : start;
    const int textX = rightToLeft ? start : start + addSymbolSize + addGap;
    Symbols::paint(painter, QRectF(symbolX, (height() - addSymbolSize) / 2.0, addSymbolSize, addSymbolSize),
        u"plus"_s, ink, layoutDirection());
    painter.setPen(ink);
    painter.setFont(font());
    // textX is mirrored already, so AlignAbsolute keeps Qt from swapping left for right again.
    painter.drawText(QRect(textX, 0, metrics.horizontalAdvance(shown), height()),
        Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, shown);
    paintFocusRing(this, m_radius);
}
