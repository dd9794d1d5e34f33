#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/newest_stamp.h"
#include "work/tasks/task_step.h"

// The progress line of every task the app has seen working, by task key ("p-<number>" or
// "w-<run id>"): how many steps are done of how many, and the step being worked on. While live
// chat runs watch a tasks page, one loop polls the watched pages every 20 s for the runs'
// trackers; the chat's steps list notes what it fetched itself. At most 300 lines are kept
// (more only while one batch brings more), and they survive a restart. They are the signed-in
// account's, whose task numbers another account uses too: a sign-out or another account's sign-in
// forgets them, and a page read for a session that has ended adds none. Main thread.
class TaskSteps final : public QObject
{
    Q_OBJECT
public:
    struct Line
    {
        qint64 done = 0;
        qint64 total = 0;
        QString current; // empty when no step is active
        bool operator==(const Line &) const = default;
    };
    using Table = QHash<QString, Line>;

    static TaskSteps &shared();

    const Table &lines() const { return m_lines; }
    // "p-<number>" when the number is above 0 and known, else "w-<run>".
    std::optional<Line> line(std::optional<qint64> number, const QString &run) const;

    // Counts a watcher of a tasks page (the chat scope's path of "webapi/tasks") and starts the
    // polling loop unless it runs; every watch is paired with one unwatch.
    void watch(const QString &path);
    void unwatch(const QString &path);
    bool polling() const { return m_polling; }
    // Reads the tasks page `path` once now, beside the poll (a run that just ended shows where its
    // task ended at once), then calls `done`.
    void settle(const QString &path, std::function<void()> done);
    // A finished run whose line is unknown or still has steps to do: the line may be of a poll
    // before the run ended, or missing (the app closed, or the run's card off screen or made anew,
    // when it ended), so the tasks page `path` is read once more for it, once per task in the
    // store's life, one read per page at a time.
    void recheckEnded(const QString &path, std::optional<qint64> number, const QString &run);

    // The line of `key` as these steps say; no steps change nothing.
    void note(const QString &key, const QList<TaskStep> &steps);
    // Puts a batch of lines in; past 300 lines, lines the batch does not hold make room.
    void merge(const Table &batch);
    // Drops every line, on the device too (a sign-out).
    void forget();

    // The stored form: one JSON object of key → {done, total, current}.
    static QByteArray encode(const Table &table);
    // None when the bytes are not such an object with every member whole.
    static std::optional<Table> decode(const QByteArray &bytes);

    // Tests: a store read afresh from the defaults, with nothing watched.

    static void resetForTesting();

Q_SIGNALS:
    void changed();

private:
    TaskSteps();
    QCoro::Task<> poll(NewestStamp::Ticket generation);
    // One read of these tasks pages, merged as one batch; nothing of it when one fails.
    QCoro::Task<> read(QList<QString> paths, NewestStamp::Ticket generation);

    Table m_lines;
    QSet<QString> m_recheckedEnded; // keys of finished runs read again
    QSet<QString> m_recheckingPaths;
    QHash<QString, int> m_watchers;
    bool m_polling = false;
    NewestStamp m_resets; // a reset store's loop stops at its next pass
};
