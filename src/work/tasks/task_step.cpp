#include "work/tasks/task_step.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// A member that is text, or the fallback.
QString stepTextOf(const QJsonObject &object, const QString &key, const QString &fallback = {})
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

} // namespace

QList<TaskStep> TaskStep::list(const QJsonValue &tracker)
{
    if (!tracker.isObject())
        return {};
    const QJsonValue steps = tracker.toObject().value(u"steps"_s);
    if (!steps.isArray())
        return {};
    const QJsonArray entries = steps.toArray();
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            return {};
    }
    QList<TaskStep> found;
    found.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(u"id"_s);
        const QJsonValue text = object.value(u"text"_s);
        if (!id.isString() || !text.isString() || text.toString().isEmpty())
            continue;
        found.append({id.toString(), text.toString(), stepTextOf(object, u"state"_s, u"todo"_s),
            stepTextOf(object, u"result"_s), stepTextOf(object, u"detail"_s)});
    }
    return found;
}

size_t qHash(const TaskStep &step, size_t seed) noexcept
{
    return qHashMulti(seed, step.id, step.text, step.state, step.result, step.detail);
}
