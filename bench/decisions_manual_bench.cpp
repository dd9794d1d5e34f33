/*
 * Measures how soon the manual page shows its first rule when no fetch has to be waited for.
 * manualBody() makes the reply, timeCachedPaints() runs the page on it, and the two times that
 * come back become counters and a printed line.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/page_paints.h"
#include "bench/paint_watch.h"
#include "core/lang.h"
#include "decisions/models/rux_manual_view.h"

using namespace Qt::StringLiterals;

namespace decisions_manual_bench {

namespace {

constexpr int ruleCount = 300;

QByteArray manualBody()
{
    QJsonArray sections;
    for (int s = 0; s < 10; ++s) {
        QJsonArray rules;
        // Rule numbers run on across the sections, from 1 to 300: section 9 with r = 29 gives 270
        // + 29 + 1. The factor 30 is ruleCount / 10 written out, so a new ruleCount needs a new
        // factor, or numbers would repeat or leave gaps.
        for (int r = 0; r < ruleCount / 10; ++r)
            rules.append(QJsonObject {{u"n"_s, s * 30 + r + 1},
                {u"title"_s, u"Rule %1 of section %2"_s.arg(r).arg(s)},
                {u"body"_s,
                    u"Every system keeps to this, so that a decision stays small, measured and easy to switch off."_s}});
        sections.append(QJsonObject {{u"title"_s, u"Section %1"_s.arg(s)}, {u"rules"_s, rules}});
    }
    return QJsonDocument(
        QJsonObject {{u"intro"_s, u"These rules hold for every new system."_s}, {u"sections"_s, sections},
            {u"checklist"_s, QJsonArray {u"One"_s, u"Two"_s, u"Three"_s}}})
        .toJson(QJsonDocument::Compact);
}

// The manual built and shown from a reply already in memory, to the first paint of its first rule.
void BM_DecisionsManualFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    // manualBody() is evaluated before the call, so making the JSON stays out of the helper's
    // timing. The name manual.rule.1 goes by n = 1, the first rule of section 0, whose title says
    // "Rule 0".
    const std::optional<PaintTimes> times = timeCachedPaints<RuxManualView>(
        state, u"webapi/learning-loops/manual"_s, manualBody(), u"manual.rule.1"_s,
        [](const RuxManualView &page) { return page.feed().value() != nullptr; },
        [](const RuxManualView &page) { return !page.feed().loading(); });
    if (!times)
        return;
    const auto [first, worst] = *times;
    state.counters["first_paint_ms"] = first;
    state.counters["worst_first_paint_ms"] = worst;
    std::cout << "manual of " << ruleCount << " rules: first paint " << first << " ms (worst " << worst
              << " ms, target under 100 ms)\n";
}
BENCHMARK(BM_DecisionsManualFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(8));

} // namespace

} // namespace decisions_manual_bench
