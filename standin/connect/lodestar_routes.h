#pragma once

#include <QList>
#include <QString>

#include "standin/standin.h"

namespace standin {

// The account's machines, per signed-in user and with state that changes:
// - GET webapi/lodestar/fleet: {devices:[{id, label, os, role, online, enrolled, last_seen}]}. The
//   owner starts with Mac, Windows and Linux machines, online and offline, with roles, and one
//   that never finished enrolling; everyone else starts with none. New machines join the list.
// - POST webapi/lodestar/machines {label, platform}: registers a machine and answers
//   {device:{id, label, platform}, command}, the command one line holding a fresh enrolment key.
//   A blank label or a platform other than mac, windows or linux is refused (400); the label
//   "full" is refused with a reason (403) and the label "crash" gets a bare 500.
// - GET webapi/lodestar/machines/<id>/status: {connected}; a new machine checks in at its third
//   poll (setCheckInPolls), or at its next one after checkIn().
// - POST webapi/lodestar/devices/<id>/probe {}: {ok:true, facts:{os, model, cpu, cores, ram_gb,
//   disk_free_gb, disk_total_gb, user}} for a machine that is online. A label holding "silent"
//   answers {ok:false, error}, "mute" {ok:false} alone, "gateway" a 502 of the edge proxy and
//   "garbled" a body that is not JSON; an offline machine answers {ok:false, error}.
// Ids come percent-encoded as one segment; "/", "#", "?" and spaces in them are the id's own.
void lodestarRoutes(Standin &standin, const Standin::Demo &demo);

// One machine of a user's fleet, as the other stand-ins that tell of the same computers read it.
struct FleetMachine
{
    QString id;
    QString label;
    QString platform; // mac, windows or linux
    QString os;
    bool online = false;
    bool enrolled = false;
    double lastSeen = 0; // seconds since 1970; 0: never seen
};
// The user's fleet now, machines registered since included; `owner` is the demo's owner, who
// starts with the demo machines.
QList<FleetMachine> fleetMachines(Standin &standin, const QString &owner, const QString &user);

// Test hooks.
// The user's machine checks in at its next status poll.
void checkIn(Standin &standin, const QString &user, const QString &id);
// Status polls a new machine answers "not connected" before it checks in; 0 checks in at once.
void setCheckInPolls(Standin &standin, int polls);
// The next machine registered, by anyone, takes this id instead of a made-up one.
void setNextMachineId(Standin &standin, const QString &id);

} // namespace standin
