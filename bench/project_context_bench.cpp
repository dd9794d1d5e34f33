/*
 * Compares the cost of polling a project's context when the answer stays the same with the cost
 * when every answer differs. Both benchmarks poll through a blocking helper that runs the event
 * loop until the asynchronous load finishes, and both count the change signals. The unchanged case
 * loads its page once before timing, while the changed case serves a new revision for each request
 * from the start.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "net/project_cache.h"
#include "work/files/project_context_state.h"
#include "bench/bench_service.h"
#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 project = 12;
constexpr int fileCount = 40;

// A context of 40 files (each with a detail and two limitations) and as many records, still
// being prepared; `revision` tells two bodies apart.
QByteArray contextPage(int revision)
{
    QJsonArray files;
    QJsonArray sources;
    // File ids run from 301 to 340, and each file's source repeats its id as "file-301" and so on.
    // Every third file is pending: 13 of the 40, leaving 27 ready.
    for (int i = 1; i <= fileCount; ++i) {
        files.append(QJsonObject {{u"id"_s, 300 + i}, {u"name"_s, u"scan-%1.pdf"_s.arg(i)},
            {u"status"_s, i % 3 == 0 ? u"pending"_s : u"ready"_s}, {u"detail"_s, u"Full text extracted."_s},
            {u"limitations"_s,
                QJsonArray {u"Text extracted from every page; page imagery requires visual examination."_s,
                    u"Handwriting is not read."_s}}});
        sources.append(
            QJsonObject {{u"id"_s, u"file-%1"_s.arg(300 + i)}, {u"name"_s, u"scan-%1.pdf"_s.arg(i)},
                {u"kind"_s, u"file"_s}, {u"status"_s, u"ready"_s}, {u"detail"_s, u"Full text extracted."_s}});
        sources.append(QJsonObject {{u"id"_s, u"note-%1"_s.arg(i)}, {u"name"_s, u"Decision %1"_s.arg(i)},
            {u"kind"_s, u"note"_s}, {u"status"_s, u"ready"_s},
            {u"detail"_s, u"Complete registered record."_s}});
    }
    // The totals here are literals that do not follow the file count. The 80 is 40 file sources
    // plus 40 notes, so it must be edited along with that constant.
    return QJsonDocument(
        QJsonObject {{u"counts"_s, QJsonObject {{u"sources"_s, 80}, {u"ready"_s, 54}}},
            {u"status"_s, u"preparing"_s}, {u"mode"_s, u"selected"_s},
            {u"summary"_s, u"Text prepared for 54 of 80 sources."_s},
            {u"revision"_s, QString::number(revision)}, {u"files"_s, files}, {u"sources"_s, sources}})
        .toJson(QJsonDocument::Compact);
}

// The cache is shared by the whole process, so it is cleared on the way in and out to keep one
// benchmark's page from answering another's poll.
struct ContextBench
{
    QTemporaryDir data;
    BenchService service;

    ContextBench()
    {
        AppPaths::setDataForTesting(data.path());
        ProjectCache::clear();
    }
    ~ContextBench() { ProjectCache::clear(); }

    // True means only that the load finished in time, not that it succeeded, so callers also look
    // at the context's error.
    static bool load(ProjectContextState &state)
    {
        bool done = false;
        QCoro::connect(state.loadContext(), &state, [&done] { done = true; });
        return waitFor([&] { return done; });
    }
};

// One 2 s poll of a context that has not changed: the request with the digest, the 304, the
// cached value reused, no change published.
void BM_ContextPollUnchanged(benchmark::State &state)
{
    ContextBench bench;
    const QByteArray page = contextPage(1);
    bench.service.with(
        [page](Standin &standin) { standin.setPage(ProjectContextState::path(project), page); });
    ProjectContextState context(project);
    // This untimed load gives the polls a value to be compared with.
    if (!ContextBench::load(context) || !context.context() || !context.contextError().isEmpty()) {
        state.SkipWithError("the first page did not arrive");
        return;
    }
    int changes = 0;
    // Connected after the first load, so that load's own change is not counted.
    QObject::connect(&context, &ProjectContextState::changed, &context, [&changes] { ++changes; });
    bool ok = true;
    // The load stands first in the condition so that polling goes on after a failure, while one
    // failure still keeps the result false.
    for (auto _ : state)
        ok = ContextBench::load(context) && ok;
    if (!ok || !context.contextError().isEmpty())
        state.SkipWithError("a poll failed");
    state.counters["changes"] = changes;
    std::cout << "unchanged context poll (304) of " << fileCount << " files and " << 2 * fileCount
              << " sources (" << page.size() << " bytes): " << changes << " changes published\n";
}
BENCHMARK(BM_ContextPollUnchanged)->Unit(benchmark::kMicrosecond)->Iterations(runs(200));

// The same poll when every answer is a new body, for comparison: transfer, decode and publish.
void BM_ContextPollChanged(benchmark::State &state)
{
    ContextBench bench;
    // Shared ownership lets the route's handler keep the counter. The first request gets revision
    // 0, the next 1, so no two bodies are equal.
    auto served = std::make_shared<std::atomic<int>>(0);
    bench.service.with([served](Standin &standin) {
        standin.route(ProjectContextState::path(project), [served](const Standin::Seen &seen) {
            return standin::Reply::page(contextPage(served->fetch_add(1)), seen.header("X-QV-Have"));
        });
    });
    ProjectContextState context(project);
    int changes = 0;
    QObject::connect(&context, &ProjectContextState::changed, &context, [&changes] { ++changes; });
    // Nothing is loaded beforehand, so the first timed poll starts without a value. Building each
    // JSON body also falls within the poll's wall time.
    bool ok = true;
    for (auto _ : state)
        ok = ContextBench::load(context) && ok;
    if (!ok || !context.contextError().isEmpty())
        state.SkipWithError("a poll failed");
    state.counters["changes"] = changes;
}
BENCHMARK(BM_ContextPollChanged)->Unit(benchmark::kMicrosecond)->Iterations(runs(200));

} // namespace
