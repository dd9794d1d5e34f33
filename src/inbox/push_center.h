#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include "platform/push_registry.h"

// Keeps this device registered with the service for notifications: asks for permission (one
// request at a time), hands the device token to the service once for each signed-in user, token
// and build, publishes the permission and the last registration failure, and turns a clicked
// notification into the pending route. Process-wide, main thread only.
class PushCenter : public QObject
{
    Q_OBJECT
public:
    using Authorization = PushRegistry::Authorization;

    static PushCenter &shared();

    Authorization authorization() const { return m_authorization; }
    const QString &failure() const { return m_failure; }
    // Nothing on this desktop raises it: the prompt to turn notifications on has no settings page
    // to send the user to.
    bool askForSettings() const { return m_askForSettings; }
    bool asking() const { return m_asking; }
    // Tokens handled to their end (sent, refused or found registered already).
    int tokensSettled() const { return m_settled; }

    // At start-up: clicked notifications come here, and the permission is read.
    void arm();
    // Asks for permission and, when granted, registers the device; a request already outstanding
    // makes this do nothing.
    void syncRegistration();
    // The registry's answers.
    void didRegister(const QByteArray &token);
    void didFail(const QString &error);

    // The notification's payload becomes the pending route, from the event loop.
    static void route(const QJsonObject &userInfo);

    // "0aff00" for the bytes 0A FF 00.
    static QString hex(const QByteArray &token);
    static QString build();
    static QString receiptKey();
    // The register request for the token, once the receipt differs; ends when it is settled.
    QCoro::Task<> publishToken(QString token);

    // Tests: nothing asked, nothing failed.
    void resetForTesting();

Q_SIGNALS:
    void changed();

private:
    PushCenter() = default;
    void refreshAuthorization();
    void setFailure(QString failure);

    Authorization m_authorization = Authorization::NotDetermined;
    QString m_failure;
    bool m_askForSettings = false;
    bool m_asking = false;
    int m_settled = 0;
    // Answers of a request made before a reset are not this center's any more.
    int m_round = 0;
};
