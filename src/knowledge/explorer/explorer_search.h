#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "core/newest_stamp.h"
#include "core/decode.h"
#include "knowledge/graph/knowledge_records.h"

class ExplorerState;
class KnowledgeStore;

// The explorer's search: finds nodes by name while the user types. The memory graph is searched
// on the service, so it reaches nodes the loaded graph lacks; the skills graph is searched in the
// loaded map on the device. Every change of the text clears the results and searches again once
// typing has paused, and only the newest text's answer is ever shown. No widgets: the explorer's
// search bar and results panel show what this holds, through the explorer's state. Main thread only.
class ExplorerSearch final : public QObject
{
    Q_OBJECT
public:
    // The memory search's reply: the matching labels in the service's order, all of them.
    struct Response
    {
        QStringList labels;

        static constexpr const char *decodeName = "Response";
        static Response decode(const Json &json);

        bool operator==(const Response &) const = default;
    };

    // The store is the explorer's, owned by the page that presents it.
    explicit ExplorerSearch(KnowledgeStore *store, QObject *parent = nullptr);
    ~ExplorerSearch() override;

    // The pause after the last change of the text before it is searched, in seconds.
    static constexpr double pause = 0.3;
    // The skills search keeps this many matches, the first in map order.
    static constexpr int skillsKept = 18;

    // The search field's text as typed.
    const QString &query() const { return m_query; }
    // Node ids for the skills graph, the service's labels for the memory graph.
    const QStringList &results() const { return m_results; }
    // The last search failed: the panel shows failureText() in place of the results.
    bool failed() const { return m_failed; }

    // The explorer came on screen: one search of the current text (nothing is sent when empty).
    void start();
    // A change of the field's text; the same text again changes nothing.
    void setQuery(const QString &text);
    // The explorer went away: a running search writes nothing more.
    void stop();
    // Searches for the state's text whenever it is edited and writes the results into it; the
    // state's own choose() takes a pressed result. Call start() when the explorer is shown.
    void follow(ExplorerState *state);

    // The text of a result row: the label of the loaded node with that id, else the result itself.
    static QString rowText(const KnowledgeMap &map, const QString &result);
    // The ids of the nodes whose label holds `text`, case ignored, the first skillsKept in map order.
    static QStringList matches(const KnowledgeMap &map, const QString &text);
    // The memory search's page for a trimmed text, sent as one whole value of `q`.
    static QString path(const QString &text);

    static QString placeholder();
    static QString clearLabel();
    static QString failureText();
    static QString emptyText();

Q_SIGNALS:
    void changed();

private:
    void restart();
    QCoro::Task<> search(QString text, NewestStamp::Ticket ticket);

    QPointer<KnowledgeStore> m_store;
    const KnowledgeSource m_source;
    QString m_query;
    QStringList m_results;
    bool m_failed = false;
    // Bumped by every new search and by stop(): only the newest search may write.
    NewestStamp m_searches;
};
