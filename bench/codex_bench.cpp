#include <QCoreApplication>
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

#include "bench/bench_service.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "connect/accounts/account_records.h"
#include "connect/accounts/codex_page.h"

using namespace Qt::StringLiterals;

namespace codex_bench {

namespace {

constexpr int slotCount = 50;

// A Codex pool of 50 slots in every state the page draws: connected with an allowance, walled,
// needing a reconnect, empty, and a pending sign-in for some.
QByteArray pool()
{
    QJsonArray slots;
    QJsonArray pending;
    for (int i = 1; i <= slotCount; ++i) {
        const QString status = i % 11 == 0 ? u"walled"_s
            : i % 7 == 0                   ? u"reconnect"_s
            : i % 5 == 0                   ? u"empty"_s
                                           : u"active"_s;
        const bool connected = status != u"empty"_s && status != u"reconnect"_s;
        QJsonObject slot {{u"slot"_s, i}, {u"system"_s, i == 1}, {u"connected"_s, connected},
            {u"email"_s, status == u"empty"_s ? QString() : u"user%1@example.com"_s.arg(i)},
            {u"plan"_s, u"plus"_s}, {u"status"_s, status}, {u"walled_until"_s, 1900000000 + i},
            {u"removable"_s, i != 1}};
        if (connected)
            slot.insert(u"weekly_usage"_s,
                QJsonObject {{u"status"_s, u"available"_s}, {u"remaining_percent"_s, (i * 37 % 1000) / 10.0},
                    {u"resets_at"_s, u"2026-03-%1T09:30:00Z"_s.arg(1 + i % 28, 2, 10, QChar(u'0'))}});
        slots.append(slot);
        if (i % 13 == 0)
            pending.append(
                QJsonObject {{u"id"_s, u"lg-%1"_s.arg(i)}, {u"slot"_s, i}, {u"status"_s, u"pending"_s}});
    }
    const QJsonObject page {
        {u"admin"_s, false}, {u"visible"_s, true}, {u"slots"_s, slots}, {u"pending_logins"_s, pending}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The page with no stored copy, shown: from its first load's request to the reply decoded, the
// 50 cards built and laid out, and the window painted.
void BM_CodexPageFromReply(benchmark::State &state)
{
    BenchData bench;
    const QByteArray body = pool();
    bench.service->with([&body](Standin &standin) {
        standin.answer(u"webapi/codex-accounts"_s, 200, body, "application/json", -1);
    });

    // The round trip alone, for what the page adds to it.
    double fetch = 0;
    {
        bool fetched = false;
        QObject anchor;
        QElapsedTimer clock;
        clock.start();
        QCoro::connect(API::fetch(u"webapi/codex-accounts?usage=1"_s), &anchor,
            [&](const QByteArray &) { fetched = true; });
        waitFor([&] { return fetched; }, 10000);
        fetch = double(clock.nsecsElapsed()) / 1e6;
    }

    double decode = 0;
    {
        constexpr int rounds = 50;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < rounds; ++i) {
            const auto decoded = decodeReply<std::optional<CodexPool>>(body);
            benchmark::DoNotOptimize(decoded);
        }
        decode = double(clock.nsecsElapsed()) / 1e6 / rounds;
    }

    double shown = 0;
    double paint = 0;
    double stall = 0;
    int cards = 0;
    for (auto _ : state) {
        ProjectCache::clear();
        auto page = std::make_unique<CodexAccountsView>();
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
    state.counters["decode_ms"] = decode;
    state.counters["shown_ms"] = shown;
    state.counters["paint_ms"] = paint;
    std::cout << "Codex page, " << slotCount << " slots (" << body.size() << " bytes): decoded in " << decode
              << " ms; request to cards built, laid out and painted in " << shown << " ms (paint " << paint
              << " ms, the bare round trip " << fetch << " ms, longest main-thread turn " << stall
              << " ms)\n";
}
BENCHMARK(BM_CodexPageFromReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

} // namespace codex_bench
