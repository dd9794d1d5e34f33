/*
 * Turns mouse and wheel events into link clicks and sideways scrolling, asking the subclass
 * through linkAt and scrollAt what lies under the pointer; m_pressed carries the link from press
 * to release.
 */
#include "link_view.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <utility>

#include "core/open_address.h"
#include "kit/project_table.h"

bool LinkView::hasHeightForWidth() const
{
    return true;
}

void LinkView::mouseMoveEvent(QMouseEvent *event)
{
    if (linkAt(event->position()).isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void LinkView::mousePressEvent(QMouseEvent *event)
{
    // Another button pressed while the left one is held empties m_pressed too, so that click opens
    // nothing.
    m_pressed = event->button() == Qt::LeftButton ? linkAt(event->position()) : QUrl();
    if (m_pressed.isEmpty())
        QWidget::mousePressEvent(event);
}

void LinkView::mouseReleaseEvent(QMouseEvent *event)
{
    // Emptied before openAddress runs, so one press serves one release at most.
    const QUrl pressed = std::exchange(m_pressed, QUrl());
    if (event->button() != Qt::LeftButton || pressed.isEmpty() || linkAt(event->position()) != pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    openAddress(pressed);
    Q_EMIT linkActivated(pressed);
}

void LinkView::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void LinkView::wheelEvent(QWheelEvent *event)
{
    const std::optional<qreal> dx = ProjectTable::sideways(*event);
    if (dx && scrollAt(event->position(), *dx)) {
        update();
        event->accept();
        return;
    }
    event->ignore(); // the page around it scrolls
}
