/*
 * Decodes the token meter, procedure and model system records from JSON, and defines the
 * comparisons and the hash that the header leaves open. Each decode() reads one object through
 * Fields and passes the values to its struct by position; nested records and lists are decoded
 * through their own types. A field added to a struct therefore needs its read at the same place in
 * the list, or every later value shifts by one. Identities are read with req and nearly all
 * figures with opt.
 */
#include "plugins/records/meter_records.h"

#include <QHashFunctions>

#include <algorithm>

#include "core/numbers.h"

using namespace Qt::StringLiterals;

// The agent key is required, so an entry of the agents list without it fails the decoding even
// though the list itself may be absent.
MeterSummary::Agent MeterSummary::Agent::decode(const Json &json)
{
    Fields<Agent> f(json);
    return {f.req<QString>(u"agent"_s), f.opt<qint64>(u"tokens"_s), f.opt<double>(u"share"_s)};
}

MeterSummary::Effort MeterSummary::Effort::decode(const Json &json)
{
    Fields<Effort> f(json);
    return {f.opt<qint64>(u"tasks"_s), f.opt<double>(u"median_usd"_s)};
}

MeterSummary::Picks MeterSummary::Picks::decode(const Json &json)
{
    Fields<Picks> f(json);
    return {f.opt<qint64>(u"picks"_s), f.opt<qint64>(u"changed"_s), f.opt<qint64>(u"fallbacks"_s),
        f.opt<double>(u"cost_usd"_s)};
}

// Seven fractional figures follow each other here, from cost_usd to subagent_share, and the
// compiler can't notice two of them swapped. The keys of by_effort are data, not fixed names,
// hence a map: a new level needs no change here.
MeterSummary MeterSummary::decode(const Json &json)
{
    Fields<MeterSummary> f(json);
    return {f.opt<qint64>(u"tasks"_s), f.opt<qint64>(u"claude_tokens"_s), f.opt<qint64>(u"codex_tokens"_s),
        f.opt<double>(u"cost_usd"_s), f.opt<double>(u"median_task_usd"_s), f.opt<double>(u"max_share"_s),
        f.opt<double>(u"max_usd"_s), f.opt<double>(u"median_task_max_usd"_s),
        f.opt<double>(u"codex_quota_pct"_s), f.opt<double>(u"subagent_share"_s),
        f.opt<QList<Agent>>(u"agents"_s), f.opt<QMap<QString, Effort>>(u"by_effort"_s),
        f.opt<Picks>(u"worker_picks"_s)};
}

MeterRux::System MeterRux::System::decode(const Json &json)
{
    Fields<System> f(json);
    return {f.req<QString>(u"name"_s), f.opt<qint64>(u"calls"_s), f.opt<double>(u"cost_usd"_s),
        f.opt<double>(u"saved_usd"_s)};
}

MeterRux MeterRux::decode(const Json &json)
{
    Fields<MeterRux> f(json);
    return {f.opt<qint64>(u"calls"_s), f.opt<double>(u"cost_usd"_s), f.opt<double>(u"saved_usd"_s),
        f.opt<QList<System>>(u"systems"_s)};
}

// The agents map holds bare token counts by agent key, unlike the list of Agent records in
// MeterSummary, which also carries shares.
MeterTask MeterTask::decode(const Json &json)
{
    Fields<MeterTask> f(json);
    return {f.req<qint64>(u"task_id"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"status"_s),
        f.opt<QString>(u"engine"_s), f.opt<QString>(u"effort"_s), f.opt<double>(u"created_at"_s),
        f.opt<double>(u"cost_usd"_s), f.opt<qint64>(u"claude_tokens"_s), f.opt<qint64>(u"subagent_tokens"_s),
        f.opt<qint64>(u"codex_tokens"_s), f.opt<double>(u"codex_quota_pct"_s),
        f.opt<QMap<QString, qint64>>(u"agents"_s), f.opt<qint64>(u"rux_picks"_s)};
}

MeterEfficiency::Money MeterEfficiency::Money::decode(const Json &json)
{
    Fields<Money> f(json);
    return {f.opt<double>(u"sonnet"_s), f.opt<double>(u"opus"_s), f.opt<double>(u"other"_s)};
}

// Decodes both before and after, so the two sides of the comparison have the same fields. A figure
// missing on one side stays absent there and doesn't become a zero.
MeterEfficiency::Period MeterEfficiency::Period::decode(const Json &json)
{
    Fields<Period> f(json);
    return {f.opt<double>(u"cost_usd"_s), f.opt<Money>(u"usd_by_model"_s),
        f.opt<double>(u"sonnet_saved_usd"_s), f.opt<qint64>(u"tasks"_s), f.opt<qint64>(u"claude_tokens"_s),
        f.opt<qint64>(u"tokens_per_task"_s), f.opt<double>(u"cost_per_task"_s),
        f.opt<double>(u"minutes_per_task"_s), f.opt<double>(u"completion_rate"_s),
        f.opt<qint64>(u"reviewed_tasks"_s), f.opt<double>(u"first_pass_rate"_s),
        f.opt<double>(u"subagent_share"_s), f.opt<double>(u"sonnet_subagent_share"_s)};
}

// The day is taken as text and not parsed, so a malformed date doesn't fail the decoding.
MeterEfficiency::Day MeterEfficiency::Day::decode(const Json &json)
{
    Fields<Day> f(json);
    return {f.req<QString>(u"day"_s), f.opt<double>(u"cost_usd"_s), f.opt<qint64>(u"tasks"_s),
        f.opt<qint64>(u"claude_tokens"_s), f.opt<double>(u"minutes_per_task"_s)};
}

MeterEfficiency::Price MeterEfficiency::Price::decode(const Json &json)
{
    Fields<Price> f(json);
    return {f.opt<double>(u"input"_s), f.opt<double>(u"output"_s), f.opt<double>(u"cache_read"_s)};
}

// Each model's prices are optional as a whole, and so is each price within them; a reader has to
// check both levels.
MeterEfficiency::Prices MeterEfficiency::Prices::decode(const Json &json)
{
    Fields<Prices> f(json);
    return {f.opt<Price>(u"sonnet"_s), f.opt<Price>(u"opus"_s)};
}

MeterEfficiency::Reprice MeterEfficiency::Reprice::decode(const Json &json)
{
    Fields<Reprice> f(json);
    return {f.opt<double>(u"opus_usd"_s), f.opt<double>(u"at_sonnet_usd"_s), f.opt<double>(u"saving"_s)};
}

MeterEfficiency::Since MeterEfficiency::Since::decode(const Json &json)
{
    Fields<Since> f(json);
    return {f.opt<double>(u"usd"_s), f.opt<double>(u"at_opus_usd"_s), f.opt<double>(u"saved_usd"_s)};
}

// Only the entries of daily have a required field, so an object with none of these keys still
// decodes, to a record with every part absent.
MeterEfficiency MeterEfficiency::decode(const Json &json)
{
    Fields<MeterEfficiency> f(json);
    return {f.opt<double>(u"cutover"_s), f.opt<qint64>(u"baseline_days"_s), f.opt<Period>(u"before"_s),
        f.opt<Period>(u"after"_s), f.opt<QList<Day>>(u"daily"_s), f.opt<Prices>(u"prices"_s),
        f.opt<Reprice>(u"baseline_subagents_at_sonnet"_s), f.opt<Since>(u"sonnet55_since_switch"_s)};
}

// The name is required only once a rux object is there: a procedure without one decodes, while one
// whose rux lacks its name does not.
Procedure::Rux Procedure::Rux::decode(const Json &json)
{
    Fields<Rux> f(json);
    return {f.req<QString>(u"name"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"phase"_s),
        f.opt<double>(u"score"_s), f.opt<double>(u"holdout"_s)};
}

// The figures ending in 7d alternate with those that don't only at the start: activations and
// checked come as pairs, while matched and blocked have just the 7d figure.
Procedure::Metrics Procedure::Metrics::decode(const Json &json)
{
    Fields<Metrics> f(json);
    return {f.opt<qint64>(u"activations"_s), f.opt<qint64>(u"activations_7d"_s), f.opt<qint64>(u"checked"_s),
        f.opt<qint64>(u"checked_7d"_s), f.opt<qint64>(u"matched_7d"_s), f.opt<qint64>(u"blocked_7d"_s),
        f.opt<double>(u"last_activation_at"_s), f.opt<QMap<QString, qint64>>(u"where"_s)};
}

Procedure::Row Procedure::Row::decode(const Json &json)
{
    Fields<Row> f(json);
    return {f.opt<double>(u"at"_s), f.opt<qint64>(u"task_id"_s), f.opt<QString>(u"title"_s),
        f.opt<QString>(u"type"_s), f.opt<QString>(u"act"_s), f.opt<bool>(u"ok"_s),
        f.opt<QStringList>(u"where"_s), f.opt<QString>(u"detail"_s)};
}

// Task 57 at 90.5 gives "57-90.5". Rows lacking both values all get the same id, and so do two
// acts on one task at the same time, so it can't serve as a unique key.
QString Procedure::Row::id() const
{
    return QString::number(taskId.value_or(0)) + u'-' + Numbers::shortestDouble(at.value_or(0));
}

// Row versions and switch writes go by this id, which is why it alone is required at this level.
Procedure Procedure::decode(const Json &json)
{
    Fields<Procedure> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"what"_s),
        f.opt<bool>(u"enabled"_s), f.opt<Rux>(u"rux"_s), f.opt<double>(u"checked_at"_s),
        f.opt<Metrics>(u"metrics"_s), f.opt<QList<Row>>(u"recent"_s)};
}

ModelSystems::Stats ModelSystems::Stats::decode(const Json &json)
{
    Fields<Stats> f(json);
    return {f.opt<qint64>(u"runs_today"_s), f.opt<qint64>(u"runs_7d"_s), f.opt<qint64>(u"ok_7d"_s),
        f.opt<qint64>(u"failed_7d"_s), f.opt<double>(u"median_s"_s), f.opt<double>(u"cost_7d"_s),
        f.opt<double>(u"last_at"_s)};
}

// Six texts are required here, more than in the other records, so one system without its
// model_label, for example, fails the decoding. The fields from also onwards may be absent.
ModelSystems::System ModelSystems::System::decode(const Json &json)
{
    Fields<System> f(json);
    return {f.req<QString>(u"id"_s), f.req<QString>(u"family"_s), f.req<QString>(u"name"_s),
        f.req<QString>(u"what"_s), f.req<QString>(u"model"_s), f.req<QString>(u"model_label"_s),
        f.opt<QStringList>(u"also"_s), f.opt<qint64>(u"task"_s), f.opt<QStringList>(u"files"_s),
        f.opt<Stats>(u"stats"_s)};
}

// Compares field by field because operator== looks at the id alone. If runs_7d goes from 4 to 5,
// operator== still says equal and sameAs() says different. A field added to System has to be added
// here too, or a change in it goes unnoticed.
bool ModelSystems::System::sameAs(const System &other) const
{
    return id == other.id && family == other.family && name == other.name && what == other.what
        && model == other.model && modelLabel == other.modelLabel && also == other.also && task == other.task
        && files == other.files && stats == other.stats;
}

// The systems list is required, but it may be empty.
ModelSystems::Family ModelSystems::Family::decode(const Json &json)
{
    Fields<Family> f(json);
    return {f.req<QString>(u"id"_s), f.req<QString>(u"title"_s), f.req<QString>(u"line"_s),
        f.req<QList<System>>(u"systems"_s)};
}

// Comparing the two lists with == would use System's operator== and miss changed numbers, so each
// pair goes through sameAs(). With both ends given, std::equal also returns false for lists of
// different length, and the same systems in another order count as a change.
bool ModelSystems::Family::operator==(const Family &other) const
{
    return id == other.id && title == other.title && line == other.line
        && std::equal(systems.begin(), systems.end(), other.systems.begin(), other.systems.end(),
            [](const System &a, const System &b) { return a.sameAs(b); });
}

// The defaulted comparison of ModelSystems goes through Family's operator==, so it too sees a
// change in a single system's numbers.
ModelSystems ModelSystems::decode(const Json &json)
{
    Fields<ModelSystems> f(json);
    return {f.req<QList<Family>>(u"families"_s), f.opt<QStringList>(u"unplaced"_s)};
}

// Hashes the id alone to agree with operator==: systems that compare equal must have equal hashes,
// or QSet and QHash would fail to find them. Mixing in a figure from stats would break that.
size_t qHash(const ModelSystems::System &system, size_t seed)
{
    return qHash(system.id, seed);
}
