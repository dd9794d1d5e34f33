#include "core/health_view.h"
#include "fuzz_check.h"
#include "fuzz_records.h"

// The health summary, as the health page, the disconnect reply and a project app's page carry
// it; a summary that decodes is equal to itself and hashes alike each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> root = decodeAsEach<HealthView::Wire, HealthView, HealthView::Window,
        HealthView::Activity, HealthView::Workout>(data, size);
    if (!root)
        return 0;
    try {
        const auto view = root->as<HealthView>();
        if (!(view == view) || qHash(view) != qHash(HealthView(view)))
            fuzzFail("health_summary", "a summary differs from its copy");
    } catch (const Decode::Error &error) {
        (void)Decode::describe(error);
    }
    return 0;
}
