#pragma once

#include <QString>

#include "standin/standin.h"
#include "standin/work/work_projects.h"

namespace standin {

// The writes of the project screen. The caller has found the project and knows the account may
// read it; only its owner may change it (403 for a member). Each change shows in the project's next
// page and in the projects list.
//
// POST webapi/projects/<id>/recalibrate {update_days: a whole number of at least 1}: the check
// schedule; the next progress update falls due that many days after `now` → {ok, update_days,
// update_due_in_sec}.
Reply recalibrate(const Standin::Seen &seen, WorkProjects::Project &project, double now);
// POST webapi/projects/<id>/milestones/<n> {status: "planned" | "doing" | "done" | "missed"}: the
// milestone at position n of the project's list, counted from 0 (404 past its end), as the service
// names them; `milestone_progress` follows the share of milestones done → {ok, position, status,
// milestone_progress}.
Reply setMilestone(const Standin::Seen &seen, WorkProjects::Project &project, const QString &position);
// POST webapi/projects/<id>/actions/<action id> {status: "open" | "doing" | "done" | "blocked"}: the
// action of that id (404 for one the project does not list) → {ok, id, status}.
Reply setAction(const Standin::Seen &seen, WorkProjects::Project &project, const QString &actionId);

} // namespace standin
