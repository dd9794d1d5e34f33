#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "app/segmented_picker.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "connect/automations/automations_view.h"
#include "net/project_cache.h"

using namespace Qt::StringLiterals;

namespace {

const QString mainPath = u"webapi/automations"_s;

// A main reply with `count` schedules in every shape a row draws (paused, expiring, managed with
// a note, a next run without a zone) and a few of each other list.
QByteArray reply(int count)
{
    QJsonArray schedules;
    for (int i = 0; i < count; ++i) {
        // The divisors differ, so the shapes mix: i = 30 gives an enabled schedule (30 % 4 is 2)
        // at 6:00 whose last run failed, which expires and is managed, while i = 0 is paused as
        // well.
        QJsonObject schedule {{u"id"_s, u"sch-%1"_s.arg(i)},
            {u"name"_s, u"Schedule number %1 of the team"_s.arg(i)},
            {u"schedule"_s, u"Every day at %1:00"_s.arg(i % 24)}, {u"enabled"_s, i % 4 != 0},
            {u"run_count"_s, i}, {u"last_status"_s, i % 5 == 0 ? u"failed"_s : u"success"_s},
            {u"next_run_at"_s,
                i % 9 == 0 ? u"2027-01-0%1T08:00:00"_s.arg(1 + i % 9) : u"2027-01-02T08:00:00Z"_s}};
        if (i % 3 == 0)
            schedule.insert(u"expires_at"_s, u"2027-03-01T00:00:00Z"_s);
        if (i % 10 == 0) {
            schedule.insert(u"editable"_s, false);
            schedule.insert(u"edit_note"_s, u"Managed by the service."_s);
        }
        schedules.append(schedule);
    }
    QJsonArray oneOffs;
    for (int i = 0; i < 20; ++i)
        oneOffs.append(QJsonObject {{u"id"_s, u"once-%1"_s.arg(i)}, {u"name"_s, u"Reminder %1"_s.arg(i)},
            {u"run_at"_s, u"2027-01-05T10:00:00Z"_s}, {u"state"_s, i % 2 ? u"pending"_s : u"done"_s},
            {u"enabled"_s, true}});
    const QJsonObject page {{u"automations"_s, QJsonArray()}, {u"schedules"_s, schedules},
        {u"one_offs"_s, oneOffs}, {u"recommendations"_s, QJsonArray()}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The picker must have a button with the object name "automations.tabs." followed by `tab`.
void pick(AutomationsView &page, const QString &tab)
{
    page.picker()->findChild<QAbstractButton *>(u"automations.tabs."_s + tab)->click();
}

// From the pick of a tab to its rows built, laid out and painted.
double timePick(AutomationsView &page, const QString &tab)
{
    QElapsedTimer clock;
    clock.start();
    pick(page, tab);
    QCoreApplication::processEvents();
    // grab() renders the page into a pixmap at once, so the paint counts without waiting for the
    // window system to ask for it.
    const QPixmap painted = page.grab();
    benchmark::DoNotOptimize(painted);
    return double(clock.nsecsElapsed()) / 1e6;
}

// The page loaded on "Mine", then the Scheduled tab opened: its rows built and painted.
void BM_AutomationsScheduledTab(benchmark::State &state)
{
    const int count = int(state.range(0));
    BenchData bench;
    const QByteArray body = reply(count);
    bench.service->with(
        [&body](Standin &standin) { standin.answer(mainPath, 200, body, "application/json", -1); });

    double built = 0;
    double switched = 0;
    bool loaded = true;
    for (auto _ : state) {
        ProjectCache::clear();
        auto page = std::make_unique<AutomationsView>();
        page->resize(640, 900);
        page->show();
        // The wait stands left of `&& loaded`, so it still runs after an earlier iteration failed,
        // and one failure stays recorded to the end.
        loaded = waitFor([&] { return page->feed().value() && !page->feed().loading(); }, 10000) && loaded;
        QCoreApplication::processEvents();
        built = timePick(*page, u"system"_s);
        // Away to another tab and back again.
        timePick(*page, u"once"_s);
        switched = timePick(*page, u"system"_s);
        state.SetIterationTime(built / 1000);
    }
    if (!loaded)
        state.SkipWithError("the reply did not load");
    // Both counters hold the last iteration's times, not a mean.
    state.counters["tab_ms"] = built;
    state.counters["switch_back_ms"] = switched;
    std::cout << "Automations, Scheduled tab with " << count << " schedules (" << body.size()
              << " bytes): pick to rows built, laid out and painted in " << built
              << " ms; One-off and back to Scheduled in " << switched << " ms\n";
}
BENCHMARK(BM_AutomationsScheduledTab)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace
