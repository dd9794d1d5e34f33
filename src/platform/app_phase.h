#pragma once

#include <QObject>

#include <optional>

// Whether the app is the active one on the desktop: the application state of the window system.
// Desktops have no separate background phase: a window that is not active is inactive. The app
// counts as in the background while every main window it has shown is minimised or hidden.
class AppPhase : public QObject
{
    Q_OBJECT
public:
    static AppPhase &shared();
    bool active() const;
    bool background() const;
    // Tests: the phase as given, and changes of it, in place of the window system's; none goes
    // back to the window system.
    void setActiveForTesting(std::optional<bool> active);
    void setBackgroundForTesting(std::optional<bool> background);

Q_SIGNALS:
    // The phase changed; `active` is the new one.
    void changed(bool active);
    void backgroundChanged(bool background);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppPhase();
    void follow(bool active);
    void followWindows();

    bool m_active;
    std::optional<bool> m_forced;
    bool m_background = false;
    std::optional<bool> m_forcedBackground;
};
