#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "kit/page_stack.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "work/detail/project_detail.h"
#include "work/records/project_records.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"
#include "bench/project_pages.h"

using namespace Qt::StringLiterals;

namespace project_detail_bench {

namespace {

constexpr qint64 benchProject = 7;

// A projects row tapped for a project the memo already holds (200 actions, 100 files, 100
// updates): from the push of its page to the first paint of its content.
void BM_ProjectDetailFromMemoToPaint(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    BenchService service;
    const QString path = ProjectDetail::path(benchProject);
    const QByteArray page = projectPage(int(benchProject), 200, 100, 100);
    service.with([&](Standin &standin) { standin.setPage(path, page); });
    QObject anchor;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    ProjectCache::clear();
    ProjectCache::write(page, path, u"demo"_s);
    bool primed = false;
    QCoro::connect(ProjectCache::prime(path, Decoder::of<ProjectResponse>(), u"demo"_s), &anchor,
        [&] { primed = true; });
    if (!waitFor([&] { return primed; })
        || !ProjectCache::remembered(path, u"demo"_s, Decoder::of<ProjectResponse>())) {
        state.SkipWithError("the memo does not hold the project");
        return;
    }

    double slowest = 0;
    for (auto _ : state) {
        const auto seconds = secondsToPaint({900, 1100}, u"project.content"_s,
            [](QWidget *root) { ProjectDetail::push(root, benchProject, u"Kitchen renovation"_s); });
        if (!seconds) {
            state.SkipWithError("the project page never painted its content");
            break;
        }
        slowest = std::max(slowest, *seconds);
        state.SetIterationTime(*seconds);
    }
    std::cout << "project page from the memo (200 actions, 100 files, 100 updates): slowest first paint "
              << int(slowest * 1000) << " ms\n";
    Session::resetForTesting();
    AppPaths::setDataForTesting({});
}
BENCHMARK(BM_ProjectDetailFromMemoToPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

} // namespace

} // namespace project_detail_bench
