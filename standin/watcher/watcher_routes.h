#pragma once

#include <QString>

#include "standin/standin.h"

namespace standin {

// The security watcher's feed, GET webapi/cyber-watcher, for the signed-in user. Its computers are
// the user's fleet of the machines stand-in (a computer enrolled there joins the feed, not yet
// watched); the owner's world adds to them:
// - the Studio Mac, watched: disk at 91 %, a battery, findings of every severity with options (one
//   with a past treatment) and a last action that cleaned, stopped and shut down things;
// - the Home server (Linux), watched: one finding fixed, one whose fix failed, one open with its
//   fix command, risk and options; the offline Office PC with an old check; a phone of the
//   Watcher's own, never checked;
// - five server runs, automations and ideas, the guard with its counters, model, two blocked
//   sources and recent cuts; labels, summaries and evidence in English, Hebrew and Russian.
// Everyone else has only their fleet, and `added` false until they POST webapi/cyber-watcher/add {}
// (each call is counted by the stand-in; a test scripts a failure with `answer`).
// POST webapi/cyber-watcher/guard {enabled} switches the guard and POST …/guard/release {source}
// drops that source from `blocked`; POST …/watch {device_id, on} switches a machine's watch;
// POST …/machines/<id>/check {} queues a check (refused "offline" or "busy") that reads "queued",
// then "thinking", then shows a new healthy last check over the next reads of the feed;
// …/fix {finding_id} shows "fixing" for one read and then a fix that ran well (refused
// "no_finding", "no_fix"); …/treat {finding_id, option_id} likewise "treating" and then the
// treatment (refused "no_finding", "no_option"); without `option_id` the `instruction` is the
// treatment. …/machines/<id>/act {actions, instruction} shows busy "act" "thinking", then a stage per
// action, then a `last_action` with its lines and `freed_mb` (refused "offline", "busy", "unclear" for an
// instruction of "???", "nothing" for neither). POST …/automations from {device_id, text, actions} or
// {device_id, metric, above, for_checks, actions} adds an automation (refused "no_machine",
// "unclear", "bad_rule", "nothing"). POST …/ideas/<id>/adopt {} turns a standing idea into an
// automation and starts a one-time idea as an act run on its machine; …/dismiss {} drops it (both
// refused "no_idea", adopt also "no_machine"); …/ideas/refresh {} reports `ideas_making` for three
// reads, then brings a new idea. POST …/automations/<id> {enabled} switches one and DELETE removes
// it. Rule and idea ids are one percent-encoded segment; the demo has ids with a space and a "/".
void watcherRoutes(Standin &standin, const Standin::Demo &demo);

// Test hooks; each holds until changed.
enum class WatcherBreak {
    None,
    FractionalHits, // a blocked source's `hits` is 2.5
    BlockedWithoutSource, // a blocked source has no `source`
    MachinesAsNumber, // `machines` is 3
};
void setWatcherBreak(Standin &standin, WatcherBreak broken);
// The Watcher is preparing ideas.
void setWatcherIdeasMaking(Standin &standin, bool making);
// The machine shows work under way (`what`, `stage`); an empty `what` and `stage` clear it.
void setWatcherBusy(Standin &standin, const QString &deviceId, const QString &what, const QString &stage);
// Checks, fixes and treatments under way move on only at stepWatcher(), one stage a step, rather
// than after every read of the feed.
void setWatcherStepsByHand(Standin &standin, bool byHand);
void stepWatcher(Standin &standin);
// For benchmarks: the owner's machines are `machines` watched computers instead of the demo's,
// machine m with `findingsFrom + m % (findingsTo - findingsFrom + 1)` findings, and every read of
// the feed gives the next machine in turn another processor reading, so that each poll after the
// first finds exactly one machine changed. 0 machines brings the demo back.
void setWatcherFleet(Standin &standin, int machines, int findingsFrom, int findingsTo);

} // namespace standin
