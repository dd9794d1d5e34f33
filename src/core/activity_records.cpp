#include "activity_records.h"

using namespace Qt::StringLiterals;

LiveLane LiveLane::decode(const Json &json)
{
    Fields<LiveLane> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"label"_s), f.lax<QString>(u"text"_s),
        f.opt<qint64>(u"after"_s), f.opt<qint64>(u"attempt"_s)};
}

ActivityUpdate::Tool ActivityUpdate::Tool::decode(const Json &json)
{
    Fields<Tool> f(json);
    return {f.req<QString>(u"name"_s), f.req<QString>(u"summary"_s), f.req<QString>(u"status"_s)};
}

ActivityUpdate ActivityUpdate::decode(const Json &json)
{
    Fields<ActivityUpdate> f(json);
    return {f.req<qint64>(u"seq"_s), f.req<QString>(u"id"_s), f.req<QString>(u"label"_s),
        f.req<QString>(u"text"_s), f.req<qint64>(u"after"_s), f.opt<qint64>(u"attempt"_s),
        f.req<bool>(u"finished"_s), f.opt<QString>(u"outcome"_s), f.opt<Tool>(u"tool"_s)};
}

TaskActivityState TaskActivityState::decode(const Json &json)
{
    Fields<TaskActivityState> f(json);
    return {f.req<QString>(u"run_id"_s), f.req<QString>(u"status"_s), f.opt<qint64>(u"attempt"_s)};
}

MessagesFeed MessagesFeed::decode(const Json &json)
{
    Fields<MessagesFeed> f(json);
    return {f.lax<bool>(u"ok"_s), f.opt<QString>(u"conversation_id"_s), f.opt<qint64>(u"project_id"_s),
        f.lax<QList<ChatMessage>>(u"messages"_s), f.lax<qint64>(u"cursor"_s), f.opt<bool>(u"has_more"_s),
        f.opt<QMap<QString, TaskActivityState>>(u"task_states"_s), f.opt<QList<LiveLane>>(u"live"_s),
        f.opt<QList<LiveLane>>(u"runs"_s), f.opt<QList<ActivityUpdate>>(u"activity"_s),
        f.opt<qint64>(u"activity_cursor"_s), f.opt<bool>(u"activity_has_more"_s)};
}
