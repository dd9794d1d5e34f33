/*
 * Each factory moves its arguments into one alternative of the `kind` variant, and the readers
 * find out which one is held before they touch its fields.
 */
#include "work/project_app/project_sheet.h"

using namespace Qt::StringLiterals;

ProjectSheet ProjectSheet::watch(QString slug, ProjectTask task)
{
    return ProjectSheet {Watch {std::move(slug), std::move(task)}};
}

ProjectSheet ProjectSheet::finish(QString slug)
{
    return ProjectSheet {Finish {std::move(slug)}};
}

ProjectSheet ProjectSheet::target(QString slug, ProjectTask task)
{
    return ProjectSheet {Target {std::move(slug), std::move(task)}};
}

// A watch sheet for slug "legs" and ordinal 3 gives "wlegs#3"; the finish sheet of that page gives
// "flegs".
QString ProjectSheet::id() const
{
    if (const auto *watching = std::get_if<Watch>(&kind))
        return u"w"_s + watching->slug + u'#' + QString::number(watching->task.ordinal);
    if (const auto *targeting = std::get_if<Target>(&kind))
        return u"t"_s + targeting->slug + u'#' + QString::number(targeting->task.ordinal);
    return u"f"_s + std::get<Finish>(kind).slug;
}

const QString &ProjectSheet::slug() const
{
    // The spelled-out return type keeps this a reference into `kind`; a deduced one would copy the
    // slug and leave the caller's reference dangling.
    return std::visit([](const auto &sheet) -> const QString & { return sheet.slug; }, kind);
}

std::optional<ProjectTask> ProjectSheet::task() const
{
    if (const auto *watching = std::get_if<Watch>(&kind))
        return watching->task;
    if (const auto *targeting = std::get_if<Target>(&kind))
        return targeting->task;
    return std::nullopt;
}
