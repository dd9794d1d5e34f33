#pragma once

#include <QString>

#include <array>

// The one world every page of the demo describes. A computer, a figure or a person that two
// pages both show is read from here, so the Machines page and the watcher, or the Center's key
// figure and its chart, never tell two stories.
namespace standin::world {

struct Computer
{
    QString id;
    QString label;
    QString os;
    QString model;
    QString cpu;
    QString arch;
    int cores = 0;
    int memoryGb = 0;
    double diskTotalGb = 0;
    double diskFreeGb = 0;
    // What it last reported of itself: a battery's charge (none on mains only), whether it charges
    // (on mains), and how long it has been up.
    int batteryPct = -1;
    bool charging = false;
    qint64 uptimeS = 0;

    // Of the whole disk, to one decimal.
    double diskUsedPct() const;
    bool hasBattery() const { return batteryPct >= 0; }
    int memoryMb() const { return memoryGb * 1024; }
};

// The owner's main computer, its disk nearly full (the watcher's story).
const Computer &studioMac();
// A small server at home that deploys the owner's sites.
const Computer &homeServer();
// An office machine that fetches its own actions.
const Computer &officePc();

// The turns of the last 14 days, oldest first, as the Center's chart draws them.
const std::array<int, 14> &turnsByDay();
int turnsInRange();
// The last 7 days: the Center's "this week".
int turnsThisWeek();
// This week against the 7 days before it, in percent, to one decimal.
double turnsChangePct();

} // namespace standin::world
