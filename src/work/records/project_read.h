#pragma once

#include <QCoroTask>

#include <optional>

#include "work/records/project_records.h"

// One read of a project's page by a view that shows a part of it.
struct ProjectRead
{
    // Empty when the read failed.
    std::optional<ProjectRow> project;
    // The failure is no news for the user: an expired sign-in (the session deals with it) or a read
    // cancelled on its way.
    bool quiet = false;
};

// Reads project `id`'s page; never throws.
QCoro::Task<ProjectRead> readProject(qint64 id);
