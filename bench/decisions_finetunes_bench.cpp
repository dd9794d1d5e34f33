/*
 * Times how long the fine-tunes page takes to show its first model when the reply is already in
 * memory. finetunesBody() builds one large JSON reply, and timeCachedPaints() takes it together
 * with the path, the name to watch for and two tests of the page's feed. The times it returns go
 * to the benchmark's counters and to a printed line; without a result, neither is written.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/page_paints.h"
#include "bench/paint_watch.h"
#include "core/lang.h"
#include "decisions/models/fine_tunes_view.h"

using namespace Qt::StringLiterals;

namespace decisions_finetunes_bench {

namespace {

constexpr int modelCount = 50;
constexpr int metricCount = 20;

// Puts a Hebrew or Russian word before the English text, so the three languages stay distinct:
// "Wrong on 3" becomes "Слова Wrong on 3" under ru.
QJsonObject words(const QString &en)
{
    return {{u"en"_s, en}, {u"he"_s, u"מילים "_s + en}, {u"ru"_s, u"Слова "_s + en}};
}

QByteArray finetunesBody()
{
    QJsonArray models;
    for (int m = 0; m < modelCount; ++m) {
        QJsonArray metrics;
        // The two figures repeat at different lengths: ours runs from 80.2% to 94.2% and starts
        // over at r = 15, rux runs from 78.8% to 89.8% and starts over at r = 12.
        for (int r = 0; r < metricCount; ++r)
            metrics.append(QJsonObject {{u"label"_s, words(u"Metric %1 of the held-out cases"_s.arg(r))},
                {u"ours"_s, u"%1.2%"_s.arg(80 + r % 15)}, {u"rux"_s, u"%1.8%"_s.arg(78 + r % 12)},
                {u"note"_s, words(u"On 600 cases the model never saw"_s)}});
        models.append(QJsonObject {{u"id"_s, u"m%1"_s.arg(m)}, {u"name"_s, u"Decision model %1"_s.arg(m)},
            {u"decides"_s, words(u"Which team each new lead goes to"_s)}, {u"base"_s, u"qwen2.5-1.5b"_s},
            {u"label"_s, u"outcome"_s}, {u"status"_s, u"serving"_s}, {u"trained"_s, u"2026-12-14 03:10"_s},
            {u"link"_s, u"https://github.com/example/m%1"_s.arg(m)}, {u"metrics"_s, metrics},
            {u"activity"_s, QJsonArray {words(u"Answered 312 leads today"_s), words(u"Wrong on 3"_s)}},
            {u"progress"_s, QJsonObject {{u"done"_s, 140}, {u"needed"_s, 400}}},
            {u"next"_s, words(u"Retraining on January 1"_s)}});
    }
    return QJsonDocument(QJsonObject {{u"rule"_s, words(u"Every model is measured on the same cases."_s)},
                             {u"models"_s, models}})
        .toJson(QJsonDocument::Compact);
}

// The page built and shown from a reply already in memory, to the first paint of its first model.
void BM_DecisionsFineTunesFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    // The watched name ends in m0, the id the body gives its first model, so the two must change
    // together. The first test asks only for a value in the feed, the second that loading has
    // ended.
    const std::optional<PaintTimes> times = timeCachedPaints<FineTunesView>(
        state, u"webapi/learning-loops/finetunes"_s, finetunesBody(), u"finetunes.model.m0"_s,
        [](const FineTunesView &page) { return page.feed().value() != nullptr; },
        [](const FineTunesView &page) { return !page.feed().loading(); });
    if (!times)
        return;
    const auto [first, worst] = *times;
    state.counters["first_paint_ms"] = first;
    state.counters["worst_first_paint_ms"] = worst;
    std::cout << "fine-tunes of " << modelCount << " models of " << metricCount << " metrics: first paint "
              << first << " ms (worst " << worst << " ms, target under 100 ms)\n";
}
BENCHMARK(BM_DecisionsFineTunesFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(8));

} // namespace

} // namespace decisions_finetunes_bench
