#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

#include "app/session.h"

class LoginView;

// The one view at the root of the window: splash while start-up decides, the reconnecting
// notice, the welcome or sign-in page while nobody is signed in, and the signed-in shell.
// It starts the session when it comes on screen while the gate is still checking.
class RootView : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { Splash, Reconnecting, Welcome, Login, Shell };

    explicit RootView(Session &session, QWidget *parent = nullptr);

    // What a gate calls for, given whether the welcome chapters were passed.
    static Shown route(const Session::Gate &gate, bool onboarded);

    // The welcome chapters, installed by the welcome pages: a page that calls `onboarded` once
    // it has set `qv.onboarded`. Without one, nobody signed out is held before the sign-in page.
    using WelcomeFactory = std::function<QWidget *(QWidget *parent, std::function<void()> onboarded)>;
    static void installWelcome(WelcomeFactory factory);
    // What follows the gate above the app (a clicked notification's place, waiting for sign-in):
    // called with the root once it is built and again at every change of the gate.
    using GateFollower = std::function<void(QWidget *root)>;
    static void installGateFollower(GateFollower follower);

    Shown shown() const { return m_shown; }
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    // Another page took the place of the one shown.
    void contentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *build(Shown shown);
    QCoro::Task<> start();

    Session &m_session;
    Shown m_shown = Shown::Splash;
    // The account the shell was built for: a switch of account builds a new one, so no page
    // of the previous account stays on screen.
    QString m_shellUser;
    QWidget *m_content = nullptr;
    bool m_started = false;
};
