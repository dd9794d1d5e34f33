#include "knowledge/skills/flow_layout.h"

#include <algorithm>

Flow::Flow(int spacing, QWidget *parent)
    : QLayout(parent)
{
    // The lines start at the granted rectangle itself, not inside the style's window margins.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

Flow::~Flow()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void Flow::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int Flow::count() const
{
    return int(m_items.size());
}

QLayoutItem *Flow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *Flow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations Flow::expandingDirections() const
{
    // It takes every point of width offered, and exactly the height of its lines.
    return Qt::Horizontal;
}

int Flow::measure(int lineWidth) const
{
    const int gap = spacing();
    int x = 0;
    int line = 0;
    int total = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize ideal = item->sizeHint();
        // x already counts the gap after the previous item.
        if (x > 0 && x + ideal.width() > lineWidth) {
            total += line + gap;
            x = 0;
            line = 0;
        }
        x += ideal.width() + gap;
        line = std::max(line, ideal.height());
    }
    return total + line;
}

int Flow::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return measure(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize Flow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {
        openWidth + margins.left() + margins.right(), measure(openWidth) + margins.top() + margins.bottom()};
}

void Flow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Lines start at the left edge in both directions: the pill rows are designed that way, so
    // the direction is deliberately not consulted.
    const QRect box = contentsRect();
    const int gap = spacing();
    const int end = box.left() + box.width();
    int x = box.left();
    int y = box.top();
    int line = 0;
    for (QLayoutItem *item : std::as_const(m_items)) {
        if (item->isEmpty())
            continue;
        const QSize ideal = item->sizeHint();
        if (x + ideal.width() > end && x != box.left()) {
            x = box.left();
            y += line + gap;
            line = 0;
        }
        item->setGeometry(QRect(QPoint(x, y), ideal));
        x += ideal.width() + gap;
        line = std::max(line, ideal.height());
    }
}
