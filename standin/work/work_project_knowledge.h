#pragma once

#include <QJsonArray>
#include <QString>

#include "standin/standin.h"
#include "standin/work/work_projects.h"

namespace standin {

// What the knowledge routes keep besides the entries, which live in each project's "knowledge"
// field (newest first) so that the next project page shows them. Tests change it through
// standin.state<WorkKnowledge>().
struct WorkKnowledge
{
    // Entries a project holds before a new one is refused with 409 "knowledge_full".
    int limit = 100;
};

// POST webapi/projects/<id>/knowledge {kind, title, body} and DELETE …/knowledge/<entry id>
// (`entry` is empty for the first). The caller has found the project and knows the account may
// read it. Every teammate may add: kind one of the six kinds, title not blank and at most 160
// user-perceived characters, body text of at most 8,000 (400 otherwise) → {ok, entry}. Only the
// entry's author and the project's owner may delete it (403 otherwise) → {ok, deleted}. Each
// change shows in the project's next page.
Reply projectKnowledge(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QString &entry);

// The project's entries as `viewer` sees them: `can_delete` for the author and the owner only.
QJsonArray knowledgeSeenBy(const WorkProjects::Project &project, const QString &viewer);

} // namespace standin
