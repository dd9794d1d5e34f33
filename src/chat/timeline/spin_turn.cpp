/*
 * Runs a timer only while turning is wanted, the view is visible and motion is not reduced, checks
 * again when one of these changes, and moves the spinner's step on at each tick.
 */
#include "chat/timeline/spin_turn.h"

#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

#include "kit/motion.h"
#include "kit/spinner.h"

SpinTurn::SpinTurn(QWidget *view, std::function<void()> onStep)
    : QObject(view)
    , m_view(view)
    , m_onStep(std::move(onStep))
{
    view->installEventFilter(this);
    connect(&Motion::changes(), &Motion::Changes::changed, this, [this] { follow(); });
}

void SpinTurn::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    follow();
}

void SpinTurn::follow()
{
    if (m_wanted && m_view && m_view->isVisible() && !Motion::reduced()) {
        // Starting a running timer again would put off its next tick, so repeated calls leave it
        // alone.
        if (!m_timer.isActive())
            m_timer.start(Spinner::turnEveryMs, this);
    } else {
        m_timer.stop();
    }
}

bool SpinTurn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show)
            follow();
        else if (event->type() == QEvent::Hide)
            m_timer.stop();
    }
    return QObject::eventFilter(watched, event);
}

void SpinTurn::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (!m_view || !m_view->isVisible()) {
        m_timer.stop();
        return;
    }
    // Wraps to 0 after the last spoke, so the step stays between 0 and spokes - 1.
    m_step = (m_step + 1) % Spinner::spokes;
    if (m_onStep)
        m_onStep();
    else
        m_view->update();
}
