/*
 * Measures one canvas frame twice over the same laid-out graph: painted in full, and as geometry
 * alone, so the gap between the two is roughly the cost of painting. Both take their scene from
 * graph() and their zoom from the benchmark's argument.
 */
#include <QImage>
#include <QPainter>
#include <QString>

#include <benchmark/benchmark.h>

#include "bench/knowledge_graph.h"
#include "knowledge/graph/knowledge_canvas.h"
#include "knowledge/graph/knowledge_geometry.h"

using namespace Qt::StringLiterals;

namespace {

// The 2,000-entity graph, laid out.
const KnowledgeCanvas::Scene &graph()
{
    // Built on the first call and kept, so the costly layout runs once, before a timed loop and
    // not inside it.
    static const KnowledgeCanvas::Scene scene = [] {
        const KnowledgeMap map = benchGraph(2000);
        KnowledgeCanvas::Scene made;
        made.positions = KnowledgeGeometry::layout(map);
        made.nodes = map.nodes;
        made.edges = map.edges;
        return made;
    }();
    return scene;
}

// One frame of the explorer's canvas (1,000 × 700), drawn offscreen into an image.
void knowledgeCanvasFrame(benchmark::State &state)
{
    // A copy, because the zoom set next must not reach the shared scene.
    KnowledgeCanvas::Scene scene = graph();
    scene.zoom = double(state.range(0));
    const QSize size(1000, 700);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        KnowledgeCanvas::paint(painter, size, scene);
    }
    state.counters["nodes"] = double(scene.nodes.size());
    state.counters["edges"] = double(scene.edges.size());
}
BENCHMARK(knowledgeCanvasFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The frame's geometry alone (mapping, culling, the two edge paths), without painting.
void knowledgeCanvasGeometry(benchmark::State &state)
{
    KnowledgeCanvas::Scene scene = graph();
    scene.zoom = double(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(KnowledgeCanvas::drawing(scene, QSizeF(1000, 700)));
}
// The same zooms as knowledgeCanvasFrame, so results pair up by argument.
BENCHMARK(knowledgeCanvasGeometry)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
