/*
 * Measures the voice agent page in two situations: being shown when its data is already cached,
 * and polling a long list of calls that stays the same. Both sign in to the bench service first
 * and skip with an error if that fails. Each round gives the benchmark library its elapsed time
 * and separately collects the longest main-thread turn, which shows whether the interface would
 * have stuttered. Summaries go to standard output, where the target is printed but not enforced.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "kit/page_stack.h"
#include "system/calls/voice_agent_chat.h"
#include "system/calls/voice_agent_view.h"

using namespace Qt::StringLiterals;

namespace calls_agent_bench {

namespace {

// From choosing the page to the form and the agent's chat painted; the first showing fills the
// page cache and the chat's memory, the timed ones find both there.
void BM_VoiceAgentFirstShowing(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        return;
    }
    // Builds a new page and stack on each call, so what carries over between showings is the
    // cached data and not the widgets. The page counts as loaded once its chat exists and is
    // visible.
    const auto showOnce = [] {
        auto *page = new VoiceAgentView;
        PageStack stack(page, u"Mobile Voice Agent"_s, u"agent"_s);
        stack.resize(900, 1000);
        const FirstShowing shown
            = timeFirstShowing(stack, [page] { return page->chat() && page->chat()->isVisible(); });
        return shown;
    };
    if (!showOnce().loaded) {
        state.SkipWithError("the agent's chat did not show");
        return;
    }
    std::vector<double> totals;
    std::vector<double> stalls;
    for (auto _ : state) {
        const FirstShowing shown = showOnce();
        if (!shown.loaded) {
            state.SkipWithError("the agent's chat did not show");
            return;
        }
        totals.push_back(shown.shown);
        stalls.push_back(shown.stall);
        // `shown` is in milliseconds and the library wants seconds: 240 becomes 0.24.
        state.SetIterationTime(shown.shown / 1000);
    }
    state.counters["median_ms"] = median(totals);
    // `max_element` needs a non-empty list. A failed showing returns from inside the loop, so here
    // `totals` has one entry per iteration.
    std::cout << "Voice agent page, chat cached, choice to form and chat painted: median " << median(totals)
              << " ms, worst " << *std::max_element(totals.begin(), totals.end())
              << " ms (target 500 ms); longest main-thread turn median " << median(stalls) << " ms\n";
}
BENCHMARK(BM_VoiceAgentFirstShowing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(6));

// The page's 4 s poll of a 2,000-row calls page that has not changed: a 304 and nothing rebuilt.
void BM_VoiceAgentPollUnchanged(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        return;
    }
    QJsonArray calls;
    // Row 7, for example, has the id c7, the direction "agent" and 7 seconds; even rows are
    // outgoing.
    for (int i = 0; i < 2000; ++i)
        calls.append(
            QJsonObject {{u"id"_s, u"c%1"_s.arg(i)}, {u"direction"_s, i % 2 ? u"agent"_s : u"outgoing"_s},
                {u"other"_s, u"+97250%1"_s.arg(1000000 + i)}, {u"seconds"_s, i},
                {u"summary"_s, u"Done as asked."_s}});
    const QByteArray body = QJsonDocument(QJsonObject {{u"calls"_s, calls}, {u"agent_project_id"_s, 12}})
                                .toJson(QJsonDocument::Compact);
    // Set before the page exists, so its first load already gets these rows, and the body stays
    // the same for each poll after it.
    bench.service->with([&](Standin &s) { s.setPage(u"webapi/calls"_s, body); });
    auto *page = new VoiceAgentView;
    PageStack stack(page, u"Mobile Voice Agent"_s, u"agent"_s);
    stack.resize(900, 1000);
    stack.show();
    waitFor([&] { return page->chat() != nullptr; }, 10000);
    int told = 0;
    // Connected only after the chat has appeared, so changes signalled before that are not
    // counted.
    QObject::connect(&page->feed(), &FeedBase::changed, &stack, [&told] { ++told; });
    // The page exposes its feed as const. The cast lets the loop call `load()` itself instead of
    // waiting for the page's timer.
    auto &feed = const_cast<Feed<CallsPayload> &>(page->feed());
    std::vector<double> stalls;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const StallWatch watch;
        bool done = false;
        // `load()` is asynchronous: its completion sets `done`, and `waitFor` keeps the event loop
        // turning meanwhile.
        QCoro::connect(feed.load(), &stack, [&done] { done = true; });
        waitFor([&] { return done; });
        // The stall covers main-thread work only, while the iteration time below also includes
        // waiting for the service's answer.
        stalls.push_back(double(watch.longest()));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    // A count of 0 means that no poll made the feed signal a change.
    std::cout << "Voice agent poll of 2,000 rows answered 304: longest main-thread turn median "
              << median(stalls) << " ms; the page was told of a change " << told << " times in "
              << stalls.size() << " polls\n";
}
BENCHMARK(BM_VoiceAgentPollUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(12));

} // namespace

} // namespace calls_agent_bench
