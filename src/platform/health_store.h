#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

// What the Health link asks of the device's health data store: availability, read access, a
// workout observer, background delivery, anchored workout queries and per-day statistics.
// This desktop has no such store: `shared()` says unavailable and holds nothing. Tests install a
// store of their own. Queries and the access request may throw. Main thread.
namespace health {

struct StoreWorkout
{
    QString uuid; // upper-case hexadecimal with hyphens
    int type = 0; // the store's raw activity type
    QDateTime start;
    QDateTime end;
    double durationS = 0;
    std::optional<double> kcal;
    std::optional<double> walkingRunningM;
    std::optional<double> cyclingM;
    std::optional<double> swimmingM;
    std::optional<double> avgHr;
    std::optional<double> maxHr;
    QString source;
};

struct StorePage
{
    QList<StoreWorkout> added;
    QStringList deleted;
    QByteArray newAnchor; // opaque
};

enum class Metric { Steps, ActiveKcal, ExerciseMin, RestingHr };

// One day's statistic: the interval's start and its sum (or average for the resting heart rate).
struct DayStatistic
{
    QDateTime start;
    double value = 0;
};

class Store
{
public:
    virtual ~Store() = default;
    virtual bool available() const = 0;
    virtual QCoro::Task<> requestAccess() = 0;
    // `onChange` gets a completion to call once the change was handled.
    virtual void observeWorkouts(std::function<void(std::function<void()> done)> onChange) = 0;
    virtual void enableBackgroundDelivery() = 0;
    virtual void disableBackgroundDelivery() = 0;
    // Whether these stored bytes are an anchor this store can resume from.
    virtual bool readsAnchor(const QByteArray &anchor) const = 0;
    // Workouts reaching `from` or later, changed after `anchor` (all of them without one).
    virtual QCoro::Task<StorePage> workouts(QDateTime from, std::optional<QByteArray> anchor, int limit) = 0;
    // Statistics of one metric by local day from `from` on; days without a value are left out.
    virtual QCoro::Task<QList<DayStatistic>> daily(Metric metric, QDateTime from) = 0;
};

Store &store();
// Tests: this store in place of the device's (nullptr goes back to it).
void setStoreForTesting(Store *store);

} // namespace health
