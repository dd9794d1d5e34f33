#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

#include "connect/machines/machine_detail.h"
#include "core/clock.h"
#include "kit/tone.h"

// The dashboard's counters: four tiles (today, week, success rate, average duration) over a
// facts card (actions all time, time worked, busiest hour, how long the machine has been with
// us). Reads the record only.
namespace MachineSections {

struct Tile
{
    QString value;
    QString label;
    Tone tone;

    bool operator==(const Tile &) const = default;
};

// The four tiles, in order; a record without work reads 0, 0, "–" and "–".
QList<Tile> tiles(const MachineDetail &detail);

// The facts card's rows as label and value, in order; `now` is whole seconds since 1970.
QList<std::pair<QString, QString>> facts(const MachineDetail &detail, qint64 now);

// The section (objectName "counters"): the tile grid, then the facts card.
QWidget *counters(const MachineDetail &detail, qint64 now = qint64(Clock::shared().now()));

// One tile: the value on one line, shrinking to 0.6 of its size before it is cut, over its label.
QWidget *tile(const QString &value, const QString &label, const Tone &tone);

// One row of the facts card: the label at the leading edge, the value at the trailing one.
QWidget *fact(const QString &label, const QString &value);

} // namespace MachineSections
