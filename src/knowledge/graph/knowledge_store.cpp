#include "knowledge/graph/knowledge_store.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <optional>

#include "core/lang.h"
#include "net/api.h"
#include "net/query_value.h"

using namespace Qt::StringLiterals;

namespace {

// The graph of `source`; the skills graph is a member of the skills overview.
QCoro::Task<KnowledgeMap> fetchGraph(KnowledgeSource source, QString focus)
{
    const QString path = KnowledgeStore::path(source, focus);
    if (source == KnowledgeSource::Skills) {
        const API::Typed<KnowledgeEnvelope> page = co_await API::page<KnowledgeEnvelope>(path);
        co_return page.value->graph;
    }
    const API::Typed<KnowledgeMap> page = co_await API::page<KnowledgeMap>(path);
    co_return *page.value;
}

KnowledgeStore::Layout &testLayout()
{
    static KnowledgeStore::Layout layout;
    return layout;
}

} // namespace

void KnowledgeStore::setLayoutForTesting(Layout layout)
{
    testLayout() = std::move(layout);
}

KnowledgeStore::KnowledgeStore(KnowledgeSource source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{ }

KnowledgeStore::~KnowledgeStore() = default;

QString KnowledgeStore::path(KnowledgeSource source, const QString &focus)
{
    if (source == KnowledgeSource::Skills)
        return u"webapi/skills/overview"_s;
    // The label goes in as one whole value: a "&" or "#" in it never adds to the query.
    const QString query = focus.isEmpty() ? QString() : u"label="_s + queryValue(focus);
    return u"webapi/memory/map?"_s + query;
}

QString KnowledgeStore::failureText()
{
    return L::t(u"לא ניתן לטעון את הגרף. אפשר לנסות שוב."_s,
        u"The graph could not be loaded. You can try again."_s,
        u"Не удалось загрузить граф. Можно попробовать ещё раз."_s);
}

void KnowledgeStore::start()
{
    if (m_started)
        return;
    m_started = true;
    // load() catches everything itself; the connection only keeps the task alive.
    QCoro::connect(load(QString()), this, [] {});
}

QCoro::Task<> KnowledgeStore::load(QString focus, std::stop_token stop)
{
    QPointer self(this);
    const NewestStamp::Ticket ticket = m_loads.next();
    m_loading = true;
    m_failure.clear();
    Q_EMIT changed();

    std::optional<KnowledgeMap> fetched;
    bool silent = false;
    try {
        fetched = co_await fetchGraph(m_source, focus);
    } catch (...) {
        // A cancelled request says nothing; every other cause, a missing sign-in too, reads the
        // store's one text.
        silent = API::cancelled(std::current_exception());
    }
    if (!self || !self->m_loads.isNewest(ticket))
        co_return; // gone, or a newer load decides everything from here on
    if (!fetched || stop.stop_requested()) {
        // A stopped caller or a cancelled request is silence, not a failure.
        if (!silent && !stop.stop_requested())
            self->m_failure = failureText();
        self->m_loading = false;
        Q_EMIT self->changed();
        co_return;
    }

    // Thousands of nodes take a while to lay out: on a worker, with its own copy of the map.
    QFuture<KnowledgeGeometry::Positions> laying = testLayout()
        ? QtConcurrent::run(testLayout(), *fetched)
        : QtConcurrent::run(&KnowledgeGeometry::layout, *fetched);
    KnowledgeGeometry::Positions positions = co_await laying;
    if (!self || !self->m_loads.isNewest(ticket))
        co_return;
    if (!stop.stop_requested()) {
        // Map, positions and focus change together, so no view draws a map without positions.
        self->m_map = std::move(*fetched);
        self->m_positions = std::move(positions);
        self->m_focus = focus;
    }
    self->m_loading = false;
    Q_EMIT self->changed();
}
