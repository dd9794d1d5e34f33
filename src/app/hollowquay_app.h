#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppearanceHost;
class MacWindow;
class SingleInstance;

// The program: arms the process-wide services, keeps to one running instance per user, opens
// the window and signs in with the sign-in links it is handed (on the command line or by a
// later launch).
class HollowquayApp : public QObject
{
    Q_OBJECT
public:
    struct Launch
    {
        QStringList arguments; // the command line, program first
        QString instance; // the single-instance socket; empty: this user's default
        // Crash capture and the other services that live as long as the process; tests leave
        // them alone.
        bool armServices = true;
    };

    // The names decide where the settings and the app data folder are
    // (~/.local/share/Palivondra/Hollowquay); set before anything reads a path.
    static void nameApplication();
    // The program from its entry: makes the application object, lets `installFeatures` install
    // the features, runs the app and answers its exit code.
    static int run(int argc, char *argv[], const std::function<void()> &installFeatures);

    explicit HollowquayApp(Launch launch, QObject *parent = nullptr);
    ~HollowquayApp() override;

    // Runs the event loop until the app quits; answers the exit code.
    int exec();
    // Hands the link to a running instance (false: this one should quit) or opens the window.
    QCoro::Task<bool> start();

    MacWindow *window() const { return m_window.get(); }
    // A sign-in link opened in the app. Nothing happens without a token; while someone is
    // signed in the user is asked first.
    void openLink(const QString &text);
    // The question before a link switches accounts, while it is open.
    QDialog *switchQuestion() const { return m_question; }

Q_SIGNALS:
    // A sign-in link was tried (whatever the outcome).
    void linkTried();
    // Another launch became the running app while this one showed its window, and now has this
    // one's link: this one quits.
    void handedOver();

private:
    static QString linkArgument(const QStringList &arguments);
    void arm();
    void decide(const QString &token);
    void takePending();
    void ask(const QString &token);
    QCoro::Task<> signInWith(QString token);
    void exitAfterFirstPaint(const QString &what, int notches);
    QCoro::Task<> claimInstance(QString link);

    Launch m_launch;
    SingleInstance *m_instance;
    std::unique_ptr<AppearanceHost> m_look;
    std::unique_ptr<MacWindow> m_window;
    std::optional<QString> m_pending; // a link that came while start-up was deciding
    QPointer<QDialog> m_question;
    QString m_questionToken;
};
