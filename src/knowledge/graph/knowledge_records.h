#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// Which knowledge graph a store fetches: the account's memory or its learned skills.
// Compared and hashed by its raw value ("memory", "skills").
class KnowledgeSource
{
public:
    enum Value { Skills, Memory };

    constexpr KnowledgeSource(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }
    QString raw() const;
    // The graph's name ("Memory graph", "Skills graph").
    QString title() const;
    // What the growth timeline shows of this graph.
    QString note() const;

    constexpr bool operator==(const KnowledgeSource &) const = default;

private:
    Value m_value;
};

size_t qHash(KnowledgeSource source, size_t seed = 0);

// One node of a knowledge graph as the server sends it. Only `id` is required.
struct KnowledgeNode
{
    QString id;
    QString label;
    // "person", "organization", "event", "skill", "pattern" …: steers the colour and dot size.
    QString kind;
    // "established", "candidate", "demoted" …
    QString status;
    // The day the item was first recorded, in whatever form the server writes it.
    QString created;
    QString description;
    // Connections as the server counts them.
    qint64 degree = 0;
    qint64 size = 0;

    static constexpr const char *decodeName = "KnowledgeNode";
    static KnowledgeNode decode(const Json &json);

    bool operator==(const KnowledgeNode &) const = default;
};

// One edge. The server writes its ends as `source`/`target` or as `from`/`to`; the ends are not
// checked against the nodes (layout and canvas skip edges to ids they do not know).
struct KnowledgeEdge
{
    QString source;
    QString target;
    QString created;
    QString label;

    static constexpr const char *decodeName = "KnowledgeEdge";
    static KnowledgeEdge decode(const Json &json);

    bool operator==(const KnowledgeEdge &) const = default;
};

// The graph as sent. Default-constructed, it is the empty map a store starts with.
struct KnowledgeMap
{
    QList<KnowledgeNode> nodes;
    QList<KnowledgeEdge> edges;
    // The whole graph's size when `truncated`: only part of it was sent.
    qint64 totalNodes = 0;
    qint64 totalEdges = 0;
    // false: the account has no graph view, only memory search; absent reads as true.
    std::optional<bool> graphAvailable;
    bool truncated = false;

    static constexpr const char *decodeName = "KnowledgeMap";
    static KnowledgeMap decode(const Json &json);

    bool operator==(const KnowledgeMap &) const = default;
};

// The skills overview as far as the graph goes: its required `graph` member. The skills page
// reads the same reply for everything else.
struct KnowledgeEnvelope
{
    KnowledgeMap graph;

    static constexpr const char *decodeName = "Envelope";
    static KnowledgeEnvelope decode(const Json &json);

    bool operator==(const KnowledgeEnvelope &) const = default;
};
