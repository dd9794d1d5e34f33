#include <QString>

#include <benchmark/benchmark.h>

#include "bench/knowledge_graph.h"
#include "knowledge/graph/knowledge_geometry.h"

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

} // namespace
