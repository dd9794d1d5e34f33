#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include "kit/card.h"
#include "work/tasks/task_step.h"

class QLabel;
class QVariantAnimation;
class QVBoxLayout;
class StepText;
class SymbolView;
class TurningChevron;

// The one motion every step view shares: 0.35 s, easing in and out. It is skipped when the
// desktop asks for reduced motion.
namespace StepMotion {
inline constexpr int tickMs = 350;
// Whether changes animate at all (the reduce-motion setting says no).
bool enabled();
} // namespace StepMotion

// Screen readers read a widget marked here as one element, its parts unread: by its accessible
// name, this value and its accessible description (the hint), as a button whose default action
// clicks it (or opens a step row) while `button` holds.
namespace StepSpeech {
void mark(QWidget *widget, const QString &value, bool button);
} // namespace StepSpeech

// A task's progress in one line: symbol, "done/total", a short bar and, while live, the step
// being worked on. It only draws what it is given.
class TaskStepsLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barWidth = 44;
    static constexpr int barHeight = 4;

    TaskStepsLine(qint64 done, qint64 total, QString current, bool live, QWidget *parent = nullptr);

    // New values; a change of the counts animates.
    void set(qint64 done, qint64 total, QString current, bool live);

    // "<done> of <total> steps", then ", <current>" while live with a current step.
    static QString label(qint64 done, qint64 total, const QString &current, bool live);
    // "checklist" while steps remain, else the check mark (no steps at all included).
    static QString symbol(qint64 done, qint64 total);
    // How much of the bar is filled, in pixels: none without steps, never past the whole bar.
    static qreal fill(qint64 done, qint64 total);
    // "<done>/<total>".
    static QString count(qint64 done, qint64 total);

    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    const QString &current() const { return m_current; }
    bool live() const { return m_live; }
    // Whether the step being worked on is drawn after the bar.
    bool showsCurrent() const { return m_live && !m_current.isEmpty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int fixedWidth() const;

    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_current;
    bool m_live = false;
    // The counts as drawn: they move towards the real ones while the motion runs.
    double m_shownDone = 0;
    double m_shownTotal = 0;
    double m_fromDone = 0;
    double m_fromTotal = 0;
    QVariantAnimation *m_motion;
};

// One step: its state symbol, its text, its result and, once opened, its detail. Only a done
// step with both a result and a detail opens; a click anywhere on the row opens or closes it.
class TaskStepRow : public QWidget
{
    Q_OBJECT
public:
    explicit TaskStepRow(TaskStep step, QWidget *parent = nullptr);

    void setStep(TaskStep step);
    const TaskStep &step() const { return m_step; }
    bool isOpen() const { return m_open; }
    bool opens() const { return opens(m_step); }
    // Opens an openable row that is closed and closes it when open; other rows stay as they are.
    void toggle();

    static bool opens(const TaskStep &step);
    // The step's text, its result when done and, while open, its detail, joined by ". ".
    static QString label(const TaskStep &step, bool open);
    // "Done", "In progress" or "To do".
    static QString value(const TaskStep &step);
    static QString symbol(const TaskStep &step);

Q_SIGNALS:
    void toggled(bool open);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render(bool animate);

    TaskStep m_step;
    bool m_open = false;
    SymbolView *m_symbol;
    StepText *m_text;
    StepText *m_result;
    StepText *m_detail;
    TurningChevron *m_chevron;
    QVariantAnimation *m_fade;
};

// One row per step; an openable row (done, with a result and a detail) shows its detail when
// clicked. Rows keep their open state while their step stays in the list.
class TaskStepsList : public QWidget
{
    Q_OBJECT
public:
    explicit TaskStepsList(QList<TaskStep> steps, QWidget *parent = nullptr);

    void setSteps(QList<TaskStep> steps);
    const QList<TaskStep> &steps() const { return m_steps; }
    // The row of a step, by its id; null when the list holds no such step.
    TaskStepRow *row(const QString &id) const;

private:
    QList<TaskStep> m_steps;
    QList<TaskStepRow *> m_rows;
    QVBoxLayout *m_column;
};

// The "Steps" card of the task page: a summary line over the list.
class TaskStepsCard : public Card
{
    Q_OBJECT
public:
    TaskStepsCard(QList<TaskStep> steps, bool live, QWidget *parent = nullptr);

    void set(QList<TaskStep> steps, bool live);

    bool live() const { return m_live; }
    TaskStepsLine *line() const { return m_line; }
    TaskStepsList *list() const { return m_list; }

private:
    QLabel *m_header;
    TaskStepsLine *m_line;
    TaskStepsList *m_list;
    bool m_live = false;
};
