#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <ctime>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/knowledge_graph.h"
#include "knowledge/graph/knowledge_geometry.h"
#include "knowledge/graph/knowledge_store.h"

using namespace Qt::StringLiterals;

namespace {

void knowledgeLayout(benchmark::State &state)
{
    const KnowledgeMap map = benchGraph(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(KnowledgeGeometry::layout(map));
    state.counters["edges"] = double(map.edges.size());
}
BENCHMARK(knowledgeLayout)->Arg(200)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

double knowledgeThreadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The memory graph as the service may send a large one: `count` nodes of which the last ten
// repeat earlier ids, a link from each node to the one at half its number (so node 0 links to
// itself), and every fiftieth node linked to a node that does not exist.
QByteArray faultyGraph(int count)
{
    QJsonArray nodes;
    QJsonArray edges;
    for (int i = 0; i < count; ++i) {
        nodes.append(QJsonObject {{u"id"_s, u"n%1"_s.arg(i % (count - 10))}});
        edges.append(QJsonObject {{u"source"_s, u"n%1"_s.arg(i)}, {u"target"_s, u"n%1"_s.arg(i / 2)}});
        if (i % 50 == 0)
            edges.append(QJsonObject {{u"from"_s, u"n%1"_s.arg(i)}, {u"to"_s, u"missing"_s}});
    }
    return QJsonDocument(QJsonObject {{u"nodes"_s, nodes}, {u"edges"_s, edges}})
        .toJson(QJsonDocument::Compact);
}

// The knowledge store loading a `count`-node graph from the service until map and positions are
// published: the whole wait, the main thread's processor time in it, and its longest turn (the
// layout runs on a worker, so the window must keep answering however large the graph).
void BM_KnowledgeStoreLoadsALargeGraph(benchmark::State &state)
{
    const int count = int(state.range(0));
    BenchData bench;
    const QString path = u"webapi/memory/map"_s;
    const QByteArray graph = faultyGraph(count);
    bench.service->with([&](Standin &standin) { standin.answer(path, 200, graph); });
    std::vector<double> waits;
    std::vector<double> mainMs;
    std::vector<double> stalls;
    for (auto _ : state) {
        KnowledgeStore store(KnowledgeSource::Memory);
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        const double from = knowledgeThreadMs();
        const StallWatch watch;
        QCoro::connect(store.load({}), &store, [&done] { done = true; });
        if (!waitFor([&done] { return done; }, 60000)) {
            state.SkipWithError("the graph's load never ended");
            return;
        }
        stalls.push_back(double(watch.longest()));
        mainMs.push_back(knowledgeThreadMs() - from);
        waits.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!store.failure().isEmpty() || store.positions().size() != count - 10) {
            state.SkipWithError("the graph was not laid out");
            return;
        }
        state.SetIterationTime(waits.back() / 1000);
    }
    state.counters["main_thread_ms"] = median(mainMs);
    state.counters["longest_turn_ms"] = median(stalls);
    std::cout << "knowledge graph of " << count << " nodes, loaded and laid out: median " << median(waits)
              << " ms, main thread " << median(mainMs) << " ms, longest turn " << median(stalls) << " ms\n";
}
BENCHMARK(BM_KnowledgeStoreLoadsALargeGraph)
    ->Arg(300)
    ->Arg(1500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace
