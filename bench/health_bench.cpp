/*
 * Times the health upload and the health panel against an in-process service, with a fake store in
 * place of the platform's. Two benchmarks cover the upload, one as a whole pass and one as the
 * building of a single page's JSON, and two cover the panel, at its first layout and when a sync
 * starts. HealthSync, the store pointer and the saved settings are shared by the whole process, so
 * the benchmarks that sync set them up first and unset the store before it goes out of scope. Each
 * iteration reports its own seconds, which keeps preparation out of the figures.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <QCoroTask>

#include <QScrollArea>

#include "app/health_sync.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/defaults.h"
#include "health/health_panel.h"
#include "kit/centred_column.h"
#include "platform/health_store_fake.h"
#include "standin/standin.h"

using namespace Qt::StringLiterals;

namespace {

health::StoreWorkout benchWorkout(int n)
{
    health::StoreWorkout w;
    // The number is padded to twelve digits, so 7 ends the id in 000000000007 and each n gets its
    // own id.
    w.uuid = u"00000000-0000-0000-0000-%1"_s.arg(n, 12, 10, QLatin1Char('0'));
    w.type = 37 + n % 3;
    // Start times step back an hour at a time and wrap after 2,000, so workouts 0 and 2000 begin
    // at about the same moment and differ by id and distance.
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
        // Every pass starts without the settings an earlier one saved. Removing by prefix comes
        // before setting the user key, so it cannot take the new value away.
        Defaults::removeStartingWith(u"qv.health."_s);
        Defaults::set(QString::fromLatin1(HealthSync::userKey), u"demo"_s);
        for (int i = 0; i < 5000; ++i)
            store.add(benchWorkout(i));
        HealthSync::shared().arm();
        QElapsedTimer clock;
        // Started only now, so that filling the store with 5,000 workouts is not counted.
        clock.start();
        bool done = false;
        // Declared after the flag and so destroyed before it: a sync that ends after the wait has
        // given up finds no receiver and cannot write to a dead variable.
        QObject anchor;
        QCoro::connect(HealthSync::shared().sync(), &anchor, [&done] { done = true; });
        waitFor([&done] { return done; }, 30000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        health::setStoreForTesting(nullptr);
    }
}
BENCHMARK(BM_HealthSyncPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(3));

// The main-thread work of one page's body: 500 rows and the request's JSON text.
void BM_HealthPageBody(benchmark::State &state)
{
    // Built once outside the loop, so only the conversion to rows and text is timed.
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
        // Uses the result, so the compiler cannot drop the serialisation as dead work.
        benchmark::DoNotOptimize(text.size());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_HealthPageBody)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// A summary of 200 workouts and 40 activities, as a project page could seed the panel with.
HealthView bigSummary()
{
    HealthView view;
    view.last_sync_at = 1765818300;
    view.total_workouts = 200;
    view.streak = 4;
    view.week = HealthView::Window {7, 5, 220, 1800, 24.2, 148, 5, 61000, 2600};
    view.month = HealthView::Window {30, 21, 900, 7600, 96.5, 146, 19, 240000, 10200};
    // Totals grow with the index: the last activity, i = 39, has 40, 1200 and 7800.
    for (int i = 0; i < 40; ++i)
        view.by_activity.append(
            {i % 2 ? u"running"_s : u"cycling"_s, double(i + 1), 30.0 * (i + 1), 200.0 * i});
    for (int i = 0; i < 200; ++i) {
        HealthView::Workout w;
        w.uuid = QString::number(i);
        w.activity = i % 3 ? u"running"_s : u"yoga"_s;
        // One workout an hour going back from the last sync, so the list runs newest first and
        // ends 199 hours earlier.
        w.start_at = 1765818300 - 3600.0 * i;
        w.minutes = 30 + i % 40;
        w.kcal = 250 + i;
        w.distance_m = 4000 + 10 * i;
        w.avg_hr = 140;
        w.max_hr = 172;
        w.source = u"Watch"_s;
        view.workouts.append(w);
    }
    return view;
}

// The panel inside a page as wide as the Health screen's column.
struct PanelPage
{
    QScrollArea *scroll;
    HealthPanel *panel;
    explicit PanelPage(const HealthView &seed)
        : panel(new HealthPanel(seed, false))
    {
        // Assigned in the body because the column needs the panel, which the initialiser list has
        // already made.
        scroll = verticalScroller(new CentredColumn(panel, 688, QMargins(16, 16, 16, 16)));
        scroll->resize(720, 900);
    }
    // Deleting the scroll area is enough: the column and the panel inside it go with it as its Qt
    // children.
    ~PanelPage() { delete scroll; }
};

// Without a summary of the link service's own, so that the seed shows.
void clearHealthView(BenchData &bench)
{
    // Both answers must be scripted before the disconnect below, which is what asks the service.
    bench.service->with([](Standin &s) {
        s.answer(u"webapi/health/disconnect"_s, 200, "{}", "application/json", 1);
        s.answer(u"webapi/health"_s, 200, "{}");
    });
    bool done = false;
    QObject anchor;
    QCoro::connect(HealthSync::shared().disconnect(false), &anchor, [&done] { done = true; });
    waitFor([&done] { return done; }, 5000);
}

// The panel's first layout and paint with 200 workouts and 40 activities.
void BM_HealthPanelFirstLayout(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    clearHealthView(bench);
    const HealthView seed = bigSummary();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Building the widgets is part of the measured time; destroying them is not, as the page
        // goes out of scope after the time is set.
        PanelPage page(seed);
        page.scroll->show();
        // Paints at once instead of queueing an update, so the paint falls within the clock.
        page.scroll->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_HealthPanelFirstLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// The redraw of a shown panel of 200 workouts and 40 activities when an upload starts: the card
// changes, the lists stay as they were built.
void BM_HealthPanelSyncFlip(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    health::FakeStore store;
    health::setStoreForTesting(&store);
    // Disconnecting comes before the settings are written and the sync is armed, so it cannot undo
    // that preparation.
    clearHealthView(bench);
    Defaults::removeStartingWith(u"qv.health."_s);
    Defaults::set(QString::fromLatin1(HealthSync::userKey), u"demo"_s);
    HealthSync::shared().arm();
    PanelPage page(bigSummary());
    page.scroll->show();
    page.scroll->repaint();
    // Read after the first paint, so that the builds of opening the panel are left out of the
    // counter.
    const int builds = page.panel->builds();
    for (auto _ : state) {
        bool done = false;
        QObject anchor;
        QElapsedTimer clock;
        clock.start();
        QCoro::connect(HealthSync::shared().sync(), &anchor, [&done] { done = true; });
        // The sync has run up to its first suspension by now, so this draws the panel with the
        // upload under way.
        page.scroll->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Waited for after the time is set: the upload itself is not counted, yet it ends before
        // the next iteration starts another.
        waitFor([&done] { return done; }, 5000);
    }
    // The total over all iterations, not an average; 0 means the lists were never built again.
    state.counters["rebuilds"] = page.panel->builds() - builds;
    // Removes the scripted answers, which would otherwise outlast this benchmark in the service.
    bench.service->with([](Standin &s) { s.clearScripts(); });
    health::setStoreForTesting(nullptr);
    Defaults::removeStartingWith(u"qv.health."_s);
}
BENCHMARK(BM_HealthPanelSyncFlip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace
