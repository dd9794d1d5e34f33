/*
 * Drives the watcher page and its command sheet against a local service and times two waits of the
 * user: from asking for the sheet to seeing it, and from pressing its button to the page's result.
 * Each benchmark sets the language, starts the service, signs in and loads the page before its
 * loop, and any step that fails ends it through SkipWithError(). Inside the loops waitFor() runs
 * until a condition on the page holds, and the median of the times is printed at the end.
 */
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/lang.h"
#include "standin/watcher/watcher_routes.h"
#include "watcher/worlds/cyber_command_sheet.h"
#include "watcher/cyber_watcher_view.h"

using namespace Qt::StringLiterals;

namespace cyber_command_bench {

namespace {

// The page against the stand-in's demo, loaded.
bool loaded(CyberWatcherView &page)
{
    page.resize(520, 900);
    page.show();
    // The feed's value is null until the first one has been taken in, so this waits for real
    // content and returns false if none comes in time.
    return waitFor([&page] { return page.feed().value() != nullptr; }, 20000);
}

// A machine's command button to the sheet's first paint, in mode now.
void BM_CyberCommandSheetOpen(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // Declared after `bench` and so destroyed first, while the service it talks to still exists.
    CyberWatcherView page;
    if (!loaded(page)) {
        state.SkipWithError("the page never loaded");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        page.setCommand(CyberCommand {CyberCommand::Mode::Now, u"mac-studio"_s, QString()});
        CyberCommandSheet *sheet = page.commandSheet();
        // The sheet is a window of its own: laid out and painted once, whole.
        if (!sheet || !waitFor([sheet] { return sheet->isVisible(); }, 20000)) {
            // The return that follows also keeps median() from being reached with no samples.
            state.SkipWithError("the sheet never showed");
            return;
        }
        // Being visible does not mean being painted; repaint() paints at once, so the clock stops
        // after the first picture.
        sheet->repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        // Takes the command away so that the next iteration opens the sheet anew. The iteration's
        // time is already set, so this is not counted.
        page.setCommand(std::nullopt);
        // Objects given to deleteLater() go only when this kind of event is delivered; sending it
        // here keeps them from piling up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::cout << "watcher command sheet to its first paint: median " << median(times) << " ms\n";
}
BENCHMARK(BM_CyberCommandSheetOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// "Do it now" to the page's done line, the act and the reload on loopback.
void BM_CyberCommandDoNow(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    CyberWatcherView page;
    if (!loaded(page)) {
        state.SkipWithError("the page never loaded");
        return;
    }
    // Ended before timing so that loading(), part of the wait below, follows the click's own
    // reload.
    page.feed().stopWatching();
    std::vector<double> times;
    for (auto _ : state) {
        // The demo's machine is busy after each run until its stages are read through.
        bench.service->with([](Standin &standin) {
            standin::setWatcherBusy(standin, u"mac-studio"_s, QString(), QString());
        });
        // Empties the line left by the previous iteration; otherwise the first half of the wait
        // below would hold at once and the time would come out too short.
        page.setDone({});
        page.setCommand(CyberCommand {CyberCommand::Mode::Now, u"mac-studio"_s, QString()});
        CyberCommandSheet *sheet = page.commandSheet();
        // The sheet is opened and its button found by object name before the clock starts, so only
        // the click and what follows it are timed.
        auto *now = sheet->findChild<QAbstractButton *>(u"cyber.now"_s);
        QElapsedTimer clock;
        clock.start();
        now->click();
        // Both halves are needed: the done line alone could be there while the reload is still
        // running, and an idle feed alone is also the state before the click has had any effect.
        if (!waitFor([&page] { return !page.done().isEmpty() && !page.feed().loading(); }, 20000)) {
            // On a timeout the sheet's own failure text is printed, or "gone" if the sheet has
            // closed.
            std::cout << "sheet says: "
                      << (page.commandSheet() ? page.commandSheet()->state().failure.toStdString() : "gone")
                      << "\n";
            state.SkipWithError("the done line never showed");
            return;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::cout << "watcher Do it now to the page's done line: median " << median(times) << " ms\n";
}
BENCHMARK(BM_CyberCommandDoNow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace cyber_command_bench
