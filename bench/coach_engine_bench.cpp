/*
 * Times a coach session on the bench service in two ways: a said line until its cue is published,
 * and a refresh with nothing new. Each pass of the first loop sends one line through the engine
 * and then one bare segment call to the same session, so the two medians are taken under like
 * conditions and can be subtracted. The refresh loop reuses the session that the first loop left
 * open, so it has to come before the engine is closed.
 */
#include <QElapsedTimer>
#include <QJsonObject>
#include <QUuid>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench_service.h"
#include "coach/coach_api.h"
#include "coach/coach_engine.h"
#include "core/clock.h"

using namespace Qt::StringLiterals;

namespace coach_engine_bench {

namespace {

constexpr int saidLines = 40;

// Processor time of the calling thread in milliseconds: 2 s and 500,000 ns give 2000.5. Time
// asleep does not count, so only the difference of two readings on one thread has a meaning.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// From a line said to its cue published, beside a bare segment call of the same size: the
// difference is what the engine itself adds to the line's road.
void BM_CoachSayToCue(benchmark::State &state)
{
    BenchData data;
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        return;
    }
    // Holds for the engine's whole life here, the refresh loop included. The figures stay in real
    // time, since QElapsedTimer does not read this clock.
    Clock::shared().setScale(0.01);
    CoachEngine engine;
    QCoro::connect(engine.start(u"Close the deal"_s, u"en"_s, false), &engine, [] {});
    // Both conditions matter: the session's id is read through the pointer below, and a line said
    // during preparation would be timed with part of the opening.
    const bool open = waitFor([&] { return engine.session() && !engine.preparing(); });
    if (!open) {
        state.SkipWithError("the session did not open");
        return;
    }
    std::vector<double> engineMs;
    std::vector<double> bareMs;
    const QString segments = CoachAPI::sessionPath(engine.session()->id, u"segments"_s);
    for (auto _ : state) {
        for (int i = 0; i < saidLines; ++i) {
            // Read before the line is said, so that a cue published at once still counts as newer.
            const qint64 stamp = engine.cueStamp();
            QElapsedTimer clock;
            clock.start();
            engine.say(u"We could start in March if the contract is out"_s);
            // Waiting for the pumping to end as well keeps the engine's remaining work out of the
            // bare call that follows.
            waitFor([&] { return engine.cueStamp() > stamp && !engine.pumping(); });
            engineMs.push_back(double(clock.nsecsElapsed()) / 1e6);

            bool done = false;
            QElapsedTimer bare;
            bare.start();
            const QJsonObject body {
                {u"request_id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                {u"text"_s, u"We could start in March if the contract is out"_s},
                {u"speaker_active"_s, false}};
            QCoro::connect(CoachAPI::call<CoachSegmentReply>(segments, body), &engine,
                [&done](const CoachSegmentReply &) { done = true; });
            waitFor([&] { return done; });
            bareMs.push_back(double(bare.nsecsElapsed()) / 1e6);
        }
        // The samples are in milliseconds and the library takes seconds: a median of 12 ms is
        // reported as 0.012.
        state.SetIterationTime(median(engineMs) / 1000);
    }
    const double total = median(engineMs);
    const double bare = median(bareMs);
    state.counters["say_to_cue_ms"] = total;
    state.counters["engine_own_ms"] = total - bare;
    std::cout << "Coach line said to its cue: median " << total << " ms; a bare segment call " << bare
              << " ms; the engine's own share " << (total - bare) << " ms (target under 20 ms)\n";

    // One 2 s poll with no news: the session read and an empty responses page.
    std::vector<double> pollMs;
    std::vector<double> pollCpuMs;
    for (int i = 0; i < 30; ++i) {
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        const double cpuFrom = threadMs();
        QCoro::connect(engine.refresh(), &engine, [&done] { done = true; });
        waitFor([&] { return done; });
        pollCpuMs.push_back(threadMs() - cpuFrom);
        pollMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::cout << "Coach poll with no news: median " << median(pollMs) << " ms wall, main thread "
              << median(pollCpuMs) << " ms of processor time per poll\n";
    engine.close();
    Clock::shared().setScale(1.0);
}
BENCHMARK(BM_CoachSayToCue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(1));

} // namespace

} // namespace coach_engine_bench
