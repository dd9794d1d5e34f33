/*
 * Turns a notification's payload into a route and holds the one waiting to be opened. The kinds
 * are tried in a fixed order, so a payload with several identifiers leads to the first that fits:
 * message, task, project, then updates.
 */
#include "inbox/push_route.h"

#include "core/decode/lenient.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace {

qint64 integerOf(const QJsonObject &fields, const QString &key)
{
    // Text that gives no decimal number becomes 0, which the checks in from treat as absent.
    return Numbers::decimal(Lenient::text(fields, key)).value_or(0);
}

} // namespace

std::optional<PushRoute> PushRoute::from(const QJsonObject &userInfo)
{
    const QJsonValue qv = userInfo.value(u"qv"_s);
    if (!qv.isObject())
        return std::nullopt;
    const QJsonObject fields = qv.toObject();
    const QString task = Lenient::text(fields, u"task_id"_s);
    const qint64 project = integerOf(fields, u"project_id"_s);
    const qint64 seq = integerOf(fields, u"seq"_s);
    // A message without a positive seq falls through: with seq 0, no task and project 12 it leads
    // to the project.
    if (Lenient::text(fields, u"kind"_s) == u"message"_s && seq > 0)
        return toMessage(seq, project);
    // "8" becomes "p-8", while "w-8" stays as it is.
    if (!task.isEmpty())
        return toTask(task.startsWith(u"p-"_s) || task.startsWith(u"w-"_s) ? task : u"p-"_s + task);
    if (project > 0)
        return toProject(project);
    if (!Lenient::text(fields, u"update_id"_s).isEmpty())
        return toUpdates();
    return std::nullopt;
}

QString PushRoute::id() const
{
    switch (kind) {
    case Kind::Task:
        return u"task:"_s + task;
    case Kind::Project:
        return u"project:"_s + QString::number(project);
    case Kind::Message:
        return u"message:"_s + QString::number(project) + u':' + QString::number(seq);
    case Kind::Updates:
        break;
    }
    return u"updates"_s;
}

PendingRoute &PendingRoute::shared()
{
    static PendingRoute *pending = new PendingRoute;
    return *pending;
}

void PendingRoute::setRoute(std::optional<PushRoute> route)
{
    // An equal route emits nothing, so listeners run once for it.
    if (route == m_route)
        return;
    m_route = std::move(route);
    Q_EMIT changed();
}
