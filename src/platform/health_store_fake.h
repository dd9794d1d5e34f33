#pragma once

#include <QHash>

#include "platform/health_store.h"

namespace health {

// An in-memory store for tests and benchmarks: workouts and deletions in the order they were
// made (an anchor is the count of changes seen), samples per metric bucketed by local day,
// change notices delivered on request, and failures to throw.
class FakeStore : public Store
{
public:
    bool isAvailable = true;
    bool refuseAccess = false;
    int accessRequests = 0;
    int observers = 0;
    int deliveryOn = 0;
    int deliveryOff = 0;
    int failQueryAt = -1; // the n-th workout query (from 1) throws
    QList<Metric> failingMetrics;
    int queries = 0;
    QList<QDateTime> queryStarts;
    QList<std::optional<QByteArray>> queryAnchors;

    void add(StoreWorkout workout);
    void remove(const QString &uuid);
    void addSample(Metric metric, QDateTime at, double value);
    // Calls every observer as the store would on a change; `done` counts completions.
    void notify();
    int completions = 0;

    bool available() const override { return isAvailable; }
    QCoro::Task<> requestAccess() override;
    void observeWorkouts(std::function<void(std::function<void()>)> onChange) override;
    void enableBackgroundDelivery() override { ++deliveryOn; }
    void disableBackgroundDelivery() override { ++deliveryOff; }
    bool readsAnchor(const QByteArray &anchor) const override;
    QCoro::Task<StorePage> workouts(QDateTime from, std::optional<QByteArray> anchor, int limit) override;
    QCoro::Task<QList<DayStatistic>> daily(Metric metric, QDateTime from) override;

private:
    struct Change
    {
        std::optional<StoreWorkout> added;
        QString deleted;
    };
    QList<Change> m_changes;
    QHash<int, QList<std::pair<QDateTime, double>>> m_samples;
    QList<std::function<void(std::function<void()>)>> m_observers;
};

} // namespace health
