/*
 * Times the learning loop's page on large made-up replies: two sets of its sections, the bar chart
 * alone, the performance and meter cards, and the opening of one long version. The replies are
 * encoded to JSON and decoded before the timed loops, so parsing is not measured. The page
 * benchmarks build a new window each round and grab it, which forces layout and paint without an
 * event loop. Each one reports the median of its own clock readings, as the library's time also
 * includes work outside those readings.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/decode.h"
#include "decisions/records/loop_records.h"
#include "decisions/system/loop_affects.h"
#include "decisions/system/loop_effect.h"
#include "decisions/system/loop_history.h"
#include "decisions/system/loop_quality.h"
#include "decisions/system/loop_status_card.h"
#include "decisions/system/rux_meter_card.h"
#include "decisions/system/rux_performance_cards.h"
#include "kit/bar_chart.h"

using namespace Qt::StringLiterals;

namespace system_page_bench {

namespace {

// A loop with `versions` versions of `instructionChars` characters of instructions each and
// `events` timeline events, Hebrew and Latin mixed in every free text.
LearningLoopPayload bigLoop(int versions, int events, int instructionChars)
{
    const QString unit = u"בחר טון warm, plain or brief. "_s;
    QString instructions;
    // Whole units are added until the length is reached, so the text may run over by less than one
    // unit. A unit has 30 characters: asking for 400 gives 14 units, or 420 characters. Zero gives
    // an empty text.
    while (instructions.size() < instructionChars)
        instructions += unit;
    QJsonArray versionList;
    // Versions count from 1, and version 1 is the baseline. The score climbs by 0.01 and starts
    // again after 40 versions: version 39 has 0.89 and version 40 has 0.50. Each version carries
    // the same full instructions, so the reply grows with versions times characters.
    for (int i = 1; i <= versions; ++i)
        versionList.append(QJsonObject {{u"version"_s, i}, {u"cohort_id"_s, u"c-%1"_s.arg(i % 3)},
            {u"is_baseline"_s, i == 1}, {u"score"_s, 0.5 + (i % 40) / 100.0}, {u"holdout_score"_s, 0.5},
            {u"decisions"_s, i * 10}, {u"promoted"_s, i % 2 == 0}, {u"instructions"_s, instructions},
            {u"created_at"_s, u"2026-12-01T10:00:00Z"_s}});
    QJsonArray eventList;
    // The event's version wraps at 200 whatever `versions` is, so a caller that asks for events
    // needs at least 200 versions for each event to point at a real one; event 199 points at
    // version 200 and event 200 at version 1.
    for (int i = 0; i < events; ++i)
        eventList.append(
            QJsonObject {{u"cohort_id"_s, u"c-%1"_s.arg(i % 3)}, {u"at"_s, u"2026-12-02T10:00:00Z"_s},
                {u"kind"_s, u"scored"_s}, {u"message"_s, u"נמדד measured round "_s + QString::number(i)},
                {u"version"_s, 1 + i % 200}, {u"score"_s, 0.7}});
    QJsonArray affects;
    for (int i = 0; i < 20; ++i)
        affects.append(QJsonObject {{u"kind"_s, i % 2 ? u"process"_s : u"automation"_s},
            {u"id"_s, QString::number(i)}, {u"title"_s, u"מקום place"_s}, {u"schedule"_s, u"0 8 * * *"_s}});
    QJsonArray log;
    // The log has 500 entries for each caller, whatever the arguments. Latencies step from 0 to
    // 1.6 s, and each fifth entry, starting with the first, is wrong, which makes 100 of them.
    for (int i = 0; i < 500; ++i)
        log.append(QJsonObject {{u"at"_s, u"2026-12-18T09:00:00Z"_s}, {u"choice"_s, u"warm"_s},
            {u"latency_s"_s, 0.2 * (i % 9)}, {u"caller"_s, u"צ'אט chat"_s},
            {u"outcome"_s, i % 5 ? u"right"_s : u"wrong"_s}});
    QJsonArray days;
    for (int i = 0; i < 14; ++i)
        days.append(QJsonObject {
            {u"day"_s, u"2026-12-%1"_s.arg(i + 1, 2, 10, QChar(u'0'))}, {u"decisions"_s, 10 + i}});
    const QJsonObject metrics {{u"per_day"_s, days}, {u"live_decisions"_s, 1200},
        {u"latency_median_s"_s, 0.4}, {u"baseline_holdout"_s, 0.6}, {u"best_holdout"_s, 0.8}};
    // The newest version is the current one, while the best is fixed at version 3, so `versions`
    // must be at least 3 for it to exist.
    const QJsonObject json {
        {u"loop"_s,
            QJsonObject {{u"name"_s, u"big"_s}, {u"status"_s, u"improving"_s}, {u"stale_rounds"_s, 2},
                {u"patience"_s, 5}, {u"current_version"_s, versions}, {u"best_version"_s, 3},
                {u"activity"_s, u"בוחר picks"_s}}},
        {u"versions"_s, versionList}, {u"events"_s, eventList},
        {u"impact"_s, QJsonObject {{u"affects"_s, affects}, {u"log"_s, log}, {u"metrics"_s, metrics}}}};
    // Going through bytes and the decoder gives the sections records with the same defaults and
    // optional parts as a decoded reply.
    return decodeReply<LearningLoopPayload>(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// The loop layout's own sections built and painted once in a window of the app's size.
void BM_LoopLayoutFirstPaint(benchmark::State &state)
{
    const LearningLoopPayload reply = bigLoop(200, 2000, 400);
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QScrollArea window;
        window.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(LoopStatus::card(reply.loop));
        // The impact part is dereferenced unchecked, which holds because bigLoop() writes it for
        // any arguments.
        column->addWidget(LoopAffects::section(*reply.impact, 28));
        column->addWidget(LoopHistory::context(reply));
        auto *versions = new LoopVersionsCard;
        versions->setData(reply);
        column->addWidget(versions);
        column->addWidget(LoopHistory::timeline(reply));
        window.setWidget(content);
        window.resize(560, 900);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        // Read before the window goes out of scope, so destroying several hundred rows' worth of
        // widgets does not count in the median.
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(all);
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_LoopLayoutFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// The measured sections with both charts and a 500-entry log beside 200 versions.
void BM_EffectSectionsFirstPaint(benchmark::State &state)
{
    // No events are asked for, since none of these sections is the timeline; the versions are
    // still needed by the cards that take the whole reply.
    const LearningLoopPayload reply = bigLoop(200, 0, 400);
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QScrollArea window;
        window.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(LoopStatus::card(reply.loop));
        column->addWidget(LoopEffect::effect(*reply.impact));
        column->addWidget(LoopEffect::effectLog(*reply.impact));
        column->addWidget(LoopEffect::stages(reply.loop, 28));
        column->addWidget(LoopQuality::card(reply));
        auto *versions = new LoopVersionsCard;
        versions->setData(reply);
        column->addWidget(versions);
        window.setWidget(content);
        window.resize(560, 900);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(all);
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_EffectSectionsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// One paint of the kit's bar chart with a fortnight and with 400 days of bars.
void BM_BarChartPaint(benchmark::State &state)
{
    // The number of bars comes from the Arg() values at the registration below, so this body runs
    // once for 14 and once for 400, with the same target for both.
    const int bars = int(state.range(0));
    BarChart chart;
    BarChart::Data data;
    BarChart::Series series {u"d"_s, [] { return Tone(Qt::red, Qt::red); }, {}};
    for (int i = 0; i < bars; ++i) {
        data.labels << QString::number(i);
        series.values << double(i % 37);
    }
    // The stack takes a copy of the series, so this must come after the loop that fills in its
    // values.
    data.stacks = {series};
    chart.setData(data);
    chart.resize(520, 150);
    // The image is made once, at the chart's size and in a format the raster painter draws to
    // directly, so neither allocating nor converting it counts in a paint.
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Paints the chart straight into the image without showing it. The image is not cleared
        // between rounds; each paint goes over the last and does the same work.
        chart.render(&image);
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(all);
    state.counters["target_ms"] = 2;
}
BENCHMARK(BM_BarChartPaint)->Arg(14)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(runs(50));

// The performance card with six figures of 14-day charts and a 20-entry mix, and the meter card
// with 30 days, built and painted together.
void BM_PerformanceAndMeterCards(benchmark::State &state)
{
    QJsonArray kpis;
    // The first figure is the only one in usd, with the id saved; the others are k1 to k5 in
    // points. Each has 14 days with values rising from 1 to 14.
    for (int k = 0; k < 6; ++k) {
        QJsonArray series;
        for (int i = 0; i < 14; ++i)
            series.append(QJsonObject {
                {u"day"_s, u"2026-12-%1"_s.arg(i + 1, 2, 10, QChar(u'0'))}, {u"value"_s, 1.0 + i}});
        kpis.append(
            QJsonObject {{u"id"_s, k == 0 ? u"saved"_s : u"k%1"_s.arg(k)}, {u"label"_s, u"נתון figure"_s},
                {u"unit"_s, k == 0 ? u"usd"_s : u"points"_s}, {u"value"_s, 4.2}, {u"prev"_s, 3.9},
                {u"delta"_s, 0.08}, {u"series"_s, series}, {u"insight"_s, u"Steady over the week"_s}});
    }
    QJsonArray mix;
    // The counts fall from 100 to 81, already in descending order, and the 20 equal shares of 0.05
    // add up to 1.
    for (int i = 0; i < 20; ++i)
        mix.append(
            QJsonObject {{u"label"_s, u"choice-%1"_s.arg(i)}, {u"count"_s, 100 - i}, {u"share"_s, 0.05}});
    QJsonArray days;
    for (int i = 0; i < 30; ++i)
        days.append(QJsonObject {
            {u"day"_s, u"2026-11-%1"_s.arg(i + 1, 2, 10, QChar(u'0'))}, {u"calls"_s, 10 + i % 7}});
    // Versions and events are given as empty lists, so the two cards are measured without any loop
    // history. The performance part must stay, as it is dereferenced below.
    const QJsonObject json {{u"loop"_s, QJsonObject {{u"name"_s, u"x"_s}}}, {u"versions"_s, QJsonArray {}},
        {u"events"_s, QJsonArray {}}, {u"performance"_s, QJsonObject {{u"kpis"_s, kpis}, {u"mix"_s, mix}}},
        {u"meter"_s, QJsonObject {{u"days"_s, days}, {u"d30"_s, QJsonObject {{u"calls"_s, 400}}}}}};
    const LearningLoopPayload reply
        = decodeReply<LearningLoopPayload>(QJsonDocument(json).toJson(QJsonDocument::Compact));
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QScrollArea window;
        window.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // Both cards are made without a parent; adding them to the column hands them to `content`,
        // which the scroll area then owns and deletes with itself.
        column->addWidget(new RuxPerformanceCard(*reply.performance));
        column->addWidget(new RuxMeterCard(reply));
        window.setWidget(content);
        window.resize(560, 900);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(all);
    state.counters["target_ms"] = 30;
}
BENCHMARK(BM_PerformanceAndMeterCards)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// Opening one version of 100 KB instructions and painting it.
void BM_OpenOneLargeVersion(benchmark::State &state)
{
    // Three versions are the fewest that bigLoop() can name a best one among, and they keep the
    // list short so that the long text dominates. The 102,400 characters asked for come out as
    // 102,420.
    const LearningLoopPayload reply = bigLoop(3, 0, 100 * 1024);
    std::vector<double> all;
    for (auto _ : state) {
        // A new window and card each round let the toggle start from the same state; with one card
        // kept, each toggle would follow on from the round before.
        QScrollArea window;
        window.setWidgetResizable(true);
        auto *versions = new LoopVersionsCard;
        versions->setData(reply);
        window.setWidget(versions);
        window.resize(560, 900);
        window.show();
        // This first grab finishes the initial layout and paint before the clock starts, so the
        // reading holds only the toggle and the repaint after it.
        benchmark::DoNotOptimize(window.grab());
        QElapsedTimer clock;
        clock.start();
        // The version is named by its number as text, and "3" is both the current and the best
        // version of this reply.
        versions->toggle(u"3"_s);
        benchmark::DoNotOptimize(window.grab());
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Only this median isolates the opening: the library's own time also covers building the
    // window and its first paint, as its timing is not paused.
    state.counters["median_ms"] = median(all);
}
BENCHMARK(BM_OpenOneLargeVersion)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

} // namespace

} // namespace system_page_bench
