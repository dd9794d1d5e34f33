/*
 * Turns the JSON reply of the watcher feed into plain value records and answers a few questions
 * about them, such as a rule's heading or whether a machine is in trouble. CyberFeed::decode is
 * the root; a field whose type is another record is read by that record's own decode, down through
 * machines to their checks, findings and treatments. The reader chosen for a field is part of its
 * meaning: lax fills a gap with the fallback, opt keeps the gap visible, req insists on a value.
 * Records returned as a braced list are filled by position, so their order here must match the
 * field order in the header.
 */
#include "watcher/records/cyber_records.h"

#include "core/decode/lenient.h"
#include "core/numbers.h"
#include "watcher/records/cyber_numbers.h"
#include "kit/ink.h"

using namespace Qt::StringLiterals;

CyberOption CyberOption::decode(const Json &json)
{
    Fields<CyberOption> f(json);
    return {f.lax<QString>(u"id"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"detail"_s)};
}

CyberTreatment CyberTreatment::decode(const Json &json)
{
    Fields<CyberTreatment> f(json);
    return {f.lax<double>(u"at"_s), f.lax<double>(u"done_at"_s), f.lax<QString>(u"choice"_s),
        f.lax<QString>(u"answer"_s), f.lax<bool>(u"ok"_s)};
}

CyberActionResult CyberActionResult::decode(const Json &json)
{
    Fields<CyberActionResult> f(json);
    return {f.lax<QString>(u"action"_s), f.lax<bool>(u"ok"_s), f.lax<QStringList>(u"lines"_s),
        f.lax<QString>(u"error"_s)};
}

CyberActionRun CyberActionRun::decode(const Json &json)
{
    Fields<CyberActionRun> f(json);
    // Neighbours of the same type, such as at and done_at, would swap silently if this order
    // drifted from the header. The two disk figures are optional, so a run that freed 0 MB stays
    // distinct from one that reported no figure.
    return {f.lax<QString>(u"id"_s), f.lax<double>(u"at"_s), f.lax<double>(u"done_at"_s),
        f.lax<QString>(u"source"_s), f.lax<QStringList>(u"actions"_s), f.lax<QString>(u"instruction"_s),
        f.lax<QList<CyberActionResult>>(u"results"_s), f.lax<QString>(u"answer"_s), f.lax<bool>(u"ok"_s),
        f.opt<double>(u"freed_mb"_s), f.opt<double>(u"free_gb"_s)};
}

CyberRule CyberRule::decode(const Json &json)
{
    Fields<CyberRule> f(json);
    // Filled by name, unlike the other records, so the order of these lines is free.
    CyberRule rule;
    rule.id = f.lax<QString>(u"id"_s);
    rule.deviceId = f.lax<QString>(u"device_id"_s);
    rule.label = f.lax<QString>(u"label"_s);
    rule.metric = f.lax<QString>(u"metric"_s);
    rule.above = f.lax<double>(u"above"_s);
    // Read as a whole number but kept as a double. span() and when() compare these counts with ==,
    // which works because no fraction gets this far: 4.0 matches 4.
    rule.forChecks = Lenient::laxWholeReal(f, u"for_checks"_s);
    rule.actions = f.lax<QStringList>(u"actions"_s);
    rule.instruction = f.lax<QString>(u"instruction"_s);
    rule.enabled = f.lax<bool>(u"enabled"_s);
    rule.name = f.lax<QString>(u"name"_s);
    rule.lastRunAt = f.lax<double>(u"last_run_at"_s);
    rule.hot = f.lax<bool>(u"hot"_s);
    rule.everyDays = Lenient::laxWholeReal(f, u"every_days"_s);
    rule.kind = f.lax<QString>(u"kind"_s);
    rule.title = f.lax<QString>(u"title"_s);
    rule.why = f.lax<QString>(u"why"_s);
    // Optional, because nowPill shows a reading of 0 but shows nothing for a missing one.
    rule.now = f.opt<double>(u"now"_s);
    rule.drafted = f.lax<bool>(u"drafted"_s);
    return rule;
}

// An empty result is a normal answer, which callers replace with the trigger sentence. A CPU rule
// with a name but no title, and not drafted, gives empty: its name is passed over on purpose of
// the card's wording.
QString CyberRule::heading() const
{
    if (!title.isEmpty())
        return title;
    if (drafted || metric == u"schedule")
        return name;
    return {};
}

CyberGuard::Stats CyberGuard::Stats::decode(const Json &json)
{
    Fields<Stats> f(json);
    // Absent counters stay absent, so a count of 0 can be told from one that was not sent.
    return {f.opt<qint64>(u"runs"_s), f.opt<qint64>(u"answered"_s), f.opt<qint64>(u"fixes_24h"_s)};
}

CyberGuard::Model CyberGuard::Model::decode(const Json &json)
{
    Fields<Model> f(json);
    return {f.opt<bool>(u"online"_s), f.opt<qint64>(u"checked"_s), f.opt<qint64>(u"agreed"_s),
        f.opt<qint64>(u"flagged_alone"_s)};
}

CyberGuard::Blocked CyberGuard::Blocked::decode(const Json &json)
{
    Fields<Blocked> f(json);
    // A single entry without its source fails the decode; the entry is not skipped.
    return {f.req<QString>(u"source"_s), f.opt<double>(u"at"_s), f.opt<QString>(u"tool"_s),
        f.opt<QString>(u"family"_s), f.opt<qint64>(u"hits"_s), f.opt<QString>(u"evidence"_s)};
}

CyberGuard::Cut CyberGuard::Cut::decode(const Json &json)
{
    Fields<Cut> f(json);
    return {f.opt<double>(u"at"_s), f.opt<QString>(u"source"_s), f.opt<QString>(u"family"_s),
        f.opt<double>(u"p"_s), f.opt<QString>(u"evidence"_s)};
}

// Family, score and evidence take no part, so two cuts from one source at the same time share an
// identity.
QString CyberGuard::Cut::identity() const
{
    return Numbers::shortestDouble(at.value_or(0.0)) + u'-' + source.value_or(QString());
}

CyberGuard CyberGuard::decode(const Json &json)
{
    Fields<CyberGuard> f(json);
    // The switch is kept as sent, absent included; on() applies the default. The two lists need no
    // such care, as a missing one reads as empty.
    return {f.opt<bool>(u"enabled"_s), f.opt<QString>(u"engine"_s), f.opt<Stats>(u"stats"_s),
        f.opt<Model>(u"model"_s), f.lax<QList<Blocked>>(u"blocked"_s), f.lax<QList<Cut>>(u"recent"_s)};
}

CyberFixResult CyberFixResult::decode(const Json &json)
{
    Fields<CyberFixResult> f(json);
    return {f.lax<double>(u"at"_s), f.lax<bool>(u"ok"_s), f.lax<QString>(u"output"_s)};
}

CyberFinding CyberFinding::decode(const Json &json)
{
    Fields<CyberFinding> f(json);
    // An absent fix means no outcome was sent, while a present one with ok false is a fix that ran
    // and failed. Treatment follows the same pattern.
    return {f.lax<QString>(u"id"_s), f.lax<QString>(u"severity"_s), f.lax<QString>(u"title"_s),
        f.lax<QString>(u"evidence"_s), f.lax<QString>(u"fix_command"_s), f.lax<QString>(u"fix_risk"_s),
        f.lax<bool>(u"fixing"_s), f.opt<CyberFixResult>(u"fix"_s), f.lax<QList<CyberOption>>(u"options"_s),
        f.lax<bool>(u"treating"_s), f.opt<CyberTreatment>(u"treatment"_s)};
}

CyberVitals CyberVitals::decode(const Json &json)
{
    Fields<CyberVitals> f(json);
    // Nothing falls back to 0 here, because inTrouble() would misread it: a missing free-memory
    // share taken as 0 would count as 100% used and raise a false alarm.
    return {f.opt<double>(u"cpu_pct"_s), f.opt<double>(u"mem_free_pct"_s), f.opt<double>(u"disk_used_pct"_s),
        f.opt<double>(u"disk_free_gb"_s), f.opt<QString>(u"os"_s), f.opt<QString>(u"model"_s),
        f.opt<double>(u"cores"_s), f.opt<double>(u"mem_total_mb"_s), f.opt<double>(u"uptime_s"_s),
        f.opt<double>(u"battery_pct"_s), f.opt<double>(u"battery_temp_c"_s), f.opt<double>(u"charging"_s)};
}

CyberCheck CyberCheck::decode(const Json &json)
{
    Fields<CyberCheck> f(json);
    return {f.lax<QString>(u"id"_s), f.lax<double>(u"at"_s), f.lax<QString>(u"level"_s),
        f.lax<QString>(u"status"_s), f.lax<QString>(u"summary"_s), f.opt<CyberVitals>(u"vitals"_s),
        f.lax<QList<CyberFinding>>(u"findings"_s), f.opt<AppErrorPayload>(u"error"_s)};
}

CyberBusy CyberBusy::decode(const Json &json)
{
    Fields<CyberBusy> f(json);
    return {f.lax<QString>(u"what"_s), f.lax<QString>(u"stage"_s), f.opt<QString>(u"finding_id"_s)};
}

CyberMachine CyberMachine::decode(const Json &json)
{
    Fields<CyberMachine> f(json);
    return {f.lax<QString>(u"device_id"_s), f.lax<QString>(u"label"_s), f.lax<QString>(u"platform"_s),
        f.lax<QString>(u"os"_s), f.lax<bool>(u"online"_s), f.lax<bool>(u"watched"_s),
        f.lax<double>(u"last_seen"_s), f.lax<QString>(u"kind"_s), f.lax<QString>(u"role"_s),
        f.opt<CyberBusy>(u"busy"_s), f.opt<CyberCheck>(u"last_check"_s),
        f.opt<CyberActionRun>(u"last_action"_s)};
}

// Judges by the last check alone, whether or not the machine is online. The vitals come before the
// status, so a disk at 95% counts even when the check itself ended as "healthy".
bool CyberMachine::inTrouble() const
{
    if (!lastCheck)
        return false;
    if (const std::optional<CyberVitals> &vitals = lastCheck->vitals) {
        if (vitals->diskUsedPct && *vitals->diskUsedPct >= 90)
            return true;
        if (vitals->cpuPct && *vitals->cpuPct >= 90)
            return true;
        // Memory arrives as the free share and is turned into the used one: 10 free is 90 used and
        // counts, 10.5 free is 89.5 used and does not.
        if (vitals->memFreePct && 100 - *vitals->memFreePct >= 90)
            return true;
    }
    // Reached when there are no vitals, or when none of the measured ones is at the limit.
    return lastCheck->status == u"urgent";
}

CyberServerRun CyberServerRun::decode(const Json &json)
{
    Fields<CyberServerRun> f(json);
    return {f.lax<QString>(u"at"_s), f.lax<QString>(u"level"_s), f.lax<QString>(u"status"_s),
        f.lax<QString>(u"summary"_s), f.lax<QStringList>(u"actions"_s), f.lax<QStringList>(u"followups"_s)};
}

const Tone &CyberServerRun::tone() const
{
    if (status == u"healthy" || status == u"fixed")
        return Ink::green();
    if (status == u"degraded")
        return Ink::amber();
    if (status == u"urgent")
        return Ink::red();
    // An empty or unknown status ends here, so a word added by the server still gets a colour.
    return Ink::pink();
}

CyberFeed CyberFeed::decode(const Json &json)
{
    Fields<CyberFeed> f(json);
    // The server runs are an optional list, which keeps a reply without the key apart from one
    // with an empty list. Automations and ideas share one record type, so a caller has to remember
    // which list a rule came from.
    return {f.lax<bool>(u"added"_s), f.lax<QList<CyberMachine>>(u"machines"_s),
        f.opt<QList<CyberServerRun>>(u"server"_s), f.lax<QList<CyberRule>>(u"automations"_s),
        f.lax<QList<CyberRule>>(u"ideas"_s), f.lax<bool>(u"ideas_making"_s), f.opt<CyberGuard>(u"guard"_s),
        f.lax<bool>(u"can_instruct"_s)};
}
