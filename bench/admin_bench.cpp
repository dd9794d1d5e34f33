#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_service.h"
#include "system/admin/admin_view.h"

using namespace Qt::StringLiterals;

namespace admin_bench {

namespace {

// A usage page of 50 accounts and 500 people, seven days each.
QByteArray usagePage()
{
    QJsonArray accounts;
    for (int a = 0; a < 50; ++a) {
        QJsonArray shares;
        for (int s = 0; s < 10; ++s)
            shares.append(QJsonObject {{u"scope"_s, u"u%1"_s.arg(a * 10 + s)},
                {u"username"_s, u"person %1"_s.arg(s)}, {u"share_percent"_s, 10.0}});
        accounts.append(
            QJsonObject {{u"id"_s, u"acc%1"_s.arg(a)}, {u"engine"_s, a % 2 ? u"codex"_s : u"claude"_s},
                {u"label"_s, u"Account %1"_s.arg(a)}, {u"plan"_s, u"max"_s},
                {u"weekly"_s,
                    QJsonObject {{u"used_percent"_s, a * 1.5}, {u"resets_at"_s, u"2026-12-22T00:00:00Z"_s}}},
                {u"week_cost_usd"_s, a * 3.1}, {u"week_tokens"_s, a * 100000}, {u"users"_s, shares}});
    }
    QJsonArray users;
    for (int u = 0; u < 500; ++u) {
        QJsonArray daily;
        for (int d = 0; d < 7; ++d)
            daily.append(QJsonObject {{u"day"_s, u"2026-12-%1"_s.arg(13 + d)}, {u"messages"_s, d + u % 9},
                {u"runs"_s, d}, {u"tokens"_s, 4000 * d}, {u"cost_usd"_s, 0.3 * d},
                {u"quota_percent"_s, 1.5 * d}});
        const QJsonObject tally {
            {u"messages"_s, 9}, {u"runs"_s, 3}, {u"tokens"_s, 40000}, {u"cost_usd"_s, 1.2}};
        users.append(QJsonObject {{u"scope"_s, u"u%1"_s.arg(u)}, {u"username"_s, u"person %1"_s.arg(u)},
            {u"kind"_s, u"swe"_s}, {u"workspace"_s, u"Main"_s}, {u"last_active"_s, 1.766e9},
            {u"accounts"_s,
                QJsonArray {QJsonObject {{u"id"_s, u"acc%1"_s.arg(u % 50)}, {u"engine"_s, u"claude"_s}}}},
            {u"today"_s, tally}, {u"week"_s, tally}, {u"daily"_s, daily},
            {u"quota_by_account"_s,
                QJsonArray {QJsonObject {{u"id"_s, u"acc%1"_s.arg(u % 50)}, {u"percent"_s, 2.0}}}}});
    }
    return QJsonDocument(QJsonObject {{u"accounts"_s, accounts}, {u"users"_s, users}})
        .toJson(QJsonDocument::Compact);
}

void BM_AdminUsageDecode(benchmark::State &state)
{
    const QByteArray body = usagePage();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const PlanUsageFeed page = decodeReply<PlanUsageFeed>(body);
        benchmark::DoNotOptimize(page);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    std::cout << "Admin usage page of 50 accounts and 500 people (" << body.size() / 1024 << " KB): median "
              << times[times.size() / 2] << " ms to decode (best " << times.front() << ", worst "
              << times.back() << ")\n";
}
BENCHMARK(BM_AdminUsageDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The console's first full frame when its three pages are already cached (the metrics come from
// the local stand-in, as they are never cached).
void BM_AdminFirstFrame(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const auto full = [](const AdminView *page) {
        return page->feed().value() && page->spaces().value() && page->usage().value()
            && !page->metrics().isEmpty();
    };
    {
        QScrollArea warm;
        auto *page = new AdminView;
        warm.setWidget(page);
        warm.show();
        if (!waitFor([&] { return full(page); }, 10000)) {
            state.SkipWithError("the console did not load");
            return;
        }
    }
    std::vector<double> times;
    FirstShowing last;
    for (auto _ : state) {
        QScrollArea window;
        auto *page = new AdminView;
        window.setWidget(page);
        window.setWidgetResizable(true);
        window.resize(720, 1000);
        last = timeFirstShowing(window, [&] { return full(page); });
        times.push_back(last.shown);
        state.SetIterationTime(last.shown / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["shown_ms"] = times[times.size() / 2];
    std::cout << "Admin console first full frame from cached pages: median " << times[times.size() / 2]
              << " ms (target under 100 ms; paint " << last.paint << " ms, longest main-thread turn "
              << last.stall << " ms)\n";
}
BENCHMARK(BM_AdminFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

} // namespace admin_bench
