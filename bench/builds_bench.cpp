#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/lang.h"
#include "plugins/builds/build_log_view.h"

using namespace Qt::StringLiterals;

namespace {

// Used both to build the reply and to tell when the page has loaded, so the two cannot drift
// apart.
constexpr int buildCount = 300;

QByteArray logBody()
{
    QJsonArray builds;
    // Counts down, so the newest build comes first. Build b has b % 7 changes: build 300 has six,
    // with task ids 3000 to 3005, and build 294 has none.
    for (int b = buildCount; b > 0; --b) {
        QJsonArray changes;
        for (int c = 0; c < b % 7; ++c)
            changes.append(QJsonObject {{u"task_id"_s, b * 10 + c},
                {u"headline"_s, u"Change %1 of build %2 with **some** words"_s.arg(c).arg(b)},
                {u"report"_s, u"## Report\n\n- one\n- two\n"_s}, {u"at"_s, 1'781'000'000.0 + b * 3600 + c}});
        QJsonObject entry {{u"build"_s, b}, {u"shipped_at"_s, 1'781'000'000.0 + b * 3600},
            {u"labels"_s, QJsonArray {u"label of build %1"_s.arg(b)}}};
        // A build without changes leaves the key out instead of sending an empty list, so the
        // decoding meets both forms.
        if (!changes.isEmpty())
            entry.insert(u"changes"_s, changes);
        builds.append(entry);
    }
    return QJsonDocument(QJsonObject {{u"builds"_s, builds}}).toJson(QJsonDocument::Compact);
}

// The log of 300 builds from its reply to its first layout: fetch, strict decoding, the rows,
// their layout and the first paint of the visible part.
void BM_BuildLogFirstLayout(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QByteArray body = logBody();
    bench.service->with([&body](Standin &standin) { standin.answer(u"webapi/builds"_s, 200, body); });
    double shown = 0;
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Started before the page is created, so its creation is watched too.
        const StallWatch stalls;
        QScrollArea window;
        auto *page = new BuildLogView;
        window.setWidget(page);
        window.setWidgetResizable(true);
        window.resize(520, 900);
        window.show();
        // The page fills as events are handled; if 300 entries are not there within 20 s, the
        // benchmark ends with an error and reports no figure for a half-loaded page.
        if (!waitFor([page] { return page->list()->entries().size() == buildCount; }, 20000)) {
            state.SkipWithError("the log did not load");
            return;
        }
        QCoreApplication::processEvents();
        // repaint paints at once, whereas update would only queue it, so the paint falls inside
        // the time read next.
        window.viewport()->repaint();
        // Overwritten each round, so the counter shows the last round's time, while `longest`
        // keeps the highest stall of all rounds.
        shown = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, double(stalls.longest()));
        state.SetIterationTime(shown / 1000);
    }
    state.counters["first_layout_ms"] = shown;
    state.counters["longest_turn_ms"] = longest;
    std::cout << buildCount << "-build log, reply to first layout and paint: " << shown
              << " ms, longest main-thread turn " << longest << " ms\n";
}
BENCHMARK(BM_BuildLogFirstLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

} // namespace
