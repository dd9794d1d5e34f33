/*
 * Measures how long the autonomy panel takes to appear and then to take in a changed feed. Feeds
 * are built as JSON and passed through Json::parse() and CyberFeed::decode(), so the panel gets
 * records made by the decoder rather than filled in by hand. Each iteration makes a new window and
 * panel, times the first layout, then times five refreshes of that same panel. Only the first
 * layout becomes the benchmark's own time; the refreshes appear just in the printed median.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/act.h"
#include "watcher/worlds/cyber_autonomy_panel.h"

using namespace Qt::StringLiterals;

namespace cyber_autonomy_bench {

namespace {

// `count` automations and as many ideas; automation `changed` is switched off.
CyberFeed rulesFeed(int changed, int count)
{
    // An index outside the list leaves every automation on, which is how -1 gives the starting
    // feed. With `changed` 2, only rule-2 gets "enabled": false.
    QJsonArray rules;
    QJsonArray ideas;
    for (int i = 0; i < count; ++i) {
        rules.append(QJsonObject {{u"id"_s, u"rule-%1"_s.arg(i)}, {u"label"_s, u"Machine %1"_s.arg(i)},
            {u"metric"_s, i % 2 ? u"cpu"_s : u"disk"_s}, {u"above"_s, 90}, {u"for_checks"_s, 2},
            {u"actions"_s, QJsonArray {u"clean_disk"_s, u"stop_hogs"_s}}, {u"enabled"_s, i != changed},
            {u"name"_s, u"Rule %1"_s.arg(i)}, {u"last_run_at"_s, 1.7e9}});
        ideas.append(QJsonObject {{u"id"_s, u"idea-%1"_s.arg(i)}, {u"label"_s, u"Machine %1"_s.arg(i)},
            {u"metric"_s, u"memory"_s}, {u"above"_s, 85}, {u"for_checks"_s, 4},
            {u"kind"_s, i % 3 ? u""_s : u"once"_s}, {u"actions"_s, QJsonArray {u"stop_hogs"_s}},
            {u"title"_s, u"Idea %1"_s.arg(i)}, {u"why"_s, u"Memory stayed high."_s}});
    }
    const QByteArray json = QJsonDocument(QJsonObject {{u"automations"_s, rules}, {u"ideas"_s, ideas}})
                                .toJson(QJsonDocument::Compact);
    return CyberFeed::decode(Json::parse(json));
}

// The reload handed to the panel: co_return makes this a coroutine, and it ends without fetching
// anything, so no network time enters the figures.
QCoro::Task<> noReload()
{
    co_return;
}

// The panel's first layout with as many rules as ideas, and a reload in which one rule changed.
void BM_CyberAutonomyPanel(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    const int count = int(state.range(0));
    // Decoded once ahead of the loop, so the cost of making the feed is in no layout figure.
    const CyberFeed first = rulesFeed(-1, count);
    std::vector<double> builds;
    std::vector<double> reloads;
    for (auto _ : state) {
        // Declared before the window so that it is destroyed after it: the panel inside the window
        // is given this object.
        Act act;
        QWidget window;
        window.resize(520, 900);
        QElapsedTimer clock;
        clock.start();
        auto *panel = new CyberAutonomyPanel(
            first, act, [] {}, noReload, [](const QString &) {}, &window);
        panel->resize(520, 900);
        window.show();
        // The cards are placed from the event loop.
        QCoreApplication::processEvents();
        // repaint() paints before it returns, whereas update() would leave the painting for later,
        // after the clock has been read.
        window.repaint();
        builds.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(builds.back() / 1000);
        for (int round = 0; round < 5; ++round) {
            // Built before the clock restarts: with 500 rules and 500 ideas, encoding and decoding
            // would otherwise be counted as refresh time.
            const CyberFeed next = rulesFeed(round, count);
            clock.restart();
            panel->refresh(next);
            QCoreApplication::processEvents();
            window.repaint();
            // Five samples are added for each iteration, against one in `builds`, and none of them
            // reaches SetIterationTime().
            reloads.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    std::cout << "watcher autonomy panel with " << count << " rules and " << count
              << " ideas: first layout median " << median(builds)
              << " ms, reload with one rule changed median " << median(reloads) << " ms\n";
}
BENCHMARK(BM_CyberAutonomyPanel)
    ->Arg(100)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace

} // namespace cyber_autonomy_bench
