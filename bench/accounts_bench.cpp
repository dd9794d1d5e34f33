/*
 * Measures how long one Codex pool reply takes to decode and how long QVDate::parse needs for a
 * time stamp. Each benchmark builds its input first, then runs one clock over the whole loop and
 * divides by the iteration count, so the setup stays out of the average. The average goes both to
 * a counter and to a printed line.
 */
#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/bench_runs.h"
#include "connect/accounts/account_records.h"
#include "core/qv_date.h"

using namespace Qt::StringLiterals;

namespace accounts_bench {

namespace {

// Also the number the decode is checked against, so the input and the check change together.
constexpr int slotCount = 50;

// A Codex pool page as the accounts page reads it: 50 connected slots, each with its weekly
// allowance, and a few sign-ins under way.
QByteArray poolPage()
{
    QJsonArray slots;
    // Slots count from 1. Slot 28 gets (28 * 37 % 1000) / 10 = 3.6 percent left and, as 28 % 28 is
    // 0, the reset day 01. Days stay within 01 to 28, so each date exists.
    for (int i = 1; i <= slotCount; ++i) {
        const QJsonObject usage {{u"status"_s, i % 7 == 0 ? u"reconnect"_s : u"available"_s},
            {u"remaining_percent"_s, (i * 37 % 1000) / 10.0},
            {u"resets_at"_s, u"2026-03-%1T09:30:00.250Z"_s.arg(1 + i % 28, 2, 10, QChar(u'0'))}};
        // Slots 11, 22, 33 and 44 are walled. The team shares are 1 / 50 = 0.02 each, so together
        // they make the whole.
        slots.append(QJsonObject {{u"routing"_s, u"all"_s}, {u"slot"_s, i}, {u"system"_s, i == 1},
            {u"connected"_s, true}, {u"email"_s, u"user%1@example.com"_s.arg(i)}, {u"plan"_s, u"pro"_s},
            {u"label"_s, u"Account %1"_s.arg(i)}, {u"status"_s, i % 11 == 0 ? u"walled"_s : u"active"_s},
            {u"walled_until"_s, 1772357400 + i}, {u"expires_at"_s, 1798761600}, {u"last_error"_s, QString()},
            {u"removable"_s, true}, {u"runs_system"_s, false}, {u"team_share"_s, 1.0 / slotCount},
            {u"weekly_usage"_s, usage}});
    }
    QJsonArray logins;
    // The sign-ins take slots 51 to 53, past the connected ones, so no slot number appears twice.
    for (int i = 0; i < 3; ++i)
        logins.append(QJsonObject {{u"id"_s, u"lg_%1"_s.arg(i)}, {u"slot"_s, slotCount + 1 + i},
            {u"status"_s, u"pending"_s}, {u"url"_s, u"https://auth.example/device"_s},
            {u"code"_s, u"ABCD-12%1"_s.arg(i)}});
    const QJsonObject page {
        {u"admin"_s, true}, {u"visible"_s, true}, {u"slots"_s, slots}, {u"pending_logins"_s, logins}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The whole reply, from bytes to the record, as a page load or the cache's disk copy does it.
void BM_CodexPoolDecode(benchmark::State &state)
{
    const QByteArray page = poolPage();
    qsizetype slots = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const CodexPool pool = decodeReply<CodexPool>(page);
        slots = pool.slots.size();
        benchmark::DoNotOptimize(pool);
    }
    // Nanoseconds over 1e3 are microseconds. The clock spans the loop, so freeing each decoded
    // pool is counted too.
    const double perDecode = double(clock.nsecsElapsed()) / 1e3 / double(state.iterations());
    // A reply decoded in part would look fast, so a wrong slot count fails the run instead of
    // reporting a time.
    if (slots != slotCount)
        state.SkipWithError("the page did not decode whole");
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["decode_us"] = perDecode;
    std::cout << "CodexPool page of " << slotCount << " slots (" << page.size()
              << " bytes), each with its weekly "
              << "allowance: decoded in " << perDecode << " us\n";
}
BENCHMARK(BM_CodexPoolDecode)->Unit(benchmark::kMicrosecond)->Iterations(runs(2000));

// Time stamps as the service writes them: with and without a fraction, in UTC and with offsets,
// and a few that do not parse.
QStringList stamps()
{
    QStringList all;
    for (int i = 0; i < 64; ++i) {
        // Sample 13 becomes 2026-02-14. The day never passes 28, so it exists in every month.
        const QString day
            = u"2026-%1-%2"_s.arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0'));
        switch (i % 4) {
        case 0:
            all.append(day + u"T09:30:00Z"_s);
            break;
        case 1:
            all.append(day + u"T09:30:00.250Z"_s);
            break;
        case 2:
            all.append(day + u"T11:30:00+02:00"_s);
            break;
        default:
            // This branch sees i % 4 == 3: i = 3 gives six fraction digits with a negative offset,
            // i = 7 the bare day, eight of each in the 64.
            all.append(i % 8 == 3 ? day + u"T09:30:00.123456-05:30"_s : day);
            break;
        }
    }
    return all;
}

void BM_QVDateParse(benchmark::State &state)
{
    const QStringList all = stamps();
    qsizetype at = 0;
    int parsed = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const std::optional<QDateTime> read = QVDate::parse(all.at(at));
        parsed += read.has_value();
        benchmark::DoNotOptimize(read);
        // Wraps round the list, so any iteration count mixes the forms evenly to within one pass.
        at = (at + 1) % all.size();
    }
    const double perCall = double(clock.nsecsElapsed()) / 1e3 / double(state.iterations());
    // Makes the tally count as used, so the compiler cannot drop it.
    benchmark::DoNotOptimize(parsed);
    state.counters["parse_us"] = perCall;
    std::cout << "QVDate::parse over " << all.size()
              << " stamps (plain, fractional, offsets, a few refused): " << perCall << " us a call\n";
}
BENCHMARK(BM_QVDateParse)->Unit(benchmark::kNanosecond)->Iterations(runs(200000));

} // namespace

} // namespace accounts_bench
