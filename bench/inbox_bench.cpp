#include <QFileInfo>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <ctime>
#include <iostream>
#include <memory>
#include <optional>

#include "app/shell_hooks.h"
#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"
#include "core/app_paths.h"
#include "core/defaults.h"
#include "inbox/updates_inbox.h"
#include "inbox/updates_view.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "standin/inbox_routes.h"
#include "work/records/project_app_records.h"

using namespace Qt::StringLiterals;

namespace inbox_bench {

namespace {

// Processor time of the calling thread alone: time it spends blocked or asleep does not count,
// unlike the wall clock.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The inbox and the page cache of "demo" against the bench's stand-in, settings in a file of
// their own.
struct UpdatesBench
{
    // Declared first and so destroyed last: the folder outlasts the service and the settings file
    // inside it.
    QTemporaryDir data;
    QString settings;
    // Optional so that the constructor can start it after the paths are set, and the destructor
    // can stop it before the cache is cleared.
    std::optional<BenchService> service;

    UpdatesBench()
    {
        AppPaths::setDataForTesting(data.path());
        settings = data.path() + u"/defaults.ini"_s;
        Defaults::useFileForTesting(settings);
        ProjectCache::clear();
        UpdatesInbox::shared().resetForTesting();
        service.emplace();
    }
    ~UpdatesBench()
    {
        UpdatesInbox::shared().resetForTesting();
        service.reset();
        ProjectCache::clear();
        Defaults::useFileForTesting({});
    }
};

// From choosing Updates in the sidebar (everything marked read, the inbox refreshing) to the
// first paint of the newest row, drawn from the first page in memory while the service holds its
// answer back.
void BM_UpdatesChosenToPaintedRows(benchmark::State &state)
{
    UpdatesBench bench;
    QObject anchor;
    bool primed = false;
    // Puts the first page in the cache, so that each timed pass has rows to draw before the
    // service answers.
    QCoro::connect(API::page(UpdatesView::path(u"automations"_s, {}, 0), Decoder::of<UpdatesResponse>()),
        &anchor, [&](const API::Page &) { primed = true; });
    if (!waitFor([&] { return primed; })) {
        state.SkipWithError("the first page did not arrive");
        return;
    }
    // Set only after the priming request has ended, which would otherwise be held back too.
    bench.service->with([](Standin &standin) { standin.delay(u"webapi/updates"_s, 2000); });
    ShellHooks::shared().updatesPicked = [] { UpdatesInbox::shared().markAllRead(); };

    std::vector<double> times;
    for (auto _ : state) {
        const std::optional<double> seconds
            = secondsToPaint({560, 1100}, u"updates.row.70"_s, [](QWidget *root) {
                  ShellHooks::shared().updatesPicked();
                  auto *page = new PageStack(new UpdatesView, UpdatesView::title(), u"updates"_s, root);
                  // A widget takes only one layout, so one that the root already has is reused.
                  QLayout *column = root->layout() ? root->layout() : new QVBoxLayout(root);
                  column->addWidget(page);
                  page->show();
              });
        if (!seconds) {
            state.SkipWithError("no row painted");
            break;
        }
        // The library counts only this figure, in seconds, so making and removing the window stays
        // out of it; the list keeps milliseconds (0.012 s becomes 12).
        state.SetIterationTime(*seconds);
        times.push_back(*seconds * 1000);
    }
    // Also reached after a failed pass, as `break` leaves only the loop. The hooks are shared and
    // would otherwise keep this function for later benchmarks.
    ShellHooks::shared().updatesPicked = {};
    bench.service->with([](Standin &standin) { standin.clearScripts(); });
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::cout << "Updates chosen to painted rows from the cached page: median " << median(times)
                  << " ms, worst " << times.back() << " ms over " << times.size() << " runs\n";
    }
}
BENCHMARK(BM_UpdatesChosenToPaintedRows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

// A user's first full refresh over 5,000 reports: every page of 200, the sets stored.
void BM_FirstInboxRefreshOf5000(benchmark::State &state)
{
    constexpr int reports = 5000;
    for (auto _ : state) {
        state.PauseTiming();
        UpdatesBench bench;
        bench.service->with([](Standin &standin) { standin::fillInboxReports(standin, reports); });
        state.ResumeTiming();

        const double cpuFrom = threadSeconds();
        QElapsedTimer wall;
        wall.start();
        QObject anchor;
        // Empty while the refresh runs, then its result, so a failed refresh is told apart from
        // one that has not ended.
        std::optional<bool> done;
        QCoro::connect(UpdatesInbox::shared().refresh(), &anchor, [&](bool ok) { done = ok; });
        if (!waitFor([&] { return done.has_value(); }, 60000) || !*done) {
            state.SkipWithError("the refresh failed");
            break;
        }
        // Read before the counting below, so that neither clock includes it. It does include the
        // turns waitFor makes of the event loop.
        const double cpu = threadSeconds() - cpuFrom;
        const qint64 ms = wall.elapsed();

        state.PauseTiming();
        int requests = 0;
        // At 200 reports a page, 5,000 fill 25 pages: the number to compare this count with.
        bench.service->with([&](Standin &standin) { requests = standin.count(u"webapi/updates"_s); });
        Defaults::useFileForTesting(bench.settings); // written out as the next start reads it
        const QString knownKey = UpdatesInbox::knownKey(u"demo"_s);
        // Separators count as well: three entries of 10 characters give 3 × 10 + 2 × 2 = 34.
        const qsizetype stored = Defaults::value(knownKey).toStringList().join(u", "_s).size();
        const qint64 file = QFileInfo(bench.settings).size();
        const qsizetype known = UpdatesInbox::shared().known().size();
        state.counters["requests"] = requests;
        state.counters["cpu_ms"] = cpu * 1000;
        state.counters["known"] = double(known);
        state.counters["settings_bytes"] = double(file);
        std::cout << "first inbox refresh over " << reports << " reports: " << requests << " requests, " << ms
                  << " ms, " << cpu * 1000 << " ms main-thread CPU, " << known << " known, known set "
                  << stored << " characters stored, settings file " << file << " bytes\n";
        // The next pass starts with PauseTiming, which expects a running timer.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstInboxRefreshOf5000)->Unit(benchmark::kMillisecond)->Iterations(runs(3));

} // namespace

} // namespace inbox_bench
