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

#include "bench/bench_service.h"
#include "net/project_cache.h"
#include "connect/accounts/account_records.h"
#include "connect/accounts/claude_page.h"

using namespace Qt::StringLiterals;

namespace claude_bench {

namespace {

constexpr int slotCount = 50;
constexpr int seatCount = 300;
const QString poolPath = u"webapi/claude-accounts"_s;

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
        const QString status = i % 11 == 0 ? u"walled"_s
            : i % 7 == 0                   ? u"reconnect"_s
            : i % 5 == 0                   ? u"empty"_s
                                           : u"active"_s;
        const bool connected = status == u"active"_s || status == u"walled"_s;
        QJsonObject slot {{u"slot"_s, i}, {u"system"_s, i == 1}, {u"connected"_s, connected},
            {u"email"_s, status == u"empty"_s ? QString() : u"user%1@example.com"_s.arg(i)},
            {u"plan"_s, u"pro"_s}, {u"status"_s, status}, {u"walled_until"_s, 1900000000 + i},
            {u"routing"_s, i % 3 == 0 ? u"morrow_only"_s : u"all"_s}, {u"removable"_s, i != 1},
            {u"runs_system"_s, i == 1}, {u"team_share"_s, (i % 9) / 100.0},
            {u"last_error"_s, status == u"reconnect"_s ? u"Token expired"_s : QString()}};
        if (connected)
            slot.insert(u"weekly_usage"_s,
                QJsonObject {{u"status"_s, u"available"_s}, {u"remaining_percent"_s, (i * 37 % 1000) / 10.0},
                    {u"resets_at"_s, u"2026-03-%1T09:30:00Z"_s.arg(1 + i % 28, 2, 10, QChar(u'0'))}});
        slots.append(slot);
    }
    QJsonArray seats;
    seats.append(QJsonObject {{u"scope"_s, u"owner"_s}, {u"username"_s, u"demo"_s}, {u"mode"_s, u"byo"_s}});
    for (int i = 1; i <= seatCount; ++i)
        seats.append(QJsonObject {{u"scope"_s, seatScope(i)}, {u"username"_s, u"member%1"_s.arg(i)},
            {u"mode"_s, i % 2 ? u"byo"_s : u"shared"_s}});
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

    double shown = 0;
    double paint = 0;
    double stall = 0;
    int cards = 0;
    for (auto _ : state) {
        ProjectCache::clear();
        auto page = std::make_unique<ClaudeAccountsView>();
        page->resize(560, 900);
        const FirstShowing first = timeFirstShowing(*page, [&] { return !page->loading(); });
        stall = first.stall;
        shown = first.shown;
        paint = first.paint;
        cards = page->pool() ? int(page->pool()->slots.size()) : 0;
        state.SetIterationTime(shown / 1000);
    }
    if (cards != slotCount)
        state.SkipWithError("the pool did not load");
    state.counters["shown_ms"] = shown;
    state.counters["paint_ms"] = paint;
    std::cout << "Claude page, " << slotCount << " slots and " << seatCount << " seats (" << body.size()
              << " bytes): request to cards built, laid out and painted in " << shown << " ms (paint "
              << paint << " ms, longest main-thread turn " << stall << " ms)\n";
}
BENCHMARK(BM_ClaudePageFirstLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// An administrator picks another seat: from the pick to that seat's pool of 50 slots painted.
void BM_ClaudeSeatSwitch(benchmark::State &state)
{
    BenchData bench;
    const QByteArray own = pool(QString());
    bench.service->with(
        [&own](Standin &standin) { standin.answer(poolPath, 200, own, "application/json", 1); });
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
        const QString scope = seatScope(++seat);
        const QByteArray body = pool(scope);
        bench.service->with(
            [&body](Standin &standin) { standin.answer(poolPath, 200, body, "application/json", 1); });
        QElapsedTimer clock;
        clock.start();
        const StallWatch stalls;
        page->pickSeat(scope);
        switched
            = waitFor([&] { return !page->loading() && page->pool() && page->pool()->scope == scope; }, 10000)
            && switched;
        QCoreApplication::processEvents();
        const QPixmap painted = page->grab();
        benchmark::DoNotOptimize(painted);
        const qint64 total = clock.nsecsElapsed();
        stall = std::max(stall, double(stalls.longest()));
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
BENCHMARK(BM_ClaudeSeatSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

} // namespace claude_bench
