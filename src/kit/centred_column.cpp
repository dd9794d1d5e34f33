/*
 * Gives one child a centred column of limited width and a height that follows from that width.
 * Measuring and placing both go through innerWidth(), so the height reported for a width is the
 * one the child needs at the width it then gets. Placing runs on each resize and on each layout
 * request.
 */
#include "kit/centred_column.h"

#include <QEvent>
#include <QScrollArea>

#include <algorithm>

CentredColumn::CentredColumn(QWidget *column, int limit, QMargins margins, QWidget *parent)
    : QWidget(parent)
    , m_column(column)
    , m_limit(limit)
    , m_margins(margins)
{
    m_column->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CentredColumn::heightForWidth(int width) const
{
    const int inner = innerWidth(width);
    const int column
        = m_column->hasHeightForWidth() ? m_column->heightForWidth(inner) : m_column->sizeHint().height();
    return m_margins.top() + column + m_margins.bottom();
}

QSize CentredColumn::sizeHint() const
{
    const int width = std::min(m_column->sizeHint().width(), m_limit) + m_margins.left() + m_margins.right();
    return {width, heightForWidth(width)};
}

QSize CentredColumn::minimumSizeHint() const
{
    return {m_margins.left() + m_margins.right(), 0};
}

bool CentredColumn::event(QEvent *event)
{
    // No QLayout manages the child, so its changed size hint arrives here as a LayoutRequest.
    // updateGeometry() passes the change upwards, and place() covers the case where this widget's
    // own size stays the same.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void CentredColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// With margins of 20 a side and a limit of 600, a width of 1000 gives 600, 500 gives 460 and 30
// gives 0. The limit must not be negative, as std::clamp needs ordered bounds.
int CentredColumn::innerWidth(int width) const
{
    return std::clamp(width - m_margins.left() - m_margins.right(), 0, m_limit);
}

void CentredColumn::place()
{
    const int inner = innerWidth(width());
    const int room = width() - m_margins.left() - m_margins.right();
    // In the 1000 wide case room is 960, so the column starts at 20 + 360 / 2 = 200.
    const int left = m_margins.left() + std::max(room - inner, 0) / 2;
    const int height = std::max(this->height() - m_margins.top() - m_margins.bottom(), 0);
    m_column->setGeometry(left, m_margins.top(), inner, height);
}

QScrollArea *verticalScroller(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}
