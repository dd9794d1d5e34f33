#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QWidget>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/project_cache.h"
#include "watcher/worlds/cyber_threats.h"
#include "watcher/cyber_watcher_view.h"

using namespace Qt::StringLiterals;

namespace cyber_worlds_bench {

namespace {

// Choosing the page to the first paint of the tower's headline, with every world of the
// stand-in's demo built: the remembered page is dropped first, so each open fetches anew.
void BM_CyberWorldsFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        ProjectCache::clear();
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<QWidget>();
        window->resize(520, 900);
        PaintWatch watch(window.get(), u"cyber.headline"_s);
        auto *page = new CyberWatcherView(window.get());
        page->resize(520, 900);
        window->show();
        if (!waitFor(
                [&] { return watch.painted() && page->autonomyWorld() && page->threatsWorld(); }, 20000)) {
            state.SkipWithError("the page never painted");
            return;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::cout << "watcher page with every demo world to its first paint: median " << median(times) << " ms\n";
}
BENCHMARK(BM_CyberWorldsFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// 300 machines with 50 findings each; finding `changed` of machine 0 gets another title.
QByteArray findingsFeed(int changed, int round)
{
    QJsonArray machines;
    for (int m = 0; m < 300; ++m) {
        QJsonArray findings;
        for (int f = 0; f < 50; ++f)
            findings.append(QJsonObject {{u"id"_s, u"f-%1-%2"_s.arg(m).arg(f)}, {u"severity"_s, u"medium"_s},
                {u"title"_s,
                    m == 0 && f == changed ? u"Automatic updates are off (%1)"_s.arg(round)
                                           : u"Automatic updates are off"_s},
                {u"evidence"_s, u"softwareupdate --schedule: Automatic check is off"_s},
                {u"fix_command"_s, u"softwareupdate --schedule on"_s}, {u"fix_risk"_s, u"low"_s}});
        machines.append(QJsonObject {{u"device_id"_s, u"machine-%1"_s.arg(m)},
            {u"label"_s, u"Machine %1"_s.arg(m)}, {u"online"_s, true}, {u"watched"_s, true},
            {u"last_check"_s, QJsonObject {{u"status"_s, u"attention"_s}, {u"findings"_s, findings}}}});
    }
    return QJsonDocument(QJsonObject {{u"added"_s, true}, {u"machines"_s, machines}})
        .toJson(QJsonDocument::Compact);
}

// A reload of a 300 × 50 feed in which one finding changed: the threats world takes the decoded
// value, updates that card in place and leaves the others, then the page repaints.
void BM_CyberThreatsReload300(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QString path = u"webapi/cyber-watcher"_s;
    const QByteArray first = findingsFeed(-1, 0);
    // Every read of the feed answers the same world until a round says otherwise.
    bench.service->with(
        [&](Standin &standin) { standin.answer(path, 200, first, "application/json", 1000); });
    QWidget window;
    window.resize(520, 900);
    auto *page = new CyberWatcherView(&window);
    page->resize(520, 900);
    window.show();
    // The scripted 300 machines, not a page an earlier benchmark left to be shown at once.
    if (!waitFor(
            [page] {
                return page->threatsWorld() && page->threatsWorld()->machinesListed().size() == 300
                    && !page->feed().loading();
            },
            60000)) {
        state.SkipWithError("the page never loaded");
        return;
    }
    // The threats section makes its groups only near view: scrolled to until its cards are there.
    auto *scroll = page->findChild<QScrollArea *>(u"cyber.scroll"_s);
    if (!scroll
        || !waitFor(
            [&] {
                scroll->ensureWidgetVisible(page->threatsWorld(), 0, 0);
                return !page->threatsWorld()->cards().isEmpty();
            },
            20000)) {
        state.SkipWithError("the threats never came into view");
        return;
    }
    page->feed().stopWatching();
    // Let the load's own follow-ups settle before the rounds start.
    waitFor([] { return false; }, 200);
    const QList<CyberFindingCard *> cards = page->threatsWorld()->cards();
    std::vector<double> world;
    std::vector<double> painted;
    std::vector<double> whole;
    int round = 0;
    int kept = 0;
    for (auto _ : state) {
        ++round;
        const QByteArray next = findingsFeed(round % 10, round);
        const CyberFeed decoded = CyberFeed::decode(Json::parse(next));
        QElapsedTimer clock;
        clock.start();
        page->threatsWorld()->refresh(decoded.machines);
        world.push_back(double(clock.nsecsElapsed()) / 1e6);
        window.repaint();
        painted.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(painted.back() / 1000);
        if (page->threatsWorld()->cards() == cards)
            ++kept;

        bench.service->with(
            [&](Standin &standin) { standin.answer(path, 200, next, "application/json", 1000); });
        clock.restart();
        bool done = false;
        QCoro::connect(page->feed().load(), page, [&done] { done = true; });
        if (!waitFor([&done] { return done; }, 20000)) {
            state.SkipWithError("the reload never returned");
            return;
        }
        window.repaint();
        whole.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["kept"] = kept;
    std::cout << "watcher threats world, 300 x 50 reload with one finding changed: median " << median(world)
              << " ms in the world, " << median(painted) << " ms repainted (cards kept in " << kept << " of "
              << world.size() << "), fetch and decode included " << median(whole) << " ms\n";
}
BENCHMARK(BM_CyberThreatsReload300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace cyber_worlds_bench
