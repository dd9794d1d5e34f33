/*
 * Turns the server's JSON into graph records and supplies the texts of each graph source. Decoding
 * nests: the envelope decodes its map, and the map its lists of nodes and edges.
 */
#include "knowledge/graph/knowledge_records.h"

#include <QHashFunctions>

#include "core/lang.h"

using namespace Qt::StringLiterals;

QString KnowledgeSource::raw() const
{
    return m_value == Memory ? u"memory"_s : u"skills"_s;
}

QString KnowledgeSource::title() const
{
    if (m_value == Memory)
        return L::t(u"גרף הזיכרון"_s, u"Memory graph"_s, u"Граф памяти"_s);
    return L::t(u"גרף הכישורים"_s, u"Skills graph"_s, u"Граф навыков"_s);
}

QString KnowledgeSource::note() const
{
    if (m_value == Memory)
        return L::t(u"צמיחה לפי הקשר הראשון שתועד. פריטים ללא תאריך מוצגים רק בהווה."_s,
            u"Growth follows the first recorded connection. Undated items appear only at Latest."_s,
            u"Рост по первой записанной связи. Элементы без даты видны только в текущем графе."_s);
    return L::t(u"כישורים לפי תאריך יצירה, בקבוצות של היום."_s,
        u"Skills by creation date, using today's groups."_s,
        u"Навыки по дате создания, в сегодняшних группах."_s);
}

size_t qHash(KnowledgeSource source, size_t seed)
{
    // Hashing the raw string calls Qt's QString overload, not this function again; equal sources
    // have equal strings, so the hash agrees with operator==.
    return qHash(source.raw(), seed);
}

KnowledgeNode KnowledgeNode::decode(const Json &json)
{
    Fields<KnowledgeNode> f(json);
    // The values fill the struct by position, so their order must follow the declaration. Swapping
    // "kind" and "status" would still compile, as both are strings, and tone() would then pick
    // wrong colours.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"label"_s), f.lax<QString>(u"kind"_s),
        f.lax<QString>(u"status"_s), f.lax<QString>(u"created"_s), f.lax<QString>(u"description"_s),
        f.lax<qint64>(u"degree"_s), f.lax<qint64>(u"size"_s)};
}

namespace {

// An end of an edge: the first key when it holds a value, else the second, which must.
QString endOf(const Fields<KnowledgeEdge> &f, const QString &key, const QString &other)
{
    // Presence is tested, not content. With "source": "a" and "from": "b" the edge starts at "a";
    // with "from" alone it starts at "b".
    if (std::optional<QString> given = f.opt<QString>(key))
        return *given;
    return f.req<QString>(other);
}

} // namespace

KnowledgeEdge KnowledgeEdge::decode(const Json &json)
{
    Fields<KnowledgeEdge> f(json);
    QString source = endOf(f, u"source"_s, u"from"_s);
    QString target = endOf(f, u"target"_s, u"to"_s);
    QString created = f.opt<QString>(u"created"_s).value_or(QString());
    QString label = f.opt<QString>(u"label"_s).value_or(QString());
    return {std::move(source), std::move(target), std::move(created), std::move(label)};
}

KnowledgeMap KnowledgeMap::decode(const Json &json)
{
    Fields<KnowledgeMap> f(json);
    // graph_available stays optional, so a reply that leaves it out can be told from one that says
    // false.
    return {f.lax<QList<KnowledgeNode>>(u"nodes"_s), f.lax<QList<KnowledgeEdge>>(u"edges"_s),
        f.lax<qint64>(u"total_nodes"_s), f.lax<qint64>(u"total_edges"_s), f.opt<bool>(u"graph_available"_s),
        f.lax<bool>(u"truncated"_s)};
}

KnowledgeEnvelope KnowledgeEnvelope::decode(const Json &json)
{
    Fields<KnowledgeEnvelope> f(json);
    return {f.req<KnowledgeMap>(u"graph"_s)};
}
