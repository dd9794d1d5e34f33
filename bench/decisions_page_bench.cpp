#include <QAbstractButton>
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
#include "core/defaults.h"
#include "core/lang.h"
#include "decisions/learning_loops_view.h"

using namespace Qt::StringLiterals;

namespace decisions_page_bench {

namespace {

constexpr int loopCount = 300;
const QString listPath = u"webapi/learning-loops"_s;

// A list of 300 systems as full as the service sends them: every line of the card shows.
QByteArray listBody()
{
    QJsonArray loops;
    for (int i = 0; i < loopCount; ++i) {
        const QJsonObject window {{u"calls"_s, 1200 + i}, {u"cost_usd"_s, 3.5 + i}};
        // As 37 and 300 share no factor, these costs are 300 different values from 0.00 to 2.99 in
        // mixed order: i = 1 gives 0.37 and i = 9 gives 0.33. Ordering by them moves cards and
        // meets no ties.
        const QJsonObject d7 {{u"cost_usd"_s, 0.01 * ((i * 37) % 300)}, {u"calls"_s, 44.3}};
        loops.append(QJsonObject {{u"name"_s, u"loop-%1"_s.arg(i)}, {u"title"_s, u"Reply tone %1"_s.arg(i)},
            {u"activity"_s, u"Picks a tone for each reply of the support chats"_s},
            {u"status"_s, u"running"_s}, {u"phase"_s, u"evaluating"_s}, {u"system2_model"_s, u"opus"_s},
            {u"system2_active"_s, i % 2 == 0}, {u"enabled"_s, i % 3 != 0}, {u"best_score"_s, 0.87},
            {u"rounds"_s, 7}, {u"updated_at"_s, u"2026-12-18T09:30:00Z"_s},
            {u"impact"_s,
                QJsonObject {{u"live"_s, true}, {u"automations_on"_s, 2}, {u"last_7d"_s, 310},
                    {u"connection"_s,
                        QJsonObject {{u"status"_s, u"connected"_s}, {u"calls_7d"_s, 320},
                            {u"to"_s,
                                QJsonArray {QJsonObject {{u"kind"_s, u"process"_s},
                                    {u"title"_s, u"Chat replies"_s}, {u"connected"_s, true}}}}}}}},
            {u"meter"_s, QJsonObject {{u"d30"_s, window}, {u"per_day"_s, QJsonObject {{u"d7"_s, d7}}}}}});
    }
    // The off figure agrees with the loops above: enabled is false for i = 0, 3 and so on to 297,
    // which is 100 systems. The totals are fixed numbers, not computed from the list, so a new
    // loopCount does not change them.
    const QJsonObject summary {{u"active"_s, 150}, {u"monitoring"_s, 150}, {u"total_decisions"_s, 52000},
        {u"all_cost_usd"_s, 412.5}, {u"all_cost_complete"_s, false}, {u"rux_cost_30d"_s, 80.0},
        {u"off"_s, 100}};
    return QJsonDocument(QJsonObject {{u"loops"_s, loops}, {u"summary"_s, summary}})
        .toJson(QJsonDocument::Compact);
}

// Both are tested, as a value in the feed does not show by itself that no refresh is under way.
bool loaded(const LearningLoopsView &page)
{
    return page.feed().value() && !page.refreshing();
}

// The page built and shown from a reply already in memory (as when the page is opened again), to
// the first paint of the first system's card.
void BM_DecisionsPageFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    Defaults::remove(LearningLoopsView::sortKey());
    const std::optional<PaintTimes> times = timeCachedPaints<LearningLoopsView>(
        state, listPath, listBody(), u"system.loop-0"_s, loaded,
        [](const LearningLoopsView &page) { return loaded(page) && !page.drawing(); }, 5000);
    if (!times)
        return;
    const auto [first, worst] = *times;
    state.counters["first_paint_ms"] = first;
    state.counters["worst_first_paint_ms"] = worst;
    std::cout << "decision systems page of " << loopCount << " systems: first paint " << first
              << " ms (worst " << worst << " ms, target under 150 ms)\n";
}
BENCHMARK(BM_DecisionsPageFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// A pick of the sort card on the shown page: the cards reordered, laid out and painted, nothing
// fetched.
void BM_DecisionsPageResort(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    // Declared before the page, so that the page is destroyed first, while the service still
    // exists.
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    Defaults::remove(LearningLoopsView::sortKey());
    const QByteArray body = listBody();
    bench.service->with([&body](Standin &standin) { standin.answer(listPath, 200, body); });
    LearningLoopsView page;
    page.resize(560, 900);
    page.show();
    // Waiting for drawing() to end as well keeps the making of the first cards out of the first
    // timed re-sort.
    if (!waitFor([&page] { return loaded(page) && !page.drawing(); }, 20000)) {
        state.SkipWithError("the page did not load");
        return;
    }
    QCoreApplication::processEvents();
    const QString picks[] = {u"high"_s, u"low"_s, QString()};
    int turn = 0;
    double last = 0;
    double worst = 0;
    for (auto _ : state) {
        // The button is looked up before the clock starts, so the search is not timed. The index
        // turn++ % 3 goes round the three picks, so each click asks for another order than the
        // click before it.
        auto *segment = page.findChild<QAbstractButton *>(u"learning-loops.sort."_s + picks[turn++ % 3]);
        QElapsedTimer clock;
        clock.start();
        segment->click();
        // click() runs its direct handlers before it returns, but layout work may still be waiting
        // as posted events. They are run here so that repaint() draws the new order within the
        // measured time.
        QCoreApplication::processEvents();
        page.repaint();
        last = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, last);
        // SetIterationTime() takes seconds, while last is in milliseconds.
        state.SetIterationTime(last / 1000);
    }
    Defaults::remove(LearningLoopsView::sortKey());
    state.counters["resort_ms"] = last;
    state.counters["worst_resort_ms"] = worst;
    std::cout << "decision systems page of " << loopCount << " systems: re-sort " << last << " ms (worst "
              << worst << " ms, target under 50 ms)\n";
}
BENCHMARK(BM_DecisionsPageResort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(12));

} // namespace

} // namespace decisions_page_bench
