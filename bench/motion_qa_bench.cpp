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
#include "kit/page_stack.h"
#include "net/project_cache.h"
#include "plugins/records/motion_qa_records.h"
#include "plugins/motion/motion_qa_view.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"

using namespace Qt::StringLiterals;

namespace motion_qa_bench {

namespace {

constexpr int films = 2000;

// A plugins reply whose motion-design QA entry lists 2,000 films, each with its four checks and
// two defects, beside two other plugins.
QByteArray bigReply()
{
    QJsonArray list;
    // The flags follow the index: films divisible by 3 have passed and continuity false, and those
    // divisible by 5 have smooth false, so film 15 has all three false. The at value drops by 60
    // per film, which puts the list in descending order with mq-0 first.
    for (int i = 0; i < films; ++i) {
        QJsonArray defects;
        // Gives each film one confirmed defect (d = 0) and one false alarm (d = 1), a second apart
        // and half a second long. Film 41 has 41 % 40 = 1, so its defects span 1.5 to 2.0 and 2.5
        // to 3.0.
        for (int d = 0; d < 2; ++d)
            defects.append(QJsonObject {{u"check"_s, u"continuity"_s}, {u"t"_s, 1.5 * (i % 40) + d},
                {u"t_to"_s, 1.5 * (i % 40) + d + 0.5}, {u"kind"_s, u"vanish"_s},
                {u"what"_s, u"The cup in the left hand vanishes between two frames"_s},
                {u"review"_s, QJsonObject {{u"verdict"_s, d ? u"false_alarm"_s : u"confirmed"_s}}}});
        list.append(QJsonObject {{u"id"_s, u"mq-%1"_s.arg(i)}, {u"title"_s, u"Film number %1"_s.arg(i)},
            {u"at"_s, 1.78e9 - 60.0 * i}, {u"passed"_s, i % 3 != 0}, {u"seconds"_s, 12.5},
            {u"checks"_s,
                QJsonObject {{u"continuity"_s, i % 3 != 0}, {u"still"_s, true}, {u"frame"_s, true},
                    {u"smooth"_s, i % 5 != 0}}},
            {u"defects"_s, defects}});
    }
    const QJsonObject motion {{u"id"_s, u"motion-design-qa"_s}, {u"enabled"_s, true},
        {u"stats"_s,
            QJsonObject {{u"runs"_s, films}, {u"passed"_s, films * 2 / 3}, {u"failing"_s, films / 3}}},
        {u"films"_s, list}};
    const QJsonObject reply {{u"plugins"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"request-reliability"_s}, {u"enabled"_s, true}}, motion,
            QJsonObject {
                {u"id"_s, u"system-health-watcher"_s}, {u"stats"_s, QJsonObject {{u"fixes_24h"_s, 3}}}}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Strict decoding of the whole reply as the plugin's page reads it.
void BM_MotionQADecode(benchmark::State &state)
{
    const QByteArray body = bigReply();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const MotionQAPayload payload = decodeReply<MotionQAPayload>(body);
        benchmark::DoNotOptimize(payload);
        // The clock is read while the payload is still alive, so freeing its films is not part of
        // the measured time.
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    state.counters["median_ms"] = median(times);
    std::cout << "plugins reply of " << body.size() / 1024 << " KB with " << films
              << " films, decoded as MotionQAPayload: median " << median(times) << " ms, slowest "
              << *std::max_element(times.begin(), times.end()) << " ms\n";
}
BENCHMARK(BM_MotionQADecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// From the push of the page until its first film row paints, the reply fetched from the service
// and decoded on the way. Each round is a fresh service and session with the page memo emptied, so
// no remembered page paints early.
void BM_MotionQAFirstPaint(benchmark::State &state)
{
    const QByteArray body = bigReply();
    std::vector<double> paints;
    int fetched = 0;
    for (auto _ : state) {
        // Declared first in the round so that it is destroyed last: the watch and the stack with
        // its page go before the service they load from.
        BenchData bench;
        ProjectCache::clear();
        // Returning here also skips the summary below, which dereferences max_element and so needs
        // at least one recorded paint.
        if (!signInDemo()) {
            state.SkipWithError("not signed in");
            return;
        }
        // The answer has to be registered before the page is created, because the feed may already
        // be loading when the constructor returns.
        bench.service->with([&body](Standin &standin) {
            standin.answer(u"webapi/plugins"_s, 200, body, "application/json");
        });
        PageStack stack(new QWidget, u"Plugins"_s, u"plugins"_s);
        stack.resize(560, 1000);
        stack.show();
        QCoreApplication::processEvents();
        // Installed before the page exists so that its first paint cannot be missed. The name
        // belongs to the row of film mq-0, so painting the stack or a page still without rows does
        // not stop the wait.
        PaintWatch watch(&stack, u"motionqa.film.mq-0"_s);
        QElapsedTimer clock;
        clock.start();
        auto *page = new MotionQAView;
        // Adds 1 when the feed is loading straight after construction, before any events are
        // processed. A printed count equal to the number of rounds means every round began with a
        // load under way.
        fetched += page->feed().loading();
        stack.push(page, u"Motion"_s, u"motionqa"_s, PageStack::Bar::BackOnly);
        // A page that has not painted within 10 seconds ends the benchmark with an error, so the
        // timeout never enters the median as if it were a paint time.
        if (!waitFor([&] { return watch.painted(); }, 10000)) {
            state.SkipWithError("the page never painted");
            return;
        }
        paints.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(paints.back() / 1000);
    }
    state.counters["median_ms"] = median(paints);
    std::cout << "motion-design QA page of " << films
              << " films, push to first painted row (fetch and decode "
              << "included, " << fetched << " of " << paints.size() << " rounds fetched): median "
              << median(paints) << " ms, slowest " << *std::max_element(paints.begin(), paints.end())
              << " ms (target with the decode under 100 ms)\n";
}
// Manual time is needed because each round also starts a service, signs in and shows the stack,
// none of which should count.
BENCHMARK(BM_MotionQAFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

} // namespace

} // namespace motion_qa_bench
