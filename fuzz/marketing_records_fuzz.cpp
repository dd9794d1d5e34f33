#include "system/marketing/marketing_device.h"
#include "system/marketing/marketing_records.h"
#include "system/marketing/marketing_session.h"
#include "fuzz_records.h"

// The marketing pages' replies: the overview, a platform, an automation, a session, a device.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<MarketingOverview, MarketingOverview::Platform, MarketingPlatform, MarketingAutomation,
        MarketingSession, MarketingDevice, MarketingDevicePage>(data, size);
    return 0;
}
