#pragma once

#include <QList>
#include <QWidget>

#include "connect/machines/machine_detail.h"
#include "kit/bar_chart.h"

class ThinBar;

// The dashboard's activity card with its daily-runs chart, and the work-mix card.
namespace MachineSections {

// The activity card (objectName "activity"): `total` is the sum of runs over `history`; with no
// runs it says the machine was quiet instead of drawing the chart.
QWidget *activity(const QList<MachineDetail::Day> &history, qint64 total);

// The work-mix card (objectName "mix"), one row per kind in the order received.
QWidget *mix(const QList<MachineDetail::Kind> &kinds);

// The mix scale: the first kind's count, or 1 when that is below 2 (the first row sets the
// scale, not the largest).
qint64 mixTop(const QList<MachineDetail::Kind> &kinds);
// One row's bar of the work mix (objectName "mix.bar"): n ÷ top of the track from the leading
// edge, held to the track (a later kind larger than the first would run past it).
ThinBar *mixBar(qint64 n, qint64 top);

// The daily-runs chart: bare columns 3 points apart, oldest on the left in every language, scaled
// to the busiest day. From the bottom up each day shows its failed runs in pink (series
// "failed"), then the rest in the accent ("done"), each at least 2 points tall; a day that ran
// shows its done part even when every run failed, and an idle day a 2-point stub in the raised
// tone ("idle").
BarChart::Data runsChart(const QList<MachineDetail::Day> &days);

} // namespace MachineSections
