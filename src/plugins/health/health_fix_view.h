#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "kit/card.h"
#include "kit/tone.h"
#include "plugins/records/watcher_records.h"

class Screen;

// A titled section of a repair page: the heading with its symbol in one tone, then the body. Its
// id is both the row a screen's jump scrolls to and the name tests and screen readers find.
class FixSection : public Card
{
    Q_OBJECT
public:
    FixSection(const QString &title, const QString &icon, const Tone &tone, const QString &id,
        QWidget *parent = nullptr);

    // The two sections every repair page opens with, their text as the body's first line: why the
    // repair was needed and what the system did. `page` names them ("fix.why", "fix.why.text").
    static FixSection *why(const QString &text, const QString &page);
    static FixSection *what(const QString &text, const Tone &tone, const QString &page);

private:
    void addText(const QString &text, const QString &id);
};

// One repair of a stuck message: the act and its outcome, why the message counted as stuck, what
// the system did and posted, the message itself, and what happened next (the tasks and every act
// on the same message). It shows the records it is given and fetches nothing.
class HealthFixView : public QWidget
{
    Q_OBJECT
public:
    // `history` holds the repairs of the same message in the order shown, `fix` among them; `jump`
    // names a section to bring to the top once the page is shown.
    HealthFixView(
        HealthFix fix, QList<HealthFix> history, std::optional<QString> jump, QWidget *parent = nullptr);

    // The colour of a task's state pill: green for a finished task (the service says "completed",
    // older records "complete"), pink for a failed one, amber for any other state or none.
    static Tone stateTone(const std::optional<QString> &status);

    Screen *screen() const { return m_screen; }

private:
    QWidget *head() const;
    QWidget *taskLink(const HealthFix::FixTask &task, const QString &caption) const;

    HealthFix m_fix;
    QList<HealthFix> m_history;
    Screen *m_screen;
};
