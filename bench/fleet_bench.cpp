#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScrollArea>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/clock.h"
#include "connect/machines/devices_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int fleetSize = 500;
const QString fleetPath = u"webapi/lodestar/fleet"_s;

// Unchanged, the pattern gives 100 machines online, 125 with a role and 10 not enrolled, the first
// of these at i = 49. Last-seen times go back one minute per machine, up to 499 minutes. With
// changed set, machine 250 gets a new label and its online flag is turned over; as 250 % 5 is 0,
// it goes from online to offline.
QList<Machine> fleet(bool changed)
{
    const double now = Clock::shared().now();
    QList<Machine> machines;
    for (int i = 0; i < fleetSize; ++i) {
        Machine machine;
        machine.id = u"machine-"_s + QString::number(i);
        machine.label = u"Machine "_s + QString::number(i);
        machine.os = i % 3 == 0 ? u"macOS 15.2"_s : i % 3 == 1 ? u"Windows 11 Pro"_s : u"Ubuntu 24.04 LTS"_s;
        if (i % 4 == 0)
            machine.role = u"development"_s;
        machine.online = i % 5 == 0;
        machine.enrolled = i % 50 != 49;
        machine.lastSeen = now - 60.0 * i;
        machines.append(machine);
    }
    if (changed) {
        machines[fleetSize / 2].online = !machines[fleetSize / 2].online;
        machines[fleetSize / 2].label = u"Renamed machine"_s;
    }
    return machines;
}

// lastSeen is read without a test, so each machine passed in must have one, as those from fleet()
// do. A role is written only where it is set, which leaves the key out for three machines in four.
QByteArray body(const QList<Machine> &machines)
{
    QJsonArray devices;
    for (const Machine &machine : machines) {
        QJsonObject row {{u"id"_s, machine.id}, {u"label"_s, machine.label}, {u"os"_s, machine.os},
            {u"online"_s, machine.online}, {u"enrolled"_s, machine.enrolled},
            {u"last_seen"_s, *machine.lastSeen}};
        if (machine.role)
            row.insert(u"role"_s, *machine.role);
        devices.append(row);
    }
    return QJsonDocument(QJsonObject {{u"devices"_s, devices}}).toJson(QJsonDocument::Compact);
}

// One poll of the machines page through the stand-in: its wall time, the longest main-thread
// turn meanwhile (fetch, decode and the rebuild of the cards), and whether the feed published.
struct Poll
{
    double ms = 0;
    double stall = 0;
    int published = 0;
};

Poll poll(DevicesView &page)
{
    Poll out;
    QObject context;
    // The connection lasts as long as context: when poll() returns, context is destroyed and the
    // connection ends, so a later change cannot write to a counter that is gone.
    QObject::connect(&page.feed(), &FeedBase::changed, &context, [&out] { ++out.published; });
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    const StallWatch stalls;
    QCoro::connect(page.reload(), &context, [&done] { done = true; });
    waitFor([&done] { return done; }, 10000);
    QCoreApplication::processEvents(); // the relayout the rebuild asked for
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    out.stall = double(stalls.longest());
    return out;
}

// The 30 s poll of a 500-machine fleet on the shown page. Unchanged (arg 0): the reply's digest
// is the one shown, so the feed publishes nothing and no card is touched. One machine changed
// (arg 1): the feed publishes and one card is redrawn.
void BM_FleetPoll(benchmark::State &state)
{
    const bool changing = state.range(0) == 1;
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // Both replies are made ahead of the loop, so that building the JSON is not part of a poll.
    const QByteArray bodies[] = {body(fleet(false)), body(fleet(true))};
    bench.service->with([&](Standin &standin) { standin.answer(fleetPath, 200, bodies[0]); });
    auto *page = new DevicesView;
    QScrollArea window;
    // The scroll area takes ownership of the page and deletes it. As bench is declared earlier, it
    // outlives them both.
    window.setWidget(page);
    window.setWidgetResizable(true);
    window.resize(520, 900);
    window.show();
    if (!waitFor([page] { return page->feed().value() && page->feed().value()->devices.size() == fleetSize; },
            20000)) {
        state.SkipWithError("the fleet did not load");
        return;
    }
    QCoreApplication::processEvents();
    int turn = 0;
    Poll last;
    double worstStall = 0;
    int published = 0;
    for (auto _ : state) {
        if (changing) {
            turn = 1 - turn;
            const QByteArray next = bodies[turn];
            bench.service->with([&next](Standin &standin) {
                standin.clearScripts();
                standin.answer(fleetPath, 200, next);
            });
        }
        last = poll(*page);
        // The longest turn and the publications are gathered over all the rounds, while the poll
        // time reported is that of the last round.
        worstStall = std::max(worstStall, last.stall);
        published += last.published;
        state.SetIterationTime(last.ms / 1000);
    }
    state.counters["poll_ms"] = last.ms;
    state.counters["longest_turn_ms"] = worstStall;
    state.counters["published"] = published;
    std::cout << fleetSize << "-machine fleet poll, " << (changing ? "one machine changed" : "unchanged")
              << ": " << last.ms << " ms to the end of the poll, longest main-thread turn " << worstStall
              << " ms, " << published << " publications over " << state.iterations() << " polls\n";
}
BENCHMARK(BM_FleetPoll)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// The rebuild alone: a shown list of 500 cards given the fleet with one machine changed, until
// its relayout is done and the visible part repainted.
void BM_FleetRebuildOneChanged(benchmark::State &state)
{
    const QList<Machine> fleets[] = {fleet(false), fleet(true)};
    auto *list = new MachineList;
    QScrollArea window;
    window.setWidget(list);
    window.setWidgetResizable(true);
    window.resize(520, 900);
    QElapsedTimer first;
    first.start();
    // Timed by itself, outside the loop, because the list gets its first machines here and the
    // window is shown for the first time.
    list->setMachines(fleets[0], Clock::shared().now());
    window.show();
    QCoreApplication::processEvents();
    const double firstBuild = double(first.nsecsElapsed()) / 1e6;
    int turn = 0;
    double rebuild = 0;
    double worst = 0;
    double cards = 0;
    double layout = 0;
    for (auto _ : state) {
        // The list already holds fleets[0], so the first round sets fleets[1], and later rounds go
        // back and forth.
        turn = 1 - turn;
        QElapsedTimer clock;
        clock.start();
        list->setMachines(fleets[turn], Clock::shared().now());
        // Readings of one clock split the round into steps. With 4 ms at set, 7 ms at laidOut and
        // 9 ms at the end, cards is 4 and layout is 3, and the 2 left over are the repaint.
        const qint64 set = clock.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 laidOut = clock.nsecsElapsed();
        // repaint() draws at once, where update() would leave the drawing to the event loop, after
        // the last reading of the clock.
        window.viewport()->repaint();
        rebuild = double(clock.nsecsElapsed()) / 1e6;
        cards = double(set) / 1e6;
        layout = double(laidOut - set) / 1e6;
        worst = std::max(worst, rebuild);
        state.SetIterationTime(rebuild / 1000);
    }
    state.counters["first_build_ms"] = firstBuild;
    state.counters["rebuild_ms"] = rebuild;
    state.counters["worst_rebuild_ms"] = worst;
    std::cout << fleetSize << " machine cards: first build and show " << firstBuild
              << " ms; one machine changed: rebuild, relayout and repaint " << rebuild << " ms (cards "
              << cards << " ms, relayout " << layout << " ms; worst " << worst
              << " ms, target under 16 ms)\n";
}
BENCHMARK(BM_FleetRebuildOneChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace
