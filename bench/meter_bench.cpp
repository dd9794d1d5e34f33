/*
 * Times building the task meter page from one very large record and painting it for the first
 * time. The record is assembled as JSON and decoded once, then the same decoded plugin goes to
 * timeFirstPaints, which makes a new view in each iteration and gives the measured time to the
 * benchmark state. Language and motion are set before the first view exists, so all views are
 * built under the same settings.
 */
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/page_paints.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "plugins/records/plugin_records.h"
#include "plugins/meter/task_meter_view.h"

using namespace Qt::StringLiterals;

namespace meter_bench {

namespace {

constexpr int taskCount = 500;
constexpr int dayCount = 400;

// A meter record far longer than the service sends: 500 tasks of every kind and 400 days.
PluginsPayload::Plugin bigMeter()
{
    QJsonArray tasks;
    // Each field takes its own remainder of k, so the rows vary without randomness and the record
    // is the same on every run. Task 8, for example, is a codex task of medium effort with cost
    // 8.5, 160000 claude tokens and 900000 codex tokens, while task 9 is a claude task with no
    // codex tokens.
    for (int k = 0; k < taskCount; ++k)
        tasks.append(QJsonObject {{u"task_id"_s, 1000 + k},
            {u"title"_s, u"Fix the **invoice export** of ledger %1 and check the totals"_s.arg(k)},
            {u"engine"_s, k % 4 ? u"claude"_s : u"codex"_s}, {u"effort"_s, k % 2 ? u"high"_s : u"medium"_s},
            {u"cost_usd"_s, 0.5 + k % 40}, {u"claude_tokens"_s, 20000 * (k % 90)},
            {u"subagent_tokens"_s, 1000 * (k % 7)}, {u"codex_tokens"_s, k % 4 ? 0 : 900000},
            {u"rux_picks"_s, k % 5}});
    QJsonArray daily;
    // addDays carries over months and the leap year, so the dates are consecutive: k = 399 gives
    // 2025-02-03 with a cost of 59.
    for (int k = 0; k < dayCount; ++k)
        daily.append(QJsonObject {{u"day"_s, QDate(2024, 1, 1).addDays(k).toString(u"yyyy-MM-dd"_s)},
            {u"cost_usd"_s, 20.0 + k % 60}, {u"tasks"_s, 5}});
    QJsonArray agents;
    for (const QString &name : {u"lead"_s, u"builder"_s, u"reviewer"_s, u"qa"_s, u"designer"_s, u"scribe"_s})
        agents.append(QJsonObject {{u"agent"_s, name}, {u"tokens"_s, 1200000}, {u"share"_s, 0.15}});
    const QJsonObject week {{u"tasks"_s, 37}, {u"claude_tokens"_s, 48200000}, {u"cost_usd"_s, 412.37},
        {u"max_share"_s, 0.18}, {u"agents"_s, agents},
        {u"by_effort"_s,
            QJsonObject {{u"low"_s, QJsonObject {{u"tasks"_s, 9}, {u"median_usd"_s, 0.95}}},
                {u"high"_s, QJsonObject {{u"tasks"_s, 14}, {u"median_usd"_s, 8.4}}}}}};
    const QJsonObject period {{u"tasks"_s, 40}, {u"cost_per_task"_s, 9.5}, {u"minutes_per_task"_s, 15.2},
        {u"tokens_per_task"_s, 1270000}, {u"completion_rate"_s, 0.8}, {u"first_pass_rate"_s, 0.6},
        {u"sonnet_subagent_share"_s, 0.5}};
    const QJsonObject efficiency {{u"cutover"_s, 1.73e9}, {u"baseline_days"_s, 7}, {u"before"_s, period},
        {u"after"_s, period}, {u"daily"_s, daily}};
    const QJsonObject plugin {{u"id"_s, u"task-token-meter"_s}, {u"week"_s, week}, {u"tasks"_s, tasks},
        {u"efficiency"_s, efficiency}, {u"today"_s, QJsonObject {{u"tasks"_s, 4}, {u"cost_usd"_s, 38.9}}}};
    return PluginsPayload::Plugin::decode(Json(plugin));
}

// The meter page made from the record the hub hands it, shown, laid out and painted once.
void BM_MeterPageFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    Motion::setReduced(false);
    const PluginsPayload::Plugin plugin = bigMeter();
    // The lambda borrows the plugin by reference, which holds because timeFirstPaints calls it
    // only before returning. The pair unpacks PaintTimes in order, so first is the time of the
    // final iteration and worst the longest: 40, 60 and 50 ms give 50 and 60.
    const auto [first, worst] = timeFirstPaints<TaskMeterView>(
        state, [&plugin] { return std::make_unique<TaskMeterView>(plugin); });
    state.counters["first_paint_ms"] = first;
    state.counters["worst_first_paint_ms"] = worst;
    std::cout << "meter page from a record of " << taskCount << " tasks and " << dayCount
              << " days: built and first painted in " << first << " ms (worst " << worst
              << " ms, target under 100 ms)\n";
}
BENCHMARK(BM_MeterPageFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace meter_bench
