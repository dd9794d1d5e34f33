/*
 * Keeps added and removed workouts in one append-only log; an anchor is a position in it, so a
 * query resumes where an earlier page stopped. Samples are held apart by metric and combined on
 * request. Changes reach observers only through notify().
 */
#include "platform/health_store_fake.h"

#include <QMap>

#include <stdexcept>

namespace health {

void FakeStore::add(StoreWorkout workout)
{
    m_changes.append(Change {std::move(workout), {}});
}

void FakeStore::remove(const QString &uuid)
{
    m_changes.append(Change {std::nullopt, uuid});
}

void FakeStore::addSample(Metric metric, QDateTime at, double value)
{
    m_samples[int(metric)].append({std::move(at), value});
}

void FakeStore::notify()
{
    // Iterates over a copy, so an observer may register another during the call.
    const auto observers = m_observers;
    for (const auto &observer : observers)
        observer([this] { ++completions; });
}

QCoro::Task<> FakeStore::requestAccess()
{
    ++accessRequests;
    if (refuseAccess)
        throw std::runtime_error("access refused");
    co_return;
}

void FakeStore::observeWorkouts(std::function<void(std::function<void()>)> onChange)
{
    ++observers;
    m_observers.append(std::move(onChange));
}

bool FakeStore::readsAnchor(const QByteArray &anchor) const
{
    if (!anchor.startsWith("fake:"))
        return false;
    bool ok = false;
    const qint64 at = anchor.mid(5).toLongLong(&ok);
    // The end of the log counts: with 3 changes fake:3 is readable and fake:4 is not.
    return ok && at >= 0 && at <= m_changes.size();
}

QCoro::Task<StorePage> FakeStore::workouts(QDateTime from, std::optional<QByteArray> anchor, int limit)
{
    ++queries;
    queryStarts.append(from);
    queryAnchors.append(anchor);
    if (queries == failQueryAt)
        throw std::runtime_error("query failed");
    qsizetype at = 0;
    if (anchor && readsAnchor(*anchor))
        at = anchor->mid(5).toLongLong();
    StorePage page;
    int taken = 0;
    // Skipped workouts advance `at` but not `taken`. With limit 2 and a log of old, new, deletion,
    // new, the page holds one workout and one deletion, and its anchor is fake:3.
    while (at < m_changes.size() && taken < limit) {
        const Change &change = m_changes.at(at++);
        if (change.added) {
            if (change.added->end < from && change.added->start < from)
                continue;
            page.added.append(*change.added);
        } else {
            page.deleted.append(change.deleted);
        }
        ++taken;
    }
    page.newAnchor = "fake:" + QByteArray::number(at);
    co_return page;
}

QCoro::Task<QList<DayStatistic>> FakeStore::daily(Metric metric, QDateTime from)
{
    if (failingMetrics.contains(metric))
        throw std::runtime_error("statistics failed");
    QMap<QDate, std::pair<double, int>> days;
    for (const auto &[at, value] : m_samples.value(int(metric))) {
        if (at < from)
            continue;
        auto &slot = days[at.toLocalTime().date()];
        slot.first += value;
        ++slot.second;
    }
    QList<DayStatistic> out;
    for (auto it = days.begin(); it != days.end(); ++it) {
        // Samples of 50 and 60 on one day give 55 for RestingHr and 110 otherwise; a day exists
        // only once it has a sample, so the divisor is never zero.
        const double value = metric == Metric::RestingHr ? it->first / it->second : it->first;
        out.append(DayStatistic {it.key().startOfDay(), value});
    }
    co_return out;
}

} // namespace health
