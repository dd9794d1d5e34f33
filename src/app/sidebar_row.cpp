#include "sidebar_row.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int rowHeight = 29;
constexpr int padding = 10;
constexpr int symbolSize = 17;
constexpr int gap = 9;

} // namespace

SidebarRow::SidebarRow(const QString &icon, const QString &title, const QString &id, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setText(title);
    setObjectName(id);
    setAccessibleName(id);
    setAccessibleDescription(title);
    setFont(TextStyle::body());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

void SidebarRow::setBadge(int count)
{
    if (count == m_badge)
        return;
    m_badge = count;
    update();
}

void SidebarRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize SidebarRow::sizeHint() const
{
    return {200, rowHeight};
}

QSize SidebarRow::minimumSizeHint() const
{
    return {80, rowHeight};
}

void SidebarRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF frame = QRectF(rect()).adjusted(4, 1, -4, -1);
    if (m_selected || m_hovered || hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(frame, 7, 7);
        const QColor fill
            = m_selected ? skin.accent.opacity(0.22).resolve() : skin.line.opacity(0.6).resolve();
        painter.fillPath(path, fill);
    }

    const bool rtl = isRightToLeft();
    // Lay out left to right, then mirror each part for a right-to-left row.
    auto place
        = [&](QRect r) { return rtl ? QRect(width() - r.right() - 1, r.top(), r.width(), r.height()) : r; };

    const int x0 = int(frame.left()) + padding;
    const QRect iconRect = place({x0, (height() - symbolSize) / 2, symbolSize, symbolSize});
    Symbols::paint(painter, iconRect, m_icon, skin.accent.resolve(), layoutDirection());

    int trailing = int(frame.right()) - padding;
    if (m_badge > 0) {
        QFont badgeFont = TextStyle::weighted(TextStyle::caption(), QFont::DemiBold);
        const QString count = QString::number(m_badge);
        const int w = std::max(20, QFontMetrics(badgeFont).horizontalAdvance(count) + 12);
        const QRect badge = place({trailing - w + 1, (height() - 18) / 2, w, 18});
        QPainterPath capsule;
        capsule.addRoundedRect(badge, 9, 9);
        painter.fillPath(capsule, skin.line.resolve());
        painter.setFont(badgeFont);
        painter.setPen(skin.dim.resolve());
        painter.drawText(badge, Qt::AlignCenter, count);
        trailing -= w + 6;
    }

    const int textLeft = x0 + symbolSize + gap;
    const QRect textRect = place({textLeft, 0, std::max(0, trailing - textLeft + 1), height()});
    painter.setFont(font());
    painter.setPen(skin.text.resolve());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(
        textRect, QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter), shown);
}
