/*
 * Times two in-process steps of the vault list over 10,000 items: strict decoding of the list
 * reply, and the filtering and counting that one keystroke costs. Both start from the same
 * generated JSON body, so neither needs a service or a window. Each pass is clocked by hand; the
 * sample is kept in milliseconds for the printed figures and handed to the benchmark library in
 * seconds.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "system/vault/vault_filter.h"
#include "system/vault/vault_item.h"

using namespace Qt::StringLiterals;

namespace vault_bench {

namespace {

constexpr int vaultRows = 10000;

// A list reply of 10,000 items of every kind, a few of a kind the app does not know, titles in
// three scripts.
QByteArray bigList()
{
    static const QStringList kinds {
        u"login"_s, u"api_key"_s, u"passkey"_s, u"note"_s, u"card"_s, u"signature"_s, u"wifi"_s};
    static const QStringList titles {
        u"Mail account %1"_s, u"פורטל ספקים %1"_s, u"Код доступа %1"_s, u"Mixed שם Имя %1"_s};
    QJsonArray items;
    for (int i = 0; i < vaultRows; ++i) {
        // Kinds repeat every 7 rows and titles every 4, so each title pattern meets each kind
        // within 28 rows. Row 3 is v3, a note with the mixed-script title, stamped 1.5 s after row
        // 0.
        QJsonObject item {{u"id"_s, u"v%1"_s.arg(i)}, {u"kind"_s, kinds[i % kinds.size()]},
            {u"title"_s, titles[i % titles.size()].arg(i)}, {u"updated_at"_s, 1.7e9 + i * 0.5},
            {u"has"_s, QJsonArray {u"password"_s, u"notes"_s}}};
        if (i % 2 == 0)
            item.insert(u"username"_s, u"user%1@example.com"_s.arg(i));
        if (i % 3 == 0)
            item.insert(u"url"_s, u"https://site%1.example.org/login"_s.arg(i));
        // The name is taken modulo 97, so clients recur across rows: row 100 gets "Client 3".
        if (i % 5 == 0)
            item.insert(u"client"_s, u"Client %1"_s.arg(i % 97));
        // The kinds rotate by the same 7, so remainder 1 picks exactly the api_key rows. Row 36
        // becomes "Service 5", as 36 % 31 is 5.
        if (i % 7 == 1)
            item.insert(u"service"_s, u"Service %1"_s.arg(i % 31));
        if (i % 11 == 2)
            item.insert(u"cardholder"_s, u"Holder %1"_s.arg(i));
        if (i % 13 == 0)
            item.insert(u"primary"_s, true);
        items.append(item);
    }
    return QJsonDocument(QJsonObject {{u"items"_s, items}}).toJson(QJsonDocument::Compact);
}

struct Figures
{
    double median;
    double best;
    double worst;
};

// Sorts its own copy, so the caller's samples keep their order. It needs at least one sample,
// because front() and back() are undefined on an empty vector.
Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {median(times), times.front(), times.back()};
}

void BM_VaultListDecode(benchmark::State &state)
{
    const QByteArray body = bigList();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const VaultListBody list = decodeReply<VaultListBody>(body);
        benchmark::DoNotOptimize(list);
        // The clock is read before the decoded list goes out of scope, so freeing it is not timed.
        // 12,000,000 ns is stored as 12 ms and reported as 0.012 s.
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    const Figures f = figures(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Vault list of " << body.size() / 1024 << " KB with " << vaultRows
              << " items, strict decoding: median " << f.median << " ms (best " << f.best << ", worst "
              << f.worst << ")\n";
}
BENCHMARK(BM_VaultListDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// One keystroke: the shown items for the new query under a kind chip, and the seven chip counts.
void BM_VaultKeystroke(benchmark::State &state)
{
    const QList<VaultItem> items = decodeReply<VaultListBody>(bigList()).items;
    const QStringList typed {u"m"_s, u"ma"_s, u"mai"_s, u"mail"_s, u"ק"_s, u"ко"_s, u"client 4"_s, u"🔑"_s};
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        // Eight queries against a filter that is dropped every third round give 24 different pairs
        // before they repeat. Round 0 is "m" over all kinds, round 1 is "ma" over logins only.
        const QString query = typed[round % typed.size()];
        const std::optional<VaultKind> filter
            = round % 3 == 0 ? std::nullopt : std::optional<VaultKind>(VaultKind::Login);
        ++round;
        QElapsedTimer clock;
        clock.start();
        const QList<VaultItem> shown = VaultFilter::shown(items, filter, query);
        // The counts are taken from the full list, not from the shown rows, so this part of the
        // cost does not shrink with a narrow query.
        const VaultFilter::Counts counts = VaultFilter::counts(items);
        benchmark::DoNotOptimize(shown);
        benchmark::DoNotOptimize(counts);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    const Figures f = figures(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Vault search keystroke with chip counts over " << vaultRows << " items: median " << f.median
              << " ms (best " << f.best << ", worst " << f.worst << "; target under 16 ms)\n";
}
BENCHMARK(BM_VaultKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(40));

} // namespace

} // namespace vault_bench
