/*
 * Holds the demo's fixed computers and daily turn counts, and works out disk use, turn sums and
 * the weekly change from those literals whenever they are asked for.
 */
#include "standin/demo_world.h"

#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace standin::world {

namespace {

double toTenths(double value)
{
    return std::round(value * 10) / 10;
}

} // namespace

double Computer::diskUsedPct() const
{
    // A total of 0 gives 0 instead of a division by zero. A disk of 250 with 92 free gives 63.2.
    return diskTotalGb > 0 ? toTenths((diskTotalGb - diskFreeGb) / diskTotalGb * 100) : 0;
}

const Computer &studioMac()
{
    static const Computer mac {u"mac-studio"_s, u"Studio Mac"_s, u"macOS 15.2"_s, u"Mac Studio (2023)"_s,
        u"Apple M2 Max"_s, u"arm64"_s, 12, 64, 1000, 90, 76, true, 5 * 86400 + 3600};
    return mac;
}

const Computer &homeServer()
{
    static const Computer server {u"linux-home"_s, u"Home server"_s, u"Ubuntu 24.04 LTS"_s, QString(),
        u"AMD Ryzen 7 5800U"_s, u"x86_64"_s, 8, 16, 250, 92, -1, false, 41 * 86400};
    return server;
}

const Computer &officePc()
{
    static const Computer office {u"win-office"_s, u"Office PC"_s, u"Windows 11 Pro"_s, u"OptiPlex 7010"_s,
        u"Intel Core i7-13700"_s, u"x86_64"_s, 16, 32, 512, 307.2};
    return office;
}

const std::array<int, 14> &turnsByDay()
{
    static constexpr std::array<int, 14> turns {58, 72, 65, 74, 70, 66, 65, 66, 70, 68, 79, 76, 83, 88};
    return turns;
}

int turnsInRange()
{
    return std::accumulate(turnsByDay().cbegin(), turnsByDay().cend(), 0);
}

int turnsThisWeek()
{
    return std::accumulate(turnsByDay().cbegin() + 7, turnsByDay().cend(), 0);
}

double turnsChangePct()
{
    const int before = turnsInRange() - turnsThisWeek();
    // The cast keeps the fraction: 530 turns against 470 give 60 / 470, so 12.8, where
    // whole-number division would give 0. Without earlier turns there is nothing to compare with,
    // and the change is 0.
    return before > 0 ? toTenths(double(turnsThisWeek() - before) / before * 100) : 0;
}

} // namespace standin::world
