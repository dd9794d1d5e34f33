#include "system/calls/calls_record.h"
#include "fuzz_records.h"

// The calls page's reply: the calls and the dialer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<CallsPayload, CallsPayload::Row, CallsPayload::Dialer>(data, size);
    return 0;
}
