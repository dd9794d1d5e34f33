#pragma once

#include <QHash>
#include <QPointF>
#include <QString>

#include "kit/tone.h"
#include "knowledge/graph/knowledge_records.h"

// Where the nodes of a knowledge graph go, and what colour they are. The server sends no
// coordinates; the client lays the graph out itself, the same way every time.
namespace KnowledgeGeometry {

// Node id to point, both coordinates in [-0.5, 0.5].
using Positions = QHash<QString, QPointF>;

// A deterministic force-directed layout: one entry per distinct node id (the first node of a
// repeated id wins), centred on (0, 0). Pure and safe on any thread; a graph of thousands of
// nodes takes a noticeable while, so callers run it off the main thread.
Positions layout(const KnowledgeMap &map);

// The colour of a node by its kind and status, compared exactly as sent.
Tone tone(const QString &kind, const QString &status);
inline Tone tone(const KnowledgeNode &node)
{
    return tone(node.kind, node.status);
}

} // namespace KnowledgeGeometry
