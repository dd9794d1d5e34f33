#include "core/loop_text.h"
#include "decisions/records/fine_tunes_records.h"
#include "decisions/records/impact_records.h"
#include "decisions/records/local_model.h"
#include "decisions/records/loop_records.h"
#include "decisions/records/rux_manual_records.h"
#include "decisions/records/rux_performance.h"
#include "decisions/records/rux_records.h"
#include "decisions/records/rux_router_records.h"
#include "decisions/records/rux_store_records.h"
#include "fuzz_records.h"

namespace {

// What a system's row and its page write of its state, score and dates.
void describe(const LearningLoop &loop)
{
    (void)LoopText::state(loop.status);
    (void)LoopText::state(loop.phase);
    (void)LoopText::state(loop.improvement);
    (void)LoopText::score(loop.bestScore);
    (void)LoopText::date(loop.updatedAt);
    if (loop.title)
        (void)LoopText::autoDirection(*loop.title);
}

} // namespace

// The decision systems' replies: the list of systems with its summary and side records, one
// system's page, and the records of its impact, meter, performance, router, store, manual,
// fine-tunes and local models; and what the rows and the page write of each system listed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> root = decodeAsEach<LearningLoopsPayload, LearningLoopPayload, LearningLoop,
        LoopVersion, RuxImpact, RuxImpactBrief, RuxMeter, RuxSavings, RuxSystemAbout, RuxSwitchState,
        RuxImprovement, RuxConnection, RuxStat, RuxPerDays, RuxCostEstimate, RuxPerformance,
        RuxRouterPluginPayload, RuxStorePayload, RuxManualPayload, FineTunesPayload, LocalModel>(data, size);
    if (!root)
        return 0;
    try {
        const auto payload = root->as<LearningLoopsPayload>();
        for (const LearningLoop &loop : payload.loops)
            describe(loop);
        for (const auto *more : {&payload.codeSystems, &payload.system2Systems}) {
            if (*more) {
                for (const LearningLoop &loop : **more)
                    describe(loop);
            }
        }
    } catch (const Decode::Error &error) {
        (void)Decode::describe(error);
    }
    try {
        const auto page = root->as<LearningLoopPayload>();
        for (const LearningLoopPayload::Event &event : page.events) {
            (void)LoopText::state(event.phase);
            (void)LoopText::date(event.at);
            (void)LoopText::score(event.score);
        }
        for (const LearningLoopPayload::Version &version : page.versions) {
            (void)LoopText::score(version.score);
            (void)LoopText::date(version.createdAt);
        }
    } catch (const Decode::Error &error) {
        (void)Decode::describe(error);
    }
    return 0;
}
