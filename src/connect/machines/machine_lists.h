#pragma once

#include <QList>
#include <QWidget>

#include "connect/machines/machine_detail.h"
#include "kit/tone.h"

// The dashboard's lists: what the agent did and what failed, what we know about the machine
// and its skills, and where the last session stopped. Presentation only.
namespace MachineSections {

// A section header: the title in its tone, then the count.
QWidget *section(const QString &title, qint64 count, const Tone &tone);

// One action row: kind pill, age, duration and exit code over the title (at most three lines,
// always left to right).
QWidget *line(const MachineDetail::Action &action);

// One turn of the session: the role word ("asked" only for exactly "user") over the text.
QWidget *turn(const MachineDetail::Turn &turn);

// Green for an action that succeeded (ok exactly 1), pink for any other.
Tone actionTone(const MachineDetail::Action &action);

// "exit 127" in the language of the qv.lang key, read at each call.
QString exitText(qint64 code);

// The first 20 actions under a header counting them all (objectName "recent").
QWidget *recent(const QList<MachineDetail::Action> &actions);
// Every failed action (objectName "failures").
QWidget *failures(const QList<MachineDetail::Action> &actions);
// The first 12 memories under the service's total, then the skills (objectName "knowledge");
// empty when neither list has entries.
QWidget *knowledge(const MachineDetail &detail);
// The last 8 turns under a header counting them all (objectName "session").
QWidget *session(const QList<MachineDetail::Turn> &turns);

} // namespace MachineSections

class QLabel;

// A label led by a small accent dot that sits by its first line, at the leading edge.
class DotLabel : public QWidget
{
    Q_OBJECT
public:
    explicit DotLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    // The dot (objectName "dot"), for tests that check where it sits.
    QWidget *dot() const { return m_dot; }

private:
    QWidget *m_dot;
    QLabel *m_label;
};
