#pragma once

#include <QWidget>

#include <optional>

#include "connect/machines/machine_detail.h"
#include "kit/tone.h"

class ThinBar;

// The dashboard's health card: disk use, battery, load, uptime, power and tools, as the
// machine's agent last read them.
namespace MachineSections {

// Whether the page shows the card: facts present, and a disk share, a battery or load text
// (empty counts), or an uptime above 0.
bool showsHealth(const MachineDetail::Device &device);

// The card for the device's facts (objectName "health"); none at all draw the header only.
QWidget *health(const MachineDetail::Device &device);

// One cell of the figure row: the value over its label.
QWidget *figure(const QString &value, const QString &label, const Tone &tone);

// Pink for a battery that reads as a whole number below 20; green otherwise, also when the
// text is not a whole number.
Tone batteryTone(const QString &battery);
// Green up to 75 %, amber to 90 %, pink above.
Tone diskTone(qint64 usedPct);
// The used-disk bar (objectName "health.bar"): the used share in the disk tone from the leading
// edge over the raised track; a share outside 0…100 (a free figure above the total, a negative
// one) is held to the track.
ThinBar *diskBar(qint64 usedPct);

} // namespace MachineSections
