#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "bench/knowledge_graph.h"
#include "knowledge/explorer/explorer_search.h"

using namespace Qt::StringLiterals;

namespace {

// A loaded skills graph of `count` nodes with labels of the service's kind.
KnowledgeMap labelledGraph(int count)
{
    const QStringList verbs {u"Summarise"_s, u"Draft"_s, u"Review"_s, u"Schedule"_s, u"Translate"_s,
        u"Compare"_s, u"Check"_s, u"Plan"_s};
    const QStringList objects {u"an email thread"_s, u"a contract"_s, u"a meeting"_s, u"an invoice"_s,
        u"a pull request"_s, u"a travel booking"_s};
    KnowledgeMap map = benchGraph(count);
    for (qsizetype i = 0; i < map.nodes.size(); ++i)
        map.nodes[i].label = verbs.at(i % verbs.size()) + u' '
            + objects.at((i / verbs.size()) % objects.size()) + u" #%1"_s.arg(i);
    return map;
}

// One keystroke of the skills search: the scan of the loaded labels and the texts of the rows it
// lists. A text that matches nothing scans every label; a common one stops at the 18th match.
void skillsSearchKeystroke(benchmark::State &state, const QString &text)
{
    const KnowledgeMap map = labelledGraph(int(state.range(0)));
    for (auto _ : state) {
        const QStringList results = ExplorerSearch::matches(map, text);
        for (const QString &result : results)
            benchmark::DoNotOptimize(ExplorerSearch::rowText(map, result));
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK_CAPTURE(skillsSearchKeystroke, noMatch, u"zebra"_s)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(skillsSearchKeystroke, rareMatch, u"#4999"_s)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(skillsSearchKeystroke, commonMatch, u"REVIEW"_s)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
