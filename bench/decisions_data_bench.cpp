/*
 * Builds two large JSON replies in memory and times how long decodeReply takes to turn each into
 * its typed payload. Small builders nest into larger ones: usage and perDays feed loopRow, which
 * fills the list reply and also the loop part of the detail reply, while fortnight supplies day
 * series to performance and to the impact metrics. Both benchmarks hand finished bytes to
 * timeDecoding, so building and serialising stay outside the clock. All values come from literals
 * and loop indexes, so each run decodes the same bytes.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "decisions/records/loop_records.h"

using namespace Qt::StringLiterals;

namespace decisions_data_bench {

namespace {

// The labels printed by the benchmarks spell out 5,000 entries, 300 versions and 300 loops as
// plain text, so a change to these counts has to be carried over there by hand.
constexpr int logEntries = 5000;
constexpr int versionCount = 300;
constexpr int loopCount = 300;
constexpr qsizetype detailTarget = 2 * 1024 * 1024;

// The index shifts calls, input tokens and cost so that rows differ: usage(30) gives 130 calls,
// 85030 input tokens and a cost of 7.5, while usage(0) has a cost of zero. The other fields are
// the same for every index.
QJsonObject usage(int i)
{
    return {{u"calls"_s, 100 + i}, {u"input_tokens"_s, 85000 + i}, {u"cost_usd"_s, 0.25 * i},
        {u"system2_calls"_s, 5}, {u"system2_cost_usd"_s, 0.1}, {u"saved_tokens"_s, 120000},
        {u"saved_usd"_s, 1.5}, {u"failures"_s, 1}, {u"fallbacks"_s, 2}};
}

// Call figures are fractional here because they are daily averages, unlike the whole counts in
// usage, so the decoder meets both number forms.
QJsonObject perDays()
{
    const QJsonObject day {{u"days"_s, 7}, {u"cost_usd"_s, 0.5}, {u"rux_cost_usd"_s, 0.3},
        {u"system2_cost_usd"_s, 0.2}, {u"calls"_s, 44.3}, {u"system2_calls"_s, 2.5}, {u"saved_usd"_s, 1.25}};
    return {{u"d7"_s, day}, {u"d30"_s, day}};
}

// The flag picks the shape of an entry: true gives a day with a fractional value, as the KPI
// series use, false a day with a whole decisions count, as the impact metrics use.
QJsonArray fortnight(bool points)
{
    QJsonArray days;
    for (int i = 0; i < 14; ++i) {
        // Padding to two digits keeps the dates in ISO form: the first is 2026-12-05, the last
        // 2026-12-18.
        const QString day = u"2026-12-%1"_s.arg(5 + i, 2, 10, QChar(u'0'));
        days.append(points ? QJsonObject {{u"day"_s, day}, {u"value"_s, 0.8 + 0.01 * i}}
                           : QJsonObject {{u"day"_s, day}, {u"decisions"_s, 30 + i}});
    }
    return days;
}

QJsonObject performance()
{
    QJsonArray kpis;
    // The two arrays are read in parallel, so position matters: index 2 pairs latency with
    // seconds, and it is also the one KPI below for which down is good. A new KPI needs an entry
    // in both and a higher loop bound.
    const QString units[] = {u"usd"_s, u"percent"_s, u"seconds"_s, u"points"_s, u"count"_s};
    const QString ids[] = {u"saved"_s, u"accuracy"_s, u"latency"_s, u"quality"_s, u"automations"_s};
    for (int i = 0; i < 5; ++i)
        kpis.append(QJsonObject {{u"id"_s, ids[i]}, {u"label"_s, ids[i]}, {u"hint"_s, u"What it means"_s},
            {u"good"_s, i == 2 ? u"down"_s : u"up"_s}, {u"unit"_s, units[i]}, {u"value"_s, 0.93},
            {u"prev"_s, 0.9}, {u"delta"_s, 0.03}, {u"series"_s, fortnight(true)},
            {u"insight"_s, u"Steady over the week"_s}, {u"insight_was"_s, u"0.91"_s},
            {u"insight_at"_s, u"2026-12-15T07:00:00Z"_s}, {u"of"_s, 12}, {u"verified"_s, 40}});
    QJsonArray mix;
    // Eight equal shares of 0.125 add up to 1, though the counts fall from 100 to 93.
    for (int i = 0; i < 8; ++i)
        mix.append(
            QJsonObject {{u"label"_s, u"choice-%1"_s.arg(i)}, {u"count"_s, 100 - i}, {u"share"_s, 0.125}});
    // Weeks run backwards from W50 to W39, directly before the W51 of the current insights.
    QJsonArray earlier;
    for (int i = 0; i < 12; ++i)
        earlier.append(
            QJsonObject {{u"week"_s, u"2026-W%1"_s.arg(50 - i)}, {u"summary"_s, u"A calm week"_s}});
    return {{u"purpose"_s,
                QJsonObject {{u"what_for"_s, u"Approves small invoices"_s},
                    {u"system_effect"_s, u"Fewer waits"_s}, {u"performance_effect"_s, u"Faster approvals"_s},
                    {u"by"_s, u"claude-opus-4"_s}, {u"at"_s, u"2026-12-15T07:00:00Z"_s}}},
        {u"kpis"_s, kpis}, {u"mix"_s, mix},
        {u"insights"_s,
            QJsonObject {{u"week"_s, u"2026-W51"_s}, {u"at"_s, u"2026-12-15T07:00:00Z"_s},
                {u"model"_s, u"claude-opus-4"_s}, {u"summary"_s, u"Fewer delays in approvals"_s},
                {u"earlier"_s, earlier}}},
        {u"next_at"_s, u"2026-12-22T07:00:00Z"_s}};
}

// Every third row, starting with row 0, is disabled, which makes 100 of 300. The detail reply uses
// row 0, so its loop is a disabled one with a zero metered cost.
QJsonObject loopRow(int i)
{
    return {{u"name"_s, u"system-%1"_s.arg(i)}, {u"title"_s, u"System %1"_s.arg(i)},
        {u"status"_s, u"improving"_s}, {u"phase"_s, u"evaluating"_s}, {u"system2_model"_s, u"opus"_s},
        {u"rounds"_s, 7}, {u"stale_rounds"_s, 1}, {u"patience"_s, 3}, {u"cohort_id"_s, u"c-2"_s},
        {u"current_version"_s, 4}, {u"best_version"_s, u"v4"_s}, {u"best_score"_s, 0.87},
        {u"total_decisions"_s, 1240}, {u"total_cost_usd"_s, 3.2},
        {u"updated_at"_s, u"2026-12-18T09:30:00Z"_s}, {u"reason"_s, u"Version 4 beats the baseline"_s},
        {u"activity"_s, u"Picks a tone for each reply"_s}, {u"origin"_s, u"owner"_s},
        {u"system2_active"_s, true},
        {u"impact"_s,
            QJsonObject {{u"live"_s, true}, {u"note"_s, u"Runs in every chat"_s},
                {u"connection"_s,
                    QJsonObject {{u"status"_s, u"connected"_s},
                        {u"to"_s,
                            QJsonArray {QJsonObject {
                                {u"kind"_s, u"process"_s}, {u"title"_s, u"Chat"_s}, {u"connected"_s, true}}}},
                        {u"calls_7d"_s, 310}}},
                {u"touches"_s, QJsonArray {u"chat"_s, u"digest"_s}}, {u"last_7d"_s, 310},
                {u"latency_median_s"_s, 0.4}}},
        {u"enabled"_s, i % 3 != 0}, {u"kind"_s, u"decision"_s}, {u"kind_label"_s, u"Decision"_s},
        {u"meter"_s, QJsonObject {{u"d30"_s, usage(i)}, {u"today"_s, usage(i)}, {u"per_day"_s, perDays()}}},
        {u"savings"_s,
            QJsonObject {{u"d30"_s,
                             QJsonObject {{u"saved_tokens"_s, 980000}, {u"saved_usd"_s, 6.4},
                                 {u"rux_cost_usd"_s, 2.1}, {u"net_usd"_s, 4.3}}},
                {u"all"_s,
                    QJsonObject {{u"saved_tokens"_s, 4200000}, {u"saved_usd"_s, 27.5},
                        {u"rux_cost_usd"_s, 8.8}, {u"net_usd"_s, 18.7}}}}},
        {u"improvement"_s, u"improvement_installed"_s}, {u"project"_s, u"hollowquay-web"_s}};
}

QByteArray listReply()
{
    QJsonArray loops;
    for (int i = 0; i < loopCount; ++i)
        loops.append(loopRow(i));
    const QJsonObject reply {{u"loops"_s, loops},
        {u"summary"_s, QJsonObject {{u"loops"_s, loopCount}, {u"all_cost_complete"_s, false}}},
        {u"suggestions"_s, QJsonArray {QJsonObject {{u"id"_s, u"s1"_s}}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// A detail reply of about 2 MiB: 5,000 log entries, 300 versions whose instructions fill the rest,
// and a full performance tree.
QByteArray detailReply()
{
    QJsonArray log;
    // Versions cycle through 0 to 299, so each entry names a version that is added further down;
    // the literal 300 must follow versionCount for that to hold. Entries 0, 7, 14 and so on are
    // wrong, the rest right.
    for (int i = 0; i < logEntries; ++i)
        log.append(QJsonObject {{u"at"_s, u"2026-12-18T09:41:07Z"_s}, {u"id"_s, u"d-%1"_s.arg(i)},
            {u"caller"_s, u"chat"_s}, {u"choice"_s, i % 2 ? u"brief"_s : u"warm"_s}, {u"version"_s, i % 300},
            {u"latency_s"_s, 0.35}, {u"outcome"_s, i % 7 ? u"right"_s : u"wrong"_s}});
    QJsonArray affects;
    for (int i = 0; i < 20; ++i)
        affects.append(QJsonObject {{u"kind"_s, u"automation"_s}, {u"id"_s, u"job-%1"_s.arg(i)},
            {u"title"_s, u"Job %1"_s.arg(i)}, {u"enabled"_s, true}, {u"schedule"_s, u"0 8 * * *"_s},
            {u"via"_s, QJsonArray {u"digest.py"_s}}});
    const QJsonObject impact {{u"live"_s, true}, {u"affects"_s, affects},
        {u"metrics"_s, QJsonObject {{u"per_day"_s, fortnight(false)}, {u"live_decisions"_s, logEntries}}},
        {u"log"_s, log}};
    QJsonObject reply {{u"loop"_s, loopRow(0)}, {u"events"_s, QJsonArray {}}, {u"impact"_s, impact},
        {u"meter"_s,
            QJsonObject {{u"today"_s, usage(1)}, {u"d7"_s, usage(7)}, {u"d30"_s, usage(30)},
                {u"all"_s, usage(99)}, {u"per_day"_s, perDays()}}},
        {u"performance"_s, performance()}};
    // Measured before the versions go in and in the same compact form as the result, so the
    // difference to the target is what the versions may fill.
    const qsizetype without = QJsonDocument(reply).toJson(QJsonDocument::Compact).size();
    // The 200 bytes taken off leave room for a version's other fields. If the rest took 600,000
    // bytes, each text would get 1,497,152 / 300 - 200 = 4,790 characters. Should the rest alone
    // pass the target, the length stops at 0 and the reply simply grows larger.
    const qsizetype each = std::max<qsizetype>(0, (detailTarget - without) / versionCount - 200);
    // An ASCII letter takes one byte in UTF-8 and needs no JSON escaping, so characters equal
    // bytes in the size sum.
    const QString instructions(each, u'x');
    QJsonArray versions;
    for (int i = 0; i < versionCount; ++i)
        versions.append(QJsonObject {{u"version"_s, i}, {u"cohort_id"_s, i % 2 ? u"c-2"_s : u"c-1"_s},
            {u"is_baseline"_s, i == 0}, {u"score"_s, 0.7}, {u"holdout_score"_s, 0.69}, {u"decisions"_s, 100},
            {u"promoted"_s, i % 10 == 0}, {u"instructions"_s, instructions},
            {u"created_at"_s, u"2026-12-01T10:00:00Z"_s}});
    reply.insert(u"versions"_s, versions);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// T selects the payload type and cannot be deduced from the arguments, so callers name it. At
// least one iteration must run, since the best and worst times are read from the ends of the list.
template <typename T> void timeDecoding(benchmark::State &state, const QByteArray &body, const char *what)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The payload lives until the end of the loop body, after the clock has been read, so
        // destroying it is not timed.
        const T payload = decodeReply<T>(body);
        // Keeps the optimiser from dropping a decode whose result is otherwise unused.
        benchmark::DoNotOptimize(payload);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The library expects seconds: 25 ms is reported as 0.025. This value counts only because
        // the registrations ask for UseManualTime.
        state.SetIterationTime(times.back() / 1000);
    }
    // Sorting puts the best time at the front and the worst at the back for the lines below.
    std::sort(times.begin(), times.end());
    const double middle = median(times);
    state.counters["median_ms"] = middle;
    state.counters["best_ms"] = times.front();
    std::cout << what << " of " << body.size() / 1024 << " KB, strict decoding: middle " << middle
              << " ms (best " << times.front() << " ms, worst " << times.back() << " ms)\n";
}

void BM_DecisionsDetailDecode(benchmark::State &state)
{
    // The 30 ms target is only part of the printed text; no code here compares the result with it.
    timeDecoding<LearningLoopPayload>(state, detailReply(),
        "Detail reply (5,000 log entries, 300 versions, a full performance tree; target under 30 ms)");
}
BENCHMARK(BM_DecisionsDetailDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

void BM_DecisionsListDecode(benchmark::State &state)
{
    timeDecoding<LearningLoopsPayload>(state, listReply(), "List reply of 300 loops");
}
BENCHMARK(BM_DecisionsListDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace

} // namespace decisions_data_bench
