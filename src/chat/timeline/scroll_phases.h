#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "chat/timeline/reading_hold.h"

class QAbstractScrollArea;

// Tells the phases of the user's scroll gestures over a scroll area: dragging the scroll bar's
// handle, a touch pan, a touchpad's two-finger scroll with its phases, and plain wheel notches
// or keyboard steps, whose gesture ends after a short pause. Programmatic scrolling is none of
// these.
class ScrollPhases final : public QObject
{
    Q_OBJECT
public:
    // How long after a wheel notch or a step without phases the gesture counts as over.
    static constexpr int idleMs = 150;

    explicit ScrollPhases(QAbstractScrollArea *area);

    ScrollPhase phase() const { return m_phase; }
    // Tests and benchmarks: a shorter pause closing notch gestures.
    void setIdleMs(int ms) { m_notchMs = ms; }

Q_SIGNALS:
    void changed(ScrollPhase from, ScrollPhase to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void move(ScrollPhase to);
    // A notch or a step: begins a gesture from rest, continues one under way.
    void nudge();

    QPointer<QAbstractScrollArea> m_area;
    ScrollPhase m_phase = ScrollPhase::Idle;
    QTimer m_idle;
    int m_notchMs = idleMs;
    bool m_dragging = false;
    bool m_touch = false;
};
