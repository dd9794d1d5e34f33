/*
 * Times two workloads on large made-up input: a reply decoded and painted as widgets, and a long
 * note put through the text rules. The input is built once before the loop, so building it is not
 * measured. Each round stores its own clock reading, and the median of these goes out as median_ms
 * beside the library's own time. target_ms is only a counter printed next to it; nothing here
 * compares the two.
 */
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

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/decode.h"
#include "core/markup.h"
#include "decisions/records/rux_router_records.h"
#include "decisions/router/rux_router_text.h"
#include "decisions/router/rux_router_view.h"

using namespace Qt::StringLiterals;

namespace rux_router_bench {

namespace {

// 200 passes of every kind and 10,000 votes, Hebrew and Latin mixed in every free text.
QByteArray bigReply()
{
    QJsonArray passes;
    for (int i = 0; i < 200; ++i) {
        // The day is 1 + i % 28 padded to two digits, so it stays a valid date for each i: pass 27
        // falls on 2026-12-28 and pass 28 on 2026-12-01 again.
        QJsonObject pass {{u"at"_s, u"2026-12-%1T09:00:00Z"_s.arg(1 + i % 28, 2, 10, QChar(u'0'))},
            {u"score"_s, u"0.71"_s}, {u"candidate_score"_s, u"0.78"_s}, {u"promoted"_s, i % 3 == 0},
            {u"rubric"_s, i % 3 == 1 ? u"full rewrite"_s : u"edit"_s},
            {u"cases_kept"_s, QJsonArray {u"a"_s, u"b"_s}}, {u"notes"_s, u"הערות notes #12/#15 and #12"_s},
            {u"review"_s,
                QJsonObject {{u"routes"_s, 20}, {u"wrong"_s, 2}, {u"summary"_s, u"סיכום summary #1/#2"_s}}},
            {u"votes_up"_s, 3}, {u"votes_down"_s, 1}, {u"trigger"_s, u"votes"_s}, {u"brain"_s, u"opus"_s}};
        // Every fourth pass, 50 of the 200, also carries a failure. As 3 and 4 share no factor,
        // twelve passes in a row meet each mix: pass 3 is promoted and timed out, pass 7 has the
        // full rewrite rubric and timed out.
        if (i % 4 == 3) {
            pass.insert(u"outcome"_s, u"system2_timeout"_s);
            pass.insert(
                u"error"_s, QJsonObject {{u"title"_s, u"Timed out"_s}, {u"category"_s, u"timeout"_s}});
            pass.insert(u"fallback"_s, QJsonArray {u"sonnet"_s});
        }
        passes.append(pass);
    }
    QJsonArray votes;
    for (int i = 0; i < 10000; ++i)
        votes.append(QJsonObject {{u"seq"_s, i}, {u"vote"_s, i % 2 ? u"up"_s : u"down"_s},
            {u"message"_s, u"שלום hello #12/#15 message "_s + QString::number(i)},
            {u"note"_s, u"הערה note"_s}, {u"task"_s, i}, {u"effort"_s, u"high"_s}, {u"want"_s, u"split"_s},
            {u"parts"_s, 3}, {u"aspects"_s, QJsonObject {{u"lane"_s, u"up"_s}, {u"task"_s, u"down"_s}}}});
    const QJsonObject plugin {{u"title"_s, QJsonObject {{u"he"_s, u"נתב"_s}, {u"en"_s, u"Router"_s}}},
        {u"summary"_s, QJsonObject {{u"en"_s, u"Routes every message"_s}}},
        {u"learning"_s,
            QJsonObject {{u"votes_per_pass"_s, 4}, {u"votes"_s, QJsonObject {{u"up"_s, 5}}},
                {u"passes"_s, passes}, {u"recent_votes"_s, votes}}}};
    return QJsonDocument(QJsonObject {{u"plugin"_s, plugin}}).toJson(QJsonDocument::Compact);
}

// From the reply's bytes to the page's sections painted once in a window of the app's size.
void BM_RouterReplyDecodeAndFirstPaint(benchmark::State &state)
{
    const QByteArray body = bigReply();
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto payload = decodeReply<RuxRouterPluginPayload>(body);
        QScrollArea window;
        window.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(RuxRouterPluginView::hero(payload.plugin));
        // This and the votes below dereference the learning block and its lists, so bigReply()
        // must keep writing all of them.
        column->addWidget(RuxRouterPluginView::passes(*payload.plugin.learning->passes));
        column->addWidget(RuxRouterPluginView::votes(*payload.plugin.learning->recentVotes));
        window.setWidget(content);
        window.resize(560, 900);
        window.show();
        // The grab lays out and paints at once, without waiting for the event loop, so the first
        // paint falls inside the clock. The window is destroyed after the reading is stored, which
        // keeps its teardown out of median_ms.
        benchmark::DoNotOptimize(window.grab());
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(all);
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_RouterReplyDecodeAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// A megabyte note of 50,000 task chains through the rule for machine-written texts.
void BM_ServerTextOfAMegabyteNote(benchmark::State &state)
{
    QString note;
    // The size counts UTF-16 units of two bytes, so 512 * 1024 of them make the megabyte. The two
    // moduli vary the chains: up to i = 996 both numbers are equal, as in #5/#5, and i = 997 gives
    // #997/#0.
    for (int i = 0; note.size() < 512 * 1024; ++i)
        note += u"#"_s + QString::number(i % 1000) + u"/#"_s + QString::number(i % 997) + u" שלום "_s
            + (i % 40 == 0 ? u"\n"_s : QString());
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The isolated text feeds both Markup calls, so one reading covers all three steps.
        const QString isolated = RouterText::isolateTaskChains(note);
        benchmark::DoNotOptimize(Markup::directed(isolated));
        benchmark::DoNotOptimize(Markup::lean(isolated));
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(all);
    state.counters["target_ms"] = 20;
}
BENCHMARK(BM_ServerTextOfAMegabyteNote)->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace

} // namespace rux_router_bench
