#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "system/board/board_notes.h"
#include "system/board/board_record.h"

using namespace Qt::StringLiterals;

namespace board_notes_menu_bench {

namespace {

// `count` live lane agents; `turn` moves every agent's time at work on, as the next poll does.
QList<BoardAgent> liveAgents(int count, int turn)
{
    QList<BoardAgent> agents;
    agents.reserve(count);
    for (int i = 0; i < count; ++i) {
        BoardAgent agent;
        agent.id = u"task:%1"_s.arg(i + 1);
        agent.kind = u"lane"_s;
        agent.live = true;
        agent.taskId = i + 1;
        agent.title = u"Move the customer database %1 to the new region"_s.arg(i);
        agent.status = u"running"_s;
        agent.elapsedSeconds = 60.0 * i + turn;
        agents.append(agent);
    }
    return agents;
}

// The agents tab's notes card taking a board of `count` live agents, on screen, then the next
// poll of the same agents: the main thread's time for each, the addressee menu included.
void BM_BoardNotesManyAgents(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QList<BoardAgent> first = liveAgents(count, 0);
    const QList<BoardAgent> next = liveAgents(count, 5);
    std::vector<double> firstMs;
    std::vector<double> nextMs;
    qsizetype entries = 0;
    for (auto _ : state) {
        NotesCard card(std::nullopt, {});
        card.resize(700, 900);
        card.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        card.setBoard({}, first, {u"note"_s});
        QApplication::processEvents();
        firstMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        card.setBoard({}, next, {u"note"_s});
        QApplication::processEvents();
        nextMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        entries = card.findChild<QToolButton *>(u"board.note.target"_s)->menu()->actions().size();
        state.SetIterationTime((firstMs.back() + nextMs.back()) / 1000);
    }
    state.counters["first_ms"] = median(firstMs);
    state.counters["next_poll_ms"] = median(nextMs);
    state.counters["menu_entries"] = double(entries);
    std::cout << count << " live agents: first board " << median(firstMs) << " ms, next poll "
              << median(nextMs) << " ms, " << entries << " entries in the addressee menu\n";
}
BENCHMARK(BM_BoardNotesManyAgents)
    ->Arg(300)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace

} // namespace board_notes_menu_bench
