#pragma once

#include <QJsonObject>
#include <QString>

#include "standin/standin.h"

namespace standin {

// One machine's dashboard, GET webapi/lodestar/devices/<id>: the device with its facts (figures as
// texts), work counters, lifetime, fourteen days of history, the kinds of work, 25 recent actions,
// failures with exit codes, 15 of 240 memories, skills and an 11-turn session. The owner's Studio
// Mac and Home server answer full records, the Office PC a quieter one that takes actions only
// ("pull"), and the MacBook Air and the unfinished lab machine a device with nothing but its id.
// Ages are fixed when the routes are made, so a record answers with the same body every time.
// The probe path below each id stays with the fleet's routes: each dashboard is an exact path.
void lodestarDeviceRoutes(Standin &standin, const Standin::Demo &demo);

// Test hooks.
// GET of this id's dashboard answers `record` from now on, for every signed-in user.
void setDashboard(Standin &standin, const QString &id, const QJsonObject &record);
// A full record of a busy machine, ages measured from `now` (seconds since 1970).
QJsonObject fullDashboard(const QString &id, const QString &label, double now);
// A record whose device holds only its id.
QJsonObject sparseDashboard(const QString &id);

} // namespace standin
