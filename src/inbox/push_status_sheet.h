#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "core/decode.h"
#include "core/newest_stamp.h"
#include "inbox/push_center.h"

class QVBoxLayout;

// The reply of webapi/push/status: whether the service can send, why not, and the devices it
// holds for the account.
struct PushStatus
{
    struct Device
    {
        QString tokenTail;
        std::optional<QString> env;
        std::optional<QString> deviceName;
        std::optional<QString> appBuild;

        static constexpr const char *decodeName = "PushStatus.Device";
        static Device decode(const Json &json);
        bool operator==(const Device &) const = default;
    };

    bool configured = false;
    QString reason;
    QList<Device> devices;

    static constexpr const char *decodeName = "PushStatus";
    static PushStatus decode(const Json &json);
    bool operator==(const PushStatus &) const = default;
};

// Whether notifications can reach the user: the permission on this device, the devices the
// service holds for the account and whether the service can send, with a test notification.
// Showing it asks the push center to synchronise and reads the status; a window-modal sheet
// opened with open(), which deletes itself when closed.
class PushStatusSheet : public QDialog
{
    Q_OBJECT
public:
    explicit PushStatusSheet(QWidget *parent = nullptr);

    struct Named
    {
        QString text;
        QString word; // the status word whose colour the pill takes
    };
    static Named authorizationName(PushCenter::Authorization state);
    // In place of the permission on a desktop that no remote notification reaches: its state and
    // what it does instead.
    static Named desktopName();
    static QString desktopLine();
    static QString reasonText(const QString &reason);
    // The server card's text: the reason is read only while the service cannot send.
    static QString serverText(const std::optional<PushStatus> &status);
    // The outcome of a test the service answered.
    static QString testOutcome(const QJsonObject &reply);
    static QString testFailed();
    static QString readFailure();
    // "…9f3c · production · build ?", with the marks and isolates that keep it in order.
    static QString deviceLine(const PushStatus::Device &device);

    const std::optional<PushStatus> &status() const { return m_status; }
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    bool testing() const { return m_testing; }
    const QString &testResult() const { return m_testResult; }

    // Reads the status; only the newest of several reads in flight publishes.
    QCoro::Task<> load();
    QCoro::Task<> sendTest();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void fit();
    QWidget *permissionCard();
    QWidget *deviceCard();
    QWidget *serverCard();
    QWidget *failureCard();

    std::optional<PushStatus> m_status;
    bool m_loading = true;
    QString m_failure;
    bool m_testing = false;
    QString m_testResult;
    bool m_started = false;
    NewestStamp m_reads;

    QVBoxLayout *m_column;
    QWidget *m_bar = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_body = nullptr;
};
