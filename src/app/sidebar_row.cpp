/*
 * Measures, wraps and paints one row. The badge's width decides the room for the title, the room
 * decides whether it takes one line or two, and the lines decide the height, so layout and
 * painting both go through shownLines() and agree. The lines are cached per width. The sums in
 * textWidth(), wholeWordsWidth() and paintEvent() describe the same geometry and must be changed
 * together.
 */
#include "sidebar_row.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// The height of a row with one line; heightForWidth() adds to it for a second.
constexpr int rowHeight = 29;
constexpr int padding = 10;
constexpr int symbolSize = 17;
constexpr int gap = 9;

} // namespace

SidebarRow::SidebarRow(const QString &icon, const QString &title, const QString &id, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    // Read and drawn meanwhile, while the rest of the window is made and laid out.
    Symbols::prepare(
        icon, symbolSize, Skins::current().accent.resolve(), devicePixelRatioF(), layoutDirection());
    setText(title);
    setObjectName(id);
    setAccessibleName(id);
    // The accessible name holds the row's id, so the readable title goes into the description.
    setAccessibleDescription(title);
    setFont(TextStyle::body());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Preferred, not Fixed: a fixed height would cap the second line away.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Tint::repaint(this);
}

void SidebarRow::setBadge(int count)
{
    if (count == m_badge)
        return;
    // Only a badge that appears, goes or changes its number of digits asks for a new layout: 0 to
    // 1 and 9 to 10 do, 3 to 4 just repaints.
    const bool widthChanges
        = (count > 0) != (m_badge > 0) || QString::number(count).size() != QString::number(m_badge).size();
    m_badge = count;
    if (widthChanges)
        updateGeometry(); // the title's room changed, and with it perhaps its lines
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

int SidebarRow::badgeWidth() const
{
    if (m_badge <= 0)
        return 0;
    const QFont badgeFont = TextStyle::weighted(TextStyle::caption(), QFont::DemiBold);
    // Six units of air on each side of the number, and never narrower than 20, so a single digit
    // still sits in a round capsule. An advance of 7 gives 19 and is raised to 20; one of 21 gives
    // 33.
    return std::max(20, QFontMetrics(badgeFont).horizontalAdvance(QString::number(m_badge)) + 12);
}

int SidebarRow::wholeWordsWidth() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &word : text().split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word) + 1);
    // The reverse of textWidth(). A widest word of 100 counts as 101, and the fixed parts add 8 +
    // 20 + 17 + 9 = 54, so the row needs 155, or 181 with a badge of 20 and its gap of 6.
    const int badge = m_badge > 0 ? badgeWidth() + 6 : 0;
    return widest + 8 + 2 * padding + symbolSize + gap + badge;
}

int SidebarRow::textWidth(int width) const
{
    // The frame's inset (4 each side), the padding at both ends, the symbol and its gap, the badge.
    const int badge = m_badge > 0 ? badgeWidth() + 6 : 0;
    return std::max(0, width - 8 - 2 * padding - symbolSize - gap - badge);
}

QStringList SidebarRow::shownLines(int width) const
{
    // A change in any of these makes all the stored widths stale, so the whole cache starts again,
    // not just one entry.
    if (m_lines.title != text() || m_lines.badge != m_badge || m_lines.font != font()
        || m_lines.direction != layoutDirection())
        m_lines = {text(), m_badge, font(), layoutDirection(), {}};
    const auto found = m_lines.lines.constFind(width);
    if (found != m_lines.lines.cend())
        return *found;
    QStringList lines = breakLines(width);
    if (m_lines.lines.size() >= 64)
        m_lines.lines.clear(); // a sidebar dragged through many widths keeps only what it uses
    m_lines.lines.insert(width, lines);
    return lines;
}

QStringList SidebarRow::breakLines(int width) const
{
    const QFontMetrics metrics(font());
    const int room = textWidth(width);
    const QString title = text();
    // A title that fits comes back unchanged from the elision. With no room at all there is
    // nothing to wrap into, so that case ends here too.
    if (metrics.horizontalAdvance(title) <= room || room <= 0)
        return {metrics.elidedText(title, Qt::ElideRight, room)};
    QTextLayout layout(title, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // Only the first line is laid out; whatever follows it becomes the second line and is cut
    // there if too long.
    first.setLineWidth(room);
    layout.endLayout();
    // The length counts the space at the break, hence the trimming: "Project updates" broken after
    // its first word gives 8, so "Project " and "updates".
    const int broken = first.textLength();
    // One word longer than the room: nothing to break at, so the line is cut.
    if (broken <= 0 || broken >= title.size() || first.naturalTextWidth() > room)
        return {metrics.elidedText(title, Qt::ElideRight, room)};
    return {
        title.left(broken).trimmed(), metrics.elidedText(title.mid(broken).trimmed(), Qt::ElideRight, room)};
}

int SidebarRow::heightForWidth(int width) const
{
    // There is at least one line, so the height never falls below 29; with a line spacing of 18,
    // two lines give 47.
    return rowHeight + int(shownLines(width).size() - 1) * QFontMetrics(font()).lineSpacing();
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
        // Selection outranks hover and focus, which share the fainter fill, so the picked row
        // looks the same under the mouse.
        const QColor fill
            = m_selected ? skin.accent.opacity(0.22).resolve() : skin.line.opacity(0.6).resolve();
        painter.fillPath(path, fill);
    }

    const bool rtl = isRightToLeft();
    // Lay out left to right, then mirror each part for a right-to-left row.
    auto place
        = [&](QRect r) { return rtl ? QRect(width() - r.right() - 1, r.top(), r.width(), r.height()) : r; };

    const int x0 = int(frame.left()) + padding;
    // In a row 220 wide the symbol covers 14 to 30; mirrored, it starts at 220 - 30 - 1 = 189 and
    // again leaves 14 units to the edge.
    const QRect iconRect = place({x0, (height() - symbolSize) / 2, symbolSize, symbolSize});
    Symbols::paint(painter, iconRect, m_icon, skin.accent.resolve(), layoutDirection());

    int trailing = int(frame.right()) - padding;
    if (m_badge > 0) {
        QFont badgeFont = TextStyle::weighted(TextStyle::caption(), QFont::DemiBold);
        const QString count = QString::number(m_badge);
        const int w = badgeWidth();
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
    // At a width of 220 with a badge of 20, the text runs from 40 to 180, which is 141 units: one
    // more than the 140 the lines were broken for, so they fit.
    const QRect textRect = place({textLeft, 0, std::max(0, trailing - textLeft + 1), height()});
    painter.setFont(font());
    painter.setPen(skin.text.resolve());
    // Without a wrap flag the text breaks only at the newline put in here, so the lines painted
    // are those the height was computed from.
    painter.drawText(textRect,
        QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter),
        shownLines(width()).join(u'\n'));
}
