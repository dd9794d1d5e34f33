/*
 * Stretches a child widget over its window by filtering the window's resize events, and holds the
 * keyboard from showEvent() until dismiss(). The first records who had the focus and the second
 * hands it back, with focusNextPrevChild() moving it inside focusOrder() in between.
 */
#include "kit/window_overlay.h"

#include <QApplication>
#include <QKeyEvent>

#include "core/common_words.h"
#include "core/lang.h"

using namespace Qt::StringLiterals;

WindowOverlay::WindowOverlay(QWidget *window)
    : QWidget(window)
    , m_window(window)
{
    if (window) {
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    raise();
}

QString WindowOverlay::closeText()
{
    return CommonWords::close();
}

bool WindowOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    return QWidget::eventFilter(watched, event);
}

bool WindowOverlay::event(QEvent *event)
{
    // Escape belongs to the overlay while it is up, not to a shortcut of the window beneath.
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void WindowOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WindowOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    raise();
    // Once recorded it is kept, so a later show does not replace it with one of the overlay's own
    // controls.
    if (!m_focusBefore && QApplication::focusWidget() != this)
        m_focusBefore = QApplication::focusWidget();
    initialFocus()->setFocus(Qt::OtherFocusReason);
}

bool WindowOverlay::focusNextPrevChild(bool next)
{
    const QList<QWidget *> order = focusOrder();
    if (order.isEmpty())
        return true;
    const qsizetype count = order.size();
    qsizetype at = order.indexOf(QApplication::focusWidget());
    if (at < 0)
        at = next ? -1 : count;
    // Wraps both ways: of 3 controls, forward from 2 gives 0, and back from 0 gives (-1 % 3 + 3) %
    // 3 = 2.
    at = ((at + (next ? 1 : -1)) % count + count) % count;
    order[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void WindowOverlay::dismiss()
{
    if (m_dismissed)
        return;
    // Set before closed() is emitted, so a slot that calls dismiss() again returns at once.
    m_dismissed = true;
    if (m_window)
        m_window->removeEventFilter(this);
    hide();
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
    // Deferred, because keyPressEvent() of this same object may still be running.
    deleteLater();
}
