/*
 * Turns the JSON reply of the alerts page into the AlertsPayload tree: the top decode() reads each
 * part by its key, with the nested records as the types asked for. Each record is built by
 * position, so the order of the lines must match the order of the members in the header. Two
 * neighbours of one type, such as `hours_from` and `hours_to`, would swap without a compile error.
 */
#include "system/alerts/alerts_record.h"

using namespace Qt::StringLiterals;

AlertsPayload::Push AlertsPayload::Push::decode(const Json &json)
{
    Fields<Push> f(json);
    return {f.lax<bool>(u"configured"_s), f.lax<QString>(u"reason"_s), f.lax<qint64>(u"devices"_s)};
}

AlertsPayload::InboxTeam AlertsPayload::InboxTeam::decode(const Json &json)
{
    Fields<InboxTeam> f(json);
    return {
        f.lax<bool>(u"connected"_s),
        f.lax<bool>(u"enabled"_s),
        f.lax<bool>(u"ready"_s),
        f.lax<QString>(u"account"_s),
        f.lax<QString>(u"group"_s),
    };
}

AlertsPayload::Case AlertsPayload::Case::decode(const Json &json)
{
    Fields<Case> f(json);
    return {f.lax<QString>(u"id"_s), f.lax<QString>(u"text"_s)};
}

AlertsPayload::Config AlertsPayload::Config::decode(const Json &json)
{
    Fields<Config> f(json);
    // An object with only `enabled` yields hours 0 and 0 and a delay of 0, not the 8, 22 and 20 of
    // the member defaults, since every member is passed a value here. `triggers` and `cases` stay
    // optional, so a missing one can be told from an empty one.
    return {
        f.lax<bool>(u"enabled"_s),
        f.lax<QString>(u"phone"_s),
        f.lax<qint64>(u"hours_from"_s),
        f.lax<qint64>(u"hours_to"_s),
        f.lax<bool>(u"inbox"_s),
        f.lax<qint64>(u"inbox_delay"_s),
        f.opt<QMap<QString, bool>>(u"triggers"_s),
        f.opt<QList<Case>>(u"cases"_s),
    };
}

AlertsPayload::Hook AlertsPayload::Hook::decode(const Json &json)
{
    Fields<Hook> f(json);
    return {f.lax<QString>(u"url"_s), f.lax<QString>(u"token"_s)};
}

AlertsPayload::Alert AlertsPayload::Alert::decode(const Json &json)
{
    Fields<Alert> f(json);
    return {
        f.req<qint64>(u"id"_s),
        f.lax<QString>(u"source"_s),
        f.lax<QString>(u"title"_s),
        f.lax<QString>(u"situation"_s),
        f.lax<double>(u"created"_s),
        f.lax<QString>(u"status"_s),
        f.lax<QString>(u"status_text"_s),
        f.lax<QString>(u"reason"_s),
        f.lax<qint64>(u"attempts"_s),
    };
}

AlertsPayload AlertsPayload::decode(const Json &json)
{
    Fields<AlertsPayload> f(json);
    return {
        f.opt<Push>(u"push"_s),
        f.opt<InboxTeam>(u"inbox_team"_s),
        f.opt<Config>(u"config"_s),
        f.opt<Hook>(u"hook"_s),
        f.lax<bool>(u"in_hours"_s),
        f.lax<bool>(u"calling"_s),
        f.lax<qint64>(u"voice_minutes"_s),
        f.lax<double>(u"last_tick"_s),
        f.lax<QString>(u"inbox_error"_s),
        f.lax<QString>(u"sources_error"_s),
        f.lax<QList<Alert>>(u"alerts"_s),
    };
}
