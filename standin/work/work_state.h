#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the tasks service keeps of its own: per account's main chat and per project a demo list of the
// agent's tasks, whose running tasks move on a step every ~20 s of the stand-in's clock and whose
// stops are confirmed after a few looks at the task. The chat's tasks are not kept here: the routes
// read them from ChatState on every request. Kept in Standin::state<WorkState>(); main thread only.
class WorkState
{
public:
    struct Step
    {
        QString id;
        QString text;
        QString result;
        QString detail;
    };
    struct Proof
    {
        qint64 satisfied = 0;
        qint64 total = 0;
        QString status;
        QStringList missing;
    };
    // One task as the service reports it: its run, its steps (`done` of them done, the next one worked
    // on while it runs), its times in seconds since 1970 (0: none) and what it has to show.
    struct Task
    {
        QString runId;
        std::optional<qint64> number;
        QString kind = QStringLiteral("task");
        QString lane;
        QString title;
        QString state;
        QString engine;
        QString effort;
        QString source;
        QString request;
        QString outcome;
        QString error;
        bool attention = false;
        double createdAt = 0;
        double startedAt = 0;
        double finishedAt = 0;
        double updatedAt = 0;
        QList<Step> steps;
        qsizetype done = 0;
        qint64 followups = 0;
        std::optional<Proof> proof;
        QStringList evidence;
        qint64 tokensPerStep = 0;

        // How a demo task moves: one step every stepSeconds from stepFrom (0: it stays as it is); on
        // its last step it completes with these.
        double stepSeconds = 0;
        double stepFrom = 0;
        QString outcomeOnceDone;
        QStringList evidenceOnceDone;
        // A stop asked through the service, and the looks at the task since.
        bool stopAsked = false;
        int looksSinceStop = 0;

        // "p-<number>", or "w-<run id>" for a task without a number.
        QString key() const;
        // Not finished: running, queued, starting, stopping or cancelling.
        bool live() const;
        // The task as webapi/tasks lists it.
        QJsonObject row(double now) const;
        // The task as webapi/tasks/<key> answers it: {task, usage}.
        QJsonObject page(double now) const;
    };
    enum class Stop { Stopping, Finished };

    WorkState();

    // The stand-in's clock, in seconds since 1970: the wall clock at first, running `pace` times as
    // fast (0 stops it); advance() moves it on at once. The demo tasks move by it.
    double now() const;
    void setPace(double pace);
    void advance(double seconds);

    // A stopped task reads "cancelled" from the stopLooks-th GET of its page after the stop; with
    // stops unconfirmed it reads "stopping" for good.
    void setStopsConfirm(bool confirm) { m_stopsConfirm = confirm; }
    int stopLooks = 3;

    // The account whose main list is the demo's full one.
    void setOwner(const QString &owner) { m_owner = owner; }
    const QString &owner() const { return m_owner; }
    // The demo tasks of the user in a conversation ("main" or "project:<id>"), made on first use and
    // brought up to the clock; oldest first. The owner's main list holds every state; the member has a
    // few tasks of its own and any other account none. A project's list is one for every account that
    // sees the project (the caller checks that), and only some demo projects have tasks at all: a
    // project made later starts empty.
    QList<Task> &demo(const QString &user, const QString &conversation, std::optional<qint64> project);
    // The demo project has tasks of its own.
    static bool hasProjectTasks(qint64 project);
    // A GET of the task's page: it counts towards confirming a stop.
    void looked(Task &task);
    // Running, queued and starting tasks go to "stopping"; a task on its way to a stop stays so.
    Stop stop(Task &task);
    // When the stand-in first spoke of this chat run (by user, conversation and run), on its clock.
    double firstSeen(const QString &user, const QString &conversation, const QString &run);

private:
    void settle(QList<Task> &tasks) const;

    QElapsedTimer m_real;
    double m_anchor = 0; // the clock's reading when m_real last started
    double m_pace = 1;
    bool m_stopsConfirm = true;
    QString m_owner;
    QHash<QString, QList<Task>> m_demo; // by user and conversation; a project's by its conversation
    QHash<QString, double> m_seen;
};
