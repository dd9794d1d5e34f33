#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "bench/bench_service.h"
#include "bench/paint_watch.h"

// The first paints of one run of a page benchmark: the last run's milliseconds and the worst's.
struct PaintTimes
{
    double last = 0;
    double worst = 0;
};

// Each run makes a page with `make` and times it shown, laid out and painted once; `before` sees
// the page before it goes (a page whose own load is still under way waits for it there).
template <typename View>
PaintTimes timeFirstPaints(benchmark::State &state, const std::function<std::unique_ptr<View>()> &make,
    const std::function<void(View &)> &before = {})
{
    PaintTimes times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<View> page = make();
        page->resize(560, 900);
        page->show();
        QCoreApplication::processEvents();
        page->repaint();
        times.last = double(clock.nsecsElapsed()) / 1e6;
        times.worst = std::max(times.worst, times.last);
        state.SetIterationTime(times.last / 1000);
        if (before)
            before(*page);
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return times;
}

// A page that loads from `path`, which the stand-in answers with `body`: signed in as the demo
// user and shown once so that the reply is in memory, then made again each run and timed to the
// first paint of its widget named `watched` (`paintWait` milliseconds at most). `ready` says a
// page holds its reply, `settled` that a run's page has ended its own work and may go. Nothing
// when it could not run: the state says why.
template <typename View>
std::optional<PaintTimes> timeCachedPaints(benchmark::State &state, const QString &path,
    const QByteArray &body, const QString &watched, const std::function<bool(const View &)> &ready,
    const std::function<bool(const View &)> &settled, int paintWait = 10000, int loadWait = 20000)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return std::nullopt;
    }
    bench.service->with([&](Standin &standin) { standin.answer(path, 200, body); });
    {
        View warm;
        warm.resize(560, 900);
        warm.show();
        if (!waitFor([&] { return ready(warm); }, loadWait)) {
            state.SkipWithError("the page did not load");
            return std::nullopt;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PaintTimes times;
    for (auto _ : state) {
        QWidget root;
        root.resize(560, 900);
        PaintWatch watch(&root, watched);
        QElapsedTimer clock;
        clock.start();
        auto page = std::make_unique<View>(&root);
        page->resize(560, 900);
        root.show();
        waitFor([&watch] { return watch.painted(); }, paintWait);
        times.last = double(clock.nsecsElapsed()) / 1e6;
        times.worst = std::max(times.worst, times.last);
        state.SetIterationTime(times.last / 1000);
        waitFor([&] { return settled(*page); }, loadWait);
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return times;
}
