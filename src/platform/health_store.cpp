/*
 * Answers store() with one shared object that has no data, unless a test has installed a store.
 * The installed pointer is looked up on each call and not owned here, so it must stay valid until
 * it is replaced or reset.
 */
#include "platform/health_store.h"

#include <stdexcept>

namespace {

// The desktop has no health data store.
class NoStore : public health::Store
{
public:
    bool available() const override { return false; }
    QCoro::Task<> requestAccess() override
    {
        throw std::runtime_error("Health data is not available on this device");
        // Never reached, but it makes the function a coroutine, so the exception surfaces where
        // the task is awaited.
        co_return;
    }
    void observeWorkouts(std::function<void(std::function<void()>)>) override { }
    void enableBackgroundDelivery() override { }
    void disableBackgroundDelivery() override { }
    bool readsAnchor(const QByteArray &) const override { return false; }
    QCoro::Task<health::StorePage> workouts(QDateTime, std::optional<QByteArray>, int) override
    {
        co_return health::StorePage {};
    }
    QCoro::Task<QList<health::DayStatistic>> daily(health::Metric, QDateTime) override { co_return {}; }
};

health::Store *&installedStore()
{
    static health::Store *store = nullptr;
    return store;
}

} // namespace

namespace health {

Store &store()
{
    static NoStore none;
    if (Store *store = installedStore())
        return *store;
    return none;
}

void setStoreForTesting(Store *store)
{
    installedStore() = store;
}

} // namespace health
