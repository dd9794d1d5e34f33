#include "knowledge/explorer/explorer_search.h"

#include <optional>

#include "core/clock.h"
#include "core/lang.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_store.h"
#include "net/api.h"
#include "net/query_value.h"

using namespace Qt::StringLiterals;

ExplorerSearch::Response ExplorerSearch::Response::decode(const Json &json)
{
    Fields<Response> f(json);
    return {f.req<QStringList>(u"labels"_s)};
}

ExplorerSearch::ExplorerSearch(KnowledgeStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_source(store->source())
{ }

ExplorerSearch::~ExplorerSearch() = default;

void ExplorerSearch::start()
{
    restart();
}

void ExplorerSearch::setQuery(const QString &text)
{
    // Spaces added around the text are a change too: the same trimmed text is asked again.
    if (text == m_query)
        return;
    m_query = text;
    restart();
}

void ExplorerSearch::stop()
{
    m_searches.drop();
}

void ExplorerSearch::restart()
{
    const NewestStamp::Ticket ticket = m_searches.next();
    // Cleared at once: until the new text's answer arrives the panel says nothing matches.
    m_results.clear();
    m_failed = false;
    Q_EMIT changed();
    const QString text = m_query.trimmed();
    if (text.isEmpty())
        return;
    // search() catches everything itself; the connection only keeps the task alive.
    QCoro::connect(search(text, ticket), this, [] {});
}

QCoro::Task<> ExplorerSearch::search(QString text, NewestStamp::Ticket ticket)
{
    QPointer self(this);
    co_await Clock::shared().sleep(pause);
    if (!self || !self->m_searches.isNewest(ticket))
        co_return; // typed on, or gone

    if (m_source == KnowledgeSource::Skills) {
        if (m_store)
            m_results = matches(m_store->map(), text);
        Q_EMIT changed();
        co_return;
    }

    std::optional<QStringList> labels;
    bool silent = false;
    try {
        const API::Typed<Response> page = co_await API::page<Response>(path(text));
        if (page.value)
            labels = page.value->labels;
    } catch (...) {
        // A cancelled request says nothing; no session, a refusal, a lost connection and a reply
        // that is not a list of labels all read the box's one text.
        silent = API::cancelled(std::current_exception());
    }
    // An answer for an older text, or for an explorer that went away, is dropped unseen.
    if (!self || !self->m_searches.isNewest(ticket))
        co_return;
    if (labels)
        self->m_results = *labels;
    else if (!silent)
        self->m_failed = true;
    Q_EMIT self->changed();
}

void ExplorerSearch::follow(ExplorerState *state)
{
    m_query = state->query();
    connect(state, &ExplorerState::queryChanged, this, [this, state] { setQuery(state->query()); });
    connect(this, &ExplorerSearch::changed, state, [this, state] { state->setResults(m_results, m_failed); });
}

QString ExplorerSearch::rowText(const KnowledgeMap &map, const QString &result)
{
    for (const KnowledgeNode &node : map.nodes)
        if (node.id == result)
            return node.label;
    return result;
}

QStringList ExplorerSearch::matches(const KnowledgeMap &map, const QString &text)
{
    QStringList out;
    for (const KnowledgeNode &node : map.nodes) {
        if (!node.label.contains(text, Qt::CaseInsensitive))
            continue;
        out.append(node.id);
        if (out.size() == skillsKept)
            break;
    }
    return out;
}

QString ExplorerSearch::path(const QString &text)
{
    // One whole value: a "&", "#" or "+" in the text never adds to or cuts the query.
    return u"webapi/memory/search?q="_s + queryValue(text);
}

QString ExplorerSearch::placeholder()
{
    return L::t(u"חפש צומת"_s, u"Find a node"_s, u"Найти узел"_s);
}

QString ExplorerSearch::clearLabel()
{
    return L::t(u"נקה חיפוש"_s, u"Clear search"_s, u"Очистить поиск"_s);
}

QString ExplorerSearch::failureText()
{
    return L::t(
        u"החיפוש לא זמין כרגע."_s, u"Search is unavailable right now."_s, u"Поиск сейчас недоступен."_s);
}

QString ExplorerSearch::emptyText()
{
    return L::t(u"אין צמתים תואמים"_s, u"No matching nodes"_s, u"Совпадений нет"_s);
}
