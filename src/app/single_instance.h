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
    // Becomes the running app (a socket left behind by one that died is taken over).
    bool listen();

Q_SIGNALS:
    // A later launch's message; empty when it was started without one.
    void received(const QString &message);

private:
    void accept();
    void take(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
