/*
 * Answers with the system's region and time zone, unless a test has pinned a region.
 */
#include "core/device_region.h"

#include <QMutex>

namespace DeviceRegion {

namespace {

struct PinnedRegion
{
    // Guards forTesting, which one thread may replace while another copies it.
    QMutex mutex;
    std::optional<QLocale> forTesting;
};

PinnedRegion &pinnedRegion()
{
    static PinnedRegion pinned;
    return pinned;
}

} // namespace

QLocale locale()
{
    PinnedRegion &pinned = pinnedRegion();
    {
        QMutexLocker lock(&pinned.mutex);
        if (pinned.forTesting)
            return *pinned.forTesting;
    }
    // Reached with the lock already released, so it covers just the pinned value.
    return QLocale::system();
}

QTimeZone zone()
{
    return QTimeZone::systemTimeZone();
}

void setLocaleForTesting(std::optional<QLocale> region)
{
    PinnedRegion &pinned = pinnedRegion();
    QMutexLocker lock(&pinned.mutex);
    pinned.forTesting = std::move(region);
}

} // namespace DeviceRegion
