#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"
#include "core/lang.h"
#include "net/project_cache.h"
#include "plugins/health/health_watcher_view.h"

using namespace Qt::StringLiterals;

namespace watcher_bench {

namespace {

const QString watcherPath = u"webapi/plugins"_s;
constexpr int fixRows = 5000;

// A message repair of about 400 bytes; every tenth message is repaired three times over.
QJsonObject fixRow(int i)
{
    // Repairs lie 11.5 seconds apart, so the 5,000 rows span about 16 hours.
    const double at = 1.7e9 + 11.5 * i;
    // Integer division makes the repeated messages: rows 0, 10 and 20 all get seq 100000, and rows
    // 30, 40 and 50 get 100001. The other rows get 1000 + i, at most 5999, so the two ranges never
    // meet. Only every fourth row names a conversation; the rest carry null, which the strict
    // decoder has to accept as well.
    return {{u"at"_s, at}, {u"act"_s, i % 3 == 0 ? u"redispatch"_s : u"force_ack"_s}, {u"ok"_s, i % 7 != 0},
        {u"detail"_s, u"no ack after 94s; dispatched again to lane 2 of the main conversation"_s},
        {u"seq"_s, i % 10 == 0 ? 100000 + i / 30 : 1000 + i}, {u"task_id"_s, 800 + i},
        {u"age"_s, 90 + i % 40}, {u"deadline"_s, 90},
        {u"message"_s,
            u"Please look at the invoice export again; row %1 of the ledger is missing from the CSV."_s.arg(
                i)},
        {u"conversation_id"_s, i % 4 == 0 ? QJsonValue(u"main"_s) : QJsonValue()},
        {u"reason"_s, u"task_live"_s}, {u"status"_s, u"running"_s},
        {u"posted"_s, u"On it: the task is running and the answer lands here."_s}, {u"sent_at"_s, at - 94}};
}

// The plugins reply of about 2 MB: the watcher's 5,000 message repairs, a few automation repairs and
// its task checker.
QByteArray watcherBody()
{
    QJsonArray fixes;
    for (int i = 0; i < fixRows; ++i)
        fixes.append(fixRow(i));
    // These rows are 97 seconds apart and start at the same moment as the message repairs, so the
    // two lists interleave by time. Row 1 here falls between message rows 8 (92 s) and 9 (103.5
    // s), which gives the sorting of the log real merging to do.
    QJsonArray automationFixes;
    for (int i = 0; i < 40; ++i)
        automationFixes.append(QJsonObject {{u"at"_s, 1.7e9 + 97.0 * i}, {u"act"_s, u"automation_rerun"_s},
            {u"ok"_s, true}, {u"job_id"_s, u"job-%1"_s.arg(i)}, {u"job_name"_s, u"Morning digest"_s},
            {u"reason"_s, u"rerun"_s}, {u"due_at"_s, u"2026-12-18T07:00:00Z"_s}, {u"waited"_s, 3}});
    QJsonArray checks;
    for (int i = 0; i < 12; ++i)
        checks.append(QJsonObject {{u"at"_s, 1.7e9 + i}, {u"act"_s, u"task_complete"_s},
            {u"unit"_s, u"x_round:18700%1"_s.arg(i)}, {u"asked"_s, 5}, {u"delivered"_s, 3},
            {u"completion"_s, 900 + i}});
    const QJsonObject watcher {{u"id"_s, u"system-health-watcher"_s}, {u"enabled"_s, true},
        {u"fixes"_s, fixes},
        {u"automation"_s,
            QJsonObject {{u"alerts"_s,
                             QJsonArray {QJsonObject {{u"job_id"_s, u"job-1"_s}, {u"reason"_s, u"provider"_s},
                                 {u"error"_s, u"HTTP 429"_s}}}},
                {u"fixes"_s, automationFixes}}},
        {u"task_check"_s,
            QJsonObject {{u"checks_24h"_s, 14}, {u"shortfalls_24h"_s, 3}, {u"recent"_s, checks}}}};
    // Compact output leaves out indentation, so the size printed later is that of the data alone.
    return QJsonDocument(QJsonObject {{u"plugins"_s, QJsonArray {watcher}}}).toJson(QJsonDocument::Compact);
}

// Opening the page: the reply fetched from the stand-in and decoded, the log built and sorted, the
// page laid out and its first log row painted (the window is tall enough to hold it). The page remembered
// from the open before is dropped first, so every open decodes the reply anew.
void BM_WatcherPageOpen(benchmark::State &state)
{
    // Pins the language, so that text widths and layout do not change with the machine's settings.
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QByteArray body = watcherBody();
    // The answer has to be registered before the first page opens, since the page fetches it
    // during the timed part.
    bench.service->with(
        [&body](Standin &standin) { standin.answer(watcherPath, 200, body, "application/json", -1); });
    // Decoded once outside the timing, only to learn which row will stand on top. The painted row
    // is then recognised by the name "watcher.fix." plus its seq, so this prefix must match the
    // name the view gives its rows. The log must not be empty, and its top entry must be a message
    // repair, because message() is dereferenced here.
    const PluginsPayload decoded = decodeReply<PluginsPayload>(body);
    const QString firstRow = u"watcher.fix."_s
        + QString::number(
            HealthWatcherView::fixLog(decoded.watcher(), false).first().message()->seq.value_or(0));
    std::vector<double> times;
    for (auto _ : state) {
        ProjectCache::clear();
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<QWidget>();
        window->resize(480, 2400);
        // The watch is installed before the page exists and before the window is shown, so the
        // first paint cannot slip past it.
        PaintWatch watch(window.get(), firstRow);
        // The window is the page's parent and owns it, so resetting the window also deletes the
        // page.
        auto *page = new HealthWatcherView(false, false, false, window.get());
        page->resize(480, 2400);
        window->show();
        // Waits at most 20 seconds. Giving up ends the benchmark with an error, so no partial time
        // is reported as a sample.
        if (!waitFor([&watch] { return watch.painted(); }, 20000)) {
            state.SkipWithError("the first row never painted");
            return;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        // Teardown comes after the clock was read and is not part of the sample. The deferred
        // deletions are then run at once, so that the next open does not pay for leftovers of this
        // one.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["median_ms"] = median(times);
    // The samples are unsorted here, so best and worst are searched for instead of being read from
    // the ends.
    std::cout << "watcher page from a " << body.size() / 1024 << " KB reply with " << fixRows
              << " fix rows, fetch + decode + sort + first paint: median " << median(times) << " ms (best "
              << *std::min_element(times.begin(), times.end()) << " ms, worst "
              << *std::max_element(times.begin(), times.end()) << " ms; target under 250 ms)\n";
}
BENCHMARK(BM_WatcherPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// The parts of the open on their own: strict decoding, the sorted log, and the same-message group of
// one repair, as a tap on a row asks for it.
void BM_WatcherLogParts(benchmark::State &state)
{
    const QByteArray body = watcherBody();
    std::vector<double> decode;
    std::vector<double> sort;
    std::vector<double> group;
    qsizetype members = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const PluginsPayload payload = decodeReply<PluginsPayload>(body);
        decode.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The clock restarts for each part. Fetching the watcher entry out of the payload is
        // counted with the sorting, not with the decoding.
        clock.restart();
        const std::optional<PluginsPayload::Plugin> watcher = payload.watcher();
        const QList<WatcherLogRow> rows = HealthWatcherView::fixLog(watcher, false);
        sort.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(rows);
        // Both dereferences rely on the generated body, which contains the watcher entry and its
        // fixes. The reference points into the local watcher, so it is valid only within this
        // pass.
        const QList<HealthFix> &fixes = *watcher->fixes;
        clock.restart();
        // Row 0 is a good probe because its seq, 100000, is shared with rows 10 and 20, so its
        // message was repaired more than once.
        const QList<HealthFix> same = HealthWatcherView::sameMessage(fixes, fixes.at(0));
        group.push_back(double(clock.nsecsElapsed()) / 1e6);
        members = same.size();
        // The pass is reported as the sum of the three parts, in seconds. The steps between the
        // clocks, such as the DoNotOptimize call, are left out.
        state.SetIterationTime((decode.back() + sort.back() + group.back()) / 1000);
    }
    state.counters["decode_ms"] = median(decode);
    state.counters["sort_ms"] = median(sort);
    state.counters["same_message_ms"] = median(group);
    // The 40 added here is the number of automation repairs in watcherBody(), which gives 5040
    // rows. Changing that loop means changing this figure too.
    std::cout << "  strict decoding " << median(decode) << " ms; the log of " << fixRows + 40
              << " rows copied and sorted " << median(sort) << " ms; sameMessage over " << fixRows
              << " rows (a group of " << members << ") " << median(group) << " ms (target under 5 ms)\n";
}
BENCHMARK(BM_WatcherLogParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace

} // namespace watcher_bench
