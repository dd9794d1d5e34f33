/*
 * Turns memory replies into plain values in two ways. The overview and its parts are read through
 * Fields, which is told the key and type of each value, while an answer is picked straight out of
 * the raw object, where values of another type are skipped and the result may stay empty.
 */
#include "knowledge/memory/memory_records.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

MemoryOverview::Kind MemoryOverview::Kind::decode(const Json &json)
{
    Fields<Kind> f(json);
    return {f.req<QString>(u"type"_s), f.lax<qint64>(u"count"_s)};
}

MemoryOverview::Hub MemoryOverview::Hub::decode(const Json &json)
{
    Fields<Hub> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"type"_s), f.lax<qint64>(u"degree"_s)};
}

MemoryOverview::Day MemoryOverview::Day::decode(const Json &json)
{
    Fields<Day> f(json);
    // Values are matched to the struct by position, and Day declares relations before entities,
    // the reverse of MemoryOverview; a swap would compile and exchange the two counts.
    return {f.req<QString>(u"day"_s), f.lax<qint64>(u"relations"_s), f.lax<qint64>(u"entities"_s),
        f.opt<QStringList>(u"themes"_s)};
}

MemoryOverview MemoryOverview::decode(const Json &json)
{
    Fields<MemoryOverview> f(json);
    return {f.lax<qint64>(u"entities"_s), f.lax<qint64>(u"relations"_s), f.lax<qint64>(u"days_tracked"_s),
        f.opt<bool>(u"graph_available"_s), f.opt<QString>(u"first_day"_s), f.req<QList<Kind>>(u"types"_s),
        f.req<QList<Hub>>(u"hubs"_s), f.req<QList<Day>>(u"growth"_s), f.opt<Day>(u"today"_s)};
}

MemoryAnswer MemoryAnswer::of(const QJsonObject &reply)
{
    MemoryAnswer said;
    const QJsonValue answer = reply.value(u"answer"_s);
    if (answer.isString()) {
        said.text = answer.toString();
    } else {
        // Chunks are never joined: the first that carries a text speaks.
        for (const QJsonValue &chunk : reply.value(u"chunks"_s).toArray()) {
            // A chunk that is no object reads as an empty one and is passed over: contents 5, "a",
            // "b" give "a".
            const QJsonValue content = chunk.toObject().value(u"content"_s);
            if (content.isString()) {
                said.text = content.toString();
                break;
            }
        }
    }
    for (const QJsonValue &entity : reply.value(u"entities"_s).toArray()) {
        const QJsonValue id = entity.toObject().value(u"id"_s);
        if (id.isString())
            said.entities.append(id.toString());
    }
    return said;
}
