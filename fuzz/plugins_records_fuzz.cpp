#include "plugins/builds/build_log.h"
#include "plugins/records/plugin_records.h"
#include "fuzz_records.h"

// The replies of the plugins hub (plugins, meters, runs, seats, watchers) and the build log.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<PluginsPayload, BuildLogPayload>(data, size);
    return 0;
}
