#pragma once

#include <QObject>

#include <optional>

// Whether the app is the active one on the desktop: the application state of the window system.
// Desktops have no separate background phase: a window that is not active is inactive.
class AppPhase : public QObject
{
    Q_OBJECT
public:
    static AppPhase &shared();

    bool active() const;

    // Tests: the phase as given, and changes of it, in place of the window system's; none goes
    // back to the window system.
    void setActiveForTesting(std::optional<bool> active);

Q_SIGNALS:
    // The phase changed; `active` is the new one.
    void changed(bool active);

private:
    AppPhase();
    void follow(bool active);

    bool m_active;
    std::optional<bool> m_forced;
};
