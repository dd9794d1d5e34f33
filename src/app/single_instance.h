#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

class QLocalServer;
class QLocalSocket;

// One running app per user and data folder. A second launch hands its argument (a sign-in link,
// or nothing) to the running one through a local socket and quits. The socket lives in the
// user's private runtime folder, never under a guessable name in the shared /tmp, and only the
// same user may connect to it.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The socket of this user's app for the current data folder.
    static QString defaultName();

    explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    const QString &name() const { return m_name; }

    // Hands the message to the running app; false when none is listening.
    QCoro::Task<bool> forward(QString message);
    // Becomes the running app (a socket left behind by one that died is taken over). False also
    // when another app answers on the socket: a live one is never taken over.
    bool listen();

    enum class Claim {
        Listening, // this app is the running one now
        HandedOver, // another launch became it first and has the message: this one should quit
        Alone, // neither: this app runs on, later launches open their own window
    };
    // Becomes the running app some time after forward() found nobody (once the window has
    // shown); a launch that became it in the meantime is handed the message instead.
    QCoro::Task<Claim> claim(QString message);

Q_SIGNALS:
    // A later launch's message; empty when it was started without one.
    void received(const QString &message);

private:
    bool answering() const;
    void accept();
    void take(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
