/*
 * Times the live coach page in a real window: from choosing the page to the first session row
 * painted, then from a published cue to the cue panel painted. The scripted service supplies only
 * the session list; the session and its cues are put straight into the engine, so no request is
 * part of the cue figures. One engine serves all the pages and is emptied at the end of each
 * round.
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
#include "bench_service.h"
#include "bench/paint_watch.h"
#include "coach/coach_engine.h"
#include "coach/live_coach_view.h"
#include "core/clock.h"
#include "kit/page_stack.h"

using namespace Qt::StringLiterals;

namespace coach_page_bench {

namespace {

// Rows cs-b0 to cs-b49 with mixed languages and states: row 0 is Hebrew and live, row 1 English
// and ended, row 5 English and live. The first paint is recognised by the row of cs-b0, so that id
// must stay in the list.
QByteArray fiftySessions()
{
    QJsonArray rows;
    for (int i = 0; i < 50; ++i)
        rows.append(QJsonObject {{u"id"_s, u"cs-b%1"_s.arg(i)},
            {u"goal"_s, u"Agree the terms of deal %1"_s.arg(i)}, {u"language"_s, i % 3 ? u"en"_s : u"he"_s},
            {u"status"_s, i % 5 ? u"ended"_s : u"live"_s}, {u"created_at"_s, u"2026-12-14T09:30:00Z"_s}});
    return QJsonDocument(QJsonObject {{u"sessions"_s, rows}}).toJson(QJsonDocument::Compact);
}

// From the engine publishing a cue to the cue panel painted; and from choosing the page to its first
// paint with 50 sessions in the list.
void BM_CoachCueToPaint(benchmark::State &state)
{
    BenchData data;
    data.service->with(
        [](Standin &standin) { standin.answer(u"webapi/coach/sessions"_s, 200, fiftySessions()); });
    CoachEngine engine;
    const auto owner = [] { return true; };
    std::vector<double> firstPaintMs;
    std::vector<double> cueMs;
    std::vector<double> renderMs;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            const std::optional<double> seconds
                = secondsToPaint(QSize(720, 1000), u"live-coach.session.cs-b0"_s, [&](QWidget *root) {
                      auto *view = new LiveCoachView(engine, owner);
                      PageStack::of(root)->push(view, LiveCoachView::title(), u"live-coach"_s);
                  });
            // A try that gave no time is left out, so it cannot distort the median.
            if (seconds)
                firstPaintMs.push_back(*seconds * 1000);
        }

        PageStack stack(new LiveCoachView(engine, owner), LiveCoachView::title(), u"live-coach"_s);
        stack.resize(720, 1000);
        stack.show();
        CoachSession session;
        session.id = u"cs-bench"_s;
        session.goal = u"Close the deal"_s;
        CoachEngine::Shown shown;
        shown.session = session;
        engine.showForTesting(shown);
        // The condition never holds, so this spends the whole limit running events. Paints caused
        // by showing the session are then over before the first cue is watched.
        waitFor([] { return false; }, 100);
        for (int i = 0; i < 40; ++i) {
            // Set up before the cue is published, so that its paint cannot be missed.
            PaintWatch watch(&stack, u"live-coach.cue"_s);
            CoachCue cue;
            // The number makes each text differ from the one before; an unchanged cue could leave
            // the panel with nothing to paint.
            cue.text = u"Ask what matters most to them, number %1"_s.arg(i);
            shown.cue = cue;
            QElapsedTimer clock;
            clock.start();
            engine.showForTesting(shown);
            // Read as soon as the call returns, on the clock that goes on to the paint. The cue
            // figure therefore contains this one: 3 ms here and 14 ms at the paint mean 11 ms of
            // waiting.
            renderMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            waitFor([&] { return watch.painted(); }, 2000);
            cueMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        // An empty state takes the session away, so the next round's pages do not open on this
        // round's last cue.
        engine.showForTesting({});
        state.SetIterationTime(median(cueMs) / 1000);
    }
    state.counters["cue_to_paint_ms"] = median(cueMs);
    state.counters["first_paint_ms"] = median(firstPaintMs);
    // The window system paints at most once a frame, so the painted figure cannot go below a frame.
    std::cout << "Coach cue published to the cue panel painted: median " << median(cueMs)
              << " ms (target under 16 ms), of which the page's own redraw " << median(renderMs)
              << " ms and the rest the wait for the next frame; the page chosen to its first row painted "
                 "with 50 sessions: median "
              << median(firstPaintMs) << " ms\n";
}
BENCHMARK(BM_CoachCueToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(1));

} // namespace

} // namespace coach_page_bench
