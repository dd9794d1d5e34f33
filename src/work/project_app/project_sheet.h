#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "core/project_task.h"

// Which sheet the project app screen shows over a page: a task's video, a page's finish sheet
// or a task's target sheet. Each belongs to the page with `slug`.
struct ProjectSheet
{
    struct Watch
    {
        QString slug;
        ProjectTask task;
        bool operator==(const Watch &) const = default;
    };
    struct Finish
    {
        QString slug;
        bool operator==(const Finish &) const = default;
    };
    struct Target
    {
        QString slug;
        ProjectTask task;
        bool operator==(const Target &) const = default;
    };

    std::variant<Watch, Finish, Target> kind;

    static ProjectSheet watch(QString slug, ProjectTask task);
    static ProjectSheet finish(QString slug);
    static ProjectSheet target(QString slug, ProjectTask task);

    // "w" + slug + "#" + ordinal, "f" + slug, "t" + slug + "#" + ordinal.
    QString id() const;
    const QString &slug() const;
    // The task of a video or target sheet; none for a finish sheet.
    std::optional<ProjectTask> task() const;

    bool operator==(const ProjectSheet &) const = default;
};
