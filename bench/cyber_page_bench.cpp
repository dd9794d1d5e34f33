#include <QElapsedTimer>
#include <QWidget>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/bench_service.h"
#include "bench/paint_watch.h"
#include "core/lang.h"
#include "net/project_cache.h"
#include "watcher/cyber_watcher_view.h"

using namespace Qt::StringLiterals;

namespace cyber_page_bench {

namespace {

double middle(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Choosing the watcher page to the first paint of its server card, against the stand-in's demo
// world; the remembered page is dropped first, so every open fetches and decodes anew.
void BM_CyberPageFirstPaint(benchmark::State &state)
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
        PaintWatch watch(window.get(), u"server"_s);
        auto *page = new CyberWatcherView(window.get());
        page->resize(520, 900);
        window->show();
        if (!waitFor([&watch] { return watch.painted(); }, 20000)) {
            state.SkipWithError("the server card never painted");
            return;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::cout << "watcher page to the first paint of its server card: median " << middle(times) << " ms\n";
}
BENCHMARK(BM_CyberPageFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A poll whose reply is the page already shown: fetched and compared, nothing rebuilt.
void BM_CyberPagePollUnchanged(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    QWidget window;
    window.resize(520, 900);
    auto *page = new CyberWatcherView(&window);
    page->resize(520, 900);
    window.show();
    if (!waitFor([page] { return page->feed().value() != nullptr; }, 20000)) {
        state.SkipWithError("the page never loaded");
        return;
    }
    QWidget *strip = page->findChild<QWidget *>(u"cyber.server.strip"_s);
    int rebuilt = 0;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        QCoro::connect(page->feed().load(), page, [&done] { done = true; });
        if (!waitFor([&done] { return done; }, 20000)) {
            state.SkipWithError("the poll never returned");
            return;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        if (page->findChild<QWidget *>(u"cyber.server.strip"_s) != strip)
            ++rebuilt;
    }
    state.counters["rebuilt"] = rebuilt;
    std::cout << "watcher poll that changes nothing: median " << middle(times) << " ms, server card rebuilt "
              << rebuilt << " times\n";
}
BENCHMARK(BM_CyberPagePollUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

} // namespace cyber_page_bench
