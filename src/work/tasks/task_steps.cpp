/*
 * Holds a table of progress lines that is filled from two sides: read() fetches tasks pages for
 * the poll, for settle() and for recheckEnded(), while note() counts steps the caller already has.
 * Both end in merge(), which trims the table, stores it and emits changed(). A read carries the
 * ticket that was current when it began and compares it after each page, so a reset in between
 * leaves the new state untouched. The session is compared at the same point, which keeps one
 * account's lines out of another's table.
 */
#include "work/tasks/task_steps.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <exception>
#include <memory>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/numbers.h"
#include "core/run_records.h"
#include "net/api.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto storeKey = "qv.tasksteps.lines";
constexpr qsizetype keptSteps = 300;
constexpr double stepsPollEvery = 20;

} // namespace

TaskSteps &TaskSteps::shared()
{
    static TaskSteps *store = new TaskSteps(); // lives as long as the process
    return *store;
}

TaskSteps::TaskSteps()
{
    // Stored bytes that do not decode, or none at all, start the store with an empty table.
    m_lines = decode(Defaults::value(QString::fromLatin1(storeKey)).toByteArray()).value_or(Table {});
}

void TaskSteps::resetForTesting()
{
    TaskSteps &store = shared();
    // Tickets are outdated first: a loop or read still suspended then ends without merging and
    // without clearing flags that a newer one may own.
    store.m_resets.drop();
    store.m_watchers.clear();
    store.m_recheckedEnded.clear();
    store.m_recheckingPaths.clear();
    store.m_polling = false;
    store.m_lines = decode(Defaults::value(QString::fromLatin1(storeKey)).toByteArray()).value_or(Table {});
}

std::optional<TaskSteps::Line> TaskSteps::line(std::optional<qint64> number, const QString &run) const
{
    if (number && *number > 0) {
        const auto numbered = m_lines.constFind(u"p-"_s + QString::number(*number));
        if (numbered != m_lines.cend())
            return *numbered;
    }
    const auto unnumbered = m_lines.constFind(u"w-"_s + run);
    if (unnumbered != m_lines.cend())
        return *unnumbered;
    return std::nullopt;
}

void TaskSteps::watch(const QString &path)
{
    // Counted before the loop starts, because poll() runs at once up to its first suspension and
    // would end on an empty m_watchers. A path added while the loop sleeps is read at its next
    // pass.
    ++m_watchers[path];
    if (m_polling)
        return;
    m_polling = true;
    QCoro::connect(poll(m_resets.current()), this, [] {});
}

void TaskSteps::unwatch(const QString &path)
{
    const auto found = m_watchers.find(path);
    if (found == m_watchers.end())
        return;
    // Two watchers of one page count 2, and the second unwatch removes it. The loop is not stopped
    // here: it finds m_watchers empty after its sleep, and a watch() before that simply keeps it
    // going.
    if (--*found <= 0)
        m_watchers.erase(found);
}

QCoro::Task<> TaskSteps::poll(NewestStamp::Ticket generation)
{
    // The store lives for the process: only a reset (tests) or the last unwatch ends the loop.
    while (m_resets.isNewest(generation) && !m_watchers.isEmpty()) {
        co_await read(m_watchers.keys(), generation);
        if (!m_resets.isNewest(generation))
            co_return;
        co_await Clock::shared().sleep(stepsPollEvery);
    }
    // After a reset the flag may already belong to a new loop, so an outdated one leaves it alone.
    if (m_resets.isNewest(generation))
        m_polling = false;
}

void TaskSteps::settle(const QString &path, std::function<void()> done)
{
    // A failed page read is caught inside read(), which then finishes normally, so `done` runs
    // after a failure too.
    QCoro::connect(read({path}, m_resets.current()), this, [done = std::move(done)] {
        if (done)
            done();
    });
}

void TaskSteps::recheckEnded(const QString &path, std::optional<qint64> number, const QString &run)
{
    const std::optional<Line> known = line(number, run);
    if (known && known->done >= known->total)
        return;
    const QString numbered = number && *number > 0 ? u"p-"_s + QString::number(*number) : QString();
    // The number's key is taken when it holds a line or when neither key does. With number 7 and a
    // line only under "w-ab", the recheck is recorded under "w-ab", the line that line() returned.
    const bool byNumber = !numbered.isEmpty() && (!known || m_lines.contains(numbered));
    const QString key = byNumber ? numbered : u"w-"_s + run;
    if (m_recheckedEnded.contains(key))
        return;
    // Recorded before the read, so a failed read counts as this key's one recheck as well.
    m_recheckedEnded.insert(key);
    if (m_recheckingPaths.contains(path))
        return; // the read under way brings this line too
    m_recheckingPaths.insert(path);
    const NewestStamp::Ticket generation = m_resets.current();
    QCoro::connect(read({path}, generation), this, [this, path, generation] {
        if (m_resets.isNewest(generation))
            m_recheckingPaths.remove(path);
    });
}

// The paths are taken by value: the coroutine outlives the caller's argument once it suspends.
QCoro::Task<> TaskSteps::read(QList<QString> paths, NewestStamp::Ticket generation)
{
    // Taken before the first suspension, as the session every page is compared with afterwards.
    const QString user = SessionLink::shared().currentUser();
    const QString cookie = SessionLink::shared().currentCookie();
    Table batch;
    for (const QString &path : paths) {
        std::shared_ptr<const TasksFeed> page;
        try {
            page = (co_await API::page<TasksFeed>(path)).value;
        } catch (const std::exception &) {
            co_return; // nothing of a failed refresh is kept, not even the pages before it
        }
        // A page read for a session that has ended since (a sign-out, another account) is not a
        // line of the session now; nor of a store reset meanwhile.
        if (!SessionLink::shared().signedInAs(user, cookie) || !m_resets.isNewest(generation))
            co_return;
        if (!page)
            continue;
        for (const Run &run : page->tasks) {
            if (!run.tracker || !run.tracker->total || *run.tracker->total <= 0)
                continue;
            // The run's id is the table key as it stands; line() finds it only in the form "p-7"
            // or "w-ab".
            batch.insert(run.id,
                {run.tracker->done.value_or(0), *run.tracker->total,
                    run.tracker->current.value_or(QString())});
        }
    }
    merge(batch);
}

void TaskSteps::note(const QString &key, const QList<TaskStep> &steps)
{
    if (steps.isEmpty())
        return;
    Line line;
    line.total = steps.size();
    // Steps that are done, active and to do give 1 of 3 with the second one's text; of several
    // active steps the first names the line.
    for (const TaskStep &step : steps) {
        if (step.done())
            ++line.done;
        if (step.active() && line.current.isEmpty())
            line.current = step.text;
    }
    merge({{key, line}});
}

void TaskSteps::merge(const Table &batch)
{
    Table merged = m_lines;
    for (auto it = batch.cbegin(); it != batch.cend(); ++it)
        merged.insert(it.key(), it.value());
    // With 298 lines and 5 new keys the table reaches 303, and three lines outside the batch go,
    // in hash order and not by age. A batch of 310 pushes out all the others and stays whole.
    if (merged.size() > keptSteps) {
        for (auto it = merged.begin(); it != merged.end() && merged.size() > keptSteps;) {
            if (batch.contains(it.key()))
                ++it;
            else
                it = merged.erase(it);
        }
    }
    // A poll that brings nothing new ends here, without a write or a signal.
    if (merged == m_lines)
        return;
    m_lines = std::move(merged);
    Defaults::set(QString::fromLatin1(storeKey), encode(m_lines));
    Q_EMIT changed();
}

void TaskSteps::forget()
{
    // Removed ahead of the early return, so the stored copy goes even when no line is in memory.
    Defaults::remove(QString::fromLatin1(storeKey));
    m_recheckedEnded.clear(); // another account's tasks under the same keys
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    Q_EMIT changed();
}

QByteArray TaskSteps::encode(const Table &table)
{
    QJsonObject object;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        object.insert(it.key(),
            QJsonObject {{u"done"_s, it->done}, {u"total"_s, it->total}, {u"current"_s, it->current}});
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// All or nothing: one member without a text "current" discards the whole table. The member names
// must stay those encode() writes.
std::optional<TaskSteps::Table> TaskSteps::decode(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Table table;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        const QJsonObject line = it->toObject();
        const std::optional<qint64> done = Numbers::integerOf(line.value(u"done"_s));
        const std::optional<qint64> total = Numbers::integerOf(line.value(u"total"_s));
        const QJsonValue current = line.value(u"current"_s);
        if (!done || !total || !current.isString())
            return std::nullopt;
        table.insert(it.key(), {*done, *total, current.toString()});
    }
    return table;
}
