#include "core/connection_records.h"
#include "connect/accounts/account_records.h"
#include "connect/apps/connect_records.h"
#include "connect/automations/automation_records.h"
#include "connect/machines/machine_detail.h"
#include "fuzz_records.h"

// The replies of the machines, a machine, the connected apps and their catalogue, the connect
// sheet, the automations and the Codex pool.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<FleetFeed, MachineDetail, ConnectionsWire, CatalogPage, ConnectRequirements,
        ConnectReply, AutomationsFeed, AutomationsArchive, CodexPool>(data, size);
    return 0;
}
