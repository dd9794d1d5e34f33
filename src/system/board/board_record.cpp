/*
 * Decodes the agents board reply into plain records and answers small questions about them.
 * AgentsBoardData::decode reads the outer object; its lists and counts are typed as records, so
 * each record's own decode handles its part of the JSON. No state is shared: a decode builds a
 * Fields reader over its Json and returns a finished value. The lookups then work on the decoded
 * lists.
 */
#include "system/board/board_record.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

BoardSub BoardSub::decode(const Json &json)
{
    Fields<BoardSub> f(json);
    // The values fill the struct by position, so their order must match the member order in the
    // header; two swapped strings would still compile. The same holds for every decode below.
    return {
        f.req<QString>(u"id"_s),
        f.req<QString>(u"type"_s),
        f.req<QString>(u"description"_s),
        f.opt<QString>(u"model"_s),
        f.req<QString>(u"state"_s),
        f.opt<QString>(u"doing"_s),
    };
}

BoardAgent BoardAgent::decode(const Json &json)
{
    Fields<BoardAgent> f(json);
    return {
        f.req<QString>(u"id"_s),
        f.req<QString>(u"kind"_s),
        f.opt<qint64>(u"task_id"_s),
        f.req<QString>(u"title"_s),
        f.req<QString>(u"status"_s),
        f.req<bool>(u"live"_s),
        f.opt<double>(u"elapsed_s"_s),
        f.opt<QString>(u"resource"_s),
        f.opt<QString>(u"engine"_s),
        f.opt<QString>(u"who_name"_s),
        f.req<QList<BoardSub>>(u"subagents"_s),
    };
}

QString BoardAgent::handle() const
{
    // Tests presence, not value: task 0 gives "#0", and task 57 gives "#57" even when a name is
    // set.
    if (taskId)
        return u'#' + QString::number(*taskId);
    if (whoName && !whoName->isEmpty())
        return *whoName;
    return L::t(u"מפתח"_s, u"Developer"_s, u"Разработчик"_s);
}

int BoardAgent::working() const
{
    return int(std::count_if(
        subagents.cbegin(), subagents.cend(), [](const BoardSub &sub) { return sub.state == u"working"; }));
}

BoardNote BoardNote::decode(const Json &json)
{
    Fields<BoardNote> f(json);
    return {
        f.req<QString>(u"id"_s),
        f.req<double>(u"ts"_s),
        f.req<QString>(u"from"_s),
        f.req<QString>(u"to"_s),
        f.req<QString>(u"kind"_s),
        f.req<QString>(u"text"_s),
    };
}

BoardLink BoardLink::decode(const Json &json)
{
    Fields<BoardLink> f(json);
    return {f.req<QString>(u"a"_s), f.req<QString>(u"b"_s), f.req<QStringList>(u"reasons"_s)};
}

AgentsBoardData::Counts AgentsBoardData::Counts::decode(const Json &json)
{
    Fields<Counts> f(json);
    return {
        f.req<qint64>(u"working"_s),
        f.req<qint64>(u"subagents_working"_s),
        f.req<qint64>(u"notes_today"_s),
    };
}

AgentsBoardData AgentsBoardData::decode(const Json &json)
{
    Fields<AgentsBoardData> f(json);
    return {
        f.req<double>(u"at"_s),
        f.req<QList<BoardAgent>>(u"agents"_s),
        f.req<QList<BoardNote>>(u"notes"_s),
        f.req<QList<BoardLink>>(u"links"_s),
        f.req<Counts>(u"counts"_s),
        f.req<QStringList>(u"kinds"_s),
        f.opt<QList<BoardTopic>>(u"topics"_s),
        f.opt<QStringList>(u"categories"_s),
        f.opt<BoardCurator>(u"curator"_s),
    };
}

const BoardAgent *AgentsBoardData::agent(const QString &id) const
{
    // A linear scan; with duplicate ids the first agent wins. The pointer refers into `agents`, so
    // it must not outlive a change to that list.
    for (const BoardAgent &one : agents) {
        if (one.id == id)
            return &one;
    }
    return nullptr;
}

QString AgentsBoardData::handle(const QString &id) const
{
    const BoardAgent *found = agent(id);
    return found ? found->handle() : id;
}
