#include "knowledge/skills/skill_shelf.h"

#include <QHashFunctions>
#include <QPointer>

#include <optional>

#include "core/clock.h"
#include "net/api.h"
#include "net/query_value.h"

using namespace Qt::StringLiterals;

namespace {

// The service matches the search text byte for byte as it decodes it, so everything but ASCII
// letters and digits goes as UTF-8 escapes ("-" too, which a generic encoder would keep).
QString searchValue(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding({}, "-._~"));
}

} // namespace

SkillRow SkillRow::decode(const Json &json)
{
    Fields<SkillRow> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"summary"_s),
        f.lax<qint64>(u"reuse"_s), f.lax<qint64>(u"reflections"_s), f.lax<qint64>(u"wins"_s),
        f.lax<qint64>(u"strikes"_s), f.lax<bool>(u"demoted"_s), f.lax<QString>(u"created"_s),
        f.lax<QString>(u"updated"_s), f.lax<QString>(u"pattern"_s), f.lax<bool>(u"injectable"_s),
        f.lax<qint64>(u"steps"_s)};
}

size_t qHash(const SkillRow &row, size_t seed)
{
    return qHashMulti(seed, row.id, row.title, row.summary, row.reuse, row.reflections, row.wins, row.strikes,
        row.demoted, row.created, row.updated, row.pattern, row.injectable, row.steps);
}

Shelf::Page Shelf::Page::decode(const Json &json)
{
    Fields<Page> f(json);
    return {f.lax<qint64>(u"total"_s), f.lax<qint64>(u"offset"_s), f.lax<QList<SkillRow>>(u"items"_s)};
}

Shelf::Shelf(QObject *parent)
    : QObject(parent)
{ }

void Shelf::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT changed();
    reloadSoon();
}

void Shelf::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT changed();
    reloadSoon();
}

void Shelf::setSort(const QString &sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    Q_EMIT changed();
    reloadSoon();
}

QString Shelf::path(qint64 offset) const
{
    // Sort and status come from the browser's fixed choices and reach the service as they are;
    // escaping them where the wire needs it keeps the query all-encoded, so the search text's
    // escapes are never escaped a second time.
    QString path = u"webapi/skills/list?limit="_s + QString::number(size) + u"&offset="_s
        + QString::number(offset) + u"&sort="_s + queryValue(m_sort);
    if (!m_status.isEmpty())
        path += u"&status="_s + queryValue(m_status);
    const QString text = m_query.trimmed();
    if (!text.isEmpty())
        path += u"&q="_s + searchValue(text);
    return path;
}

QCoro::Task<> Shelf::load(bool append)
{
    QPointer self(this);
    const NewestStamp::Ticket ticket = append ? m_loads.current() : m_loads.next();
    const QString target = path(append ? m_rows.size() : 0);
    if (!m_loading) {
        m_loading = true;
        Q_EMIT changed();
    }
    std::optional<Page> page;
    std::optional<QString> failure; // none: say nothing
    try {
        const API::Typed<Page> fetched = co_await API::page<Page>(target);
        page = *fetched.value;
    } catch (...) {
        failure = Say::failure(std::current_exception());
    }
    if (!self || !m_loads.isNewest(ticket))
        co_return; // overtaken by a fresh load, or cancelled
    if (page) {
        receive(*page, append);
    } else {
        if (failure)
            m_failure = *failure;
        m_loading = false;
    }
    Q_EMIT changed();
}

bool Shelf::receive(const Page &page, bool append)
{
    m_loading = false;
    // Counted now, not when the request left: another append may have landed meanwhile.
    if (append && page.offset != m_rows.size())
        return false;
    if (append)
        m_rows.append(page.items);
    else
        m_rows = page.items;
    m_total = page.total;
    m_failure.clear();
    return true;
}

void Shelf::reloadSoon()
{
    QCoro::connect(reloadAfterPause(m_pauses.next()), this, [] {});
}

QCoro::Task<> Shelf::reloadAfterPause(NewestStamp::Ticket ticket)
{
    QPointer self(this);
    co_await Clock::shared().sleep(pause);
    // A later edit or a cancel meanwhile: that one decides.
    if (!self || !m_pauses.isNewest(ticket))
        co_return;
    co_await load(false);
}

void Shelf::cancel()
{
    m_pauses.drop();
    m_loads.drop();
    if (m_loading) {
        m_loading = false;
        Q_EMIT changed();
    }
}
