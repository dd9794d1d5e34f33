/*
 * Measures how long it takes to decode a large watcher reply and to compare the result with an
 * equal earlier value. The reply is built as JSON from the inside out: findings go into machines,
 * machines into one object, and that is serialised to bytes once. The benchmark decodes those
 * bytes a first time as the previous value, then again in each iteration, and compares the two.
 * Both steps are timed with one running clock, and their medians go to the benchmark's counters
 * and to standard output.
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
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace watcher_feed_bench {

namespace {

// Together with the findings per machine this sets the load: 200 x 50 gives 10,000 findings in one
// reply.
constexpr int machineCount = 200;
constexpr int findingCount = 50;

QJsonObject finding(int machine, int i)
{
    // Static, so the four strings are built once and not again for each finding. With 50 findings,
    // i % 4 gives 13 critical, 13 high, 12 medium and 12 low.
    static const QString severities[] = {u"critical"_s, u"high"_s, u"medium"_s, u"low"_s};
    QJsonArray options;
    for (int o = 0; o < 3; ++o)
        options.append(QJsonObject {{u"id"_s, u"opt-%1"_s.arg(o)}, {u"title"_s, u"Treatment %1"_s.arg(o)},
            {u"detail"_s, u"What this treatment does to the machine"_s}});
    // Finding 0 of each machine carries 10,000 characters of evidence, which alone adds about 2 MB
    // over 200 machines; the others carry one short line.
    QJsonObject out {{u"id"_s, u"f-%1-%2"_s.arg(machine).arg(i)}, {u"severity"_s, severities[i % 4]},
        {u"title"_s, u"Finding %1 on machine %2"_s.arg(i).arg(machine)},
        {u"evidence"_s, i == 0 ? QString(10000, u'x') : u"ss -ltn: 0.0.0.0:6379 LISTEN"_s},
        {u"fix_command"_s, u"sudo ufw deny 6379/tcp"_s}, {u"fix_risk"_s, u"medium"_s}, {u"fixing"_s, false},
        {u"options"_s, options}, {u"treating"_s, false}};
    // Optional keys are left out, not sent as null, so the decoder meets findings with and without
    // them. Here i = 0, 5, ... 45 get a fix: 0 has ok true, 5 has ok false.
    if (i % 5 == 0)
        out.insert(u"fix"_s,
            QJsonObject {{u"at"_s, 1766150000.5}, {u"ok"_s, i % 10 == 0}, {u"output"_s, u"done"_s}});
    // Eight of 50 findings (0, 7, ... 49) get a treatment; 0 and 35 carry a fix as well.
    if (i % 7 == 0)
        out.insert(u"treatment"_s,
            QJsonObject {{u"at"_s, 1766150000}, {u"done_at"_s, 1766150060},
                {u"choice"_s, u"Block the port"_s}, {u"answer"_s, u"Blocked."_s}, {u"ok"_s, true}});
    return out;
}

QByteArray feedReply()
{
    QJsonArray machines;
    for (int m = 0; m < machineCount; ++m) {
        QJsonArray findings;
        for (int i = 0; i < findingCount; ++i)
            findings.append(finding(m, i));
        QJsonArray results;
        for (int r = 0; r < 3; ++r)
            results.append(QJsonObject {{u"action"_s, u"clean_disk"_s}, {u"ok"_s, true},
                {u"lines"_s,
                    QJsonArray {u"cleaned 300MB npm cache"_s, u"stopped node (pid 42, 187.9% CPU)"_s,
                        u"a line no rule matches"_s}}});
        machines.append(QJsonObject {{u"device_id"_s, u"m-%1"_s.arg(m)}, {u"label"_s, u"Machine %1"_s.arg(m)},
            {u"platform"_s, u"linux"_s}, {u"os"_s, u"Ubuntu 24.04"_s}, {u"online"_s, m % 2 == 0},
            {u"watched"_s, true}, {u"last_seen"_s, 1766150000.25}, {u"kind"_s, u"computer"_s},
            {u"role"_s, u"build"_s},
            {u"last_check"_s,
                QJsonObject {{u"id"_s, u"c-%1"_s.arg(m)}, {u"at"_s, 1766150000}, {u"level"_s, u"full"_s},
                    {u"status"_s, u"attention"_s}, {u"summary"_s, u"Two things need a look."_s},
                    {u"vitals"_s,
                        QJsonObject {{u"cpu_pct"_s, 38.5}, {u"mem_free_pct"_s, 22}, {u"disk_used_pct"_s, 91},
                            {u"disk_free_gb"_s, 42.1}, {u"os"_s, u"Ubuntu"_s}, {u"cores"_s, 12},
                            {u"mem_total_mb"_s, 32768}, {u"uptime_s"_s, 86400}}},
                    {u"findings"_s, findings}}},
            {u"last_action"_s,
                QJsonObject {{u"id"_s, u"r-%1"_s.arg(m)}, {u"at"_s, 1766150000},
                    {u"source"_s, u"automation"_s}, {u"actions"_s, QJsonArray {u"clean_disk"_s}},
                    {u"results"_s, results}, {u"ok"_s, true}, {u"freed_mb"_s, 2048}, {u"free_gb"_s, 40}}}});
    }
    QJsonArray rules;
    for (int r = 0; r < 20; ++r)
        rules.append(QJsonObject {{u"id"_s, u"rule-%1"_s.arg(r)}, {u"metric"_s, u"cpu"_s}, {u"above"_s, 90},
            {u"for_checks"_s, 2}, {u"actions"_s, QJsonArray {u"stop_hogs"_s}}, {u"enabled"_s, true}});
    // The same 20 rules serve as automations and as ideas, but they are written out twice and so
    // decoded twice.
    const QJsonObject reply {{u"added"_s, true}, {u"machines"_s, machines}, {u"automations"_s, rules},
        {u"ideas"_s, rules}, {u"server"_s, QJsonArray {QJsonObject {{u"at"_s, u"2026-12-19T10:00:00Z"_s}}}},
        {u"guard"_s,
            QJsonObject {
                {u"enabled"_s, true}, {u"blocked"_s, QJsonArray {QJsonObject {{u"source"_s, u"mail"_s}}}}}},
        {u"can_instruct"_s, true}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// What a page compares on the main thread to know whether a poll changed anything it shows; the
// decoding itself runs on a worker thread in Feed.
bool sameShown(const CyberFeed &a, const CyberFeed &b)
{
    // The && chain stops at the first list that differs, so equal feeds cost the most: all four
    // comparisons run.
    return a.machines == b.machines && a.automations == b.automations && a.ideas == b.ideas
        && a.server == b.server;
}

void BM_WatcherFeedDecodeAndCompare(benchmark::State &state)
{
    // Built and first decoded before the loop, so neither counts towards the measured time.
    const QByteArray body = feedReply();
    const CyberFeed previous = decodeReply<CyberFeed>(body);
    std::vector<double> decode;
    std::vector<double> compare;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const CyberFeed next = decodeReply<CyberFeed>(body);
        // Reading the clock does not stop it, so the later total includes the decoding. With
        // 12,000,000 ns here and 12,500,000 ns in total, decoding took 12 ms, comparing 0.5 ms,
        // and the iteration is reported as 0.0125 s.
        const qint64 decoded = clock.nsecsElapsed();
        const bool same = sameShown(previous, next);
        const qint64 total = clock.nsecsElapsed();
        // Uses the result, so that the compiler cannot drop the comparison as dead code.
        benchmark::DoNotOptimize(same);
        decode.push_back(double(decoded) / 1e6);
        compare.push_back(double(total - decoded) / 1e6);
        state.SetIterationTime(double(total) / 1e9);
    }
    // The printed best and worst are front() and back(), which hold only once the samples are
    // sorted.
    std::sort(decode.begin(), decode.end());
    std::sort(compare.begin(), compare.end());
    const double decodeMedian = median(decode);
    const double compareMedian = median(compare);
    state.counters["decode_median_ms"] = decodeMedian;
    state.counters["compare_median_ms"] = compareMedian;
    std::cout << "Watcher feed of " << machineCount << " machines x " << findingCount << " findings ("
              << body.size() / 1024 << " KB): decoding, which Feed does off the main thread, median "
              << decodeMedian << " ms (best " << decode.front() << ", worst " << decode.back()
              << "); comparing with the previous value on the main thread, median " << compareMedian
              << " ms (worst " << compare.back() << "; target under 16 ms)\n";
}
// With manual time the library reports what SetIterationTime was given, so each iteration must
// call it.
BENCHMARK(BM_WatcherFeedDecodeAndCompare)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(20));

} // namespace

} // namespace watcher_feed_bench
