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

#include "bench/account_page_bench.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "net/api.h"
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
        slots.append(account_page_bench::slotJson(i, u"plus"_s));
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

    const FirstShowing first = account_page_bench::timeFirstLayouts<CodexAccountsView>(state, slotCount);
    state.counters["decode_ms"] = decode;
    std::cout << "Codex page, " << slotCount << " slots (" << body.size() << " bytes): decoded in " << decode
              << " ms; request to cards built, laid out and painted in " << first.shown << " ms (paint "
              << first.paint << " ms, the bare round trip " << fetch << " ms, longest main-thread turn "
              << first.stall << " ms)\n";
}
BENCHMARK(BM_CodexPageFromReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

} // namespace

} // namespace codex_bench
