/*
 * Turns the loose JSON of a tracker into typed steps, and hashes a step over the five fields its
 * equality compares.
 */
#include "work/tasks/task_step.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>

#include "core/decode/lenient.h"

using namespace Qt::StringLiterals;

QList<TaskStep> TaskStep::list(const QJsonValue &tracker)
{
    if (!tracker.isObject())
        return {};
    const QJsonValue steps = tracker.toObject().value(u"steps"_s);
    if (!steps.isArray())
        return {};
    const QJsonArray entries = steps.toArray();
    // A separate pass before anything is collected: a bare string in third place gives no steps at
    // all rather than the first two.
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
        found.append({id.toString(), text.toString(), Lenient::text(object, u"state"_s, u"todo"_s),
            Lenient::text(object, u"result"_s), Lenient::text(object, u"detail"_s)});
    }
    return found;
}

// Equality is defaulted and takes in a new field by itself; this list of fields has to be extended
// by hand.
size_t qHash(const TaskStep &step, size_t seed) noexcept
{
    return qHashMulti(seed, step.id, step.text, step.state, step.result, step.detail);
}
