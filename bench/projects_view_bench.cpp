#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "standin/reply.h"
#include "standin/standin.h"
#include "work/projects/projects_view.h"
#include "bench/bench_service.h"

using namespace Qt::StringLiterals;

namespace projects_view_bench {

namespace {

constexpr int pageSize = 500;
constexpr int workspaces = 2; // half of the page lands in the workspace on screen

double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// A projects page of 500 rich projects as the service sends it. `tick` moves what a poll would
// see move (the countdown, the progress, the last update); `every` says which projects move: 1
// every project, a larger number one in that many.
QByteArray projectsPage(int tick, int every)
{
    const double now = QDateTime::currentSecsSinceEpoch();
    QJsonArray projects;
    QJsonArray archived;
    for (int i = 0; i < pageSize; ++i) {
        const int moved = i % every == 0 ? tick : 0;
        QJsonObject project {{u"id"_s, i + 1}, {u"workspace_id"_s, i % workspaces + 1},
            {u"title"_s, u"Compare the roof quotes for house %1 and pick the best"_s.arg(i)},
            {u"summary"_s, u"Three quotes are in; the last visit is on Thursday, then the choice."_s},
            {u"status"_s, i % 7 == 0 ? u"paused"_s : u"active"_s},
            {u"milestone_progress"_s, (i * 7 + moved) % 101},
            {u"update_due_in_sec"_s, double(86400 - i * 600 - moved * 30)}, {u"update_overdue"_s, i % 9 == 0},
            {u"stalled"_s, i % 13 == 0}, {u"last_progress_at"_s, now - i * 3600 - moved},
            {u"last_update"_s,
                QJsonObject {{u"summary"_s, u"Quote %1 came in lower than the others."_s.arg(i + moved)},
                    {u"health"_s, u"green"_s}, {u"created_at"_s, now - i * 60}}},
            {u"action_counts"_s,
                QJsonObject {{u"agent_open"_s, i % 4}, {u"user_open"_s, i % 3},
                    {u"running"_s, (i + moved) % 2}, {u"done"_s, i % 11}}},
            {u"last_message"_s,
                QJsonObject {
                    {u"seq"_s, i + moved}, {u"text"_s, u"I booked the visit."_s}, {u"created_at"_s, now}}},
            {u"milestones"_s,
                QJsonArray {QJsonObject {{u"title"_s, u"Quotes"_s}, {u"status"_s, u"done"_s}},
                    QJsonObject {
                        {u"title"_s, u"Visit"_s}, {u"status"_s, u"doing"_s}, {u"due_at"_s, now + 86400}}}}};
        if (i % 5 == 0)
            project.insert(u"team"_s,
                QJsonObject {{u"role"_s, i % 10 == 0 ? u"member"_s : u"owner"_s}, {u"member_count"_s, 2},
                    {u"owner"_s, QJsonObject {{u"name"_s, u"Dana"_s}, {u"username"_s, u"dana"_s}}}});
        projects.append(project);
        if (i % 25 == 0) {
            QJsonObject gone = project;
            gone.insert(u"id"_s, 10000 + i);
            gone.insert(u"status"_s, u"archived"_s);
            archived.append(gone);
        }
    }
    const QJsonArray spaces {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Personal projects"_s}},
        QJsonObject {{u"id"_s, 2}, {u"name"_s, u"Garden"_s}},
        QJsonObject {{u"id"_s, -1}, {u"name"_s, u"Shared with me"_s}}};
    return QJsonDocument(QJsonObject {{u"projects"_s, projects}, {u"archived"_s, archived},
                             {u"workspaces"_s, spaces}, {u"invites"_s, QJsonArray {}}})
        .toJson(QJsonDocument::Compact);
}

// The 30-second poll of a 500-project page that changed each time, with one workspace's 250
// rows on screen: the main thread's processor time per poll (the fetch's reading, the rows taken
// in, layout and paint; decoding runs on a worker) and the longest the event loop stood still.
// Arg 1: every project moved; arg 50: one in fifty moved (a usual poll).
void BM_ProjectsPollOf500(benchmark::State &state)
{
    const int every = int(state.range(0));
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    Defaults::set(u"project.workspace.demo"_s, 1);
    BenchService service;
    const QByteArray first = projectsPage(0, every);
    const QByteArray second = projectsPage(3, every);
    auto served = std::make_shared<std::atomic<int>>(0);
    service.with([first, second, served](Standin &standin) {
        standin.route(u"webapi/projects"_s, [first, second, served](const Standin::Seen &seen) {
            return standin::Reply::page(
                served->fetch_add(1) % 2 == 0 ? first : second, seen.header("X-QV-Have"));
        });
    });
    // 30 s are 30 ms here, so that many polls fit in the measured seconds.
    Clock::shared().setScale(0.001);
    ProjectsView view;
    view.resize(560, 900);
    view.show();
    waitFor([&] { return view.findChild<QAbstractButton *>(u"project.row.1"_s) != nullptr; });

    double perPoll = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        const int before = served->load();
        const StallWatch stalls;
        const double from = threadMs();
        QEventLoop running;
        QTimer::singleShot(3000, &running, &QEventLoop::quit);
        running.exec();
        longest = std::max(longest, stalls.longest());
        perPoll = (threadMs() - from) / std::max(1, served->load() - before);
    }
    Clock::shared().setScale(1.0);
    int rows = 0;
    for (auto *button : view.findChildren<QAbstractButton *>()) {
        if (button->objectName().startsWith(u"project.row."_s) && button->isVisible())
            ++rows;
    }
    state.counters["main_ms_per_poll"] = perPoll;
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["rows_on_screen"] = rows;
    std::cout << "500-project poll, " << (every == 1 ? "every" : "one in fifty")
              << " project changed: main thread " << perPoll << " ms per poll, longest stall " << longest
              << " ms, " << rows << " rows\n";
    Defaults::useFileForTesting({});
}
BENCHMARK(BM_ProjectsPollOf500)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(runs(1));

} // namespace

namespace {

// Rebuilding the rows of one workspace on the main thread: the page is held, the workspace
// switches between two halves of a 500-project page (250 rows each). Timed: the switch and the
// layout of its first pass. Counted: the longest single turn of the event loop until the rows
// stand (each turn is one frame's work), the number of turns and their sum.
void BM_ProjectsWorkspaceRows(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    Defaults::set(u"project.workspace.demo"_s, 1);
    BenchService service;
    const QByteArray page = projectsPage(0, 1);
    service.with([page](Standin &standin) { standin.setPage(u"webapi/projects"_s, page); });
    ProjectsView view;
    view.resize(560, 900);
    view.show();
    // The rows stand for a workspace when the rows shown (the list makes only those in and near
    // the visible part) are all of it, its first project among them. Projects alternate between
    // the two workspaces, so project i + 1 is in workspace i % 2 + 1.
    int shown = 0;
    const auto rowsStand = [&](qint64 workspace) {
        shown = 0;
        bool first = false;
        for (auto *button : view.findChildren<QAbstractButton *>()) {
            if (!button->objectName().startsWith(u"project.row."_s) || !button->isVisibleTo(&view))
                continue;
            const qint64 id = button->objectName().mid(QStringLiteral("project.row.").size()).toLongLong();
            if ((id - 1) % workspaces + 1 != workspace)
                return false;
            first = first || id == workspace;
            ++shown;
        }
        return first;
    };
    waitFor([&] { return rowsStand(1); });
    qint64 turn = 0;
    double longest = 0;
    double total = 0;
    int turns = 0;
    for (auto _ : state) {
        QElapsedTimer whole;
        whole.start();
        const qint64 workspace = ++turn % 2 + 1;
        view.setWorkspace(workspace);
        // The rows' layout, as the next frame would do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        double pass = double(whole.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        longest = std::max(longest, pass);
        turns = 1;
        while (!rowsStand(workspace) && whole.elapsed() < 10000) {
            QElapsedTimer one;
            one.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(one.nsecsElapsed()) / 1e6);
            ++turns;
        }
        total = double(whole.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = longest;
    state.counters["turns"] = turns;
    state.counters["all_rows_ms"] = total;
    state.counters["rows_made"] = shown;
    std::cout << "250 rows of one workspace rebuilt: longest turn of the loop " << longest << " ms, " << turns
              << " turns, " << total << " ms until the rows stand, " << shown << " row widgets shown\n";
    Defaults::useFileForTesting({});
}
BENCHMARK(BM_ProjectsWorkspaceRows)->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace projects_view_bench
