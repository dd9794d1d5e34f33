#include <QImage>
#include <QPainter>
#include <QString>

#include <benchmark/benchmark.h>

#include "bench/knowledge_graph.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_canvas.h"
#include "knowledge/graph/knowledge_geometry.h"

using namespace Qt::StringLiterals;

namespace {

// The 2,000-entity graph (about 4,000 links), laid out, its links dated over 400 days as the
// memory graph's growth is.
struct Grown
{
    KnowledgeMap map;
    KnowledgeGeometry::Positions positions;
};

const Grown &grown()
{
    static const Grown made = [] {
        Grown graph;
        graph.map = benchGraph(2000);
        const qsizetype edges = graph.map.edges.size();
        for (qsizetype i = 0; i < edges; ++i)
            graph.map.edges[i].created = u"2024-%1"_s.arg(i * 400 / edges, 3, 10, QLatin1Char('0'));
        // Nodes are dated too, by the date of their first link.
        for (qsizetype i = 0; i < graph.map.nodes.size(); ++i)
            graph.map.nodes[i].created = graph.map.edges.at(std::max<qsizetype>(2 * i - 1, 0)).created;
        graph.positions = KnowledgeGeometry::layout(graph.map);
        return graph;
    }();
    return made;
}

// One step of growth playback: every derived list the explorer reads on a change of day (dates,
// the day, nodes, links, the picked node and its neighbours, the counts) and one canvas frame
// (1,000 × 700), on the day `range(0)` of 400.
void explorerTimelineStep(benchmark::State &state)
{
    const Grown &graph = grown();
    const QSize size(1000, 700);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const double index = double(state.range(0));
    const QString selected = u"entity 3"_s;
    qsizetype shown = 0;
    for (auto _ : state) {
        const QStringList dates = ExplorerLists::dates(graph.map, KnowledgeSource::Memory);
        const QString day = ExplorerLists::day(dates, index);
        KnowledgeCanvas::Scene scene;
        scene.nodes = ExplorerLists::nodes(graph.map, false, day);
        scene.edges = ExplorerLists::edges(graph.map, KnowledgeSource::Memory, scene.nodes, false, day);
        benchmark::DoNotOptimize(ExplorerLists::picked(scene.nodes, selected));
        benchmark::DoNotOptimize(ExplorerLists::neighbors(scene.nodes, scene.edges, selected));
        benchmark::DoNotOptimize(ExplorerView::countsLine(scene.nodes.size(), scene.edges.size()));
        scene.positions = graph.positions;
        scene.selected = selected;
        QPainter painter(&image);
        KnowledgeCanvas::paint(painter, size, scene);
        shown = scene.nodes.size();
    }
    state.counters["nodes"] = double(graph.map.nodes.size());
    state.counters["edges"] = double(graph.map.edges.size());
    state.counters["shown"] = double(shown);
}
BENCHMARK(explorerTimelineStep)->Arg(200)->Arg(399)->Unit(benchmark::kMillisecond);

// The derived lists alone, without painting.
void explorerDerivedLists(benchmark::State &state)
{
    const Grown &graph = grown();
    for (auto _ : state) {
        const QStringList dates = ExplorerLists::dates(graph.map, KnowledgeSource::Memory);
        const QString day = ExplorerLists::day(dates, 399);
        const QList<KnowledgeNode> nodes = ExplorerLists::nodes(graph.map, false, day);
        const QList<KnowledgeEdge> edges
            = ExplorerLists::edges(graph.map, KnowledgeSource::Memory, nodes, false, day);
        benchmark::DoNotOptimize(ExplorerLists::neighbors(nodes, edges, u"entity 3"_s));
    }
}
BENCHMARK(explorerDerivedLists)->Unit(benchmark::kMillisecond);

} // namespace
