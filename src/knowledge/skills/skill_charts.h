#pragma once

#include <QString>

#include "kit/donut.h"
#include "kit/thin_bar.h"
#include "kit/tone.h"

// The skills dashboard's charts, drawn by the kit: rings of one share of a whole and the thin
// bars of its rows.
namespace SkillCharts {

// part ÷ whole, 0 when there is no whole; above 1 when the part outgrows it.
double fraction(int part, int whole);
// The share in whole percent, halves away from zero; 0 when whole < 1. Wide enough for any two
// ints, so a huge part never overflows into a wrong figure.
qint64 percent(int part, int whole);
QString percentText(int part, int whole);
QString fractionText(int part, int whole);

// A ring of part of whole in `tone`, clockwise from 12 o'clock (full past the whole, empty
// without one), with the percentage and "part/whole" in the middle and the caption under it.
Donut *share(int part, int whole, const Tone &tone, const QString &caption);
// A bar row's capsule: the ratio of the track filled from the leading edge over the raised
// track, a 2-point stub for nothing (or for a ratio that is not a number), full past 1.
ThinBar *bar(double ratio, const Tone &tone);

} // namespace SkillCharts
