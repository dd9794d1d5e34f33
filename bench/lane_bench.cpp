/*
 * Measures the chat's thinking bubble on the main thread: building and painting a very long lane
 * from nothing, and taking in one more thought per frame while a lane streams. Each benchmark
 * first makes a Signed, which sets up the shared session and chat store that the bubble is given,
 * then fills a lane with bigLane().
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "net/session_link.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/thinking_bubble.h"

using namespace Qt::StringLiterals;

namespace lane_bench {

namespace {

// Must be declared before any bubble: locals are destroyed in reverse order, so the bubble is gone
// before the store it was given is reset.
struct Signed
{
    QTemporaryDir data;
    Signed()
    {
        AppPaths::setDataForTesting(data.path());
        SessionLink::shared().user = [] { return u"demo"_s; };
        SessionLink::shared().cookie = [] { return QString(); };
        ChatStore::resetForTesting();
    }
    ~Signed()
    {
        ChatStore::resetForTesting();
        // Assigning a fresh link drops both functions set above.
        SessionLink::shared() = SessionLink();
    }
};

// Mixes right-to-left and left-to-right text: every third thought is Hebrew, so 1,000 thoughts
// hold 334 Hebrew ones (0, 3, … 999). Even-numbered tools are started, odd ones completed.
ChatLane bigLane(int thoughts, int tools)
{
    ChatLane lane;
    lane.id = u"run_bench"_s;
    lane.label = u"#42"_s;
    for (int i = 0; i < thoughts; ++i)
        lane.summaries.append(i % 3 == 0
                ? u"בודק את ההצעה מספר %1 ומשווה מחירים"_s.arg(i)
                : u"Reading quote %1 and comparing the price per square metre"_s.arg(i));
    for (int i = 0; i < tools; ++i)
        lane.tools.append({u"tool-%1"_s.arg(i), u"sheets.read"_s, u"Roof quotes, sheet %1"_s.arg(i),
            i % 2 ? u"completed"_s : u"started"_s});
    return lane;
}

// A lane of 1,000 thoughts and 200 tools, its thought panel open: made, laid out and painted.
void BM_LaneRowPaint(benchmark::State &state)
{
    Signed signedIn;
    const ChatLane lane = bigLane(1000, 200);
    for (auto _ : state) {
        ThinkingBubble bubble(ChatStore::shared(), lane, false);
        bubble.setExpanded(true);
        // Asked for after expanding, so that the height is that of the open panel.
        bubble.resize(700, bubble.heightForWidth(700));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(bubble.grab());
    }
}
BENCHMARK(BM_LaneRowPaint)->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// Main-thread work per frame while a lane streams with its panel open: one new thought (and
// every tenth frame a new tool) taken in, laid out and painted.
void BM_LaneStreamFrame(benchmark::State &state)
{
    Signed signedIn;
    // Not const, as it grows with the frames: 200 of them take it from 100 thoughts and 20 tools
    // to 300 and 40.
    ChatLane lane = bigLane(100, 20);
    ThinkingBubble bubble(ChatStore::shared(), lane, false);
    bubble.setExpanded(true);
    bubble.resize(700, bubble.heightForWidth(700));
    // Needed for the loop's repaint(), which does nothing on a hidden widget.
    bubble.show();
    QCoreApplication::processEvents();
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        lane.summaries.append(u"Streaming thought %1 with a few more words in it"_s.arg(step));
        if (step % 10 == 0)
            lane.tools.append(
                {u"live-%1"_s.arg(step), u"web.search"_s, u"query %1"_s.arg(step), u"started"_s});
        // Raised after the test above, so tools arrive at steps 0, 10, 20 and so on.
        ++step;
        bubble.setLane(lane, false);
        QCoreApplication::processEvents();
        // Paints before it returns, where update() would only queue the work, so the painting
        // falls inside this frame's time.
        bubble.repaint();
        frames.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(frames);
    std::sort(frames.begin(), frames.end());
    // back() on an empty list is undefined, hence the zero when no frame ran.
    state.counters["worst_ms"] = frames.empty() ? 0 : frames.back();
}
BENCHMARK(BM_LaneStreamFrame)->Unit(benchmark::kMillisecond)->Iterations(runs(200));

} // namespace

} // namespace lane_bench
