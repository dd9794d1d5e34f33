#include "connect/automations/automation_writes.h"

#include <QJsonArray>

#include <optional>
#include <stdexcept>

#include "net/api.h"
#include "net/path_segment.h"

using namespace Qt::StringLiterals;

namespace {

const QString prefix = u"webapi/automations"_s;

// An id that cannot be one path segment ("." or ".."): nothing is sent, and the Act reports it
// as an unreachable server, since no answer could be had.
class RefusedId : public std::runtime_error
{
public:
    RefusedId()
        : std::runtime_error("id is not a path segment")
    { }
};

// The path with the id as exactly one segment between the fixed parts, so an id holding "/",
// "?" or ".." never reaches another record; none when the id cannot be a segment.
std::optional<QString> pathOf(const QString &head, const QString &id, const QString &tail = {})
{
    const std::optional<QString> segment = pathSegment(id);
    if (!segment)
        return std::nullopt;
    return head + u'/' + *segment + tail;
}

// One write: a function of its own rather than a capturing coroutine lambda, so what it needs
// lives in its frame. The reload belongs to the page: it runs only while the page's Act lives.
QCoro::Task<> send(QByteArray method, std::optional<QString> path, QJsonObject body, QPointer<Act> act,
    AutomationWrites::Reload reload)
{
    if (!path)
        throw RefusedId();
    // The reply's content is not used: any successful answer means the write took.
    if (method == "DELETE")
        co_await API::remove(*path);
    else
        co_await API::post(*path, body);
    if (!act || !reload)
        co_return;
    co_await reload();
}

} // namespace

AutomationWrites::AutomationWrites(Act *act, Reload reload)
    : m_act(act)
    , m_reload(std::move(reload))
{ }

void AutomationWrites::run(const QString &id)
{
    if (!m_act)
        return;
    const std::optional<QString> path = pathOf(prefix, id, u"/run"_s);
    m_act->run(id,
        [path, act = m_act, reload = m_reload] { return send("POST", path, QJsonObject(), act, reload); });
}

void AutomationWrites::setEnabled(const QString &id, bool enabled)
{
    if (!m_act)
        return;
    const std::optional<QString> path = pathOf(prefix + u"/system"_s, id, u"/enabled"_s);
    QJsonObject body;
    body.insert(u"enabled"_s, enabled);
    m_act->run(u"en-"_s + id,
        [path, body, act = m_act, reload = m_reload] { return send("POST", path, body, act, reload); });
}

void AutomationWrites::remove(const AutomationDoomed &doomed)
{
    if (!m_act)
        return;
    const std::optional<QString> path = pathOf(doomed.system ? prefix + u"/system"_s : prefix, doomed.id);
    m_act->run(u"del-"_s + doomed.id,
        [path, act = m_act, reload = m_reload] { return send("DELETE", path, QJsonObject(), act, reload); });
}

void AutomationWrites::create(const AutomationsFeed::Recommendation &rec)
{
    if (!m_act)
        return;
    const QJsonObject body = createBody(rec);
    m_act->run(
        rec.id, [body, act = m_act, reload = m_reload] { return send("POST", prefix, body, act, reload); });
}

QJsonObject AutomationWrites::createBody(const AutomationsFeed::Recommendation &rec)
{
    QJsonArray apps;
    for (const AutomationsFeed::App &app : rec.apps) {
        QJsonObject item;
        item.insert(u"slug"_s, app.slug);
        item.insert(u"name"_s, app.name);
        apps.append(item);
    }
    QJsonObject body;
    body.insert(u"apps"_s, apps);
    body.insert(u"title"_s, rec.title);
    body.insert(u"description"_s, rec.description.value_or(QString()));
    body.insert(u"trigger"_s, rec.trigger.value_or(QString()));
    body.insert(u"action"_s, rec.action.value_or(QString()));
    body.insert(u"schedule"_s, u"manual"_s);
    body.insert(u"rec_id"_s, rec.id);
    body.insert(u"rec_impact"_s, rec.impact.value_or(QString()));
    return body;
}
