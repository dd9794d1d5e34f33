#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "decisions/records/loop_records.h"

class OnOffSwitch;
class Pill;
class QLabel;
class QVBoxLayout;
class RuxFlip;

// The texts both switches share.
namespace RuxSwitchText {

QString question(); // "Switch this system off?"
QString listMessage(); // what the list's question says of the effect
QString switchOff();
QString cancel();

} // namespace RuxSwitchText

// The bare on/off switch of one system in a list. Turning it on sends at once; turning it off
// asks first (window-modal). While the write runs it takes no input and shows the position asked
// for; a failure drops that position and is said in amber under it; the list is asked to reload
// after every answer, without waiting for it. The write and its state live in `flip` (a list
// RuxFlip), which the list holds and which outlives the switch: a card that leaves the screen
// mid-write takes neither the write's end nor the list's reload with it, and the card made again
// shows the write still on its way. The switch is "learning-loops.switch.<name>".
class RuxListSwitch : public QWidget
{
    Q_OBJECT
public:
    RuxListSwitch(QString name, bool enabled, RuxFlip *flip, QWidget *parent = nullptr);

    // The list's value after a reload: a changed one drops the position asked for.
    void setListed(bool enabled);

    OnOffSwitch *control() const { return m_switch; }
    QLabel *failureLabel() const { return m_failure; }
    const RuxFlip &flip() const { return *m_flip; }
    // The question before off while it is open, else null.
    QMessageBox *question() const { return m_question; }

private:
    void turn(bool wanted);
    void render();

    bool m_enabled;
    RuxFlip *m_flip;
    OnOffSwitch *m_switch;
    QLabel *m_label;
    QLabel *m_failure;
    QPointer<QMessageBox> m_question;
};

// The "System state" card of a system's own page: whether it is on, what stops while it is off,
// whether the plugins page holds the same switch, and when it last changed, with the switch.
// After a write it waits for the page's reload and then shows what the service holds.
class RuxSwitchCard : public QWidget
{
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<>()>;

    RuxSwitchCard(QString name, LearningLoopPayload data, Reload reload, QWidget *parent = nullptr);

    // The page's reply after a reload.
    void setData(LearningLoopPayload data);

    // `wanted`, else the stored switch, else the loop's value, else on.
    bool shownPosition() const;
    // What stops while the system is off, as the service words it; empty when it says nothing.
    static QString offEffect(const LearningLoopPayload &data);

    OnOffSwitch *control() const { return m_switch; }
    const RuxFlip &flip() const { return *m_flip; }
    QMessageBox *question() const { return m_question; }

private:
    void turn(bool wanted);
    void render();

    LearningLoopPayload m_data;
    RuxFlip *m_flip;
    QVBoxLayout *m_lines;
    Pill *m_pill;
    OnOffSwitch *m_switch;
    QLabel *m_label;
    QPointer<QMessageBox> m_question;
};
