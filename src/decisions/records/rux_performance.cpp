/*
 * Builds the weekly performance tree from JSON, with one decode for each nested record and the
 * outermost one reading them as typed fields. The returns fill aggregates by position, so the keys
 * must follow the order of the declared fields; two swapped keys of the same type would still
 * compile and put their values in the wrong members.
 */
#include "decisions/records/rux_performance.h"

using namespace Qt::StringLiterals;

RuxPerformance::Purpose RuxPerformance::Purpose::decode(const Json &json)
{
    Fields<Purpose> f(json);
    return {f.opt<QString>(u"what_for"_s), f.opt<QString>(u"system_effect"_s),
        f.opt<QString>(u"performance_effect"_s), f.opt<QString>(u"by"_s), f.opt<QString>(u"at"_s)};
}

RuxPerformance::Point RuxPerformance::Point::decode(const Json &json)
{
    Fields<Point> f(json);
    return {f.req<QString>(u"day"_s), f.req<double>(u"value"_s)};
}

RuxPerformance::KPI RuxPerformance::KPI::decode(const Json &json)
{
    Fields<KPI> f(json);
    // Only the id is required: a figure without prev or delta still decodes, and an absent number
    // stays distinct from 0.
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"label"_s), f.opt<QString>(u"hint"_s),
        f.opt<QString>(u"good"_s), f.opt<QString>(u"unit"_s), f.opt<double>(u"value"_s),
        f.opt<double>(u"prev"_s), f.opt<double>(u"delta"_s), f.opt<QList<Point>>(u"series"_s),
        f.opt<QString>(u"insight"_s), f.opt<QString>(u"insight_was"_s), f.opt<QString>(u"insight_at"_s),
        f.opt<qint64>(u"of"_s), f.opt<qint64>(u"verified"_s)};
}

RuxPerformance::Mix RuxPerformance::Mix::decode(const Json &json)
{
    Fields<Mix> f(json);
    return {f.req<QString>(u"label"_s), f.req<qint64>(u"count"_s), f.req<double>(u"share"_s)};
}

RuxPerformance::Insights::Earlier RuxPerformance::Insights::Earlier::decode(const Json &json)
{
    Fields<Earlier> f(json);
    // Both keys may be absent, and entries without a week all share the identity "".
    return {f.opt<QString>(u"week"_s), f.opt<QString>(u"summary"_s)};
}

RuxPerformance::Insights RuxPerformance::Insights::decode(const Json &json)
{
    Fields<Insights> f(json);
    return {f.opt<QString>(u"week"_s), f.opt<QString>(u"at"_s), f.opt<QString>(u"model"_s),
        f.opt<QString>(u"summary"_s), f.opt<QList<Earlier>>(u"earlier"_s)};
}

RuxPerformance RuxPerformance::decode(const Json &json)
{
    Fields<RuxPerformance> f(json);
    return {f.opt<Purpose>(u"purpose"_s), f.opt<QList<KPI>>(u"kpis"_s), f.opt<QList<Mix>>(u"mix"_s),
        f.opt<Insights>(u"insights"_s), f.opt<QString>(u"next_at"_s)};
}
