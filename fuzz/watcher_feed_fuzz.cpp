#include "watcher/records/cyber_records.h"
#include "fuzz_records.h"

// The security watcher's feed and its parts: the machines, their checks, findings and rules, the
// guard, and the answers of an action and a fix.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<CyberFeed, CyberMachine, CyberServerRun, CyberCheck, CyberFinding, CyberVitals,
        CyberBusy, CyberRule, CyberGuard, CyberActionRun, CyberActionResult, CyberFixResult, CyberTreatment,
        CyberOption>(data, size);
    return 0;
}
