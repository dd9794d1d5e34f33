#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/decode.h"
#include "decisions/records/loop_records.h"
#include "decisions/system/loop_affects.h"
#include "decisions/system/loop_history.h"
#include "decisions/system/loop_status_card.h"

using namespace Qt::StringLiterals;

namespace system_page_bench {

namespace {

double medianOf(std::vector<double> all)
{
    if (all.empty())
        return 0;
    std::sort(all.begin(), all.end());
    return all[all.size() / 2];
}

// A loop with `versions` versions of `instructionChars` characters of instructions each and
// `events` timeline events, Hebrew and Latin mixed in every free text.
LearningLoopPayload bigLoop(int versions, int events, int instructionChars)
{
    const QString unit = u"בחר טון warm, plain or brief. "_s;
    QString instructions;
    while (instructions.size() < instructionChars)
        instructions += unit;
    QJsonArray versionList;
    for (int i = 1; i <= versions; ++i)
        versionList.append(QJsonObject {{u"version"_s, i}, {u"cohort_id"_s, u"c-%1"_s.arg(i % 3)},
            {u"is_baseline"_s, i == 1}, {u"score"_s, 0.5 + (i % 40) / 100.0}, {u"holdout_score"_s, 0.5},
            {u"decisions"_s, i * 10}, {u"promoted"_s, i % 2 == 0}, {u"instructions"_s, instructions},
            {u"created_at"_s, u"2026-12-01T10:00:00Z"_s}});
    QJsonArray eventList;
    for (int i = 0; i < events; ++i)
        eventList.append(
            QJsonObject {{u"cohort_id"_s, u"c-%1"_s.arg(i % 3)}, {u"at"_s, u"2026-12-02T10:00:00Z"_s},
                {u"kind"_s, u"scored"_s}, {u"message"_s, u"נמדד measured round "_s + QString::number(i)},
                {u"version"_s, 1 + i % 200}, {u"score"_s, 0.7}});
    QJsonArray affects;
    for (int i = 0; i < 20; ++i)
        affects.append(QJsonObject {{u"kind"_s, i % 2 ? u"process"_s : u"automation"_s},
            {u"id"_s, QString::number(i)}, {u"title"_s, u"מקום place"_s}, {u"schedule"_s, u"0 8 * * *"_s}});
    const QJsonObject json {
        {u"loop"_s,
            QJsonObject {{u"name"_s, u"big"_s}, {u"status"_s, u"improving"_s}, {u"stale_rounds"_s, 2},
                {u"patience"_s, 5}, {u"current_version"_s, versions}, {u"best_version"_s, 3},
                {u"activity"_s, u"בוחר picks"_s}}},
        {u"versions"_s, versionList}, {u"events"_s, eventList},
        {u"impact"_s, QJsonObject {{u"affects"_s, affects}, {u"log"_s, QJsonArray {}}}}};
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
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = medianOf(all);
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_LoopLayoutFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening one version of 100 KB instructions and painting it.
void BM_OpenOneLargeVersion(benchmark::State &state)
{
    const LearningLoopPayload reply = bigLoop(3, 0, 100 * 1024);
    std::vector<double> all;
    for (auto _ : state) {
        QScrollArea window;
        window.setWidgetResizable(true);
        auto *versions = new LoopVersionsCard;
        versions->setData(reply);
        window.setWidget(versions);
        window.resize(560, 900);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        QElapsedTimer clock;
        clock.start();
        versions->toggle(u"3"_s);
        benchmark::DoNotOptimize(window.grab());
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = medianOf(all);
}
BENCHMARK(BM_OpenOneLargeVersion)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

} // namespace system_page_bench
