/*
 * Measures how the marketing pages cope with large data: decoding a reply, taking in a poll and
 * opening a long log, all from bodies and records generated here. Two benchmarks put a clock
 * around the work itself; the other three serve a body through BenchService, let the view's feed
 * load it, and take the longest stretch that StallWatch reports. Each collects milliseconds per
 * iteration, hands the same time to the library in seconds, and ends by passing its list to
 * figuresOf for the printed summary. A body has to be set on the service before the view loads or
 * reloads it.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/decode.h"
#include "system/marketing/marketing_device.h"
#include "system/marketing/marketing_records.h"
#include "system/marketing/automation_view.h"
#include "system/marketing/device_work_view.h"
#include "system/marketing/platform_view.h"
#include "system/marketing/platforms_view.h"
#include "bench/bench_service.h"

using namespace Qt::StringLiterals;

namespace marketing_bench {

namespace {

constexpr int waitingTasks = 1000;
constexpr int deviceSessions = 5000;
constexpr int platformCount = 200;

// A busy phone: a thousand tasks in its line, five thousand sessions in its log.
QByteArray busyDevicePage()
{
    QJsonArray waiting;
    // The owners cycle through 40 ids, so each has 25 of the 1000 tasks, and the tasks begin one
    // second apart.
    for (int i = 0; i < waitingTasks; ++i)
        waiting.append(QJsonObject {{u"who"_s, u"Automation %1"_s.arg(i)}, {u"owner"_s, u"a%1"_s.arg(i % 40)},
            {u"why"_s, u"Post the morning story"_s}, {u"why_he"_s, u"פרסום הסטורי של הבוקר"_s},
            {u"since"_s, 1772700000 + i}, {u"action"_s, u"post"_s}});
    QJsonArray sessions;
    // Sessions start 60 s apart and last 45 s, so they never overlap: session 2 runs from
    // 1772000120 to 1772000165. Every tenth is a pause, and the last one ends before the first
    // waiting task's time.
    for (int i = 0; i < deviceSessions; ++i)
        sessions.append(QJsonObject {{u"kind"_s, i % 10 == 0 ? u"paused"_s : u"session"_s},
            {u"owner"_s, u"a%1"_s.arg(i % 40)}, {u"started"_s, 1772000000 + i * 60},
            {u"ended"_s, 1772000000 + i * 60 + 45}, {u"purpose"_s, u"Reply to comments"_s},
            {u"last"_s, u"liked a post"_s}, {u"reason"_s, u"run finished"_s}, {u"actions"_s, i % 17},
            {u"automation_name"_s, u"Morning posts"_s}, {u"automation_name_he"_s, u"פוסטים של בוקר"_s}});
    const QJsonObject live {{u"controls"_s, true}, {u"waiting"_s, waiting}, {u"actions_today"_s, 312},
        {u"now"_s, QJsonObject {{u"who"_s, u"Morning posts"_s}, {u"since"_s, 1772700000}}}};
    const QJsonObject page {{u"device"_s,
                                QJsonObject {{u"id"_s, u"pixel-7"_s}, {u"name"_s, u"Pixel 7"_s},
                                    {u"kind"_s, u"phone"_s}, {u"connected"_s, true}}},
        {u"live"_s, live}, {u"sessions"_s, sessions}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

QList<MarketingOverview::Platform> manyPlatforms()
{
    QList<MarketingOverview::Platform> out;
    // Odd entries have Latin names and even ones Hebrew, so both text directions are laid out and
    // painted.
    for (int i = 0; i < platformCount; ++i)
        out.append({u"p%1"_s.arg(i), i % 2 ? u"Platform %1"_s.arg(i) : u"פלטפורמה %1"_s.arg(i), QString(),
            u"@account%1"_s.arg(i), 5, i % 4, 2, {u"Pixel 7"_s, u"Office browser"_s}, {u"פיקסל 7"_s}});
    return out;
}

// Summary of one benchmark's iterations, in milliseconds because the callers record their times in
// that unit.
struct Figures
{
    double median;
    double best;
    double worst;
};

// Sorts its own copy, so the caller's list keeps its order. The list must hold at least one time,
// since front and back are undefined on an empty vector.
Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {median(times), times.front(), times.back()};
}

void BM_MarketingDevicePageDecode(benchmark::State &state)
{
    // Built once ahead of the loop, so only decoding is timed.
    const QByteArray body = busyDevicePage();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const MarketingDevicePage page = decodeReply<MarketingDevicePage>(body);
        benchmark::DoNotOptimize(page);
        // The clock is read while the page is still alive, so freeing the decoded records is not
        // counted. Nanoseconds become milliseconds here: 12,500,000 ns is stored as 12.5.
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The library expects seconds, hence the division: 12.5 ms is passed as 0.0125.
        state.SetIterationTime(times.back() / 1000);
    }
    const Figures f = figuresOf(times);
    // The library's own time column is an average over the iterations; this counter puts the
    // median beside it, which one slow iteration hardly moves.
    state.counters["median_ms"] = f.median;
    std::cout << "Device page of " << body.size() / 1024 << " KB with " << waitingTasks
              << " waiting tasks and " << deviceSessions << " sessions, decoding: median " << f.median
              << " ms (best " << f.best << ", worst " << f.worst << ")\n";
}
// With manual time the library reports what SetIterationTime was given, not the loop's full
// duration. The fixed iteration count also stops it from calling the function repeatedly to find
// one, which would print the summary line each time.
BENCHMARK(BM_MarketingDevicePageDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// A poll that changed one platform's running count: the cards updated, laid out and the window
// painted.
void BM_MarketingPlatformsPoll(benchmark::State &state)
{
    QList<MarketingOverview::Platform> platforms = manyPlatforms();
    // The page's scroll area, a window tall: a frame paints the cards in view.
    QScrollArea window;
    window.setWidgetResizable(true);
    auto *list = new PlatformList;
    // The scroll area takes ownership of the list, so nothing here deletes it.
    window.setWidget(list);
    window.resize(720, 1000);
    list->setPlatforms(platforms);
    window.show();
    // Handles the first show and layout now, so that the first measured round starts from a window
    // already up.
    QCoreApplication::processEvents();
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        // 37 and 200 share no factor, so the index visits every platform before repeating: round 5
        // picks 185 and round 6 picks 222 % 200 = 22. The edit happens before the clock starts.
        platforms[(round * 37) % platformCount].running = round % 5;
        ++round;
        QElapsedTimer clock;
        clock.start();
        list->setPlatforms(platforms);
        // Layout requests are posted, not run at once. Delivering them here puts the layout inside
        // the timed span and gives the repaint its final geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // repaint draws before it returns, whereas update would leave the painting to a later
        // event, after the clock is read.
        window.repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    const Figures f = figuresOf(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Platforms page poll with " << platformCount << " platforms, one count changed: median "
              << f.median << " ms (best " << f.best << ", worst " << f.worst << "; target under 16 ms)\n";
}
BENCHMARK(BM_MarketingPlatformsPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(40));

// A platform of 500 devices and 100 automations; `changed` varies one device's waiting count.
QByteArray bigPlatform(int changed)
{
    QJsonArray devices;
    for (int i = 0; i < 500; ++i) {
        QJsonObject device {{u"id"_s, u"d%1"_s.arg(i)}, {u"name"_s, u"Phone %1"_s.arg(i)},
            {u"kind"_s, i % 3 == 0 ? u"phone"_s : u"cloud"_s}, {u"connected"_s, i % 2 == 0},
            {u"status"_s, u"connected"_s}, {u"role"_s, u"Posts and stories"_s}};
        if (i % 4 == 0)
            device.insert(
                u"now"_s, QJsonObject {{u"who"_s, u"Automation %1"_s.arg(i)}, {u"why"_s, u"Posting"_s}});
        // Only device 7 follows the argument; the others keep a fixed count, such as 3 for device
        // 8. Two bodies built with different arguments therefore differ in this one number.
        device.insert(u"waiting_count"_s, i == 7 ? changed : i % 5);
        devices.append(device);
    }
    QJsonArray automations;
    for (int i = 0; i < 100; ++i)
        automations.append(QJsonObject {{u"id"_s, u"a%1"_s.arg(i)}, {u"name"_s, u"Automation %1"_s.arg(i)},
            {u"what"_s, u"Posts the day's story"_s}, {u"state"_s, i % 2 ? u"running"_s : u"paused"_s},
            {u"device_name"_s, u"Phone %1"_s.arg(i)}, {u"schedule"_s, u"Every day at 8:00"_s}});
    const QJsonObject page {{u"platform"_s, QJsonObject {{u"name"_s, u"Big"_s}}}, {u"devices"_s, devices},
        {u"automations"_s, automations}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// A 15 s poll that changed one device: the longest turn of the main thread while the reply is
// decoded, the rows updated and the window painted.
void BM_MarketingPlatformPoll(benchmark::State &state)
{
    BenchService service;
    const QString path = u"webapi/marketing/platforms/big"_s;
    service.with([&](Standin &standin) { standin.setPage(path, bigPlatform(0)); });
    QScrollArea window;
    window.setWidgetResizable(true);
    auto *page = new PlatformView(u"big"_s);
    window.setWidget(page);
    window.resize(720, 1000);
    window.show();
    // Waits for the rows as well as the value, so that creating the 500 rows belongs to the setup
    // and not to the first measured poll.
    waitFor([&] { return page->feed().value() != nullptr && page->deviceRows().size() == 500; }, 20000);
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // The round is raised first, so the first poll brings 1 where the loaded page had 0. The
        // body is generated before the watch exists, which keeps that cost out of the result.
        service.with([&](Standin &standin) { standin.setPage(path, bigPlatform(round)); });
        const MarketingPlatform *before = page->feed().value();
        StallWatch watch;
        bool done = false;
        // The callback writes to a local through a reference, so the iteration has to wait for the
        // reload to finish before it leaves this scope.
        QCoro::connect(page->reload(), page, [&] { done = true; });
        waitFor([&] { return done; });
        window.repaint();
        const double longest = double(watch.longest());
        benchmark::DoNotOptimize(before);
        times.push_back(longest);
        // The time reported is the longest single turn, not the whole poll: a reload spread over
        // many short turns scores low even if it takes long overall.
        state.SetIterationTime(longest / 1000);
    }
    const Figures f = figuresOf(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Platform page poll with 500 devices and 100 automations, one changed: longest main-thread "
                 "turn median "
              << f.median << " ms (best " << f.best << ", worst " << f.worst << "; target under 16 ms)\n";
}
BENCHMARK(BM_MarketingPlatformPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// A 5 s poll of a busy device's page that changed one waiting task: the longest turn of the main
// thread while the reply is decoded and the page rebuilt and painted.
void BM_MarketingDevicePoll(benchmark::State &state)
{
    BenchService service;
    const QString path = u"webapi/marketing/devices/pixel-7"_s;
    QByteArray body = busyDevicePage();
    service.with([&](Standin &standin) { standin.setPage(path, body); });
    QScrollArea window;
    window.setWidgetResizable(true);
    auto *page = new DeviceWorkView(u"pixel-7"_s);
    window.setWidget(page);
    window.resize(720, 1000);
    window.show();
    // The feed must also be idle, so that the first load is over before a measured reload begins.
    waitFor([&] { return page->feed().value() != nullptr && !page->feed().loading(); }, 60000);
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        ++round;
        QByteArray changed = body;
        // The closing quote in the pattern keeps it from matching Automation 70 or 700, so one
        // task changes. Round 1 names it Automation 7001, beyond the existing names, which end at
        // 999. Each round edits a fresh copy, so the pattern is there to be found every time.
        changed.replace("Automation 7\"", QStringLiteral("Automation %1\"").arg(7000 + round).toUtf8());
        service.with([&](Standin &standin) { standin.setPage(path, changed); });
        StallWatch watch;
        bool done = false;
        QCoro::connect(page->reload(), page, [&] { done = true; });
        waitFor([&] { return done; }, 60000);
        window.repaint();
        const double longest = double(watch.longest());
        times.push_back(longest);
        state.SetIterationTime(longest / 1000);
    }
    const Figures f = figuresOf(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Device page poll with " << waitingTasks << " waiting tasks and " << deviceSessions
              << " sessions, one changed: longest main-thread turn median " << f.median << " ms (best "
              << f.best << ", worst " << f.worst << "; target under 16 ms)\n";
}
BENCHMARK(BM_MarketingDevicePoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(3));

constexpr int logLines = 5000;

// A running automation whose log holds five thousand lines, English and Hebrew.
QByteArray longLogAutomation()
{
    QJsonArray log;
    for (int i = 0; i < logLines; ++i)
        log.append(i % 3 == 0
                ? u"08:%1:%2 פורסם סטורי לחשבון @studio"_s.arg(i / 60 % 60).arg(i % 60)
                : u"08:%1:%2 liked a post by @account%3 and replied to 2 comments"_s.arg(i / 60 % 60)
                      .arg(i % 60)
                      .arg(i));
    const QJsonObject automation {{u"id"_s, u"a-long"_s}, {u"name"_s, u"Morning posts"_s},
        {u"state"_s, u"running"_s}, {u"device_name"_s, u"Pixel 7"_s}, {u"schedule"_s, u"Every day at 8:00"_s},
        {u"log_file"_s, u"/var/log/automations/a-long.log"_s}, {u"log"_s, log}};
    return QJsonDocument(QJsonObject {{u"automation"_s, automation}}).toJson(QJsonDocument::Compact);
}

// Opening an automation whose log is five thousand lines: the longest turn of the main thread from
// the page's first load to its first painted frame.
void BM_MarketingAutomationLogLayout(benchmark::State &state)
{
    BenchService service;
    const QString path = u"webapi/marketing/automations/a-long"_s;
    service.with([&](Standin &standin) { standin.setPage(path, longLogAutomation()); });
    std::vector<double> times;
    for (auto _ : state) {
        // Opening is what is measured, so each iteration needs a new window and view. Both are
        // destroyed at the end of the iteration, after the watch has been read.
        QScrollArea window;
        window.setWidgetResizable(true);
        window.resize(720, 1000);
        // Started before the view is constructed, so construction, loading, decoding and layout
        // can all count as the longest turn.
        StallWatch watch;
        auto *page = new AutomationView(u"a-long"_s);
        window.setWidget(page);
        window.show();
        waitFor([&] { return page->feed().value() != nullptr && !page->feed().loading(); }, 60000);
        // Runs any layout still pending after the load, so the frame painted next shows the log in
        // its final place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.repaint();
        const double longest = double(watch.longest());
        times.push_back(longest);
        state.SetIterationTime(longest / 1000);
    }
    const Figures f = figuresOf(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Automation page with " << logLines
              << " log lines, first layout: longest main-thread turn median " << f.median << " ms (best "
              << f.best << ", worst " << f.worst << ")\n";
}
BENCHMARK(BM_MarketingAutomationLogLayout)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace

} // namespace marketing_bench
