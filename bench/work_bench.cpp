#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/chat_scope.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "core/run_records.h"
#include "standin/reply.h"
#include "standin/standin.h"
#include "work/tasks/run_row.h"
#include "work/tasks/task_steps.h"
#include "work/tasks/tasks_view.h"
#include "bench/bench_service.h"
#include "bench/long_list_area.h"

using namespace Qt::StringLiterals;

namespace work_bench {

namespace {

// A batch of 350 new keys merged into a table already holding 300 lines, the stored table
// written as the table changes.
void BM_MergeBatchIntoFullTable(benchmark::State &state)
{
    QTemporaryDir data;
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    TaskSteps::Table full;
    for (int i = 0; i < 300; ++i)
        full.insert(u"p-%1"_s.arg(i), {i % 7, 7, u"Comparing the quotes of round %1"_s.arg(i)});
    TaskSteps::Table batch;
    for (int i = 0; i < 350; ++i)
        batch.insert(u"w-run_%1"_s.arg(i), {i % 5, 5, u"Reading the bank's export, part %1"_s.arg(i)});
    for (auto _ : state) {
        state.PauseTiming();
        TaskSteps::resetForTesting();
        Defaults::remove(u"qv.tasksteps.lines"_s);
        TaskSteps::shared().merge(full);
        state.ResumeTiming();
        TaskSteps::shared().merge(batch);
    }
    state.counters["lines"] = double(TaskSteps::shared().lines().size());
    Defaults::remove(u"qv.tasksteps.lines"_s);
    TaskSteps::resetForTesting();
    Defaults::useFileForTesting({});
}
BENCHMARK(BM_MergeBatchIntoFullTable)->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// Milliseconds of processor time this thread has used.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// A tasks page of `count` runs as the service sends it; `tick` moves every run's elapsed time,
// so two ticks are two different pages with the same runs.
QByteArray tasksPage(int count, int tick)
{
    QJsonArray tasks;
    const double now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        QJsonObject run {{u"id"_s, u"w-run_%1"_s.arg(i)}, {u"number"_s, i + 1},
            {u"title"_s, u"Compare the roof quotes for house %1 and pick the best"_s.arg(i)},
            {u"state"_s, i % 4 == 0 ? u"running"_s : (i % 4 == 1 ? u"queued"_s : u"completed"_s)},
            {u"attention"_s, i % 17 == 0}, {u"created_at"_s, now - i * 60}, {u"elapsed_sec"_s, i + tick},
            {u"engine"_s, u"claude"_s}, {u"effort"_s, u"high"_s}, {u"followups"_s, i % 3},
            {u"proof"_s, QJsonObject {{u"satisfied"_s, i % 3}, {u"total"_s, 3}}}};
        if (i % 2 == 0)
            run.insert(u"tracker"_s,
                QJsonObject {
                    {u"done"_s, (i + tick) % 5}, {u"total"_s, 5}, {u"current"_s, u"Reading quote C"_s}});
        tasks.append(run);
    }
    const QJsonObject stats {{u"total"_s, count}, {u"running"_s, count / 4}, {u"queued"_s, count / 4}};
    return QJsonDocument(QJsonObject {{u"stats"_s, stats}, {u"tasks"_s, tasks}})
        .toJson(QJsonDocument::Compact);
}

// The service answers every fetch of the tasks page with the other of two pages, so each poll
// brings a changed page (no 304) and the whole road runs: fetch, decode, filter and the rows.
// Returns the count of pages served so far.
std::shared_ptr<std::atomic<int>> serveChangingPages(BenchService &service, int count)
{
    const QByteArray first = tasksPage(count, 0);
    const QByteArray second = tasksPage(count, 3);
    auto served = std::make_shared<std::atomic<int>>(0);
    service.with([first, second, served](Standin &standin) {
        standin.route(u"webapi/tasks"_s, [first, second, served](const Standin::Seen &seen) {
            return standin::Reply::page(
                served->fetch_add(1) % 2 == 0 ? first : second, seen.header("X-QV-Have"));
        });
    });
    return served;
}

// The 3-second poll of a 2,000-run tasks page that changed each time, with the Active filter's
// rows on screen: the main thread's processor time per poll (the fetch's reading, the filter,
// the rows taken in, layout and paint; decoding runs on a worker). The page polls on its own,
// with the clock sped up a hundredfold so that many polls fit in the measured 3 s.
void BM_TasksPollOf2000Runs(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    BenchService service;
    const auto served = serveChangingPages(service, 2000);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    Clock::shared().setScale(0.01);
    TasksView view(ChatScope {}, {});
    view.resize(520, 900);
    view.show();
    auto *list = view.findChild<RunList *>(u"tasks.list"_s);
    waitFor([&] { return list && !list->links().isEmpty(); });

    double perPoll = 0;
    double perSecond = 0;
    for (auto _ : state) {
        const int before = served->load();
        const double from = threadMs();
        QElapsedTimer wall;
        wall.start();
        QEventLoop running;
        QTimer::singleShot(3000, &running, &QEventLoop::quit);
        running.exec();
        const double cpu = threadMs() - from;
        perPoll = cpu / std::max(1, served->load() - before);
        perSecond = cpu * 1000.0 / double(wall.elapsed());
    }
    Clock::shared().setScale(1.0);
    state.counters["main_ms_per_poll"] = perPoll;
    state.counters["main_ms_per_s_at_3s"] = perPoll / 3.0;
    state.counters["rows_on_screen"] = double(list->links().size());
    std::cout << "2,000-run poll: main thread " << perPoll << " ms per poll (" << perSecond
              << " ms per second while polling back to back)\n";
}
BENCHMARK(BM_TasksPollOf2000Runs)->Unit(benchmark::kMillisecond)->Iterations(runs(1));

// The rows taking in a changed 2,000-run page with the list on screen: every run's values
// changed (one span of changed rows), then a page with other runs (a reset).
void BM_RunListTakesAPage(benchmark::State &state)
{
    const bool otherRuns = state.range(0) == 1;
    auto pageOf = [](int tick, const QString &prefix) {
        auto page = std::make_shared<TasksFeed>(decodeReply<TasksFeed>(tasksPage(2000, tick)));
        for (Run &run : page->tasks)
            run.id.prepend(prefix);
        return page;
    };
    const std::shared_ptr<TasksFeed> pages[2] {pageOf(0, u"a-"_s), pageOf(3, otherRuns ? u"b-"_s : u"a-"_s)};
    const auto rowsOf = [](const TasksFeed &page) {
        QList<const Run *> rows;
        for (const Run &run : page.tasks)
            rows.append(&run);
        return rows;
    };
    RunListModel model;
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *list = new RunList(&model);
    area.setWidget(list);
    area.resize(520, 900);
    area.show();
    model.setRuns(pages[0], rowsOf(*pages[0]));
    QCoreApplication::processEvents();
    int turn = 0;
    for (auto _ : state) {
        const auto &page = pages[++turn % 2];
        model.setRuns(page, rowsOf(*page));
    }
    state.counters["rows_on_screen"] = double(list->links().size());
}
BENCHMARK(BM_RunListTakesAPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(runs(50));

// `count` runs as the run list's own record (no page decoded): a third running, every other one
// with a tracker; `tick` moves every run's elapsed time, as the next poll of the same runs does.
QList<Run> manyRuns(int count, int tick)
{
    const double now = QDateTime::currentSecsSinceEpoch();
    QList<Run> runs;
    runs.reserve(count);
    for (int i = 0; i < count; ++i) {
        Run run;
        run.id = u"r"_s + QString::number(i);
        run.number = i + 1;
        run.title = u"Compare the quotes for the roof, round %1"_s.arg(i);
        run.state = i % 3 == 0 ? u"running"_s : u"completed"_s;
        run.createdAt = now - i;
        run.elapsedSec = i + tick;
        if (i % 2 == 0)
            run.tracker = Run::Tracker {i % 5, 5, u"Reading"_s};
        runs.append(run);
    }
    return runs;
}

// The run list taking a page of `count` runs into an empty list on screen, then the next poll
// with other values for every run: the main thread's time for each (only the rows near the view
// become widgets, so both must stay well under a frame's worth of freezes at 10,000 runs).
void BM_RunListLongPage(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QList<Run> first = manyRuns(count, 0);
    const QList<Run> next = manyRuns(count, 3);
    std::vector<double> firstMs;
    std::vector<double> nextMs;
    qsizetype rows = 0;
    for (auto _ : state) {
        RunListModel model;
        LongListArea area;
        auto *list = new RunList(&model);
        area.stack(list);
        area.show({480, 600});
        QElapsedTimer clock;
        clock.start();
        model.setRuns(first);
        firstMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        if (!list->link(u"r0"_s)) {
            state.SkipWithError("the first run's row was never made");
            return;
        }
        clock.restart();
        model.setRuns(next);
        nextMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        rows = list->links().size();
        state.SetIterationTime((firstMs.back() + nextMs.back()) / 1000);
    }
    state.counters["first_page_ms"] = median(firstMs);
    state.counters["next_page_ms"] = median(nextMs);
    state.counters["row_widgets"] = double(rows);
    std::cout << count << " runs: first page median " << median(firstMs) << " ms, next page median "
              << median(nextMs) << " ms, " << rows << " row widgets\n";
}
BENCHMARK(BM_RunListLongPage)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace

} // namespace work_bench
