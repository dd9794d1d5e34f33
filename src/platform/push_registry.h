#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// The desktop's side of remote notifications: the notification permission, its request, the
// device's push token and the device name. No remote push reaches a Linux desktop: desktop
// notifications ask no permission, so it is always allowed, and a token comes only from the
// QV_PUSH_TEST_TOKEN setting of the environment (hex); without one, registration fails with a
// text the user can read. Main thread.
class PushRegistry
{
public:
    // The system's raw values of the permission state.
    enum class Authorization {
        NotDetermined = 0,
        Denied = 1,
        Authorized = 2,
        Provisional = 3,
        Ephemeral = 4
    };

    static Authorization authorization();
    // Answers later, from the event loop: whether permission was granted, and the error's text
    // when the request itself failed.
    static void requestAuthorization(std::function<void(bool granted, QString error)> answer);
    // Answers later, from the event loop, with the token or with why there is none.
    static void registerForRemote(
        std::function<void(QByteArray token)> registered, std::function<void(QString error)> failed);
    static QString deviceName();
    // Whether a remote notification can reach this desktop at all: only with a test token.
    static bool receivesRemote();

    // Tests: a registry the test answers for. While one is installed, requests are kept in it
    // until answerRequests() (or answered at once when `answerAtOnce` is set).
    class Fake
    {
    public:
        Authorization state = Authorization::NotDetermined;
        // What the next answers say.
        bool grant = true;
        QString requestError;
        QByteArray token = QByteArray::fromHex("0aff00");
        QString registerError;
        bool answerAtOnce = true;
        QString deviceName = QStringLiteral("test-desk");
        // Remote notifications reach this desktop.
        bool remote = true;
        // Requests made so far.
        int requests = 0;
        int registrations = 0;

        // Answers every request kept so far, from the event loop.
        void answerRequests();
        int waiting() const { return int(m_waiting.size()); }

    private:
        friend class PushRegistry;
        std::vector<std::function<void(bool, QString)>> m_waiting;
    };
    static void setFakeForTesting(Fake *fake);
};
