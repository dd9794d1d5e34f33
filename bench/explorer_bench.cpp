#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/knowledge_graph.h"
#include "knowledge/explorer/explorer_node_list.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_canvas.h"
#include "knowledge/graph/knowledge_geometry.h"
#include "knowledge/graph/knowledge_store.h"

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

// The node list sheet opened on the explorer of a `count`-node memory graph, its labels in
// reverse order of the map's: from making the sheet to it shown with every node listed and its
// list painted, on the window's thread.
void BM_ExplorerNodeListOpens(benchmark::State &state)
{
    const int count = int(state.range(0));
    BenchData bench;
    QJsonArray nodes;
    for (int k = 0; k < count; ++k)
        nodes.append(QJsonObject {{u"id"_s, u"n%1"_s.arg(k)}, {u"label"_s, u"Node %1"_s.arg(count - 1 - k)},
            {u"kind"_s, u"person"_s}, {u"created"_s, u"2024-01-01"_s}});
    const QByteArray graph = QJsonDocument(QJsonObject {{u"nodes"_s, nodes}, {u"edges"_s, QJsonArray {}}})
                                 .toJson(QJsonDocument::Compact);
    bench.service->with([&](Standin &standin) { standin.answer(u"webapi/memory/map"_s, 200, graph); });
    KnowledgeStore store(KnowledgeSource::Memory);
    bool loaded = false;
    QCoro::connect(store.load({}), &store, [&loaded] { loaded = true; });
    if (!waitFor([&loaded] { return loaded; }, 60000) || store.map().nodes.size() != count) {
        state.SkipWithError("the graph did not load");
        return;
    }
    std::vector<double> opens;
    for (auto _ : state) {
        ExplorerState explorer(&store);
        QWidget host;
        host.resize(600, 600);
        host.show();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        auto *sheet = new ExplorerNodeList(&explorer, &host);
        explorer.browseNodes();
        sheet->open();
        if (!waitFor([sheet, count] {
                return sheet->isVisible() && sheet->list()->model()->rowCount() == count;
            })) {
            state.SkipWithError("the sheet did not list every node");
            return;
        }
        QCoreApplication::processEvents();
        sheet->list()->viewport()->repaint();
        opens.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(opens.back() / 1000);
    }
    std::cout << "node list of " << count << " nodes opened and painted: median " << median(opens) << " ms\n";
}
BENCHMARK(BM_ExplorerNodeListOpens)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace
