#include "kit/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// A control that the wheel changes, as the desktop's widgets do by default.
bool wheelChanges(const QWidget *widget)
{
    if (qobject_cast<const QScrollBar *>(widget))
        return false; // a scroll bar scrolls: that is what the wheel is for
    return qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QComboBox *>(widget);
}

} // namespace

void WheelGuard::install()
{
    static WheelGuard *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new WheelGuard(qApp);
    qApp->installEventFilter(installed);
}

namespace {

// The scrolling page that holds `control`, or null.
QAbstractScrollArea *pageOf(QWidget *control)
{
    for (QWidget *at = control->parentWidget(); at; at = at->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(at))
            return area;
        if (at->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

QWidget *WheelGuard::guarded(QWidget *widget)
{
    QWidget *control = nullptr;
    // The spin box's and the combo box's own line edit take the wheel for them.
    for (QWidget *at = widget; at; at = at->parentWidget()) {
        if (wheelChanges(at)) {
            control = at;
            break;
        }
        if (at->isWindow())
            break;
    }
    return control && pageOf(control) ? control : nullptr;
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Polish && wheelChanges(widget)) {
        // A wheel would give the control the focus before anyone could ask whether it has it.
        if (widget->focusPolicy() & Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget *control = guarded(widget);
    if (!control || control->hasFocus())
        return false;
    // The page scrolls instead, as if the control were not there. Handed over by hand: Qt passes
    // a wheel on to the parents only when it came from the desktop, and not past every control.
    QAbstractScrollArea *page = pageOf(control);
    QWidget *viewport = page->viewport();
    const auto *wheel = static_cast<QWheelEvent *>(event);
    const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
    QWheelEvent handed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
        wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(viewport, &handed);
    event->setAccepted(handed.isAccepted());
    return true;
}
