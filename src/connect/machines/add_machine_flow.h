#pragma once

#include <QDialog>

#include <functional>

class AddMachineForm;
class AddMachineInstall;
class AddMachineTest;
class MachineEnrolment;
class QLabel;
class QPushButton;
class QScrollArea;

namespace AddMachineParts {
class StepHeader;
}

// The sheet that enrols a computer: its name and system, the install command to run on it, the
// wait for it to check in and a connection test. Window-modal over its parent, opened with
// open(); it deletes itself when it closes. `onDone` runs once on every close, by Done, Close,
// Escape or the window's own button, before the sheet goes; the check-in wait ends with it.
class AddMachineFlow : public QDialog
{
    Q_OBJECT
public:
    explicit AddMachineFlow(std::function<void()> onDone, QWidget *parent = nullptr);
    ~AddMachineFlow() override;

    MachineEnrolment *enrolment() const { return m_enrolment; }

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    std::function<void()> m_onDone;
    bool m_finished = false;
    MachineEnrolment *m_enrolment;
    QPushButton *m_close;
    QLabel *m_title;
    AddMachineParts::StepHeader *m_steps;
    AddMachineForm *m_form;
    AddMachineInstall *m_install;
    AddMachineTest *m_test;
};
