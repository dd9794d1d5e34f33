#include "system/alerts/alerts_record.h"
#include "fuzz_records.h"

// The alerts page's reply and its parts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<AlertsPayload, AlertsPayload::Config, AlertsPayload::Alert, AlertsPayload::Hook,
        AlertsPayload::Case, AlertsPayload::InboxTeam, AlertsPayload::Push>(data, size);
    return 0;
}
