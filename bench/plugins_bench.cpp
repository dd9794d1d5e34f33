/*
 * Measures the strict decoding of a large plugins reply, from raw JSON bytes to PluginsPayload
 * records. The reply is built once as a QJsonObject and turned into bytes before the timed loop,
 * so building it costs the result nothing. After the timing, the same payload with one broken row
 * and a small literal with extreme numbers go through the same decoder, and what came of them is
 * printed. Those last steps are not timed.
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
#include "plugins/records/plugin_records.h"

using namespace Qt::StringLiterals;

namespace plugins_bench {

namespace {

// At 3400 characters or more for each full message, 500 rows give at least 1.7 million characters,
// which is the bulk of the reply.
constexpr int fixRows = 500;

// The values follow from the row number, so each run decodes the same bytes. Whole sentences are
// added until the text has at least 3400 characters, so it may end a little above that; `message`
// is its first 120. Row 21 shows both patterns at once: 21 % 3 is 0, so it is a redispatch, and 21
// % 7 is 0, so its `ok` is false.
QJsonObject fixRow(int i)
{
    const double at = 1.7e9 + 37.25 * i;
    QString full = u"Please look at the invoice export again; row %1 of the ledger is missing. "_s.arg(i);
    while (full.size() < 3400)
        full += u"The totals of the week do not match what the bank shows, and the CSV stops early. "_s;
    return {{u"at"_s, at}, {u"act"_s, i % 3 == 0 ? u"redispatch"_s : u"force_ack"_s}, {u"ok"_s, i % 7 != 0},
        {u"detail"_s, u"no ack after 94s; dispatched again to lane 2"_s}, {u"seq"_s, 1000 + i},
        {u"task_id"_s, 800 + i}, {u"age"_s, 90 + i % 40}, {u"deadline"_s, 90}, {u"message"_s, full.left(120)},
        {u"conversation_id"_s, u"main"_s}, {u"lanes"_s, QJsonArray {1, 2}}, {u"reason"_s, u"not_received"_s},
        {u"status"_s, u"running"_s}, {u"posted"_s, u"On it: the task is running."_s},
        {u"message_full"_s, full}, {u"sent_at"_s, at - 94},
        {u"task"_s,
            QJsonObject {{u"id"_s, 800 + i}, {u"status"_s, u"running"_s}, {u"title"_s, u"Invoice export"_s},
                {u"finished_at"_s, at + 600}}}};
}

// A plugins reply of about 2 MB: the watcher's 500 message repairs with their full messages, and
// the rest of the hub's plugins around them.
QJsonObject bigPayload()
{
    QJsonArray fixes;
    for (int i = 0; i < fixRows; ++i)
        fixes.append(fixRow(i));
    QJsonArray automationFixes;
    QJsonArray checks;
    QJsonArray runs;
    for (int i = 0; i < 200; ++i) {
        automationFixes.append(QJsonObject {{u"at"_s, 1.7e9 + i}, {u"act"_s, u"automation_rerun"_s},
            {u"ok"_s, true}, {u"job_id"_s, u"job-%1"_s.arg(i)}, {u"job_name"_s, u"Morning digest"_s},
            {u"due_at"_s, u"2026-12-18T07:00:00Z"_s}, {u"waited"_s, 12}});
        // `completion` changes its JSON type from row to row: i = 1 gives the number 901, i = 2
        // the text x_round:2. The timed decode has no catch around it, so the record type has to
        // take both forms.
        checks.append(QJsonObject {{u"at"_s, 1.7e9 + i}, {u"act"_s, u"task_complete"_s},
            {u"unit"_s, QString::number(700 + i)}, {u"asked"_s, 5}, {u"delivered"_s, 3}, {u"missing"_s, 2},
            {u"completion"_s, i % 2 ? QJsonValue(900 + i) : QJsonValue(u"x_round:%1"_s.arg(i))}});
        runs.append(QJsonObject {{u"id"_s, u"rr-%1"_s.arg(i)}, {u"request"_s, u"Add a weekly digest page"_s},
            {u"complexity"_s, 3}, {u"task_id"_s, 800 + i}, {u"status"_s, u"passed"_s}, {u"requirements"_s, 6},
            {u"passed"_s, 6}, {u"created_at"_s, 1.7e9 + i}});
    }
    const QJsonObject watcher {{u"id"_s, u"system-health-watcher"_s}, {u"enabled"_s, true}, {u"live"_s, true},
        {u"usual_s"_s, 4.2}, {u"deadline_s"_s, 90},
        {u"stats"_s, QJsonObject {{u"fixes_24h"_s, 5}, {u"automation_fixes_24h"_s, 3}}}, {u"fixes"_s, fixes},
        {u"automation"_s, QJsonObject {{u"live"_s, true}, {u"fixes"_s, automationFixes}}},
        {u"task_check"_s, QJsonObject {{u"checks_24h"_s, 14}, {u"recent"_s, checks}}}};
    const QJsonObject reliability {{u"id"_s, u"request-reliability"_s}, {u"enabled"_s, true},
        {u"stats"_s, QJsonObject {{u"runs"_s, 48}, {u"passed"_s, 41}}}, {u"runs"_s, runs}};
    // The watcher has to stay second in this array: the bad-input part below takes index 1 to
    // reach the fix rows.
    return {{u"plugins"_s,
                QJsonArray {reliability, watcher, QJsonObject {{u"id"_s, u"rux-code-context"_s}},
                    QJsonObject {
                        {u"id"_s, u"health"_s}, {u"recent"_s, QJsonArray {QJsonObject {{u"ts"_s, 812}}}}}}},
        {u"procedures"_s, QJsonArray {QJsonObject {{u"id"_s, u"close-finished-task"_s}}}},
        {u"model_systems"_s, QJsonObject {{u"families"_s, QJsonArray()}}}};
}

QByteArray bytesOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Turns the outcome into text for printing: the description of the error, or "decoded" if none was
// thrown. Another kind of exception is not caught and goes on to the caller.
QString failureOf(const QByteArray &bytes)
{
    try {
        decodeReply<PluginsPayload>(bytes);
    } catch (const Decode::Error &error) {
        return Decode::describe(error);
    }
    return u"decoded"_s;
}

// Strict decoding of the whole reply, from its bytes to the records, as the page loader does it.
void BM_PluginsPayloadDecode(benchmark::State &state)
{
    const QByteArray body = bytesOf(bigPayload());
    std::vector<double> times;
    for (auto _ : state) {
        // The clock is read while `payload` is still alive, so freeing the records is left out of
        // the time. Milliseconds are kept for the printout, and SetIterationTime takes seconds,
        // hence the division by 1000.
        QElapsedTimer clock;
        clock.start();
        const PluginsPayload payload = decodeReply<PluginsPayload>(body);
        benchmark::DoNotOptimize(payload);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    // Once sorted, the front is the best time and the back the worst; both need at least one pass
    // to have run.
    std::sort(times.begin(), times.end());
    const double middle = median(times);
    state.counters["median_ms"] = middle;
    state.counters["best_ms"] = times.front();
    std::cout << "Plugins reply of " << body.size() / 1024 << " KB with " << fixRows
              << " fix rows, strict decoding: middle " << middle << " ms (best " << times.front()
              << " ms, worst " << times.back() << " ms; target under 30 ms)\n";

    // The bad inputs: each is refused or kept whole, none crashes.
    QJsonObject bad = bigPayload();
    // Qt's JSON values are copies, so a change deep inside does not reach the root by itself. The
    // row is changed in `fixes`, then put back into the watcher, the plugins array and the root,
    // in that order.
    QJsonArray plugins = bad.value(u"plugins"_s).toArray();
    QJsonObject watcher = plugins.at(1).toObject();
    QJsonArray fixes = watcher.value(u"fixes"_s).toArray();
    // Index 499, the last row, becomes a string where the other rows are objects.
    fixes[fixRows - 1] = u"not a row"_s;
    watcher.insert(u"fixes"_s, fixes);
    plugins[1] = watcher;
    bad.insert(u"plugins"_s, plugins);
    std::cout << "  a fix row of the wrong type: " << failureOf(bytesOf(bad)).toStdString() << '\n';
    const QByteArray huge = R"({"plugins":[{"id":"x","stats":{"runs":1152921504606846976}},)"
                            R"({"id":"system-health-watcher","fixes":[{"at":1e300,"act":"redispatch"}]}]})";
    // Decoded without a catch, so a refusal would end the run here. The lookups below lean on the
    // literal: plugin 0 has stats with `runs`, and plugin 1 has one fix row.
    const PluginsPayload edge = decodeReply<PluginsPayload>(huge);
    std::cout << "  stats of 2^60: " << *edge.plugins->at(0).stats->runs
              << "; a date of 1e300: " << edge.plugins->at(1).fixes->at(0).id().toStdString() << '\n';
}
BENCHMARK(BM_PluginsPayloadDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace

} // namespace plugins_bench
