#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <QCoroTask>

#include "app/health_sync.h"
#include "bench/bench_service.h"
#include "core/defaults.h"
#include "platform/health_store_fake.h"

using namespace Qt::StringLiterals;

namespace {

health::StoreWorkout benchWorkout(int n)
{
    health::StoreWorkout w;
    w.uuid = u"00000000-0000-0000-0000-%1"_s.arg(n, 12, 10, QLatin1Char('0'));
    w.type = 37 + n % 3;
    w.start = QDateTime::currentDateTime().addSecs(-3600 * (n % 2000));
    w.end = w.start.addSecs(2400);
    w.durationS = 2400;
    w.kcal = 300 + n % 50;
    w.walkingRunningM = 5000 + n;
    w.avgHr = 140;
    w.maxHr = 170;
    w.source = u"Watch"_s;
    return w;
}

// One upload pass of 5,000 new workouts against the in-process service: ten pages of 500.
void BM_HealthSyncPass(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    for (auto _ : state) {
        health::FakeStore store;
        health::setStoreForTesting(&store);
        Defaults::removeStartingWith(u"qv.health."_s);
        Defaults::set(QString::fromLatin1(HealthSync::userKey), u"demo"_s);
        for (int i = 0; i < 5000; ++i)
            store.add(benchWorkout(i));
        HealthSync::shared().arm();
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        QObject anchor;
        QCoro::connect(HealthSync::shared().sync(), &anchor, [&done] { done = true; });
        waitFor([&done] { return done; }, 30000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        health::setStoreForTesting(nullptr);
    }
}
BENCHMARK(BM_HealthSyncPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The main-thread work of one page's body: 500 rows and the request's JSON text.
void BM_HealthPageBody(benchmark::State &state)
{
    QList<health::StoreWorkout> workouts;
    for (int i = 0; i < 500; ++i)
        workouts.append(benchWorkout(i));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QJsonArray rows;
        for (const health::StoreWorkout &w : workouts)
            rows.append(HealthSync::row(w));
        const QJsonObject body {{u"device"_s, HealthSync::deviceName()}, {u"workouts"_s, rows},
            {u"deleted"_s, QJsonArray()}, {u"days"_s, QJsonArray()}};
        const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(text.size());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_HealthPageBody)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
