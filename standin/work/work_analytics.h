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

    // The page of one scope (no project: the main chat) for the 14 days that end on `today`.
    static QJsonObject page(std::optional<qint64> project, QDate today);
};

// GET webapi/tasks/analytics?tz=<zone> with the chat scope's query: the task statistics of the
// main chat or of one project, their days counted in the given zone (a zone the stand-in does not
// know counts in UTC). A query that names no single scope is refused with 400.
void workAnalyticsRoutes(Standin &standin);

} // namespace standin
