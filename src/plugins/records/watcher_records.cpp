/*
 * Decodes the watcher's message repairs, automation repairs and task checks from JSON, and builds
 * the texts that tell their rows apart. Each object decoder reads keys through Fields and fills
 * its struct by position, so the reads must stay in the header's declaration order. Nested records
 * go through their own decode, so a failure deep inside a list fails the outer record too.
 */
#include "plugins/records/watcher_records.h"

#include "core/numbers.h"

using namespace Qt::StringLiterals;

HealthFix::FixTask HealthFix::FixTask::decode(const Json &json)
{
    Fields<FixTask> f(json);
    return {f.req<qint64>(u"id"_s), f.opt<QString>(u"status"_s), f.opt<QString>(u"title"_s),
        f.opt<double>(u"finished_at"_s)};
}

HealthFix HealthFix::decode(const Json &json)
{
    Fields<HealthFix> f(json);
    // Neighbours often share a type, such as seq, taskId, age and deadline, so two swapped reads
    // would compile and put values in the wrong fields. A task or repair may be absent, but one
    // that is present needs its id.
    return {f.req<double>(u"at"_s), f.req<QString>(u"act"_s), f.opt<bool>(u"ok"_s),
        f.opt<QString>(u"detail"_s), f.opt<qint64>(u"seq"_s), f.opt<qint64>(u"task_id"_s),
        f.opt<qint64>(u"age"_s), f.opt<qint64>(u"deadline"_s), f.opt<QString>(u"message"_s),
        f.opt<QString>(u"conversation_id"_s), f.opt<QList<qint64>>(u"lanes"_s), f.opt<QString>(u"reason"_s),
        f.opt<QString>(u"prior"_s), f.opt<QString>(u"status"_s), f.opt<QString>(u"posted"_s),
        f.opt<qint64>(u"repair_task"_s), f.opt<QString>(u"message_full"_s), f.opt<double>(u"sent_at"_s),
        f.opt<FixTask>(u"task"_s), f.opt<FixTask>(u"repair"_s)};
}

QString HealthFix::id() const
{
    // An absent seq and a seq of 0 give the same text: 812 with act redispatch is
    // 812.0-0-redispatch either way.
    return Numbers::shortestDouble(at) + u'-' + QString::number(seq.value_or(0)) + u'-' + act;
}

AutomationAlert AutomationAlert::decode(const Json &json)
{
    Fields<AutomationAlert> f(json);
    return {f.req<QString>(u"job_id"_s), f.opt<QString>(u"job_name"_s), f.opt<QString>(u"kind"_s),
        f.opt<QString>(u"detail"_s), f.opt<QString>(u"last_act"_s), f.opt<QString>(u"opened_at"_s),
        f.opt<QString>(u"reason"_s), f.opt<QString>(u"due_at"_s), f.opt<QString>(u"next_at"_s),
        f.opt<QString>(u"error"_s), f.opt<QString>(u"outward"_s)};
}

AutomationFix AutomationFix::decode(const Json &json)
{
    Fields<AutomationFix> f(json);
    return {f.req<double>(u"at"_s), f.req<QString>(u"act"_s), f.opt<bool>(u"ok"_s),
        f.opt<QString>(u"job_id"_s), f.opt<QString>(u"job_name"_s), f.opt<QString>(u"detail"_s),
        f.opt<QString>(u"kind"_s), f.opt<QString>(u"reason"_s), f.opt<QString>(u"due_at"_s),
        f.opt<QString>(u"next_at"_s), f.opt<QString>(u"done_at"_s), f.opt<QString>(u"error"_s),
        f.opt<QString>(u"outward"_s), f.opt<qint64>(u"waited"_s), f.opt<QString>(u"repair_id"_s),
        f.opt<QString>(u"lifted_at"_s)};
}

QString AutomationFix::id() const
{
    return Numbers::shortestDouble(at) + u'-' + jobId.value_or(QString()) + u'-' + act;
}

AutomationWatch AutomationWatch::decode(const Json &json)
{
    Fields<AutomationWatch> f(json);
    // alerts and fixing have the same type; only their order here keeps open alerts apart from
    // those being fixed.
    return {f.opt<bool>(u"live"_s), f.opt<double>(u"checked_at"_s), f.opt<qint64>(u"fixes_24h"_s),
        f.opt<QList<AutomationAlert>>(u"alerts"_s), f.opt<QList<AutomationAlert>>(u"fixing"_s),
        f.opt<QList<AutomationFix>>(u"fixes"_s)};
}

TaskCheckCompletion TaskCheckCompletion::decode(const Json &json)
{
    // A task number first; anything that is not an integer must then be a text, and the error
    // of that second reading is the one reported.
    try {
        // The JSON value itself is read, not a key: 57 makes task() point to 57 and leaves unit()
        // null, while x_round:9 throws here and falls through to the text.
        return {json.as<qint64>()};
    } catch (const Decode::Error &) { }
    return {json.as<QString>()};
}

TaskCheckRow TaskCheckRow::decode(const Json &json)
{
    Fields<TaskCheckRow> f(json);
    return {f.req<double>(u"at"_s), f.req<QString>(u"act"_s), f.opt<bool>(u"ok"_s), f.req<QString>(u"unit"_s),
        f.opt<QString>(u"verdict"_s), f.opt<qint64>(u"asked"_s), f.opt<qint64>(u"delivered"_s),
        f.opt<qint64>(u"missing"_s), f.opt<TaskCheckCompletion>(u"completion"_s), f.opt<QString>(u"title"_s)};
}

QString TaskCheckRow::id() const
{
    return Numbers::shortestDouble(at) + u'-' + unit + u'-' + act;
}

TaskCheck TaskCheck::decode(const Json &json)
{
    Fields<TaskCheck> f(json);
    return {f.opt<double>(u"checked_at"_s), f.opt<qint64>(u"checks_24h"_s),
        f.opt<qint64>(u"shortfalls_24h"_s), f.opt<qint64>(u"completions_24h"_s),
        f.opt<QList<TaskCheckRow>>(u"recent"_s)};
}

QString WatcherLogRow::id() const
{
    // message() is null when the entry holds an automation repair, which is what lets the std::get
    // below succeed.
    if (const HealthFix *fix = message())
        return u"m-"_s + fix->id();
    return u"a-"_s + std::get<AutomationFix>(entry).id();
}
