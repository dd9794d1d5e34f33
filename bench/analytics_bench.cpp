/*
 * Times the task analytics card from a remembered page to its first paint, closed and open, and
 * the decoding of that page alone. analyticsPage() makes the reply, and cardFirstPaint() puts it
 * into ProjectCache under the user and path the card will ask for, then builds and grabs a new
 * card in each iteration. The data folder, session, cache and environment are set up before the
 * loop, and what later benchmarks could trip over is undone after it.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/task_analytics.h"
#include "net/project_cache.h"
#include "net/session_link.h"
#include "work/tasks/task_analytics_card.h"

using namespace Qt::StringLiterals;

namespace {

// A full analytics page with `dayCount` days and seven groups per block.
QByteArray analyticsPage(int dayCount)
{
    QJsonArray days;
    for (int i = 0; i < dayCount; ++i) {
        days.append(
            QJsonObject {{u"day"_s, u"2025-%1-%2"_s.arg(i / 28 % 12 + 1).arg(i % 28 + 1, 2, 10, QChar(u'0'))},
                {u"total"_s, 3 + i % 9}, {u"completed"_s, 1 + i % 5}, {u"attention"_s, i % 2}});
    }
    // The prefix keeps the three blocks apart: engine0 to engine6, then effort0 and source0
    // onwards.
    const auto groups = [](const QString &prefix) {
        QJsonArray out;
        for (int i = 0; i < 7; ++i)
            out.append(QJsonObject {{u"name"_s, prefix + QString::number(i)}, {u"total"_s, 20 - i * 2},
                {u"completed"_s, 15 - i}, {u"attention"_s, 1}, {u"success_pct"_s, 70 + i},
                {u"median_sec"_s, 300 + i * 60}});
        return out;
    };
    const QJsonObject window {{u"total"_s, 64}, {u"completed"_s, 50}, {u"attention"_s, 4}, {u"running"_s, 2},
        {u"success_pct"_s, 81}, {u"median_sec"_s, 420}};
    const QJsonObject page {{u"today"_s, window}, {u"week"_s, window}, {u"previous_week"_s, window},
        {u"month"_s, window}, {u"all_time"_s, 4821}, {u"days"_s, days}, {u"engines"_s, groups(u"engine"_s)},
        {u"efforts"_s, groups(u"effort"_s)}, {u"sources"_s, groups(u"source"_s)}, {u"busiest_hour"_s, 9},
        {u"busiest_hour_tasks"_s, 14}, {u"verified"_s, QJsonObject {{u"verified"_s, 40}, {u"total"_s, 50}}},
        {u"longest"_s, QJsonObject {{u"number"_s, 812}, {u"elapsed_sec"_s, 7300}}},
        {u"cost"_s, QJsonObject {{u"usd"_s, 182.4}, {u"tasks"_s, 64}, {u"median_usd"_s, 1.85}}}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The card made from a page the memo already holds (as when the tasks list opens a second time),
// laid out at the list's width and painted once: its time to first paint. No load is started,
// since the card is never shown on screen.
void cardFirstPaint(benchmark::State &state, bool open)
{
    QTemporaryDir data;
    // Set before the cache is used, so what it writes goes to a temporary folder that is removed
    // with `data`.
    AppPaths::setDataForTesting(data.path());
    // The page is remembered below for the same user name. If the two differed, the card would not
    // find it.
    SessionLink::shared().user = [] { return u"demo"_s; };
    const int dayCount = int(state.range(0));
    // Built by the card's own function from an empty scope and the system's time zone, to match
    // the ChatScope {} given to the card in the loop.
    const QString path = TaskAnalyticsCard::path({}, QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    ProjectCache::remember(
        std::make_shared<const TaskAnalytics>(decodeReply<TaskAnalytics>(analyticsPage(dayCount))),
        u"bench"_s, path, u"demo"_s, Decoder::of<TaskAnalytics>());
    // Has to be set before the first card is made, as the loop does nothing else to open it.
    if (open)
        qputenv("QV_TASKS_ANALYTICS_OPEN", "1");
    for (auto _ : state) {
        auto card = std::make_unique<TaskAnalyticsCard>(ChatScope {});
        // heightForWidth() is -1 for a widget whose height does not depend on its width; the size
        // hint's height is used then.
        card->resize(
            640, card->heightForWidth(640) > 0 ? card->heightForWidth(640) : card->sizeHint().height());
        QCoreApplication::processEvents();
        // grab() renders the card into a pixmap without showing it, which gives a full paint with
        // no window on screen.
        const QPixmap painted = card->grab();
        benchmark::DoNotOptimize(painted);
        // Saving happens with the timer running, so a run that asks for a picture includes writing
        // it, and each iteration overwrites the last.
        if (!qEnvironmentVariableIsEmpty("QV_BENCH_SHOT"))
            painted.save(qEnvironmentVariable("QV_BENCH_SHOT"));
        // Tearing the card down, with any children left to deleteLater, is kept off the timer and
        // finished before the next card is made.
        state.PauseTiming();
        card.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // Leaves no trace for the next benchmark: the closed variant must not inherit the open
    // setting, nor a later one the remembered page or the demo user.
    qunsetenv("QV_TASKS_ANALYTICS_OPEN");
    ProjectCache::clear();
    SessionLink::shared() = SessionLink();
}

void BM_AnalyticsCardFirstPaint(benchmark::State &state)
{
    cardFirstPaint(state, false);
}
BENCHMARK(BM_AnalyticsCardFirstPaint)->Arg(14)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(runs(30));

void BM_AnalyticsCardFirstPaintOpen(benchmark::State &state)
{
    cardFirstPaint(state, true);
}
BENCHMARK(BM_AnalyticsCardFirstPaintOpen)
    ->Arg(14)
    ->Arg(365)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(30));

void BM_AnalyticsPageDecode(benchmark::State &state)
{
    // The argument is the number of days, 14 or 365, so the two runs show how decoding grows with
    // the page.
    const QByteArray bytes = analyticsPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeReply<TaskAnalytics>(bytes));
    state.counters["bytes"] = double(bytes.size());
}
// No iteration count is fixed, so the library repeats the decode until its timing settles.
BENCHMARK(BM_AnalyticsPageDecode)->Arg(14)->Arg(365)->Unit(benchmark::kMicrosecond);

} // namespace
