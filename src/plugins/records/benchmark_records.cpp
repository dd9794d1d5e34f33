/*
 * Turns the JSON of the benchmark reply into plain value records, from the payload down to the
 * goals, days and failures of each benchmark. Each decode() reads one object and fills its struct
 * by position, so the reads must follow the order of the fields in the header. Two neighbours of
 * one type, swapped by mistake, still compile and land under each other's names.
 */
#include "plugins/records/benchmark_records.h"

#include "core/numbers.h"

using namespace Qt::StringLiterals;

// Serves three places: the week and the steps of a benchmark, and the week of a goal.
BenchmarkStats BenchmarkStats::decode(const Json &json)
{
    Fields<BenchmarkStats> f(json);
    return {f.opt<qint64>(u"attempts"_s), f.opt<qint64>(u"ok"_s), f.opt<qint64>(u"failed"_s),
        f.opt<double>(u"success_rate"_s), f.opt<double>(u"failure_rate"_s), f.opt<double>(u"median_s"_s),
        f.opt<double>(u"p90_s"_s), f.opt<qint64>(u"timed"_s), f.opt<qint64>(u"priced"_s),
        f.opt<double>(u"api_usd"_s), f.opt<double>(u"max_usd"_s), f.opt<double>(u"api_per_result"_s),
        f.opt<double>(u"max_per_result"_s)};
}

Benchmark::ModelRow Benchmark::ModelRow::decode(const Json &json)
{
    Fields<ModelRow> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"label"_s), f.opt<qint64>(u"attempts"_s),
        f.opt<double>(u"success_rate"_s), f.opt<double>(u"median_s"_s), f.opt<double>(u"api_per_result"_s),
        f.opt<double>(u"max_per_result"_s)};
}

// Reads fewer figures of its own than BenchmarkStats: failed, failure_rate, priced, api_usd and
// max_usd come only inside week.
Benchmark::Goal Benchmark::Goal::decode(const Json &json)
{
    Fields<Goal> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"label"_s), f.opt<QString>(u"level"_s),
        f.opt<qint64>(u"attempts"_s), f.opt<qint64>(u"ok"_s), f.opt<double>(u"success_rate"_s),
        f.opt<double>(u"median_s"_s), f.opt<double>(u"p90_s"_s), f.opt<qint64>(u"timed"_s),
        f.opt<double>(u"api_per_result"_s), f.opt<double>(u"max_per_result"_s),
        f.opt<BenchmarkStats>(u"week"_s), f.opt<QList<ModelRow>>(u"models"_s)};
}

Benchmark::Day Benchmark::Day::decode(const Json &json)
{
    Fields<Day> f(json);
    return {f.req<QString>(u"day"_s), f.opt<qint64>(u"attempts"_s), f.opt<double>(u"success_rate"_s),
        f.opt<double>(u"median_s"_s)};
}

// No field is required here, so id() has to fill in for an absent time, goal or reason.
Benchmark::Failure Benchmark::Failure::decode(const Json &json)
{
    Fields<Failure> f(json);
    return {f.opt<double>(u"at"_s), f.opt<QString>(u"goal"_s), f.opt<QString>(u"model"_s),
        f.opt<QString>(u"why"_s), f.opt<QString>(u"detail"_s)};
}

// An absent part keeps its hyphen: time 812, no goal and the reason timeout give "812.0--timeout".
// Model and detail stay out, so failures that differ only there share an id.
QString Benchmark::Failure::id() const
{
    return Numbers::shortestDouble(at.value_or(0)) + u'-' + goal.value_or(QString()) + u'-'
        + why.value_or(QString());
}

// The thirteen figures from attempts to max_per_result follow the order of BenchmarkStats but lie
// flat in the benchmark's own object, so a change to that set has to be made in both decoders.
Benchmark Benchmark::decode(const Json &json)
{
    Fields<Benchmark> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"icon"_s), f.opt<QString>(u"title"_s),
        f.opt<QString>(u"what"_s), f.opt<QString>(u"level"_s), f.opt<qint64>(u"attempts"_s),
        f.opt<qint64>(u"ok"_s), f.opt<qint64>(u"failed"_s), f.opt<double>(u"success_rate"_s),
        f.opt<double>(u"failure_rate"_s), f.opt<double>(u"median_s"_s), f.opt<double>(u"p90_s"_s),
        f.opt<qint64>(u"timed"_s), f.opt<qint64>(u"priced"_s), f.opt<double>(u"api_usd"_s),
        f.opt<double>(u"max_usd"_s), f.opt<double>(u"api_per_result"_s), f.opt<double>(u"max_per_result"_s),
        f.opt<BenchmarkStats>(u"week"_s), f.opt<BenchmarkStats>(u"steps"_s), f.opt<QList<Goal>>(u"goals"_s),
        f.opt<QList<Day>>(u"daily"_s), f.opt<QList<Failure>>(u"failures"_s)};
}

// An absent benchmarks list stays apart from an empty one.
BenchmarkPayload BenchmarkPayload::decode(const Json &json)
{
    Fields<BenchmarkPayload> f(json);
    return {f.opt<QString>(u"title"_s), f.opt<QString>(u"summary"_s), f.opt<double>(u"generated_at"_s),
        f.opt<QList<Benchmark>>(u"benchmarks"_s)};
}
