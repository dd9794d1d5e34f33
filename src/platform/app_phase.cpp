/*
 * Gives two answers, active and in the background, each from a value seen on the window system
 * unless a test has forced one. Each change compares the answer before and after and signals only
 * a difference. Window events seen through the application object queue followWindows(), which
 * counts all top-level windows afresh.
 */
#include "app_phase.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

AppPhase &AppPhase::shared()
{
    static AppPhase *phase = new AppPhase;
    return *phase;
}

AppPhase::AppPhase()
    : m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    // The first shared() call must come after the application object is made; before it, nothing
    // would be followed for the rest of the run.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (!m_forced)
                follow(state == Qt::ApplicationActive);
        });
        gui->installEventFilter(this);
    }
}

bool AppPhase::active() const
{
    return m_forced.value_or(m_active);
}

void AppPhase::follow(bool active)
{
    const bool was = this->active();
    m_active = active;
    if (this->active() != was)
        Q_EMIT changed(this->active());
}

void AppPhase::setActiveForTesting(std::optional<bool> active)
{
    const bool was = this->active();
    m_forced = active;
    // State changes were not recorded while a value was forced, so the state is read again.
    if (!active)
        m_active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (this->active() != was)
        Q_EMIT changed(this->active());
}

bool AppPhase::background() const
{
    return m_forcedBackground.value_or(m_background);
}

bool AppPhase::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Expose:
    case QEvent::WindowStateChange:
        // Read once the window has taken its new state: the event may come before it does.
        if (watched->isWindowType())
            QMetaObject::invokeMethod(this, &AppPhase::followWindows, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Dialogs and popups do not count: only ordinary windows carry the app.
void AppPhase::followWindows()
{
    // Only a minimised window: background. A minimised and a visible one: not. No window shown
    // yet: `any` stays false, so an app still starting is not in the background.
    bool any = false;
    bool shown = false;
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->type() != Qt::Window)
            continue;
        if (window->isVisible() && window->visibility() == QWindow::Minimized) {
            any = true;
            continue;
        }
        if (window->isVisible())
            shown = true;
        else if (window->handle())
            any = true; // shown once, hidden now
    }
    const bool was = background();
    m_background = any && !shown;
    if (background() != was)
        Q_EMIT backgroundChanged(background());
}

// followWindows() keeps counting while a value is forced, so lifting it returns to the latest
// count.
void AppPhase::setBackgroundForTesting(std::optional<bool> background)
{
    const bool was = this->background();
    m_forcedBackground = background;
    if (this->background() != was)
        Q_EMIT backgroundChanged(this->background());
}
