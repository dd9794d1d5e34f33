#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <stop_token>

#include "core/newest_stamp.h"
#include "knowledge/graph/knowledge_geometry.h"
#include "knowledge/graph/knowledge_records.h"

// The loader of one knowledge graph, memory or skills, shared by the page that owns it, its
// entry card and the explorer. It fetches the graph, has it laid out off the main thread and
// publishes map, positions and focus together, so a view never draws a map without positions.
// Of overlapping loads only the newest publishes, and `loading` stays true until it ends.
// Main thread only.
class KnowledgeStore final : public QObject
{
    Q_OBJECT
public:
    explicit KnowledgeStore(KnowledgeSource source, QObject *parent = nullptr);
    ~KnowledgeStore() override;

    KnowledgeSource source() const { return m_source; }
    // The graph last loaded; the empty map before the first success.
    const KnowledgeMap &map() const { return m_map; }
    // The layout of map(): exactly its distinct node ids.
    const KnowledgeGeometry::Positions &positions() const { return m_positions; }
    bool loading() const { return m_loading; }
    // The failure of the last load; empty when none. A failed load keeps the graph shown before.
    const QString &failure() const { return m_failure; }
    // The label the shown graph is centred on; empty for the whole graph.
    const QString &focus() const { return m_focus; }

    // The first load of the whole graph, once per store however often it is called.
    void start();
    // Loads the whole graph (empty focus) or the graph around a label. Never throws. A load whose
    // caller stops it (`stop`) or whose store goes away publishes nothing and shows no failure.
    QCoro::Task<> load(QString focus, std::stop_token stop = {});

    // The page a load of `source` asks for: "webapi/memory/map?" or "webapi/memory/map?label=…";
    // the skills graph comes with the skills overview and ignores the focus.
    static QString path(KnowledgeSource source, const QString &focus);
    // The one text of every failed load.
    static QString failureText();

    // Tests: lays the maps out in place of the geometry (on the worker); empty restores it.
    using Layout = std::function<KnowledgeGeometry::Positions(const KnowledgeMap &)>;
    static void setLayoutForTesting(Layout layout);

Q_SIGNALS:
    void changed();

private:
    const KnowledgeSource m_source;
    KnowledgeMap m_map;
    KnowledgeGeometry::Positions m_positions;
    bool m_loading = false;
    QString m_failure;
    QString m_focus;
    NewestStamp m_loads;
    bool m_started = false;
};
