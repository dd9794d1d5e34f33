#pragma once

#include <QJsonObject>
#include <QString>

#include "standin/standin.h"
#include "standin/work_projects.h"

namespace standin {

// The `team` of a project's row as `viewer` sees it.
QJsonObject teamOf(const WorkProjects &state, const WorkProjects::Project &project, const QString &viewer);
// POST webapi/projects/<id>/team {op: "invite" | "add" | "remove" | "cancel" | "leave", …}. The
// caller has found the project and knows the account may read it.
Reply projectTeam(Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project);
// POST webapi/collab/username {username}.
void workProjectTeamRoutes(Standin &standin);

} // namespace standin
