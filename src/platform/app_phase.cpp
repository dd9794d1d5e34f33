#include "app_phase.h"

#include <QGuiApplication>

AppPhase &AppPhase::shared()
{
    static AppPhase *phase = new AppPhase;
    return *phase;
}

AppPhase::AppPhase()
    : m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (!m_forced)
                follow(state == Qt::ApplicationActive);
        });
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
    if (!active)
        m_active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (this->active() != was)
        Q_EMIT changed(this->active());
}
