#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <optional>
#include <stop_token>

#include "core/chat_scope.h"
#include "work/tasks/task_step.h"

class TaskStepsList;

// The opened step list of a run in the chat. While shown it asks for the run's task every 15 s,
// under "p-<number>" and then "w-<run>" until one answers with a task, and from then on under
// that key alone; it shows the steps and notes them in the step store, so the line above agrees.
// A spinner stands in until the first pass ends; when no key brings steps it shows nothing.
class ChatTaskStepsList : public QWidget
{
    Q_OBJECT
public:
    static constexpr double pollEvery = 15;
    static constexpr double timeout = 25;

    ChatTaskStepsList(std::optional<qint64> number, QString run, ChatScope scope, QWidget *parent = nullptr);
    ~ChatTaskStepsList() override;

    // The task keys to try, in order: "p-<number>" for a number above 0, then "w-<run>".
    static QStringList candidates(std::optional<qint64> number, const QString &run);
    // "chat.steps.list." and the number when there is one, else the run id.
    static QString identifier(std::optional<qint64> number, const QString &run);

    // Another run starts over: no steps, not loaded, keys tried afresh.
    void setTask(std::optional<qint64> number, QString run);

    const QList<TaskStep> &steps() const { return m_steps; }
    bool loaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void start();
    void stop();
    void render();
    QCoro::Task<> follow(std::optional<qint64> number, QString run, ChatScope scope, std::stop_token stop);

    std::optional<qint64> m_number;
    QString m_run;
    ChatScope m_scope;
    QList<TaskStep> m_steps;
    bool m_loaded = false;
    std::optional<std::stop_source> m_stop; // the running loop's, while one runs
    QWidget *m_spinner;
    QWidget *m_panel;
    TaskStepsList *m_list;
};
