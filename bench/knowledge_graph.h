#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "knowledge/graph/knowledge_records.h"

// A memory graph of `nodes` entities of mixed kinds with about two relations each: every node links
// to earlier ones, early nodes more often (hubs), as the service's graphs grow. Degrees are counted.
inline KnowledgeMap benchGraph(int nodes)
{
    using namespace Qt::StringLiterals;
    const QStringList kinds {u"person"_s, u"organization"_s, u"event"_s, u"location"_s, u"pattern"_s};
    KnowledgeMap map;
    quint64 seed = 11;
    const auto next = [&seed](int below) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((seed >> 33) % quint64(std::max(below, 1)));
    };
    QList<qint64> degrees(nodes, 0);
    map.nodes.reserve(nodes);
    for (int i = 0; i < nodes; ++i) {
        KnowledgeNode node;
        node.id = u"entity %1"_s.arg(i);
        node.kind = kinds.at(i % kinds.size());
        map.nodes.append(node);
        if (i == 0)
            continue;
        for (int link = 0; link < 2; ++link) {
            const int other = std::min(next(i), next(i));
            map.edges.append(KnowledgeEdge {node.id, u"entity %1"_s.arg(other), {}, {}});
            ++degrees[i];
            ++degrees[other];
        }
    }
    for (int i = 0; i < nodes; ++i)
        map.nodes[i].degree = degrees.at(i);
    return map;
}
