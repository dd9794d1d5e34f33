#pragma once

#include "standin/standin.h"

namespace standin {

// The Automations page, per signed-in user and with state that changes:
// - webapi/automations: the user's own automations, schedules, one-off jobs and ideas. The owner
//   also gets the service's standing jobs under "system_automations"; nobody else gets that key.
//   The user "many" (password "many-pass") has 61 one-off jobs, one more than the page lists.
//   Ids of the owner's jobs hold a space, a "/" and Hebrew letters.
// - webapi/automations/archive: retired schedules, one per reason ("expired", "deleted",
//   "finished") and one with a reason the page does not know.
// - POST webapi/automations {apps, title, description, trigger, action, schedule, rec_id,
//   rec_impact}: a new own automation; the idea it came from leaves the list.
// - POST webapi/automations/<id>/run: one more run of an own automation.
// - POST webapi/automations/system/<id>/enabled {enabled}: pauses or resumes a schedule, cancels
//   or restores a one-off job.
// - DELETE webapi/automations/<id>: removes an own automation; DELETE
//   webapi/automations/system/<id>: a schedule goes to the archive as "deleted", a one-off job
//   goes away.
// Job ids may come percent-encoded or with a bare "/" in them; both name the same job. Jobs the
// service manages (editable false) refuse changes with 403.
void automationRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
