/*
 * Turns the service's JSON into the forum's records. Each decode wraps its object in Fields, reads
 * the keys one by one and returns a filled aggregate; a thread and a curator decode their nested
 * records the same way.
 */
#include "system/board/forum_record.h"

using namespace Qt::StringLiterals;

// Values reach the members by position, not by name, so this order must follow the struct's
// declaration. Swapping two neighbours of one type, such as replies and votes, would still compile
// and mix up the numbers.
BoardTopic BoardTopic::decode(const Json &json)
{
    Fields<BoardTopic> f(json);
    return {
        f.req<qint64>(u"id"_s),
        f.req<QString>(u"category"_s),
        f.req<QString>(u"title"_s),
        f.req<QString>(u"by"_s),
        f.req<double>(u"created_at"_s),
        f.req<double>(u"last_at"_s),
        f.req<qint64>(u"replies"_s),
        f.req<qint64>(u"votes"_s),
        f.req<bool>(u"voted"_s),
        f.req<qint64>(u"views"_s),
        f.req<bool>(u"pinned"_s),
        f.req<QString>(u"excerpt"_s),
        f.req<double>(u"hot"_s),
        f.req<double>(u"top"_s),
    };
}

BoardPost BoardPost::decode(const Json &json)
{
    Fields<BoardPost> f(json);
    return {
        f.req<QString>(u"id"_s),
        f.req<double>(u"ts"_s),
        f.req<QString>(u"from"_s),
        f.req<QString>(u"text"_s),
        f.opt<bool>(u"opening"_s),
    };
}

BoardCurator::Opened BoardCurator::Opened::decode(const Json &json)
{
    Fields<Opened> f(json);
    return {f.req<qint64>(u"id"_s), f.req<QString>(u"title"_s)};
}

// Only the state is required. The other keys stay unset when absent, so their readers need a
// fallback, as the forum tab has for the error text.
BoardCurator BoardCurator::decode(const Json &json)
{
    Fields<BoardCurator> f(json);
    return {
        f.req<QString>(u"state"_s),
        f.opt<QList<Opened>>(u"opened"_s),
        f.opt<QString>(u"error"_s),
        f.opt<double>(u"finished_at"_s),
    };
}

TopicThread TopicThread::decode(const Json &json)
{
    Fields<TopicThread> f(json);
    return {f.req<BoardTopic>(u"topic"_s), f.req<QList<BoardPost>>(u"posts"_s)};
}
