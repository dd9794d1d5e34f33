/*
 * Lets a project's owner reset its update rhythm and set the status of a milestone or an action.
 * The three public functions follow one course: refused() checks method and owner, the target or
 * value is validated, and only then are the project's fields written. Milestones are addressed by
 * their position in the array, actions by their id. A milestone change also recomputes the stored
 * progress, so the two fields stay in step.
 */
#include "standin/work/work_project_page.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <optional>

#include "standin/chat/chat_query.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Project = WorkProjects::Project;

// `now` and updateDueAt are in seconds, so whole days are converted with this before being added.
constexpr double daySeconds = 24 * 60 * 60;

// An empty result means the request may go on; otherwise the caller returns the reply it holds.
std::optional<Reply> refused(const Standin::Seen &seen, const Project &project)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    if (project.owner != seen.user)
        return Reply::failure(403, u"forbidden"_s, u"Only the project's owner can do that."_s);
    return std::nullopt;
}

// The body's "status" when it is one of `allowed`.
std::optional<QString> statusOf(const Standin::Seen &seen, const QStringList &allowed)
{
    // A body that is not an object, a missing status, one that is not text and an unknown word all
    // give the same empty result, which callers answer with badStatus() and the same list.
    const auto body = objectOf(seen.body);
    const QJsonValue status = body ? body->value(u"status"_s) : QJsonValue();
    if (!status.isString() || !allowed.contains(status.toString()))
        return std::nullopt;
    return status.toString();
}

Reply badStatus(const QStringList &allowed)
{
    return Reply::failure(400, u"bad_request"_s, u"status must be one of: "_s + allowed.join(u", "_s) + u'.');
}

qint64 progressOf(const QJsonArray &milestones)
{
    // Without this an empty list would divide by zero below.
    if (milestones.isEmpty())
        return 0;
    qint64 done = 0;
    for (const QJsonValue &milestone : milestones) {
        if (milestone.toObject().value(u"status"_s).toString() == u"done"_s)
            ++done;
    }
    // A whole percentage in which only "done" counts: 1 of 3 gives 33, 2 of 3 gives 67, and 1 of 8
    // is 12.5, which rounds up to 13.
    return std::llround(double(done) * 100 / double(milestones.size()));
}

} // namespace

Reply recalibrate(const Standin::Seen &seen, Project &project, double now)
{
    if (auto refusal = refused(seen, project))
        return *refusal;
    const auto body = objectOf(seen.body);
    const auto days = body ? integerOf(body->value(u"update_days"_s)) : std::nullopt;
    if (!days || *days < 1)
        return Reply::failure(
            400, u"bad_request"_s, u"update_days must be a whole number of days, 1 or more."_s);
    project.fields.insert(u"update_days"_s, *days);
    // The rhythm and the next due time must change together. With 7 days the update falls due
    // 604800 seconds from now, whatever the earlier due time was.
    project.updateDueAt = now + double(*days) * daySeconds;
    return Reply::json(200,
        {{u"ok"_s, true}, {u"update_days"_s, *days}, {u"update_due_in_sec"_s, project.updateDueAt - now}});
}

Reply setMilestone(const Standin::Seen &seen, Project &project, const QString &position)
{
    if (auto refusal = refused(seen, project))
        return *refusal;
    QJsonArray milestones = project.fields.value(u"milestones"_s).toArray();
    const auto at = wholeNumber(position);
    // Positions start at 0, so with four milestones "3" is the last and "4" answers 404. This
    // comes before the status check, so an unknown milestone answers 404 even with a bad body.
    if (!at || *at >= milestones.size())
        return Reply::failure(404, u"not_found"_s, u"No such milestone."_s);
    static const QStringList allowed {u"planned"_s, u"doing"_s, u"done"_s, u"missed"_s};
    const auto status = statusOf(seen, allowed);
    if (!status)
        return badStatus(allowed);
    QJsonObject milestone = milestones.at(*at).toObject();
    milestone.insert(u"status"_s, *status);
    milestones[*at] = milestone;
    // Must follow the replacement above, or the percentage would count the old status: with 2 of 4
    // done, finishing a third gives 75.
    const qint64 progress = progressOf(milestones);
    project.fields.insert(u"milestones"_s, milestones);
    project.fields.insert(u"milestone_progress"_s, progress);
    return Reply::json(200,
        {{u"ok"_s, true}, {u"position"_s, *at}, {u"status"_s, *status}, {u"milestone_progress"_s, progress}});
}

Reply setAction(const Standin::Seen &seen, Project &project, const QString &actionId)
{
    if (auto refusal = refused(seen, project))
        return *refusal;
    QJsonArray actions = project.fields.value(u"actions"_s).toArray();
    const auto id = wholeNumber(actionId);
    qsizetype at = 0;
    // If the id is not a whole number, `!id` holds for every action and the loop runs to the end,
    // giving the same 404 as an unknown id. Past that check `id` is set and `at` is a valid
    // position.
    while (at < actions.size() && (!id || actions.at(at).toObject().value(u"id"_s).toInteger() != *id))
        ++at;
    if (at == actions.size())
        return Reply::failure(404, u"not_found"_s, u"No such action."_s);
    static const QStringList allowed {u"open"_s, u"doing"_s, u"done"_s, u"blocked"_s};
    const auto status = statusOf(seen, allowed);
    if (!status)
        return badStatus(allowed);
    QJsonObject action = actions.at(at).toObject();
    action.insert(u"status"_s, *status);
    // Changes only the local copy of the array; the insert that follows stores it in the project.
    actions[at] = action;
    project.fields.insert(u"actions"_s, actions);
    return Reply::json(200, {{u"ok"_s, true}, {u"id"_s, *id}, {u"status"_s, *status}});
}

} // namespace standin
