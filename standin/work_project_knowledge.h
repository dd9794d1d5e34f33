#pragma once

#include <QString>

#include "standin/standin.h"
#include "standin/work_projects.h"

namespace standin {

// POST webapi/projects/<id>/knowledge {kind, title, body} and DELETE …/knowledge/<entry id>
// (`entry` is empty for the first). The caller has found the project and knows the account may
// read it. Each change shows in the project's next page.
Reply projectKnowledge(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QString &entry);

} // namespace standin
