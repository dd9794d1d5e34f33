#include "platform/location.h"

#include <QPointer>

namespace {

// This desktop has no position service we may use, so access reads as restricted: a caller
// gives up at once instead of waiting for a position that cannot come.
class NoLocation final : public LocationSource
{
public:
    Authorization authorization() const override { return Authorization::Restricted; }
    void requestWhenInUse() override { }
    void requestLocation() override
    {
        // Someone who asks regardless hears the failure rather than waiting out a time limit.
        Q_EMIT failed(false);
    }
};

QPointer<LocationSource> &replacement()
{
    static QPointer<LocationSource> source;
    return source;
}

} // namespace

LocationSource &LocationSource::shared()
{
    if (LocationSource *source = replacement())
        return *source;
    static NoLocation *system = new NoLocation; // lives to the end of the process
    return *system;
}

void LocationSource::setSharedForTesting(LocationSource *source)
{
    replacement() = source;
}
