#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "work/projects/project_warm.h"
#include "bench/bench_service.h"
#include "bench/project_pages.h"

using namespace Qt::StringLiterals;

namespace project_warm_bench {

namespace {

// The list, the served pages and the read-back all run from id 1 to this number.
constexpr int projectCount = 100;

QByteArray listPage()
{
    QJsonArray projects, archived;
    for (int id = 1; id <= projectCount; ++id) {
        // Every tenth project is archived, 10 of the 100, and projectPage marks the same ones.
        const QJsonObject row {{u"id"_s, id}, {u"workspace_id"_s, 1},
            {u"title"_s, u"Kitchen renovation %1 — שיפוץ מטבח"_s.arg(id)},
            {u"status"_s, id % 10 ? u"active"_s : u"archived"_s}};
        (id % 10 ? projects : archived).append(row);
    }
    return QJsonDocument(
        QJsonObject {{u"projects"_s, projects}, {u"archived"_s, archived},
            {u"workspaces"_s, QJsonArray {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Home"_s}}}},
            {u"invites"_s, QJsonArray {}}})
        .toJson(QJsonDocument::Compact);
}

// A warm-up of 100 projects against the stand-in on its own thread, from the window becoming
// active until the last page is stored. Counted: the whole run (its 4 s wait takes 4 ms here)
// and the longest single turn of the main thread's event loop meanwhile.
void BM_ProjectWarmOf100(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    BenchService service;
    const QByteArray list = listPage();
    service.with([&list](Standin &standin) {
        standin.setPage(u"webapi/projects"_s, list);
        for (int id = 1; id <= projectCount; ++id)
            standin.setPage(u"webapi/projects/"_s + QString::number(id), projectPage(id, 40, 20, 30));
    });
    QObject anchor;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // Set only after sign-in, so a failed sign-in returns with the scale untouched.
    Clock::shared().setScale(0.001);

    qint64 total = 0;
    qint64 longest = 0;
    int stored = 0;
    for (auto _ : state) {
        // Each round must start cold; pages kept from the round before could spare it work and
        // would still be counted below.
        ProjectWarm::resetForTesting();
        ProjectCache::clear();
        bool done = false;
        QElapsedTimer run;
        run.start();
        const StallWatch stalls;
        QCoro::connect(ProjectWarm::run(u"demo"_s, true, {}), &anchor, [&] { done = true; });
        waitFor([&] { return done; }, 60000);
        total = run.elapsed();
        longest = stalls.longest();
    }
    // Adds 1 for each page found under the path it was served at and the user who signed in, so
    // 100 means none is absent.
    for (int id = 1; id <= projectCount; ++id)
        stored += ProjectCache::read(u"webapi/projects/"_s + QString::number(id), u"demo"_s).has_value();
    // The clock is shared by the process, so a scale left at 0.001 would carry over into the
    // benchmarks that follow.
    Clock::shared().setScale(1.0);
    state.counters["total_ms"] = double(total);
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["pages_stored"] = stored;
    std::cout << "prefetch of " << projectCount << " projects: " << total
              << " ms in all, longest main-thread stall " << longest << " ms, " << stored
              << " project pages stored\n";
    Session::resetForTesting();
}
BENCHMARK(BM_ProjectWarmOf100)->Unit(benchmark::kMillisecond)->Iterations(runs(1));

} // namespace

} // namespace project_warm_bench
