/*
 * Turns scroll bar signals, wheel events and touch panning into one current phase and announces
 * its changes. The inputs share that phase, so each moves on from wherever the last one left it.
 * Gestures with no certain end are closed by a single-shot timer, which a held handle or an active
 * pan overrules. The wheel filter only watches: it passes the events on to the scroll area.
 */
#include "chat/timeline/scroll_phases.h"

#include <QAbstractScrollArea>
#include <QInputDevice>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>

namespace {

// A touchpad gesture says when it ends; this only closes one whose end never came.
constexpr int phasedIdleMs = 1000;

} // namespace

ScrollPhases::ScrollPhases(QAbstractScrollArea *area)
    : QObject(area)
    , m_area(area)
{
    m_idle.setSingleShot(true);
    // A touch does not stop a running timer, so the pause after an earlier notch can run out in
    // the middle of a pan; the flags keep it from ending that gesture.
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (!m_dragging && !m_touch)
            move(ScrollPhase::Idle);
    });
    area->viewport()->installEventFilter(this);

    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::sliderPressed, this, [this] {
        m_dragging = true;
        m_idle.stop();
        move(ScrollPhase::Tracking);
    });
    connect(bar, &QScrollBar::sliderMoved, this, [this] {
        if (m_dragging)
            move(ScrollPhase::Interacting);
    });
    connect(bar, &QScrollBar::sliderReleased, this, [this] {
        m_dragging = false;
        move(ScrollPhase::Idle);
    });
    // The bar's arrows and trough; wheel turns arrive as moves and are taken at the viewport.
    connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (!m_dragging && action != QAbstractSlider::SliderNoAction && action != QAbstractSlider::SliderMove)
            nudge();
    });

    // Only where a finger can pan the list: the flick recognizer also sees wheel and mouse
    // events, and on machines without a touch screen it only gets in their way.
    const QList<const QInputDevice *> devices = QInputDevice::devices();
    const bool touch = std::any_of(devices.cbegin(), devices.cend(),
        [](const QInputDevice *device) { return device->type() == QInputDevice::DeviceType::TouchScreen; });
    if (!touch)
        return;
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    connect(QScroller::scroller(area->viewport()), &QScroller::stateChanged, this,
        [this](QScroller::State state) {
            // Stays true through the flick as well, until the scroller rests, so the timer cannot
            // cut the deceleration short.
            m_touch = state != QScroller::Inactive;
            switch (state) {
            case QScroller::Pressed:
                move(ScrollPhase::Tracking);
                break;
            case QScroller::Dragging:
                move(ScrollPhase::Interacting);
                break;
            case QScroller::Scrolling:
                move(ScrollPhase::Decelerating);
                break;
            case QScroller::Inactive:
                move(ScrollPhase::Idle);
                break;
            }
        });
}

bool ScrollPhases::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !m_area || watched != m_area->viewport())
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    // A purely sideways notch does not scroll the list. An event with a phase passes even with
    // zero deltas, since it may still have to open or close a gesture.
    if (wheel->angleDelta().y() == 0 && wheel->pixelDelta().y() == 0 && wheel->phase() == Qt::NoScrollPhase)
        return false;
    switch (wheel->phase()) {
    case Qt::NoScrollPhase:
        nudge();
        break;
    case Qt::ScrollBegin:
        move(ScrollPhase::Tracking);
        m_idle.start(phasedIdleMs);
        break;
    case Qt::ScrollUpdate:
        // When no begin event came, listeners still see a start: Idle to Tracking, then Tracking
        // to Interacting, as two signals.
        if (m_phase == ScrollPhase::Idle)
            move(ScrollPhase::Tracking);
        move(ScrollPhase::Interacting);
        m_idle.start(phasedIdleMs);
        break;
    case Qt::ScrollMomentum:
        move(ScrollPhase::Decelerating);
        m_idle.start(phasedIdleMs);
        break;
    case Qt::ScrollEnd:
        m_idle.stop();
        move(ScrollPhase::Idle);
        break;
    }
    return false;
}

void ScrollPhases::nudge()
{
    // Notches at 0 and 100 ms give Tracking, then Interacting; as each restarts the timer, the
    // default pause of 150 ms ends the gesture at 250 ms.
    move(m_phase == ScrollPhase::Idle ? ScrollPhase::Tracking : ScrollPhase::Interacting);
    m_idle.start(m_notchMs);
}

void ScrollPhases::move(ScrollPhase to)
{
    if (to == m_phase)
        return;
    const ScrollPhase from = m_phase;
    // Stored before the signal, so a slot that reads phase() or causes another move starts from
    // the new phase.
    m_phase = to;
    Q_EMIT changed(from, to);
}
