#pragma once

#include <QString>

#include "standin/standin.h"
#include "standin/work_projects.h"

namespace standin {

// webapi/projects/<id>/automations and …/automations/<action> ("run", "enabled", "create",
// "schedule"; `action` is empty for the page itself and for linking). The caller has found the
// project and knows the account may read it.
Reply projectAutomations(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QString &action);

} // namespace standin
