#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "bench/account_page_bench.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "net/project_cache.h"
#include "connect/accounts/account_records.h"
#include "connect/accounts/claude_page.h"

using namespace Qt::StringLiterals;

namespace claude_bench {

namespace {

constexpr int slotCount = 50;
// Numbered seats only: the list also gets the owner's seat, so it holds 301 entries.
constexpr int seatCount = 300;
const QString poolPath = u"webapi/claude-accounts"_s;

// The space, ampersand and equals sign are characters that a URL query has to escape. Seat 8 gives
// "seat-8 & co=1", as 8 % 7 is 1.
QString seatScope(int i)
{
    return u"seat-%1 & co=%2"_s.arg(i).arg(i % 7);
}

// An administrator's Claude pool of 50 slots in every state the page draws (connected with an
// allowance and a share, walled, needing a reconnect with an error, empty) and 300 seats.
QByteArray pool(const QString &scope)
{
    QJsonArray slots;
    for (int i = 1; i <= slotCount; ++i) {
        QJsonObject slot = account_page_bench::slotJson(i, u"pro"_s);
        slot.insert(u"routing"_s, i % 3 == 0 ? u"morrow_only"_s : u"all"_s);
        slot.insert(u"runs_system"_s, i == 1);
        // Shares run from 0 to 0.08: slot 8 gets 0.08 and slot 9 gets 0, so some cards have no
        // share.
        slot.insert(u"team_share"_s, (i % 9) / 100.0);
        slot.insert(u"last_error"_s,
            account_page_bench::slotStatus(i) == u"reconnect"_s ? u"Token expired"_s : QString());
        slots.append(slot);
    }
    QJsonArray seats;
    seats.append(QJsonObject {{u"scope"_s, u"owner"_s}, {u"username"_s, u"demo"_s}, {u"mode"_s, u"byo"_s}});
    for (int i = 1; i <= seatCount; ++i)
        seats.append(QJsonObject {{u"scope"_s, seatScope(i)}, {u"username"_s, u"member%1"_s.arg(i)},
            {u"mode"_s, i % 2 ? u"byo"_s : u"shared"_s}});
    // An empty scope stands for the administrator's own pool in system mode; a seat's scope is
    // echoed back, which is what the seat switch waits for.
    const QJsonObject page {{u"admin"_s, true}, {u"visible"_s, true}, {u"scope"_s, scope},
        {u"mode"_s, scope.isEmpty() ? u"system"_s : u"byo"_s}, {u"slots"_s, slots}, {u"max_slots"_s, 60},
        {u"seats"_s, seats}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The page with no stored copy, shown: from its first load's request to the 50 cards and the
// seat picker with 300 seats built, laid out and painted.
void BM_ClaudePageFirstLayout(benchmark::State &state)
{
    BenchData bench;
    const QByteArray body = pool(QString());
    bench.service->with(
        [&body](Standin &standin) { standin.answer(poolPath, 200, body, "application/json", -1); });

    const FirstShowing first = account_page_bench::timeFirstLayouts<ClaudeAccountsView>(state, slotCount);
    std::cout << "Claude page, " << slotCount << " slots and " << seatCount << " seats (" << body.size()
              << " bytes): request to cards built, laid out and painted in " << first.shown << " ms (paint "
              << first.paint << " ms, longest main-thread turn " << first.stall << " ms)\n";
}
BENCHMARK(BM_ClaudePageFirstLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// An administrator picks another seat: from the pick to that seat's pool of 50 slots painted.
void BM_ClaudeSeatSwitch(benchmark::State &state)
{
    BenchData bench;
    const QByteArray own = pool(QString());
    bench.service->with(
        [&own](Standin &standin) { standin.answer(poolPath, 200, own, "application/json", 1); });
    // Without a stored copy the page has to load its pool from the answer registered above.
    ProjectCache::clear();
    auto page = std::make_unique<ClaudeAccountsView>();
    page->resize(560, 900);
    page->show();
    waitFor([&] { return !page->loading() && page->pool(); }, 10000);
    QCoreApplication::processEvents();

    double last = 0;
    double stall = 0;
    int seat = 0;
    bool switched = true;
    for (auto _ : state) {
        // Seats count up from 1, so each iteration asks for a scope that this page has not shown
        // yet.
        const QString scope = seatScope(++seat);
        const QByteArray body = pool(scope);
        bench.service->with(
            [&body](Standin &standin) { standin.answer(poolPath, 200, body, "application/json", 1); });
        QElapsedTimer clock;
        clock.start();
        const StallWatch stalls;
        page->pickSeat(scope);
        // The old pool may still be there right after the pick, so a pool that is present is not
        // enough: its scope must match. The wait stands left of the && so that it still runs after
        // an earlier iteration has failed.
        switched
            = waitFor([&] { return !page->loading() && page->pool() && page->pool()->scope == scope; }, 10000)
            && switched;
        // Work that the new pool has queued runs before the grab, which then renders the page into
        // a pixmap inside the timed span.
        QCoreApplication::processEvents();
        const QPixmap painted = page->grab();
        benchmark::DoNotOptimize(painted);
        const qint64 total = clock.nsecsElapsed();
        stall = std::max(stall, double(stalls.longest()));
        // The last switch overwrites this value, while the stall keeps the worst of all
        // iterations. A switch of 12,500,000 ns is 12.5 ms here and 0.0125 s for the benchmark.
        last = double(total) / 1e6;
        state.SetIterationTime(double(total) / 1e9);
    }
    if (!switched)
        state.SkipWithError("a seat's pool did not show");
    state.counters["switch_ms"] = last;
    std::cout << "Claude page, seat switch (" << slotCount << " slots, " << seatCount
              << " seats): pick to the seat's pool painted in " << last << " ms (longest main-thread turn "
              << stall << " ms)\n";
}
BENCHMARK(BM_ClaudeSeatSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace claude_bench
