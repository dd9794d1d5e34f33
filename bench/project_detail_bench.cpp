/*
 * Times two parts of the project page: opening it when its data is already in memory, and filling,
 * updating and scrolling its action blocks. The first benchmark goes through sign-in, the project
 * cache and the real push of the page. The second needs no service: it decodes projects from
 * generated JSON and hands them straight to the blocks. Both report times they measure themselves,
 * so setup inside an iteration is not counted.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "kit/page_stack.h"
#include "net/act.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "work/detail/project_actions.h"
#include "work/detail/project_detail.h"
#include "work/records/project_records.h"
#include "bench/bench_service.h"
#include "bench/long_list_area.h"
#include "bench/paint_watch.h"
#include "bench/project_pages.h"

using namespace Qt::StringLiterals;

namespace project_detail_bench {

namespace {

constexpr qint64 benchProject = 7;

// A projects row tapped for a project the memo already holds (200 actions, 100 files, 100
// updates): from the push of its page to the first paint of its content.
void BM_ProjectDetailFromMemoToPaint(benchmark::State &state)
{
    // Declared before the service, so the folder is removed only after the service is gone.
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    BenchService service;
    const QString path = ProjectDetail::path(benchProject);
    const QByteArray page = projectPage(int(benchProject), 200, 100, 100);
    service.with([&](Standin &standin) { standin.setPage(path, page); });
    QObject anchor;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // The order matters: the cache is emptied, the page is written under the signed-in account's
    // name, and only then is it primed into memory.
    ProjectCache::clear();
    ProjectCache::write(page, path, u"demo"_s);
    bool primed = false;
    QCoro::connect(ProjectCache::prime(path, Decoder::of<ProjectResponse>(), u"demo"_s), &anchor,
        [&] { primed = true; });
    // Priming finishes asynchronously, and finishing alone does not prove that a value is held.
    // Without the second check the rounds could time a fetch instead of the memo.
    if (!waitFor([&] { return primed; })
        || !ProjectCache::remembered(path, u"demo"_s, Decoder::of<ProjectResponse>())) {
        state.SkipWithError("the memo does not hold the project");
        return;
    }

    double slowest = 0;
    for (auto _ : state) {
        const auto seconds = secondsToPaint({900, 1100}, u"project.content"_s,
            [](QWidget *root) { ProjectDetail::push(root, benchProject, u"Kitchen renovation"_s); });
        if (!seconds) {
            state.SkipWithError("the project page never painted its content");
            break;
        }
        slowest = std::max(slowest, *seconds);
        state.SetIterationTime(*seconds);
    }
    // The cast drops the fraction, so 0.0129 s prints as 12 ms.
    std::cout << "project page from the memo (200 actions, 100 files, 100 updates): slowest first paint "
              << int(slowest * 1000) << " ms\n";
    Session::resetForTesting();
    AppPaths::setDataForTesting({});
}
BENCHMARK(BM_ProjectDetailFromMemoToPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

// A project of `count` actions, a fifth of them the agent's, every one with status `status`.
ProjectRow projectOfActions(int count, const QString &status)
{
    // The texts are inserted without JSON escaping, so the status must hold no quotes or
    // backslashes. For i = 10 the action has id 11, belongs to the agent and repeats with a value
    // of 1. With a count of 50, 10 actions are the agent's and 40 the user's.
    QString json = u"{\"id\":12,\"actions\":["_s;
    for (int i = 0; i < count; ++i) {
        if (i)
            json += u',';
        json += u"{\"id\":%1,\"owner\":\"%2\",\"title\":\"Action number %1 of the long plan of the fair\","
                u"\"plan\":\"Step one, step two.\",\"status\":\"%3\",\"every_days\":%4}"_s.arg(i + 1)
                    .arg(i % 5 == 0 ? u"agent"_s : u"user"_s, status)
                    .arg(i % 9);
    }
    json += u"]}"_s;
    return ProjectRow::decode(Json::parse(json.toUtf8()));
}

// Completes at once, giving the blocks a reload to call that leaves their data alone.
QCoro::Task<> noActionsReload()
{
    co_return;
}

// The agent's and the user's action blocks of a project page, stacked in a scrolling column as
// the page stacks them, taking a project of `count` actions, then the same actions with another
// status, then scrolled to the end: each step's time on the window's thread, events and paint
// included. Only the rows near the view are made, so the steps stay short at 500 actions.
void BM_ProjectActionsLongPlan(benchmark::State &state)
{
    const int count = int(state.range(0));
    // Both versions are decoded before the loop, so parsing is not timed. They share ids and
    // titles and differ only in status, which makes the second an update of the same actions.
    const ProjectRow open = projectOfActions(count, u"open"_s);
    const ProjectRow doing = projectOfActions(count, u"doing"_s);
    std::vector<double> fills;
    std::vector<double> refills;
    std::vector<double> scrolls;
    qsizetype rows = 0;
    for (auto _ : state) {
        // The context points to this object and to the list's area, so both must outlive the
        // blocks' use of them. New ones each iteration make every fill start from empty blocks.
        Act act;
        LongListArea list;
        ProjectPageContext context;
        context.id = 12;
        context.act = &act;
        context.reload = noActionsReload;
        context.page = &list.area();
        auto *agent = new ProjectActions(context, u"agent"_s);
        auto *user = new ProjectActions(context, u"user"_s);
        list.stack(agent);
        list.stack(user);
        list.show({420, 700});
        // The second pass handles events posted during the first, such as follow-up layout work.
        // The direct repaint then puts painting inside the measured time instead of leaving it to
        // a later event.
        const auto step = [&](const std::function<void()> &change) {
            QElapsedTimer clock;
            clock.start();
            change();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            list.area().repaint();
            return double(clock.nsecsElapsed()) / 1e6;
        };
        // Each block receives the whole project, and the owner given at its construction tells the
        // two apart.
        fills.push_back(step([&] {
            agent->setProject(open);
            user->setProject(open);
        }));
        refills.push_back(step([&] {
            agent->setProject(doing);
            user->setProject(doing);
        }));
        QScrollBar *bar = list.bar();
        scrolls.push_back(step([bar] { bar->setValue(bar->maximum()); }));
        // Counted after the scroll, so this is the number of row widgets alive at the end of the
        // list. No rows, or nothing to scroll, would make the timings meaningless and fails the
        // benchmark.
        rows = list.area().findChildren<QWidget *>(u"project.action.toggle"_s).size();
        if (rows == 0 || bar->maximum() == 0) {
            state.SkipWithError("the blocks showed no actions");
            return;
        }
        // The steps are in milliseconds and the library wants seconds: 5, 2 and 1 ms give 0.008.
        state.SetIterationTime((fills.back() + refills.back() + scrolls.back()) / 1000);
    }
    state.counters["fill_ms"] = median(fills);
    state.counters["refill_ms"] = median(refills);
    state.counters["scroll_to_end_ms"] = median(scrolls);
    state.counters["row_widgets"] = double(rows);
    std::cout << count << " actions: fill median " << median(fills) << " ms, refill " << median(refills)
              << " ms, scroll to the end " << median(scrolls) << " ms, " << rows << " row widgets\n";
}
// Running both sizes shows whether the times and the row widget count grow with the length of the
// plan.
BENCHMARK(BM_ProjectActionsLongPlan)
    ->Arg(50)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace

} // namespace project_detail_bench
