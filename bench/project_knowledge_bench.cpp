#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/decode.h"
#include "work/detail/project_knowledge_card.h"
#include "work/records/project_records.h"
#include "bench/project_block_paint.h"

using namespace Qt::StringLiterals;

namespace {

// A shared project with `entries` knowledge entries of every kind, half of them with details in
// both directions, by two authors.
ProjectRow knowledgeProject(int entries)
{
    static const QStringList kinds {u"decision"_s, u"convention"_s, u"architecture"_s, u"limitation"_s,
        u"bug"_s, u"note"_s, u"incident"_s};
    QJsonArray knowledge;
    for (int i = 0; i < entries; ++i) {
        const bool hebrew = i % 3 == 0;
        const QString body = i % 2 == 0
            ? QString()
            : (hebrew ? u"הספק מאשר את המחיר עד סוף החודש; after that the quote expires."_s
                      : u"Agreed on the call with the builder. ההצעה בתוקף עד סוף החודש."_s)
                  .repeated(1 + i % 4);
        knowledge.append(QJsonObject {{u"id"_s, 1000 + i}, {u"kind"_s, kinds[i % kinds.size()]},
            {u"title"_s, (hebrew ? u"החלטה מספר "_s : u"Entry number "_s) + QString::number(i)},
            {u"body"_s, body},
            {u"author"_s,
                QJsonObject {{u"id"_s, u"u-"_s + QString::number(i % 2)},
                    {u"name"_s, i % 2 ? u"Ilya Sokolov"_s : u"דנה מזרחי"_s}}},
            {u"created_at"_s, 1697500800.0 - 3600.0 * i}, {u"can_delete"_s, i % 2 == 0}});
    }
    return ProjectRow::decode(Json(QJsonObject {{u"id"_s, 12}, {u"title"_s, u"Roof repair"_s},
        {u"team"_s, QJsonObject {{u"role"_s, u"owner"_s}}}, {u"knowledge"_s, knowledge}}));
}

// The knowledge card of a project with 200 entries, in a scrolling page column: from the card's
// making to its first paint.
void BM_ProjectKnowledgeCardToPaint(benchmark::State &state)
{
    std::vector<double> rounds = blockRoundsToPaint<ProjectKnowledgeCard>(state, knowledgeProject(200),
        u"project.knowledge"_s, u"Roof repair"_s, u"knowledge"_s, "knowledge card");
    // The first round also pays for what any first page pays (fonts, styles): the median says
    // what the card itself costs.
    std::sort(rounds.begin(), rounds.end());
    const double slowest = rounds.empty() ? 0 : rounds.back();
    const double middle = median(rounds);
    std::cout << "knowledge card (200 entries): slowest first paint " << int(slowest * 1000) << " ms, middle "
              << int(middle * 1000) << " ms\n";
}
BENCHMARK(BM_ProjectKnowledgeCardToPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

} // namespace
