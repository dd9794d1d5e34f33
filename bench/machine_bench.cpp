/*
 * Times building the machine dashboard and painting its bar chart. The dashboard's record goes
 * through JSON text and decodeReply, so the view gets a value made the way a decoded reply is,
 * while the chart draws on a generated list of days. Both prepare their input before the timed
 * loop, which keeps decoding and data generation out of the figures.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

#include "connect/machines/machine_activity.h"
#include "connect/machines/machine_detail.h"
#include "connect/machines/machine_view.h"
#include "standin/connect/lodestar_device_routes.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double now = 1.8e9;

// The stand-in's busiest record: every section present, 25 recent actions, 11 turns.
MachineDetail fullRecord()
{
    const QJsonObject record = standin::fullDashboard(u"bench"_s, u"Bench machine"_s, now);
    return decodeReply<MachineDetail>(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

QList<MachineDetail::Day> days(int count)
{
    QList<MachineDetail::Day> out;
    // The values vary but repeat exactly between runs: day 10 gets 70 % 23 = 1 and then 2, day 11
    // gets 77 % 23 = 8 and then 0.
    for (int i = 0; i < count; ++i)
        out.append({u"day %1"_s.arg(i), (i * 7) % 23, i % 5 == 0 ? 2 : 0, 0});
    return out;
}

// The whole dashboard built from a record and laid out once at a phone-like width.
void BM_MachineDashboardBuildAndLayout(benchmark::State &state)
{
    const MachineDetail detail = fullRecord();
    MachineView page(u"bench"_s, u"Bench machine"_s);
    for (auto _ : state) {
        // The board is freed at the end of each iteration, so its destruction is timed too.
        std::unique_ptr<QWidget> board(page.dashboard(detail));
        // heightForWidth answers -1 when height does not depend on width; 2400 is then used.
        board->resize(620, board->heightForWidth(620) > 0 ? board->heightForWidth(620) : 2400);
        board->layout()->activate();
        benchmark::DoNotOptimize(board->sizeHint());
    }
    state.SetLabel("target under 50 ms");
}
BENCHMARK(BM_MachineDashboardBuildAndLayout)->Unit(benchmark::kMillisecond);

// One paint of the daily-runs chart.
void BM_MachineBarsPaint(benchmark::State &state)
{
    BarChart bars;
    bars.setData(MachineSections::runsChart(days(int(state.range(0)))));
    bars.resize(560, 120);
    QPixmap canvas(bars.size());
    for (auto _ : state) {
        bars.render(&canvas);
        benchmark::DoNotOptimize(canvas);
    }
    state.SetLabel("target under 2 ms");
}
BENCHMARK(BM_MachineBarsPaint)->Arg(14)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
