/*
 * Times two drawings of the Center screens: the page shown again from cached insights, and a
 * repair sheet taking in a poll's new log lines. The first loads the page once untimed to fill the
 * cache and then times a new view per round; the second gives a new sheet its long log untimed and
 * times only the update and the repaint. Both report the median of their rounds in milliseconds.
 */
#include <QElapsedTimer>
#include <QPixmap>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "center/center_repair.h"
#include "center/center_view.h"

using namespace Qt::StringLiterals;

namespace center_bench {

namespace {

// The Center page shown again once its insights page is on the device: the memo fills it
// before any reply.
void BM_CenterFirstPaintFromCache(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    {
        // The block ends this view before the timed rounds, so they find what it loaded but not
        // the view itself.
        OverviewView warm;
        warm.resize(720, 1400);
        warm.show();
        if (!waitFor([&warm] { return warm.feed().value() != nullptr; }, 20000)) {
            state.SkipWithError("the insights did not load");
            return;
        }
    }
    std::vector<double> times;
    // Outlives the loop for two uses: telling whether the last round loaded, and printing its
    // paint and stall. Those two figures are therefore the last round's, while the shown time is a
    // median.
    FirstShowing last;
    for (auto _ : state) {
        OverviewView page;
        page.resize(720, 1400);
        last = timeFirstShowing(page, [&page] { return page.feed().value() != nullptr; });
        if (!last.loaded) {
            state.SkipWithError("the insights did not load");
            break;
        }
        times.push_back(last.shown);
        state.SetIterationTime(last.shown / 1000);
    }
    // A failed round adds no time, so the list may be empty here and must not be summarised.
    if (!last.loaded)
        return;
    std::sort(times.begin(), times.end());
    state.counters["shown_ms"] = median(times);
    std::cout << "Center page first paint from the cached insights page: median " << median(times)
              << " ms (paint " << last.paint << " ms, longest main-thread turn " << last.stall
              << " ms; target under 100 ms)\n";
}
BENCHMARK(BM_CenterFirstPaintFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// One poll that adds 100 lines to a repair sheet already holding 10,000, up to the repaint.
void BM_CenterRepairPollAppends(benchmark::State &state)
{
    RepairJob job;
    job.status = u"running"_s;
    job.command = u"qv-repair --layer memory"_s;
    for (int i = 0; i < 10000; ++i)
        job.log.append({QString::number(i), u"step %1: checked the index shard"_s.arg(i)});
    std::vector<double> times;
    for (auto _ : state) {
        // Never shown, so no run starts: the figure is the drawing of one poll's answer.
        RepairSheet sheet(RepairTarget {u"memory"_s, u"Memory index"_s, QString()});
        sheet.resize(520, 560);
        sheet.setJob(job);
        sheet.ensurePolished();
        QCoreApplication::processEvents();
        // Copying the job and adding the lines comes before the clock. `job` itself stays at
        // 10,000 lines, so each round goes from 10,000 to 10,100, and the "n" before the new ids
        // keeps "n5" apart from the old "5".
        RepairJob next = job;
        for (int i = 0; i < 100; ++i)
            next.log.append({u"n"_s + QString::number(i), u"new line %1"_s.arg(i)});
        QElapsedTimer clock;
        clock.start();
        sheet.setJob(std::move(next));
        const QPixmap painted = sheet.grab();
        benchmark::DoNotOptimize(painted);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    // Sorting also puts the slowest round last, where the printed worst is read.
    std::sort(times.begin(), times.end());
    state.counters["poll_ms"] = median(times);
    std::cout << "Repair sheet poll adding 100 lines to 10,000: median " << median(times)
              << " ms on the main thread (worst " << times.back() << " ms; target under 16 ms)\n";
}
BENCHMARK(BM_CenterRepairPollAppends)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace center_bench
