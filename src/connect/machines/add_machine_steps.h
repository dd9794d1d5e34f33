#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class MachineEnrolment;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTextEdit;
class Spinner;

namespace AddMachineParts {
class Box;
class BoxButton;
class PrimaryButton;
} // namespace AddMachineParts

// The three steps of the enrolment sheet. Each draws from the enrolment in render() and keeps no
// state of its own; its controls call the enrolment.

// Which computer, and its name.
class AddMachineForm : public QWidget
{
public:
    explicit AddMachineForm(MachineEnrolment *enrolment, QWidget *parent = nullptr);
    void render();

private:
    MachineEnrolment *m_enrolment;
    QLabel *m_question;
    QList<AddMachineParts::BoxButton *> m_kinds;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QLabel *m_hint;
    QWidget *m_failureLine;
    QLabel *m_failure;
    AddMachineParts::PrimaryButton *m_continue;
};

// The install command with Copy and Send, what it installs, and the wait for the machine.
class AddMachineInstall : public QWidget
{
public:
    explicit AddMachineInstall(MachineEnrolment *enrolment, QWidget *parent = nullptr);
    void render();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCommand();

    MachineEnrolment *m_enrolment;
    QLabel *m_heading;
    QLabel *m_where;
    QTextEdit *m_command;
    AddMachineParts::BoxButton *m_copy;
    AddMachineParts::BoxButton *m_send;
    QLabel *m_carry;
    QLabel *m_installs;
    QLabel *m_key;
    QLabel *m_waiting;
};

// The machine is connected: the connection test, its outcome and Done.
class AddMachineTest : public QWidget
{
public:
    AddMachineTest(MachineEnrolment *enrolment, std::function<void()> finish, QWidget *parent = nullptr);
    void render();

private:
    void showRows(const QList<std::pair<QString, QString>> &rows);

    MachineEnrolment *m_enrolment;
    QLabel *m_connected;
    QWidget *m_running;
    QLabel *m_runningText;
    QWidget *m_passed;
    QLabel *m_passedTitle;
    QLabel *m_answered;
    QWidget *m_rowsBox;
    QGridLayout *m_rows;
    QList<std::pair<QString, QString>> m_shownRows;
    QWidget *m_failed;
    QLabel *m_failedTitle;
    QLabel *m_message;
    QWidget *m_retry;
    QLabel *m_chatHint;
    AddMachineParts::PrimaryButton *m_done;
};
