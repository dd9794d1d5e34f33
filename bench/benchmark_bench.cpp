#include <QCoreApplication>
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
#include "core/lang.h"
#include "plugins/benchmark/benchmark_detail_view.h"
#include "plugins/benchmark/benchmark_tracker_view.h"

using namespace Qt::StringLiterals;

namespace benchmark_bench {

namespace {

constexpr int benchCount = 200;
constexpr int yearDays = 365;
constexpr int goalCount = 20;

// Shares its name with the library's namespace. A name before `::` is looked up among namespaces
// and types only, so benchmark::State below still finds the library, while a plain benchmark(...)
// calls this function.
QJsonObject benchmark(int n, int days, int goals)
{
    QJsonArray daily;
    // Months of 28 days keep the day number valid in each month: d = 30 gives month 2, day 03. The
    // success rate runs from 0.50 to 0.99, and every sixth day has no attempts.
    for (int d = 0; d < days; ++d)
        daily.append(
            QJsonObject {{u"day"_s, u"2025-%1-%2"_s.arg(d / 28 % 12 + 1).arg(d % 28 + 1, 2, 10, QChar(u'0'))},
                {u"attempts"_s, d % 6}, {u"success_rate"_s, 0.5 + (d % 50) / 100.0},
                {u"median_s"_s, 30.0 + d % 40}});
    QJsonArray goalList;
    for (int g = 0; g < goals; ++g) {
        QJsonArray models;
        for (int m = 0; m < 3; ++m)
            models.append(
                QJsonObject {{u"id"_s, u"model-%1"_s.arg(m)}, {u"label"_s, u"Claude model %1"_s.arg(m)},
                    {u"attempts"_s, 40 + m}, {u"success_rate"_s, 0.8 + m * 0.05}, {u"median_s"_s, 42.5},
                    {u"api_per_result"_s, 0.4}, {u"max_per_result"_s, 0.02}});
        goalList.append(QJsonObject {{u"id"_s, u"goal-%1"_s.arg(g)}, {u"label"_s, u"Goal number %1"_s.arg(g)},
            {u"level"_s, g % 2 ? u"step"_s : u"result"_s}, {u"attempts"_s, 120}, {u"success_rate"_s, 0.91},
            {u"median_s"_s, 48.0}, {u"api_per_result"_s, 0.42}, {u"max_per_result"_s, 0.021},
            {u"week"_s, QJsonObject {{u"attempts"_s, 30}, {u"success_rate"_s, 0.9}}}, {u"models"_s, models}});
    }
    // The failures refer to goal-1 and model-0 by id, so `goals` must be at least 2 for that goal
    // to be in the list; the tracker passes exactly 2.
    QJsonArray failures;
    for (int f = 0; f < 10; ++f)
        failures.append(
            QJsonObject {{u"at"_s, 1.7e9 + f}, {u"goal"_s, u"goal-1"_s}, {u"model"_s, u"model-0"_s},
                {u"why"_s, u"The save dialog never opened"_s}, {u"detail"_s, u"timeout after 120 s"_s}});
    // `n` changes only the id and the title. The totals agree with each other: 188 of 212 attempts
    // is 0.887, and 86.1 over 188 results is 0.458 each.
    return {{u"id"_s, u"bench-%1"_s.arg(n)}, {u"icon"_s, u"laptopcomputer"_s},
        {u"title"_s, u"Benchmark %1"_s.arg(n)},
        {u"what"_s, u"Whole tasks on a real desktop: opening apps, filling forms and saving files."_s},
        {u"attempts"_s, 212}, {u"ok"_s, 188}, {u"success_rate"_s, 0.887}, {u"failure_rate"_s, 0.113},
        {u"median_s"_s, 46.3}, {u"p90_s"_s, 125.4}, {u"timed"_s, 170}, {u"priced"_s, 205},
        {u"api_usd"_s, 86.1}, {u"max_usd"_s, 4.31}, {u"api_per_result"_s, 0.458},
        {u"max_per_result"_s, 0.0229},
        {u"week"_s, QJsonObject {{u"attempts"_s, 80}, {u"success_rate"_s, 0.9}}}, {u"daily"_s, daily},
        {u"goals"_s, goalList}, {u"failures"_s, failures}};
}

// The tracker opened on a reply of 200 benchmarks of a year each: the reply decoded, then the page
// made from the remembered reply, shown, laid out and painted.
void BM_BenchmarkTrackerFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    QJsonArray list;
    for (int n = 0; n < benchCount; ++n)
        list.append(benchmark(n, yearDays, 2));
    const QByteArray body
        = QJsonDocument(QJsonObject {{u"benchmarks"_s, list}}).toJson(QJsonDocument::Compact);
    // The path depends on the language set above. The answer is registered under the part before
    // the `?`, without the query.
    const QString path = BenchmarkTrackerView::path(L::code());
    bench.service->with([&](Standin &standin) { standin.answer(path.section(u'?', 0, 0), 200, body); });
    {
        // Loads the reply once so that the pages in the loop find it remembered. Without this the
        // timed paint could show a page still waiting for its data.
        BenchmarkTrackerView warm;
        warm.resize(560, 900);
        warm.show();
        if (!waitFor([&warm] { return warm.feed().value() && !warm.feed().loading(); }, 30000)) {
            state.SkipWithError("the tracker did not load");
            return;
        }
    }
    // processEvents() does not carry out deleteLater() here, as no event loop encloses it; sending
    // the deferred deletes by hand keeps the old page's leftovers out of the next timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    double decode = 0;
    double paint = 0;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The decoding is timed by itself and its payload is not handed to the page; the reported
        // time is the sum of both parts.
        const BenchmarkPayload payload = decodeReply<BenchmarkPayload>(body);
        benchmark::DoNotOptimize(payload);
        decode = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        auto page = std::make_unique<BenchmarkTrackerView>();
        page->resize(560, 900);
        page->show();
        QCoreApplication::processEvents();
        // repaint() paints before it returns, where update() would only schedule a paint after the
        // clock is read.
        page->repaint();
        paint = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, decode + paint);
        state.SetIterationTime((decode + paint) / 1000);
        // Outside the timed part: a load the page started ends here instead of running into the
        // next iteration.
        waitFor([&page] { return !page->feed().loading(); }, 10000);
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["decode_ms"] = decode;
    state.counters["first_paint_ms"] = paint;
    state.counters["worst_ms"] = worst;
    std::cout << "benchmark tracker from a " << body.size() / 1024 << " KB reply (" << benchCount
              << " benchmarks of " << yearDays << " days): decoded in " << decode << " ms, first painted in "
              << paint << " ms, together " << decode + paint << " ms (worst " << worst
              << " ms, target under 150 ms)\n";
}
BENCHMARK(BM_BenchmarkTrackerFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

// The page of one benchmark of a year of days and 20 goals, made from its record and painted.
void BM_BenchmarkDetailFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    const QJsonObject json = benchmark(0, yearDays, goalCount);
    // The decoding sits inside the lambda, so it is done anew for each page made. `json` is
    // captured by reference and must outlive the call.
    const auto [first, worst] = timeFirstPaints<BenchmarkDetailView>(
        state, [&json] { return std::make_unique<BenchmarkDetailView>(Benchmark::decode(Json(json))); });
    state.counters["first_paint_ms"] = first;
    state.counters["worst_ms"] = worst;
    std::cout << "benchmark page of " << yearDays << " days and " << goalCount
              << " goals: decoded and first painted in " << first << " ms (worst " << worst
              << " ms, target under 50 ms)\n";
}
BENCHMARK(BM_BenchmarkDetailFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace benchmark_bench
