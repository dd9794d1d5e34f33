#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "standin/standin.h"
#include "standin/work/work_projects.h"

namespace standin {

// The chat context of the projects: how far the service has prepared each project's files and
// records for the agent. Tests and the demo change it through standin.state<WorkProjectChat>();
// main thread only.
struct WorkProjectChat
{
    // What a test or the demo pins for one project; unset parts follow the usual course.
    struct Setting
    {
        std::optional<QString> status; // "error", "partial", "preparing" (for good), "ready", any word
        std::optional<bool> runtimeReady; // sent only when set
        std::optional<QString> mode; // "complete" unless set
    };

    // Reads of "preparing" each account gets for each project before it reads "ready".
    int preparingPolls = 3;
    QHash<qint64, Setting> settings;
    QHash<QString, int> polls; // by "<account>|<project id>"
};

// GET webapi/projects/<id>/chat-context for a project the account may read: JSON null while the
// project has no files; else {counts: {sources, ready}, runtime_ready (when set), status, mode,
// summary, revision, files: [{id, name, status, detail, limitations}], sources: [{id, name, kind,
// status, detail}]} with one source of kind "file" per file, a "record" of the project's fields
// and a "note" per entry of its knowledge. Answered as a page (304 for an unchanged digest).
Reply projectChatContext(Standin &standin, const Standin::Seen &seen, const WorkProjects::Project &project);
// GET webapi/projects/<id>/files/<file id>: the file's bytes by its type (a PNG for images, a
// one-page PDF, a text for text, else opaque bytes), with its Content-Type and a
// Content-Disposition naming it; 404 for a file the project does not list.
Reply projectFile(const Standin::Seen &seen, const WorkProjects::Project &project, const QString &fileId);

} // namespace standin
