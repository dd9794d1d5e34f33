#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

#include "core/project_task.h"

// The sheet that sets the user's own target for one task: an amount (steps 1 and 5, up to 9999)
// and rounds (step 1, up to 50); Save hands both to `save` and closes at once. Window-modal.
class TargetSheet : public QDialog
{
    Q_OBJECT
public:
    TargetSheet(ProjectTask task, QStringList names, qint64 amount, qint64 rounds,
        std::function<void(qint64 amount, qint64 rounds)> save, QWidget *parent = nullptr);

    static constexpr qint64 amountLimit = 9999;
    static constexpr qint64 roundsLimit = 50;
    // The value after one press of a step button: `step` below 0 steps down, never under 0;
    // above 0 steps up, never over `limit`.
    static qint64 stepped(qint64 value, qint64 step, qint64 limit);

    qint64 amount() const { return m_amount; }
    qint64 rounds() const { return m_rounds; }

Q_SIGNALS:
    void valuesChanged();

private:
    ProjectTask m_task;
    QStringList m_names;
    qint64 m_amount;
    qint64 m_rounds;
    std::function<void(qint64, qint64)> m_save;
};
