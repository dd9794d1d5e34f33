#pragma once

#include <QJsonObject>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_service.h"
#include "net/project_cache.h"

// What the benchmarks of the Claude and the Codex account pages share: a pool's slots in every
// state the pages draw, and the timing of a page's first showing.
namespace account_page_bench {

// Slot `i` of a pool in the state the pages draw for it: walled, needing a reconnect, empty or
// active, in that order of precedence.
inline QString slotStatus(int i)
{
    using namespace Qt::StringLiterals;
    return i % 11 == 0 ? u"walled"_s : i % 7 == 0 ? u"reconnect"_s : i % 5 == 0 ? u"empty"_s : u"active"_s;
}

// Slot `i` as both pools send it: the first is the system's; a connected slot tells its allowance.
inline QJsonObject slotJson(int i, const QString &plan)
{
    using namespace Qt::StringLiterals;
    const QString status = slotStatus(i);
    const bool connected = status == u"active"_s || status == u"walled"_s;
    QJsonObject slot {{u"slot"_s, i}, {u"system"_s, i == 1}, {u"connected"_s, connected},
        {u"email"_s, status == u"empty"_s ? QString() : u"user%1@example.com"_s.arg(i)}, {u"plan"_s, plan},
        {u"status"_s, status}, {u"walled_until"_s, 1900000000 + i}, {u"removable"_s, i != 1}};
    if (connected)
        slot.insert(u"weekly_usage"_s,
            QJsonObject {{u"status"_s, u"available"_s}, {u"remaining_percent"_s, (i * 37 % 1000) / 10.0},
                {u"resets_at"_s, u"2026-03-%1T09:30:00Z"_s.arg(1 + i % 28, 2, 10, QChar(u'0'))}});
    return slot;
}

// A page with no stored copy, shown, each iteration: from its first load's request to `slots`
// cards built, laid out and painted. The last iteration's figures, with shown_ms and paint_ms
// counted; a pool that did not load skips the benchmark.
template <typename Page> FirstShowing timeFirstLayouts(benchmark::State &state, int slots)
{
    FirstShowing first;
    int cards = 0;
    for (auto _ : state) {
        ProjectCache::clear();
        auto page = std::make_unique<Page>();
        page->resize(560, 900);
        first = timeFirstShowing(*page, [&] { return !page->loading(); });
        cards = page->pool() ? int(page->pool()->slots.size()) : 0;
        state.SetIterationTime(first.shown / 1000);
    }
    if (cards != slots)
        state.SkipWithError("the pool did not load");
    state.counters["shown_ms"] = first.shown;
    state.counters["paint_ms"] = first.paint;
    return first;
}

} // namespace account_page_bench
