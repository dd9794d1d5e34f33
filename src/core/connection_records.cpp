/*
 * Reads connections and machines from the service's JSON; only the ids and the device list are
 * required, and other fields fall back or stay absent.
 */
#include "connection_records.h"

using namespace Qt::StringLiterals;

Connection Connection::decode(const Json &json)
{
    Fields<Connection> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"name"_s), f.opt<QString>(u"app"_s),
        f.opt<QString>(u"toolkit"_s), f.opt<QString>(u"logo"_s), f.lax<QString>(u"status"_s)};
}

Machine Machine::decode(const Json &json)
{
    Fields<Machine> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"label"_s), f.lax<QString>(u"os"_s),
        f.opt<QString>(u"role"_s), f.lax<bool>(u"online"_s), f.lax<bool>(u"enrolled"_s),
        f.opt<double>(u"last_seen"_s)};
}

FleetFeed FleetFeed::decode(const Json &json)
{
    Fields<FleetFeed> f(json);
    // One machine that fails to decode fails the whole feed.
    return {f.req<QList<Machine>>(u"devices"_s)};
}
