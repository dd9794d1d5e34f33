/*
 * Turns JSON into the meter, procedure and model system records, either by reading named keys
 * through Fields or by storing the object as it is. Records read by key are filled by position, so
 * the order of the values must follow the order of the struct's members.
 */
#include "plugins/meter_records.h"

using namespace Qt::StringLiterals;

MeterSummary::Agent MeterSummary::Agent::decode(const Json &json)
{
    Fields<Agent> f(json);
    return {f.req<QString>(u"agent"_s), f.opt<qint64>(u"tokens"_s), f.opt<double>(u"share"_s)};
}

MeterSummary MeterSummary::decode(const Json &json)
{
    Fields<MeterSummary> f(json);
    // Several neighbours here are optional doubles, so swapping two of them would still compile
    // and silently exchange, say, max_usd and median_task_max_usd.
    return {f.opt<qint64>(u"tasks"_s), f.opt<double>(u"cost_usd"_s), f.opt<double>(u"median_task_usd"_s),
        f.opt<double>(u"max_usd"_s), f.opt<double>(u"median_task_max_usd"_s),
        f.opt<double>(u"subagent_share"_s), f.opt<QList<Agent>>(u"agents"_s)};
}

MeterRux MeterRux::decode(const Json &json)
{
    Fields<MeterRux> f(json);
    return {f.opt<qint64>(u"calls"_s), f.opt<double>(u"cost_usd"_s)};
}

MeterTask MeterTask::decode(const Json &json)
{
    // No key is looked at here, so a missing or odd member inside the object goes unnoticed until
    // something reads raw.
    return {json.as<QJsonObject>()};
}

MeterEfficiency MeterEfficiency::decode(const Json &json)
{
    return {json.as<QJsonObject>()};
}

Procedure Procedure::decode(const Json &json)
{
    Fields<Procedure> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"what"_s),
        f.opt<bool>(u"enabled"_s), f.opt<QJsonObject>(u"rux"_s), f.opt<double>(u"checked_at"_s),
        f.opt<QJsonObject>(u"metrics"_s), f.opt<QList<QJsonObject>>(u"recent"_s)};
}

ModelSystems ModelSystems::decode(const Json &json)
{
    Fields<ModelSystems> f(json);
    return {f.req<QList<QJsonObject>>(u"families"_s), f.opt<QStringList>(u"unplaced"_s)};
}
