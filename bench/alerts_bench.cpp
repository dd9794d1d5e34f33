#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "system/alerts/alerts_parts.h"
#include "system/alerts/alerts_view.h"

using namespace Qt::StringLiterals;

namespace alerts_bench {

namespace {

// The page is even in size on purpose of the middle alert: with 1,000, index 500 and id 500 are
// the same alert, the one that changes.
constexpr int alertCount = 1000;
const QString alertsPath = u"webapi/alerts"_s;

// A reply with 1,000 alerts of every status and source, titles in three scripts; `turn` changes
// the status of one alert, so two turns differ in one row.
QByteArray reply(int turn)
{
    // Seven statuses, five sources and three titles have no common factor, so a combination comes
    // back only after 105 alerts.
    static const QStringList statuses {
        u"queued"_s, u"calling"_s, u"answered"_s, u"no_answer"_s, u"failed"_s, u"skipped"_s, u"waiting"_s};
    static const QStringList sources {u"system"_s, u"inbox"_s, u"webhook:grafana"_s, u"case"_s, u"test"_s};
    static const QStringList titles {u"Disk almost full %1"_s, u"השרת לא עונה %1"_s, u"Клиент ждёт %1"_s};
    QJsonArray alerts;
    for (int i = 0; i < alertCount; ++i) {
        // For index 500 the cycle gives 500 % 7 = 3, no_answer. An odd turn makes it answered
        // instead, so reply(0) and reply(1) really differ, and in that row alone.
        const QString status
            = i == alertCount / 2 && turn % 2 ? u"answered"_s : statuses[i % statuses.size()];
        // Ids fall from 1,000 to 1 and each alert is a minute older than the one before, so the
        // list comes newest first. The reason is filled where i % 7 is 4, which is the failed
        // status.
        alerts.append(QJsonObject {{u"id"_s, alertCount - i}, {u"source"_s, sources[i % sources.size()]},
            {u"title"_s, titles[i % titles.size()].arg(i)},
            {u"situation"_s, u"What happened, who is affected and what to do next, number %1."_s.arg(i)},
            {u"created"_s, 1.76e9 - 60.0 * i}, {u"status"_s, status}, {u"status_text"_s, QString()},
            {u"reason"_s, i % 7 == 4 ? u"busy line"_s : QString()}, {u"attempts"_s, i % 3}});
    }
    const QJsonObject config {{u"enabled"_s, true}, {u"phone"_s, u"+972 50 123 4567"_s}, {u"hours_from"_s, 8},
        {u"hours_to"_s, 22}, {u"inbox"_s, true}, {u"inbox_delay"_s, 20},
        {u"triggers"_s, QJsonObject {{u"agent_stuck"_s, true}, {u"money"_s, false}}},
        {u"cases"_s, QJsonArray {QJsonObject {{u"id"_s, u"c1"_s}, {u"text"_s, u"The site is down"_s}}}}};
    const QJsonObject body {{u"push"_s, QJsonObject {{u"configured"_s, true}, {u"devices"_s, 2}}},
        {u"inbox_team"_s, QJsonObject {{u"connected"_s, true}, {u"enabled"_s, true}, {u"ready"_s, true}}},
        {u"config"_s, config},
        {u"hook"_s, QJsonObject {{u"url"_s, u"https://example.org/hooks/alerts"_s}, {u"token"_s, u"tok"_s}}},
        {u"in_hours"_s, true}, {u"calling"_s, false}, {u"voice_minutes"_s, 42}, {u"last_tick"_s, 1.76e9},
        {u"alerts"_s, alerts}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

struct Poll
{
    // Milliseconds from the start of the reload until it has finished and the pending events are
    // handled.
    double ms = 0;
    // The longest stretch, in milliseconds, for which the main thread was held up during the poll.
    double stall = 0;
    // How many times the feed signalled a change during the poll.
    int published = 0;
};

// Runs one reload to its end while events keep being handled. The connections hang on `context`,
// which dies when the function returns, so a reload that outlasts the 10 s wait cannot write into
// locals that are gone.
Poll poll(AlertsView &page)
{
    Poll out;
    QObject context;
    QObject::connect(&page.feed(), &FeedBase::changed, &context, [&out] { ++out.published; });
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    // Created before the reload starts and read after the last events, so it covers both the
    // reload and the relayout.
    const StallWatch stalls;
    QCoro::connect(page.reload(), &context, [&done] { done = true; });
    waitFor([&done] { return done; }, 10000);
    QCoreApplication::processEvents(); // the relayout the rebuild asked for
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    out.stall = double(stalls.longest());
    return out;
}

// One 10 s poll of the shown alerts page. Changed (arg 1): one alert's status differs, so the
// reply is decoded and the cards are rebuilt. Changed in view (arg 2): the same with the page
// scrolled to the changing alert, whose row is refilled and measured again. Unchanged (arg 0):
// the service answers 304 and nothing is published or rebuilt.
void BM_AlertsPoll(benchmark::State &state)
{
    const bool changing = state.range(0) >= 1;
    const bool inView = state.range(0) == 2;
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // Both bodies are made up front, so building JSON never counts towards a poll.
    const QByteArray bodies[] = {reply(0), reply(1)};
    bench.service->with([&](Standin &standin) { standin.setPage(alertsPath, bodies[0]); });
    auto *page = new AlertsView;
    QScrollArea window;
    window.setWidget(page);
    window.setWidgetResizable(true);
    window.resize(720, 1000);
    window.show();
    // A value alone is not enough: the count shows that the feed holds the generated reply and not
    // some other one.
    if (!waitFor([page] { return page->feed().value() && page->feed().value()->alerts.size() == alertCount; },
            20000)) {
        state.SkipWithError("the alerts did not load");
        return;
    }
    QCoreApplication::processEvents();
    if (inView) {
        auto *list = page->findChild<AlertsRecentList *>();
        auto *scroller = page->findChild<QScrollArea *>();
        // The changing alert is the middle one; rows measured on the way move it, so aim twice.
        for (int aim = 0; aim < 2; ++aim) {
            // rowRectOf is asked by id: 1000 - 500 = 500, the id reply() gives to the middle
            // index.
            const QRect row = list->rowRectOf(alertCount - alertCount / 2);
            // The row's top is turned from the list's coordinates into those of the scrolled
            // widget. Taking off 200 leaves the row 200 pixels below the top edge instead of right
            // against it.
            scroller->verticalScrollBar()->setValue(list->mapTo(scroller->widget(), row.topLeft()).y() - 200);
            QCoreApplication::processEvents();
        }
        // The row's widget is looked up by name. If it is missing, the run stops here, as its
        // figures would be printed as in view without being so.
        if (!list->findChild<QWidget *>(u"alerts.row."_s + QString::number(alertCount - alertCount / 2))) {
            state.SkipWithError("the changing row is not in view");
            return;
        }
    }
    // Matches bodies[0], which is being served. The first changing poll flips it to 1 and so meets
    // a different body; starting from 1 would serve the same one again.
    int turn = 0;
    std::vector<double> times;
    std::vector<double> stalls;
    double worstStall = 0;
    int published = 0;
    for (auto _ : state) {
        if (changing) {
            turn = 1 - turn;
            const QByteArray next = bodies[turn];
            // The new body is in place before the reload asks for it, and setting it is outside
            // the measured time.
            bench.service->with([&next](Standin &standin) { standin.setPage(alertsPath, next); });
        }
        const Poll last = poll(*page);
        times.push_back(last.ms);
        stalls.push_back(last.stall);
        worstStall = std::max(worstStall, last.stall);
        // Summed over all polls, so the total can be held against the number of iterations: a
        // changed poll publishes, an unchanged one does not.
        published += last.published;
        state.SetIterationTime(last.ms / 1000);
    }
    std::sort(times.begin(), times.end());
    // Times and stalls are sorted apart, so the two middles printed below may come from different
    // polls.
    std::sort(stalls.begin(), stalls.end());
    const double middle = median(times);
    const double medianStall = median(stalls);
    state.counters["poll_ms"] = middle;
    state.counters["longest_turn_ms"] = worstStall;
    state.counters["published"] = published;
    std::cout << "Alerts poll with " << alertCount << " alerts (" << bodies[0].size() / 1024 << " KB), "
              << (inView            ? "one alert changed, its row in view"
                         : changing ? "one alert changed, the recent rows out of view"
                                    : "unchanged (304)")
              << ": middle " << middle << " ms to the end of the poll, longest main-thread turn "
              << medianStall << " ms (middle; worst " << worstStall << " ms; target under 16 ms), "
              << published << " publications over " << state.iterations() << " polls\n";
}
BENCHMARK(BM_AlertsPoll)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

// The first showing of the page with 1,000 alerts: the recent card builds a row for each.
void BM_AlertsRecentBuild(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // The body is set once, as each iteration makes a new page and it is the page, not the data,
    // that has to start afresh.
    const QByteArray body = reply(0);
    bench.service->with([&](Standin &standin) { standin.setPage(alertsPath, body); });
    std::vector<double> times;
    FirstShowing last;
    for (auto _ : state) {
        QScrollArea window;
        auto *page = new AlertsView;
        window.setWidget(page);
        window.setWidgetResizable(true);
        window.resize(720, 1000);
        window.show();
        last = timeFirstShowing(*page,
            [page] { return page->feed().value() && page->feed().value()->alerts.size() == alertCount; });
        if (!last.loaded) {
            state.SkipWithError("the alerts did not load");
            break;
        }
        times.push_back(last.shown);
        state.SetIterationTime(last.shown / 1000);
    }
    // A failed load ends here, before a median is taken from what may be an empty list.
    if (!last.loaded)
        return;
    std::sort(times.begin(), times.end());
    state.counters["shown_ms"] = median(times);
    std::cout << "Alerts page first shown with " << alertCount << " recent alerts: median " << median(times)
              << " ms to built and painted (paint " << last.paint << " ms, longest main-thread turn "
              << last.stall << " ms)\n";
}
BENCHMARK(BM_AlertsRecentBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// The main-thread work of a changed poll alone: decoding the reply.
void BM_AlertsDecode(benchmark::State &state)
{
    const QByteArray body = reply(1);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The same decodeReply call on 1,000 alerts, with no network, feed or widgets, so this
        // part can be subtracted from a changed poll's time.
        const AlertsPayload payload = decodeReply<AlertsPayload>(body);
        benchmark::DoNotOptimize(payload);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    std::cout << "Alerts reply with " << alertCount << " alerts, lenient decoding: median " << median(times)
              << " ms (best " << times.front() << ", worst " << times.back() << ")\n";
}
BENCHMARK(BM_AlertsDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace

} // namespace alerts_bench
