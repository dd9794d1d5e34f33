#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>

#include <optional>

#include "standin/standin.h"

namespace standin {

// What the analytics page answers; tests change it through standin.state<WorkAnalytics>().
struct WorkAnalytics
{
    // The next `broken` pages send this week's total as text, as a faulty service would.
    int broken = 0;

    // Whose figures a page shows: the owner's main chat, the member's, a demo project with tasks
    // (to an account that sees it), or nobody's (every count 0).
    enum class Of { Owner, Member, Project, Nobody };
    // The page of those figures for the 14 days that end on `today`.
    static QJsonObject page(Of of, QDate today);
};

// GET webapi/tasks/analytics?tz=<zone> with the chat scope's query: the task statistics of the
// account's main chat or of one project, their days counted in the given zone (a zone the stand-in
// does not know counts in UTC) up to the day of the stand-in's clock. The owner and the member each
// have figures of their own, as do the demo projects with tasks; every other scope, a project made
// since included, has none. A query that names no single scope is refused with 400.
void workAnalyticsRoutes(Standin &standin);

} // namespace standin
