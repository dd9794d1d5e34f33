#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <stop_token>
#include <utility>

#include "core/newest_stamp.h"
#include "core/decode.h"
#include "connect/machines/machine_kind.h"

// The state of one enrolment of a computer, from naming it to its connection test: the sheet
// draws it and the sheet's controls call it. It lives as long as the sheet; stop() (or the
// destructor) ends the check-in wait, and replies that arrive later change nothing.
//
// The install command carries the machine's enrolment key: it is kept here only, never logged
// or written anywhere.
class MachineEnrolment : public QObject
{
    Q_OBJECT
public:
    enum class Step { Form, Install, Test };

    struct Test
    {
        enum class State { Running, Passed, Failed };
        State state = State::Running;
        QList<std::pair<QString, QString>> rows; // label, value; of a passed test
        QString message; // of a failed test
    };

    // The reply of a create.
    struct Added
    {
        QString deviceId;
        QString command;

        static constexpr const char *decodeName = "Added";
        static Added decode(const Json &json);
    };

    // The reply of a check-in poll.
    struct Status
    {
        bool connected = false;

        static constexpr const char *decodeName = "Status";
        static Status decode(const Json &json);
    };

    explicit MachineEnrolment(QObject *parent = nullptr);
    ~MachineEnrolment() override;

    Step step() const { return m_step; }
    const QString &name() const { return m_name; }
    MachineKind kind() const { return m_kind; }
    bool creating() const { return m_creating; }
    const QString &failure() const { return m_failure; }
    const QString &deviceId() const { return m_deviceId; }
    const QString &command() const { return m_command; }
    bool copied() const { return m_copied; }
    bool connected() const { return m_connected; }
    const Test &test() const { return m_test; }

    // The name as the sheet's sentences use it: trimmed, or the kind's sample name when blank.
    QString display() const;
    // Continue may be pressed: a name is given and no create is under way.
    bool canCreate() const;

    void setName(const QString &name);
    void setKind(MachineKind kind);
    // Registers the machine; does nothing without a name or while a create runs.
    void create();
    // Puts the install command on the clipboard.
    void copy();
    // Starts a connection test; a newer test's answer replaces an older one's.
    void runTest();
    // Ends the check-in wait for good.
    void stop();

    // The rows of a passed test, from the facts the machine reported, in the interface language.
    static QList<std::pair<QString, QString>> readable(const QJsonObject &facts);

    // The status and probe paths of a machine id, the id as one encoded segment; empty when the
    // id cannot be one ("." or "..").
    static QString statusPath(const QString &deviceId);
    static QString probePath(const QString &deviceId);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> send(QPointer<MachineEnrolment> self, QString label, QString platform);
    static QCoro::Task<> waitForCheckIn(QPointer<MachineEnrolment> self, QString path, std::stop_token stop);
    static QCoro::Task<> probe(QPointer<MachineEnrolment> self, QString path, NewestStamp::Ticket ticket);
    void adopt(const Added &added);
    void fail(const std::exception_ptr &error);
    void finishTest(NewestStamp::Ticket ticket, const QJsonObject &reply, const std::exception_ptr &error);

    Step m_step = Step::Form;
    QString m_name;
    MachineKind m_kind = MachineKind::Mac;
    bool m_creating = false;
    QString m_failure;
    QString m_deviceId;
    QString m_command;
    bool m_copied = false;
    bool m_connected = false;
    Test m_test;
    NewestStamp m_tests;
    std::stop_source m_stop;
};
