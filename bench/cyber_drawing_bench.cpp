/*
 * Measures what the watcher's drawings cost in two ways. The first benchmark paints the widgets
 * straight into a pixmap, with no service or window, and lets the library time each frame. The
 * second loads the whole page in a window and samples the main thread's processor time in three
 * states one after another. Its results are the counters and the printed line; the time the
 * library reports for it also includes loading the page and all three waits.
 */
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/cyber_watcher_view.h"

using namespace Qt::StringLiterals;

namespace cyber_drawing_bench {

namespace {

QList<CyberMachine> twelveMachines()
{
    QList<CyberMachine> machines;
    // The two remainders mix every pairing: 0 is online and watched, 1 online only, 3 watched but
    // offline, 7 neither. In all, 9 machines are online and 4 are watched.
    for (int i = 0; i < 12; ++i) {
        CyberMachine machine;
        machine.deviceId = u"m%1"_s.arg(i);
        machine.online = i % 4 != 3;
        machine.watched = i % 3 == 0;
        machines << machine;
    }
    return machines;
}

// One frame of the sky, the radar with 12 machines and the pulse, painted offscreen at 1280 × 820.
void BM_CyberDrawingsFrame(benchmark::State &state)
{
    CyberSkyView sky;
    sky.resize(1280, 820);
    sky.setBlend(CyberWorld::Server, CyberWorld::Machines, 0.4);
    CyberRadar radar(twelveMachines(), CyberWorlds::sky(CyberWorld::Tower).glow);
    radar.resize(236, 236);
    CyberPulse pulse(QColor(52, 211, 153));
    pulse.resize(1248, 38);
    // As large as the sky, the biggest of the three. Each render() starts at the top left corner,
    // so the radar and the pulse are drawn over the sky when all are painted.
    QPixmap canvas(1280, 820);
    // 0: all three; 1, 2, 3: the sky, the radar or the pulse alone.
    const int only = int(state.range(0));
    for (auto _ : state) {
        if (only == 0 || only == 1)
            sky.render(&canvas);
        if (only == 0 || only == 2)
            radar.render(&canvas);
        if (only == 0 || only == 3)
            pulse.render(&canvas);
        benchmark::DoNotOptimize(canvas.cacheKey());
    }
}
BENCHMARK(BM_CyberDrawingsFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The main thread's processor time while the watcher page sits on screen with nothing changing:
// animating, with reduced motion, and hidden.
void BM_CyberPageIdle(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 820);
        auto *page = new CyberWatcherView(&window);
        page->resize(1280, 820);
        window.show();
        // Sampling starts only once a feed is in place, so that fetching and building the page do
        // not count as idle time.
        if (!waitFor([page] { return page->feed().value() != nullptr; }, 20000)) {
            state.SkipWithError("the page never loaded");
            return;
        }
        const int span = smokeOr(int(state.range(0)), 500);
        // Reduced motion is a setting shared by the whole process, so it is set explicitly instead
        // of relying on what ran before.
        Motion::setReduced(false);
        const double moving = mainThreadMsPerSecond(span);
        Motion::setReduced(true);
        const double still = mainThreadMsPerSecond(span);
        // Motion is allowed again before the window is hidden, so the third figure shows what
        // hiding alone saves. It also leaves the setting off for benchmarks that run later.
        Motion::setReduced(false);
        window.hide();
        const double hidden = mainThreadMsPerSecond(span);
        // A thread that fills one core uses 1,000 ms per second, so dividing by 10 gives percent:
        // 25 ms per second is 2.5 %.
        state.counters["moving_pct"] = moving / 10;
        state.counters["still_pct"] = still / 10;
        state.counters["hidden_pct"] = hidden / 10;
        std::cout << "watcher page idle for " << span / 1000 << " s: " << moving / 10
                  << " % of a core animating, " << still / 10 << " % with reduced motion, " << hidden / 10
                  << " % hidden\n";
    }
}
BENCHMARK(BM_CyberPageIdle)->Arg(30000)->Iterations(runs(1))->Unit(benchmark::kMillisecond);

} // namespace

} // namespace cyber_drawing_bench
