#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/lang.h"
#include "decisions/store/rux_store_view.h"

using namespace Qt::StringLiterals;

namespace decisions_store_bench {

namespace {

constexpr int catalogueSize = 5000;

// A catalogue of 5,000 systems with Hebrew and English texts, topics and costs.
QByteArray catalogue()
{
    QJsonArray items;
    for (int i = 0; i < catalogueSize; ++i)
        items.append(QJsonObject {{u"slug"_s, u"system-%1"_s.arg(i)},
            {u"title"_s, u"Helper %1 for leads"_s.arg(i)}, {u"he_title"_s, u"מסווג במערכת %1"_s.arg(i)},
            {u"text"_s, u"Sorts each e-mail of the shop %1"_s.arg(i)},
            {u"topic"_s, u"topic-%1"_s.arg(i % 12)}, {u"open_source"_s, i % 2 == 0},
            {u"cost"_s, QJsonObject {{u"cost_day_usd"_s, 0.01 * (i % 50)}}}});
    QJsonArray topics;
    for (int t = 0; t < 12; ++t)
        topics.append(QJsonObject {
            {u"id"_s, u"topic-%1"_s.arg(t)}, {u"name"_s, u"Topic %1"_s.arg(t)}, {u"count"_s, 416}});
    return QJsonDocument(QJsonObject {{u"items"_s, items}, {u"topics"_s, topics}})
        .toJson(QJsonDocument::Compact);
}

// One keystroke in the search field: the filter, the counts and the first 40 rows, drawn.
void BM_DecisionsStoreKeystroke(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QByteArray body = catalogue();
    bench.service->with(
        [&body](Standin &standin) { standin.answer(u"webapi/learning-loops/store"_s, 200, body); });
    RuxStoreView store;
    store.resize(560, 900);
    store.show();
    if (!waitFor([&store] { return store.feed().value() && !store.feed().loading(); }, 20000)) {
        state.SkipWithError("the store did not load");
        return;
    }
    QCoreApplication::processEvents();
    const QStringList typed {u"h"_s, u"he"_s, u"hel"_s, u"help"_s, u"helpe"_s, u"helper"_s, u"helper 1"_s,
        u"helper 12"_s, u"helper 1"_s, u"helper"_s, u"e-mail"_s, u"מערכת"_s};
    int turn = 0;
    double last = 0;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        store.setQuery(typed.at(turn++ % typed.size()));
        store.repaint();
        last = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, last);
        state.SetIterationTime(last / 1000);
        // Between two keys the loop runs, as it does while a person types: the cards of the
        // rows left for after the paint are made then, outside the keystroke.
        state.PauseTiming();
        waitFor([&store] { return !store.drawing(); }, 5000);
        state.ResumeTiming();
    }
    state.counters["keystroke_ms"] = last;
    state.counters["worst_keystroke_ms"] = worst;
    std::cout << "store of " << catalogueSize << " systems: one keystroke " << last << " ms (worst " << worst
              << " ms, target under 16 ms)\n";
}
BENCHMARK(BM_DecisionsStoreKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(24));

} // namespace

} // namespace decisions_store_bench
