#include "kit/motion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <limits>

#include "core/clock.h"
#include "core/defaults.h"

namespace {

// The app's clock at the last input anywhere in the app.
double motionLastInput = -std::numeric_limits<double>::infinity();
// The holds alive, which an input after a still spell lets go.
QSet<Motion::Hold *> &motionHolds()
{
    static QSet<Motion::Hold *> all;
    return all;
}

void stirred()
{
    const bool wasSettled = Motion::settled();
    motionLastInput = Clock::shared().now();
    if (!wasSettled)
        return;
    // A copy: a drawing's follow() may not add or remove holds, but stays safe if one did.
    const QList<Motion::Hold *> all = motionHolds().values();
    for (Motion::Hold *hold : all)
        hold->follow();
}

// Watches the app's input for the holds: it only notes the time, so a moving pointer costs next
// to nothing.
class MotionInputWatch final : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only what the window system brings: Qt itself sends moves and hovers when a window
        // shows or a widget moves under a resting pointer, and those are nobody's doing.
        if (!event->spontaneous())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            stirred();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchMotionInput()
{
    static QPointer<MotionInputWatch> watch;
    if (watch || !QCoreApplication::instance())
        return;
    watch = new MotionInputWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

} // namespace

bool Motion::reduced()
{
    return Defaults::flag(QString::fromLatin1(reduceKey), false);
}

void Motion::setReduced(bool reduced)
{
    if (reduced == Motion::reduced())
        return;
    Defaults::set(QString::fromLatin1(reduceKey), reduced);
    Q_EMIT changes().changed(reduced);
}

Motion::Changes &Motion::changes()
{
    static Changes sender;
    return sender;
}

bool Motion::settled()
{
    // An input "in the future" means the clock was set back: held still until the next input
    // rather than kept moving for however far it went back.
    const double since = Clock::shared().now() - motionLastInput;
    return !(since >= 0 && since < stillAfter);
}

Motion::Hold::Hold(QWidget &widget, QTimer &frames, double (*now)())
    : m_widget(widget)
    , m_frames(frames)
    , m_now(now)
{
    watchMotionInput();
    motionHolds().insert(this);
}

Motion::Hold::~Hold()
{
    motionHolds().remove(this);
}

double Motion::Hold::time() const
{
    return m_held ? *m_held : m_now() - m_lag;
}

void Motion::Hold::follow()
{
    const bool still = settled();
    if (m_widget.isVisible() && !reduced() && !still) {
        if (m_held) {
            m_lag = m_now() - *m_held;
            m_held.reset();
            m_widget.update();
        }
        m_frames.start();
        return;
    }
    m_frames.stop();
    if (still && !m_held)
        m_held = m_now() - m_lag;
}
