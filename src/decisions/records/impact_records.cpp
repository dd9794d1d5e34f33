/*
 * Decodes the two sizes of impact record: the full one with its places, figures and log, and the
 * brief one for list rows. Each returned list follows the declaration order of its struct, since
 * values are matched by position and the key names play no part in that. The two are separate
 * types with separate decoders, so a key they share has to be changed in both.
 */
#include "decisions/records/impact_records.h"

using namespace Qt::StringLiterals;

RuxImpact::Affect RuxImpact::Affect::decode(const Json &json)
{
    Fields<Affect> f(json);
    // The four strings from "schedule" to "next_run_at" would swap without a compile error, so
    // check them against the struct when adding a key.
    return {f.req<QString>(u"kind"_s), f.req<QString>(u"id"_s), f.opt<QString>(u"title"_s),
        f.opt<QString>(u"how"_s), f.opt<bool>(u"enabled"_s), f.opt<QString>(u"schedule"_s),
        f.opt<QString>(u"last_run_at"_s), f.opt<QString>(u"last_status"_s), f.opt<QString>(u"next_run_at"_s),
        f.opt<qint64>(u"failures"_s), f.opt<QStringList>(u"via"_s), f.opt<QString>(u"source"_s)};
}

RuxImpact::Day RuxImpact::Day::decode(const Json &json)
{
    Fields<Day> f(json);
    return {f.req<QString>(u"day"_s), f.req<qint64>(u"decisions"_s)};
}

RuxImpact::Metrics RuxImpact::Metrics::decode(const Json &json)
{
    Fields<Metrics> f(json);
    // An absent figure stays empty and does not become 0, so "no data" and "none" remain distinct
    // for the reader of the record.
    return {f.opt<qint64>(u"live_decisions"_s), f.opt<qint64>(u"last_24h"_s), f.opt<qint64>(u"last_7d"_s),
        f.opt<QList<Day>>(u"per_day"_s), f.opt<double>(u"latency_median_s"_s),
        f.opt<double>(u"latency_p90_s"_s), f.opt<qint64>(u"latency_samples"_s),
        f.opt<double>(u"cost_per_decision_usd"_s), f.opt<qint64>(u"verified"_s),
        f.opt<qint64>(u"verified_right"_s), f.opt<double>(u"verified_accuracy"_s),
        f.opt<double>(u"baseline_holdout"_s), f.opt<double>(u"best_holdout"_s),
        f.opt<double>(u"quality_gain"_s), f.opt<QString>(u"last_live_at"_s)};
}

RuxImpact::Entry RuxImpact::Entry::decode(const Json &json)
{
    Fields<Entry> f(json);
    // Nothing is required here, so an entry without even an id is kept and still takes its place
    // in the log.
    return {f.opt<QString>(u"at"_s), f.opt<QString>(u"id"_s), f.opt<QString>(u"caller"_s),
        f.opt<QString>(u"choice"_s), f.opt<LoopVersion>(u"version"_s), f.opt<double>(u"latency_s"_s),
        f.opt<QString>(u"outcome"_s)};
}

RuxImpact RuxImpact::decode(const Json &json)
{
    Fields<RuxImpact> f(json);
    return {f.opt<bool>(u"live"_s), f.opt<QString>(u"note"_s), f.opt<RuxConnection>(u"connection"_s),
        f.req<QList<Affect>>(u"affects"_s), f.opt<qint64>(u"automations_on"_s), f.opt<Metrics>(u"metrics"_s),
        f.req<QList<Entry>>(u"log"_s)};
}

RuxImpactBrief RuxImpactBrief::decode(const Json &json)
{
    Fields<RuxImpactBrief> f(json);
    // "last_7d" and "latency_median_s" sit at the top level here, while the full record has them
    // inside "metrics".
    return {f.opt<bool>(u"live"_s), f.opt<QString>(u"note"_s), f.opt<RuxConnection>(u"connection"_s),
        f.opt<qint64>(u"automations_on"_s), f.opt<QStringList>(u"touches"_s), f.opt<qint64>(u"last_7d"_s),
        f.opt<double>(u"latency_median_s"_s)};
}
