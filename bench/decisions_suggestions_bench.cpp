#include <QAbstractButton>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/page_paints.h"
#include "bench/paint_watch.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "decisions/learning_loops_view.h"
#include "decisions/suggestion_card.h"

using namespace Qt::StringLiterals;

namespace decisions_suggestions_bench {

namespace {

constexpr int suggestionCount = 200;
constexpr int codeCount = 1000;
const QString listPath = u"webapi/learning-loops"_s;

// 200 suggestions with every line of their card, and 1,000 code systems in 300 projects.
QByteArray crowdedBody()
{
    QJsonArray suggestions;
    // The day's cost is the sum of its two parts: 0.4 + 0.02 = 0.42.
    for (int i = 0; i < suggestionCount; ++i)
        suggestions.append(
            QJsonObject {{u"id"_s, u"s-%1"_s.arg(i)}, {u"title"_s, u"Sort the tickets %1"_s.arg(i)},
                {u"activity"_s, u"Reads each new ticket and picks its queue"_s},
                {u"why"_s, u"The same choice 40 times a week"_s}, {u"note"_s, u"Runs on new tickets only"_s},
                {u"build_url"_s, u"https://builds.example/%1"_s.arg(i)}, {u"source"_s, u"router"_s},
                {u"confidence"_s, 0.8},
                {u"cost"_s,
                    QJsonObject {
                        {u"cost_day_usd"_s, 0.42}, {u"rux_day_usd"_s, 0.4}, {u"system2_day_usd"_s, 0.02}}}});
    QJsonArray systems;
    for (int i = 0; i < codeCount; ++i) {
        // The cost runs from 0 to 0.96 and starts over every 97 systems, so there are many ties:
        // systems 0, 97 and 194 all have a cost of 0.
        QJsonObject system {{u"name"_s, u"code-%1"_s.arg(i)}, {u"title"_s, u"Labeler %1"_s.arg(i)},
            {u"kind"_s, u"decision"_s}, {u"kind_label"_s, u"Decision"_s},
            {u"activity"_s, u"Labels each pull request"_s},
            {u"meter"_s,
                QJsonObject {{u"per_day"_s,
                    QJsonObject {{u"d7"_s, QJsonObject {{u"cost_usd"_s, 0.01 * (i % 97)}}}}}}}};
        // Three systems in four get a project, 750 in all; the others have no project key. As 300
        // is a multiple of 4, only numbers not divisible by 4 come up, which makes 225 project
        // names with 3 or 4 systems each: i = 1, 301, 601 and 901 share project-1.
        if (i % 4)
            system.insert(u"project"_s, u"project-%1"_s.arg(i % 300));
        systems.append(system);
    }
    return QJsonDocument(QJsonObject {{u"loops"_s, QJsonArray {}}, {u"suggestions"_s, suggestions},
                             {u"code_systems"_s, systems}})
        .toJson(QJsonDocument::Compact);
}

bool loaded(const LearningLoopsView &page)
{
    return page.feed().value() && !page.refreshing();
}

// Reads the processor time of the calling thread alone, so time spent asleep waiting for a reply
// adds nothing. Only the difference between two readings on the same thread is of use. A reading
// of 2 s and 500,000,000 ns gives 2,500 ms.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// The page built and shown from a reply already in memory, to the first paint of the first
// suggestion's card.
void BM_DecisionsCrowdedFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    Defaults::remove(LearningLoopsView::sortKey());
    const std::optional<PaintTimes> times = timeCachedPaints<LearningLoopsView>(
        state, listPath, crowdedBody(), u"learning-loops.suggestion.s-0"_s, loaded,
        [](const LearningLoopsView &page) { return loaded(page) && !page.drawing(); }, 20000, 30000);
    if (!times)
        return;
    const auto [first, worst] = *times;
    state.counters["first_paint_ms"] = first;
    state.counters["worst_first_paint_ms"] = worst;
    std::cout << "decision systems page of " << suggestionCount << " suggestions and " << codeCount
              << " code systems: first paint " << first << " ms (worst " << worst
              << " ms, target under 200 ms)\n";
}
BENCHMARK(BM_DecisionsCrowdedFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// The page built and shown from a reply already in memory, to the moment its 1,200 cards are all
// made: the main thread's processor time (the stand-in runs on a thread of its own), and that
// time to the first paint of the first suggestion's card.
void BM_DecisionsCrowdedAllCards(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    Defaults::remove(LearningLoopsView::sortKey());
    const QByteArray body = crowdedBody();
    bench.service->with([&body](Standin &standin) { standin.answer(listPath, 200, body); });
    {
        // This page takes the cost of the fetch and of anything set up on first use, and is
        // destroyed at the end of the block. The timed pages then start from a reply already in
        // memory.
        LearningLoopsView warm;
        warm.resize(560, 900);
        warm.show();
        if (!waitFor([&warm] { return loaded(warm) && !warm.drawing(); }, 60000)) {
            state.SkipWithError("the page did not load");
            return;
        }
    }
    // Objects the warm page left to deleteLater() are destroyed here; otherwise their cost could
    // fall in the first timed round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    double all = 0;
    double first = 0;
    double worst = 0;
    for (auto _ : state) {
        QWidget root;
        root.resize(560, 900);
        // The watch is in place before the page exists, so that the first paint cannot be missed.
        PaintWatch watch(&root, u"learning-loops.suggestion.s-0"_s);
        const double from = threadMs();
        // The page has root as its parent but is deleted through the unique_ptr, which is reset
        // below and declared after root. A deleted child leaves its parent's list, so root does
        // not delete it again.
        auto page = std::make_unique<LearningLoopsView>(&root);
        page->resize(560, 900);
        root.show();
        waitFor([&watch] { return watch.painted(); }, 20000);
        // Both readings count from the same start, so first is a part of all and the two must not
        // be added.
        first = threadMs() - from;
        waitFor([&page] { return loaded(*page) && !page->drawing(); }, 60000);
        all = threadMs() - from;
        worst = std::max(worst, all);
        state.SetIterationTime(all / 1000);
        // The page is taken down after the time is recorded, and its deferred deletions are run at
        // once so that they do not count against the next round.
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["all_cards_cpu_ms"] = all;
    state.counters["first_paint_cpu_ms"] = first;
    std::cout << "decision systems page of " << suggestionCount + codeCount
              << " cards: main-thread time to all cards made " << all << " ms (worst " << worst
              << " ms), to the first paint " << first << " ms\n";
}
BENCHMARK(BM_DecisionsCrowdedAllCards)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(3));

// One "Build it" on the crowded page: the decision sent, the page loaded again and its cards
// given their new state, to the moment the suggestion is out of busy.
void BM_DecisionsDecisionReload(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    Defaults::remove(LearningLoopsView::sortKey());
    const QByteArray body = crowdedBody();
    bench.service->with([&body](Standin &standin) { standin.answer(listPath, 200, body); });
    LearningLoopsView page;
    page.resize(560, 900);
    page.show();
    if (!waitFor([&page] { return loaded(page) && !page.drawing(); }, 30000)) {
        state.SkipWithError("the page did not load");
        return;
    }
    QCoreApplication::processEvents();
    int turn = 0;
    double last = 0;
    double worst = 0;
    for (auto _ : state) {
        // Each round decides another suggestion, from s-0 upwards, so the number of rounds must
        // stay within the 200 ids of the body.
        const QString id = u"s-%1"_s.arg(turn++);
        QElapsedTimer clock;
        clock.start();
        page.decide(id, u"build"_s);
        waitFor([&page] { return page.busy().isEmpty() && !page.refreshing(); }, 20000);
        page.repaint();
        last = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, last);
        state.SetIterationTime(last / 1000);
    }
    state.counters["decision_ms"] = last;
    state.counters["worst_decision_ms"] = worst;
    std::cout << "decision systems page of " << suggestionCount << " suggestions and " << codeCount
              << " code systems: one decision, reload and rebuild " << last << " ms (worst " << worst
              << " ms)\n";
}
BENCHMARK(BM_DecisionsDecisionReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(8));

} // namespace

} // namespace decisions_suggestions_bench
