#pragma once

#include "standin/standin.h"
#include "standin/work/work_projects.h"

namespace standin {

// POST webapi/projects/<id>/details with one of {workspace_id}, {device_notes}, {supplier_notes},
// {connection: {query, jid, role, rule}} or {remove_connection: jid}: changes the project's row.
// The caller has found the project and knows the account may read it; only its owner may change it.
Reply projectDetails(Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project);
// GET webapi/project-connections?q=<text>: the people and groups of the connected account whose
// name holds the text → {connections: [{jid, name, kind, role, rule}]}.
void workProjectLinksRoutes(Standin &standin);

} // namespace standin
