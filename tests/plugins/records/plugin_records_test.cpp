#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "net/api.h"
#include "net/feed.h"
#include "net/path_segment.h"
#include "plugins/records/plugin_records.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace plugin_records_test {

namespace {

using Plugin = PluginsPayload::Plugin;
using Shot = ReliabilityRunPayload::Shot;

// A small reply that touches every record of the plugins reply; each row below changes one value.
const char *const baseline = R"({
  "plugins": [
    {"id": "request-reliability", "enabled": true, "stats": {"runs": 48, "passed": 41},
     "runs": [{"id": "rr-1", "complexity": 3, "created_at": 812.5}]},
    {"id": "system-health-watcher", "enabled": true, "live": true,
     "fixes": [{"at": 812, "act": "redispatch", "ok": true, "seq": 4, "age": 3, "lanes": [1, 2],
                "task": {"id": 5, "status": "running"}}],
     "automation": {"alerts": [{"job_id": "j1"}], "fixes": [{"at": 812.5, "act": "rerun"}]},
     "task_check": {"recent": [{"at": 900, "act": "task_complete", "unit": "812", "completion": 42}]}},
    {"id": "health", "recent": [{"ts": 812}], "usage": {"day": {"tokens": 1200, "runs": 3}}},
    {"id": "task-token-meter", "week": {"tasks": 3, "agents": [{"agent": "lead", "tokens": 10, "share": 0.5}]},
     "rux": {"calls": 3}, "tasks": [{"task_id": 1}], "efficiency": {"daily": [{"day": "2025-03-07"}]}}
  ],
  "procedures": [{"id": "p1", "enabled": true, "rux": {"name": "task-type"}}],
  "model_systems": {"families": [{"id": "haiku", "title": "Claude Haiku", "line": "Fast", "systems": [
      {"id": "router", "family": "haiku", "name": "Router", "what": "Routes", "model": "claude-haiku",
       "model_label": "Claude Haiku", "task": 640, "stats": {"runs_7d": 8, "median_s": 0.5}}]}],
    "unplaced": ["a.py"]}
})";

// `value` placed at the dotted `path` of `root` (list positions as numbers); an undefined value
// removes the key.
QJsonValue placed(const QJsonValue &root, QStringList path, const QJsonValue &value)
{
    // The recursion ends here: the value replaces whatever stood at this spot. An undefined value
    // is passed up as it is, and the object one level above turns it into a removal.
    if (path.isEmpty())
        return value;
    const QString head = path.takeFirst();
    // The container at hand decides how the step is read. For "plugins.1.enabled" the first step
    // is an object key, the second a list position and the third a key again.
    if (root.isArray()) {
        QJsonArray array = root.toArray();
        const int at = head.toInt();
        // The position must already exist, since QJsonArray needs a valid index here. Rows can
        // therefore replace a list element but not append one; to add elements, a row replaces the
        // entire list. Removal works for object keys only.
        array[at] = placed(array.at(at), path, value);
        return array;
    }
    // A value that is not an object gives an empty object here, so a step through an absent key
    // creates it instead of failing. This is how rows add keys the baseline lacks, such as
    // "waited" or "by_effort".
    QJsonObject object = root.toObject();
    // Each level works on its own copy and writes the changed child back into it, so the root
    // passed in stays as it was.
    const QJsonValue next = placed(object.value(head), path, value);
    // A removed key and a null are different inputs for the decoder. With "act" removed the
    // failure is "missing plugins.1.fixes.0.act"; with "act" set to null it is
    // "plugins.1.fixes.0.act is null, expected String".
    if (next.isUndefined())
        object.remove(head);
    else
        object.insert(head, next);
    return object;
}

// One row of the table: an edit to the baseline and what must come of it. A row with a failure
// text never has its check run, so a row should fill one or the other.
struct Mutation
{
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char *name;
    const char *path; // dotted; empty for the baseline itself
    QJsonValue value; // undefined: the key is removed
    QString failure; // empty: the reply decodes and passes `check`
    // May be left empty; the row then only asks that the reply decodes.
    std::function<void(const PluginsPayload &)> check;
};

// Parses the baseline afresh for each call, so no row sees the edit of another and their order
// does not matter.
QByteArray mutated(const Mutation &row)
{
    const QJsonValue root = QJsonDocument::fromJson(baseline).object();
    // The baseline row has to leave before the split: splitting an empty text gives one empty
    // step, and placed() would then add the value under the key "".
    if (QByteArrayView(row.path).isEmpty())
        return QJsonDocument(root.toObject()).toJson();
    // Dots separate the steps and there is no way to escape one, so a key that itself contains a
    // dot cannot be reached by a row.
    const QJsonValue changed = placed(root, QString::fromLatin1(row.path).split(u'.'), row.value);
    return QJsonDocument(changed.toObject()).toJson();
}

// A default-built QJsonValue is null, not undefined, so a row that wants a key gone has to name
// this value. Writing {} in its place would test a null.
const QJsonValue removed(QJsonValue::Undefined);

// Carries no state of its own; it ties the rows to the test body below.
class PluginsPayloadDecode : public testing::TestWithParam<Mutation>
{
};

// The failure text is compared in full, path and expected type included, so rewording a decoder
// message or renaming a JSON key shows up here.
TEST_P(PluginsPayloadDecode, FailsWholeWithTheFirstBadField)
{
    const Mutation &row = GetParam();
    const QByteArray json = mutated(row);
    if (!row.failure.isEmpty()) {
        EXPECT_EQ(failureOf<PluginsPayload>(json), row.failure);
        return;
    }
    // An empty text means that the reply decoded. ASSERT ends the test otherwise, so a check never
    // runs on a reply that was refused.
    ASSERT_EQ(failureOf<PluginsPayload>(json), QString());
    if (row.check)
        row.check(decodeReply<PluginsPayload>(json));
}

// Reads the first fix of "system-health-watcher", which is at position 1 in the baseline. Nothing
// is tested for presence, so use it only in rows that leave that list with an element. The result
// refers into p and must not outlive it.
const HealthFix &firstFix(const PluginsPayload &p)
{
    return p.plugins->at(1).fixes->at(0);
}

// The same shortcut for the first task check of the plugin at position 1, with the same
// conditions: the block and a first row must be there, and p must stay alive.
const TaskCheckRow &firstCheck(const PluginsPayload &p)
{
    return p.plugins->at(1).taskCheck->recent->at(0);
}

// The rows show two kinds of field. A required one fails both when its key is missing and when it
// is null, as with a fix's "act". An optional one takes either as unset, as with a week's
// "agents", yet still fails on a value of the wrong type. Paths in the failure texts count list
// positions from 0, just as the row paths do. Whole numbers are judged by value: 3.0 passes as an
// Int and 3.5 does not.
INSTANTIATE_TEST_SUITE_P(Rows, PluginsPayloadDecode,
    testing::Values(Mutation {"baseline", "", {}, {},
                        [](const PluginsPayload &p) {
                            // Asserted first because the lines below read positions 1 to 3.
                            ASSERT_EQ(p.plugins->size(), 4);
                            EXPECT_EQ(firstFix(p).lanes, QList<qint64>({1, 2}));
                            EXPECT_EQ(firstFix(p).task->id, 5);
                            // A completion holds either a task number or a text. The JSON number
                            // 42 fills task(), while 4.5 and true fit neither and fail. Both
                            // levels are asserted before the value is read.
                            ASSERT_TRUE(firstCheck(p).completion);
                            ASSERT_TRUE(firstCheck(p).completion->task());
                            EXPECT_EQ(*firstCheck(p).completion->task(), 42);
                            EXPECT_EQ(p.plugins->at(2).usage->day->tokens, 1200);
                            EXPECT_EQ(p.plugins->at(3).rux->calls, 3);
                            EXPECT_EQ(p.procedures->at(0).rux->name, u"task-type"_s);
                            EXPECT_EQ(p.modelSystems->families.size(), 1);
                        }},
        Mutation {"ok_as_one", "plugins.1.fixes.0.ok", 1, u"plugins.1.fixes.0.ok is not Bool"_s, {}},
        Mutation {"enabled_as_text", "plugins.0.enabled", u"true"_s, u"plugins.0.enabled is not Bool"_s, {}},
        Mutation {"enabled_null", "plugins.0.enabled", QJsonValue::Null, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.plugins->at(0).enabled, std::nullopt); }},
        Mutation {
            "age_with_fraction", "plugins.1.fixes.0.age", 3.5, u"plugins.1.fixes.0.age is not Int"_s, {}},
        Mutation {"age_whole_as_real", "plugins.1.fixes.0.age", 3.0, {},
            [](const PluginsPayload &p) { EXPECT_EQ(firstFix(p).age, 3); }},
        Mutation {"seq_as_text", "plugins.1.fixes.0.seq", u"4"_s, u"plugins.1.fixes.0.seq is not Int"_s, {}},
        Mutation {"text_in_lanes", "plugins.1.fixes.0.lanes", QJsonArray {1, u"2"_s},
            u"plugins.1.fixes.0.lanes.1 is not Int"_s, {}},
        Mutation {
            "fix_without_act", "plugins.1.fixes.0.act", removed, u"missing plugins.1.fixes.0.act"_s, {}},
        Mutation {"fix_act_null", "plugins.1.fixes.0.act", QJsonValue::Null,
            u"plugins.1.fixes.0.act is null, expected String"_s, {}},
        // ok comes before seq in a fix row, so ok is the one named.
        Mutation {"two_bad_fields", "plugins.1.fixes.0",
            QJsonObject {{u"at"_s, 1}, {u"act"_s, u"a"_s}, {u"seq"_s, u"4"_s}, {u"ok"_s, 1}},
            u"plugins.1.fixes.0.ok is not Bool"_s, {}},
        // The first bad element of a list is the one named.
        Mutation {"two_bad_rows", "plugins.1.fixes",
            QJsonArray {QJsonObject {{u"at"_s, 1}, {u"act"_s, u"a"_s}}, QJsonObject {{u"at"_s, 2}},
                QJsonObject {{u"act"_s, u"c"_s}}},
            u"missing plugins.1.fixes.1.act"_s, {}},
        Mutation {"fix_task_without_id", "plugins.1.fixes.0.task.id", removed,
            u"missing plugins.1.fixes.0.task.id"_s, {}},
        Mutation {"alert_without_job", "plugins.1.automation.alerts.0.job_id", removed,
            u"missing plugins.1.automation.alerts.0.job_id"_s, {}},
        Mutation {"automation_empty", "plugins.1.automation", QJsonObject {}, {},
            [](const PluginsPayload &p) {
                // An empty object is a block that is present with nothing set, so it equals a
                // default-built record. The lists inside it stay unset; they do not become empty
                // lists.
                EXPECT_EQ(*p.plugins->at(1).automation, AutomationWatch());
                EXPECT_EQ(p.plugins->at(1).automation->alerts, std::nullopt);
            }},
        Mutation {"task_check_empty", "plugins.1.task_check", QJsonObject {}, {},
            [](const PluginsPayload &p) { EXPECT_EQ(*p.plugins->at(1).taskCheck, TaskCheck()); }},
        Mutation {"automation_fix_waited_text", "plugins.1.automation.fixes.0.waited", u"12"_s,
            u"plugins.1.automation.fixes.0.waited is not Int"_s, {}},
        Mutation {"check_without_unit", "plugins.1.task_check.recent.0.unit", removed,
            u"missing plugins.1.task_check.recent.0.unit"_s, {}},
        Mutation {"completion_text", "plugins.1.task_check.recent.0.completion", u"42"_s, {},
            [](const PluginsPayload &p) {
                // The JSON type decides, not the content: "42" in quotes is kept as a text unit
                // and is not turned into task number 42.
                ASSERT_TRUE(firstCheck(p).completion && firstCheck(p).completion->unit());
                EXPECT_EQ(*firstCheck(p).completion->unit(), u"42"_s);
            }},
        Mutation {"completion_round", "plugins.1.task_check.recent.0.completion", u"x_round:1870051"_s, {},
            [](const PluginsPayload &p) {
                EXPECT_EQ(*firstCheck(p).completion->unit(), u"x_round:1870051"_s);
            }},
        Mutation {"completion_fraction", "plugins.1.task_check.recent.0.completion", 4.5,
            u"plugins.1.task_check.recent.0.completion is not String"_s, {}},
        Mutation {"completion_flag", "plugins.1.task_check.recent.0.completion", true,
            u"plugins.1.task_check.recent.0.completion is not String"_s, {}},
        Mutation {"completion_null", "plugins.1.task_check.recent.0.completion", QJsonValue::Null, {},
            [](const PluginsPayload &p) { EXPECT_EQ(firstCheck(p).completion, std::nullopt); }},
        Mutation {
            "ts_as_text", "plugins.2.recent.0.ts", u"812"_s, u"plugins.2.recent.0.ts is not Double"_s, {}},
        Mutation {"ts_null", "plugins.2.recent.0.ts", QJsonValue::Null,
            u"plugins.2.recent.0.ts is null, expected Double"_s, {}},
        Mutation {"tokens_as_text", "plugins.2.usage.day.tokens", u"1200"_s,
            u"plugins.2.usage.day.tokens is not Int"_s, {}},
        Mutation {"tokens_fraction", "plugins.2.usage.day.tokens", 2.5,
            u"plugins.2.usage.day.tokens is not Int"_s, {}},
        Mutation {"usage_empty", "plugins.2.usage", QJsonObject {}, {},
            [](const PluginsPayload &p) { EXPECT_EQ(*p.plugins->at(2).usage, SeatUsage()); }},
        Mutation {"run_without_id", "plugins.0.runs.0.id", removed, u"missing plugins.0.runs.0.id"_s, {}},
        Mutation {"plugin_without_id", "plugins.3.id", removed, u"missing plugins.3.id"_s, {}},
        Mutation {
            "stats_runs_text", "plugins.0.stats.runs", u"48"_s, u"plugins.0.stats.runs is not Int"_s, {}},
        Mutation {"stats_empty", "plugins.0.stats", QJsonObject {}, {},
            [](const PluginsPayload &p) { EXPECT_EQ(*p.plugins->at(0).stats, PluginsPayload::Stats()); }},
        // Counters beyond 2^53 keep their exact value.
        Mutation {"stats_two_to_sixty", "plugins.0.stats.runs", qint64(1) << 60, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.plugins->at(0).stats->runs, qint64(1) << 60); }},
        Mutation {"date_1e300", "plugins.1.fixes.0.at", 1e300, {},
            [](const PluginsPayload &p) { EXPECT_EQ(firstFix(p).id(), u"1e+300-4-redispatch"_s); }},
        Mutation {"age_1e300", "plugins.1.fixes.0.age", 1e300, u"plugins.1.fixes.0.age is not Int"_s, {}},
        Mutation {"agent_without_name", "plugins.3.week.agents.0.agent", removed,
            u"missing plugins.3.week.agents.0.agent"_s, {}},
        Mutation {"rux_cost_text", "plugins.3.rux.cost_usd", u"0.8"_s,
            u"plugins.3.rux.cost_usd is not Double"_s, {}},
        Mutation {"meter_task_not_object", "plugins.3.tasks.0", 5,
            u"plugins.3.tasks.0 is not MeterTask"_s, {}},
        Mutation {"tasks_not_list", "plugins.3.tasks", QJsonObject {},
            u"plugins.3.tasks is not Array<MeterTask>"_s, {}},
        Mutation {"agent_tokens_fraction", "plugins.3.week.agents.0.tokens", 12.5,
            u"plugins.3.week.agents.0.tokens is not Int"_s, {}},
        Mutation {"agent_share_integer", "plugins.3.week.agents.0.share", 1, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.plugins->at(3).week->agents->at(0).share, 1.0); }},
        Mutation {"agent_null_name", "plugins.3.week.agents.0.agent", QJsonValue::Null,
            u"plugins.3.week.agents.0.agent is null, expected String"_s, {}},
        Mutation {"agents_null", "plugins.3.week.agents", QJsonValue::Null, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.plugins->at(3).week->agents, std::nullopt); }},
        Mutation {"agents_missing", "plugins.3.week.agents", removed, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.plugins->at(3).week->agents, std::nullopt); }},
        Mutation {"agents_empty", "plugins.3.week.agents", QJsonArray {}, {},
            [](const PluginsPayload &p) {
                // An empty list is kept as an empty list. That differs from the two rows before
                // it, where a null or missing "agents" gives an unset value.
                EXPECT_EQ(p.plugins->at(3).week->agents, QList<MeterSummary::Agent>());
            }},
        Mutation {"effort_a_number", "plugins.3.week.by_effort", QJsonObject {{u"high"_s, 3}},
            u"plugins.3.week.by_effort.high is not MeterSummary.Effort"_s, {}},
        Mutation {"effort_tasks_only", "plugins.3.week.by_effort",
            QJsonObject {{u"high"_s, QJsonObject {{u"tasks"_s, 3}}}}, {},
            [](const PluginsPayload &p) {
                // The level names are data, not fixed fields, so they come back as the keys of a
                // map. An entry may be partly filled: with only "tasks" given, the median stays
                // unset and does not read as 0.
                const auto &levels = *p.plugins->at(3).week->byEffort;
                ASSERT_EQ(levels.keys(), QStringList {u"high"_s});
                EXPECT_EQ(levels.value(u"high"_s).tasks, 3);
                EXPECT_EQ(levels.value(u"high"_s).medianUsd, std::nullopt);
            }},
        Mutation {"picks_text", "plugins.3.week.worker_picks", QJsonObject {{u"picks"_s, u"12"_s}},
            u"plugins.3.week.worker_picks.picks is not Int"_s, {}},
        Mutation {"task_without_id", "plugins.3.tasks.0.task_id", removed,
            u"missing plugins.3.tasks.0.task_id"_s, {}},
        Mutation {"task_agents_text", "plugins.3.tasks.0.agents", QJsonObject {{u"lead"_s, u"100"_s}},
            u"plugins.3.tasks.0.agents.lead is not Int"_s, {}},
        Mutation {"task_agents_map", "plugins.3.tasks.0.agents",
            QJsonObject {{u"lead"_s, 100}, {u"codex"_s, 20}}, {},
            [](const PluginsPayload &p) {
                // Here "agents" is a map from a name to a count, unlike the list of the same name
                // under "week". Its values are still checked one by one, and the key takes the
                // place of a position in the path, as in "agents.lead".
                const MeterTask &task = p.plugins->at(3).tasks->at(0);
                EXPECT_EQ(task.taskId, 1);
                EXPECT_EQ(task.agents->size(), 2);
                EXPECT_EQ(task.agents->value(u"codex"_s), 20);
                EXPECT_EQ(task.title, std::nullopt);
            }},
        Mutation {"rux_system_without_name", "plugins.3.rux.systems", QJsonArray {QJsonObject {{u"calls"_s, 3}}},
            u"missing plugins.3.rux.systems.0.name"_s, {}},
        Mutation {"day_without_day", "plugins.3.efficiency.daily.0.day", removed,
            u"missing plugins.3.efficiency.daily.0.day"_s, {}},
        Mutation {"day_no_date", "plugins.3.efficiency.daily.0.day", u"unknown"_s, {},
            [](const PluginsPayload &p) {
                // The day is carried as plain text and is not parsed as a date, so any string gets
                // through; only a missing key fails.
                EXPECT_EQ(p.plugins->at(3).efficiency->daily->at(0).day, u"unknown"_s);
            }},
        Mutation {"period_tasks_fraction", "plugins.3.efficiency.before", QJsonObject {{u"tasks"_s, 4.5}},
            u"plugins.3.efficiency.before.tasks is not Int"_s, {}},
        Mutation {"price_text", "plugins.3.efficiency.prices",
            QJsonObject {{u"opus"_s, QJsonObject {{u"input"_s, u"15"_s}}}},
            u"plugins.3.efficiency.prices.opus.input is not Double"_s, {}},
        Mutation {"meter_new_key", "plugins.3.week.new_figure", u"anything"_s, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.plugins->at(3).week->tasks, 3); }},
        Mutation {"procedure_without_id", "procedures.0.id", removed, u"missing procedures.0.id"_s, {}},
        Mutation {"procedure_enabled_text", "procedures.0.enabled", u"yes"_s,
            u"procedures.0.enabled is not Bool"_s, {}},
        Mutation {"systems_without_families", "model_systems.families", removed,
            u"missing model_systems.families"_s, {}},
        Mutation {"unplaced_number", "model_systems.unplaced", QJsonArray {1},
            u"model_systems.unplaced.0 is not String"_s, {}},
        Mutation {"systems_block_missing", "model_systems", removed, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.modelSystems, std::nullopt); }},
        Mutation {"systems_block_null", "model_systems", QJsonValue::Null, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.modelSystems, std::nullopt); }},
        Mutation {"family_without_line", "model_systems.families.0.line", removed,
            u"missing model_systems.families.0.line"_s, {}},
        Mutation {"family_without_systems", "model_systems.families.0.systems", removed,
            u"missing model_systems.families.0.systems"_s, {}},
        Mutation {"task_as_text", "model_systems.families.0.systems.0.task", u"640"_s,
            u"model_systems.families.0.systems.0.task is not Int"_s, {}},
        Mutation {"system_without_label", "model_systems.families.0.systems.0.model_label", removed,
            u"missing model_systems.families.0.systems.0.model_label"_s, {}},
        Mutation {"runs_with_fraction", "model_systems.families.0.systems.0.stats.runs_7d", 8.5,
            u"model_systems.families.0.systems.0.stats.runs_7d is not Int"_s, {}},
        Mutation {"median_as_text", "model_systems.families.0.systems.0.stats.median_s", u"0.5"_s,
            u"model_systems.families.0.systems.0.stats.median_s is not Double"_s, {}},
        Mutation {"unplaced_missing", "model_systems.unplaced", removed, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.modelSystems->unplaced, std::nullopt); }},
        Mutation {"unplaced_null", "model_systems.unplaced", QJsonValue::Null, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.modelSystems->unplaced, std::nullopt); }},
        Mutation {"unplaced_empty", "model_systems.unplaced", QJsonArray {}, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.modelSystems->unplaced, QStringList()); }},
        Mutation {"stats_null", "model_systems.families.0.systems.0.stats", QJsonValue::Null, {},
            [](const PluginsPayload &p) {
                // A null block counts as absent, whereas the empty object in the next row counts
                // as present with no figures.
                EXPECT_EQ(p.modelSystems->families.at(0).systems.at(0).stats, std::nullopt);
            }},
        Mutation {"stats_empty_object", "model_systems.families.0.systems.0.stats", QJsonObject {}, {},
            [](const PluginsPayload &p) {
                EXPECT_EQ(p.modelSystems->families.at(0).systems.at(0).stats, ModelSystems::Stats());
            }},
        // Counts past 2^53 keep their exact value.
        Mutation {"runs_two_to_sixty_two", "model_systems.families.0.systems.0.stats.runs_7d", qint64(1) << 62,
            {},
            [](const PluginsPayload &p) {
                EXPECT_EQ(p.modelSystems->families.at(0).systems.at(0).stats->runs7d, qint64(1) << 62);
            }},
        Mutation {"unknown_keys", "plugins.1.fixes.0.weird",
            QJsonObject {{u"deep"_s, QJsonArray {1, u"x"_s}}}, {},
            [](const PluginsPayload &p) { EXPECT_EQ(firstFix(p).act, u"redispatch"_s); }},
        Mutation {"unknown_top_key", "extra", u"anything"_s, {},
            [](const PluginsPayload &p) { EXPECT_EQ(p.plugins->size(), 4); }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- whole replies

using PayloadRow = DecodeCase<PluginsPayload>;
// These rows give the complete reply text. That reaches inputs the table above cannot make, since
// mutated() always produces an object: a list, a bare number, a null or text that is not JSON.
class PluginsPayloadWhole : public testing::TestWithParam<PayloadRow>
{
};

TEST_P(PluginsPayloadWhole, DecodesOrFails)
{
    checkDecodeRow(GetParam());
}

// Shared by the rows for "{}" and for three nulls, so a missing top-level block and a null one
// must lead to the same payload.
void expectEmpty(const PluginsPayload &p)
{
    EXPECT_EQ(p, PluginsPayload());
    // The lookups have to cope with a reply that brought no plugin list at all, not just with a
    // list that lacks their id.
    EXPECT_FALSE(p.reliability() || p.watcher() || p.motionQA() || p.ranker() || p.alive() || p.meter());
    // The seat lookup returns a list, so finding nothing shows as an empty list and not as an
    // unset value.
    EXPECT_TRUE(p.seat().isEmpty());
}

// Three failures at the top level are told apart: text that does not parse, a null, and valid JSON
// of another type. None of them has a field path to report.
INSTANTIATE_TEST_SUITE_P(Rows, PluginsPayloadWhole,
    testing::Values(PayloadRow {"empty_object", "{}", {}, expectEmpty},
        PayloadRow {
            "all_null", R"({"plugins":null,"procedures":null,"model_systems":null})", {}, expectEmpty},
        PayloadRow {"a_list", "[]", u"the reply is not an object"_s, {}},
        PayloadRow {"a_number", "5", u"the reply is not an object"_s, {}},
        PayloadRow {"null", "null", u"the reply is null, expected an object"_s, {}},
        PayloadRow {"not_json", "{\"plugins\":", u"the reply is not JSON"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- lookups

PluginsPayload payloadOf(const char *json)
{
    // Meant for literals that are known to decode; the failure text is not looked at here.
    return decodeReply<PluginsPayload>(QByteArray(json));
}

QStringList idsOf(const QList<Plugin> &plugins)
{
    // Order and repeats are kept, so comparing the result with an expected list checks both along
    // with the ids.
    QStringList ids;
    for (const Plugin &plugin : plugins)
        ids.append(plugin.id);
    return ids;
}

TEST(PluginsPayloadLookup, TakesTheFirstOfTwoEqualIds)
{
    // The two pairs are interleaved: the watcher is at positions 0 and 3, the reliability plugin
    // at 1 and 2. The section text tells the copies apart, and the entry nearer the start must win
    // for both.
    const PluginsPayload p = payloadOf(R"({"plugins":[
        {"id":"system-health-watcher","section":"first"},
        {"id":"request-reliability","section":"first"},
        {"id":"request-reliability","section":"second"},
        {"id":"system-health-watcher","section":"second"},
        {"id":"unknown-plugin"}]})");
    ASSERT_TRUE(p.reliability());
    EXPECT_EQ(p.reliability()->section, u"first"_s);
    ASSERT_TRUE(p.watcher());
    EXPECT_EQ(p.watcher()->section, u"first"_s);
    // No entry has the id this lookup wants, so it must come back unset instead of falling back to
    // another plugin.
    EXPECT_FALSE(p.ranker());
    // Kept, though no lookup reaches it.
    EXPECT_EQ(p.plugins->size(), 5);
}

TEST(PluginsPayloadLookup, EachLookupFindsItsOwnId)
{
    // The ids stand in the reverse of the order used in the table below, so a lookup that went by
    // position could not pass.
    const PluginsPayload p = payloadOf(R"({"plugins":[{"id":"task-token-meter"},{"id":"alive-design-prompt"},
        {"id":"rux-code-context"},{"id":"motion-design-qa"},{"id":"system-health-watcher"},
        {"id":"request-reliability"}]})");
    const std::pair<std::optional<Plugin>, QString> found[]
        = {{p.reliability(), u"request-reliability"_s}, {p.watcher(), u"system-health-watcher"_s},
            {p.motionQA(), u"motion-design-qa"_s}, {p.ranker(), u"rux-code-context"_s},
            {p.alive(), u"alive-design-prompt"_s}, {p.meter(), u"task-token-meter"_s}};
    for (const auto &[plugin, id] : found) {
        // Asserted before the plugin is read. The id is added to the message because the loop
        // would otherwise not tell which lookup came back empty.
        ASSERT_TRUE(plugin) << id.toStdString();
        EXPECT_EQ(plugin->id, id);
    }
}

TEST(PluginsPayloadLookup, SeatKeepsListOrderExactCaseAndDuplicates)
{
    // Of the eight entries five must remain. "Health" drops out for its capital letter,
    // "alive-design " for the trailing space, and "request-reliability" because it is not a seat
    // id. "health" is listed twice and must be returned twice.
    const PluginsPayload p = payloadOf(R"({"plugins":[{"id":"reliability"},{"id":"Health"},
        {"id":"request-reliability"},{"id":"health"},{"id":"token-meter"},{"id":"health"},
        {"id":"alive-design "},{"id":"restart-after-fix"}]})");
    EXPECT_EQ(idsOf(p.seat()),
        QStringList({u"reliability"_s, u"health"_s, u"token-meter"_s, u"health"_s, u"restart-after-fix"_s}));
    // The seat "reliability" and the plugin "request-reliability" are two different things.
    ASSERT_TRUE(p.reliability());
    EXPECT_EQ(p.reliability()->id, u"request-reliability"_s);
}

// ---- identities

struct IdentityCase
{
    const char *name;
    // A function rather than a ready string, so the decoding happens while the test runs and not
    // while the table is built.
    std::function<QString()> identity;
    QString expected;
};

class RecordIdentity : public testing::TestWithParam<IdentityCase>
{
};

TEST_P(RecordIdentity, JoinsItsFields)
{
    EXPECT_EQ(GetParam().identity(), GetParam().expected);
}

// Decodes a single record from its own fragment, so a row needs no plugin reply around it.
template <typename T> T decoded(const char *json)
{
    return decodeReply<T>(QByteArray(json));
}

INSTANTIATE_TEST_SUITE_P(Rows, RecordIdentity,
    testing::Values(IdentityCase {"fix_without_seq",
                        [] { return decoded<HealthFix>(R"({"at":812,"act":"redispatch"})").id(); },
                        u"812.0-0-redispatch"_s},
        IdentityCase {"fix_log_row",
            [] { return WatcherLogRow {decoded<HealthFix>(R"({"at":812,"act":"redispatch"})")}.id(); },
            u"m-812.0-0-redispatch"_s},
        IdentityCase {"fix_with_seq",
            [] { return decoded<HealthFix>(R"({"at":812.25,"act":"nudge","seq":17})").id(); },
            u"812.25-17-nudge"_s},
        IdentityCase {"automation_fix_without_job",
            [] { return decoded<AutomationFix>(R"({"at":812.5,"act":"rerun"})").id(); }, u"812.5--rerun"_s},
        IdentityCase {"automation_log_row",
            [] { return WatcherLogRow {decoded<AutomationFix>(R"({"at":812.5,"act":"rerun"})")}.id(); },
            u"a-812.5--rerun"_s},
        IdentityCase {"automation_fix_with_job",
            [] { return decoded<AutomationFix>(R"({"at":1,"act":"rerun","job_id":"j1"})").id(); },
            u"1.0-j1-rerun"_s},
        IdentityCase {"task_check_row",
            [] { return decoded<TaskCheckRow>(R"({"at":900,"act":"x_round_ok","unit":"x_round:7"})").id(); },
            u"900.0-x_round:7-x_round_ok"_s},
        IdentityCase {"alert", [] { return decoded<AutomationAlert>(R"({"job_id":"job-digest"})").id(); },
            u"job-digest"_s},
        IdentityCase {"seat_entry_without_run", [] { return decoded<SeatHealthEntry>(R"({"ts":812})").id(); },
            u"812.0-"_s},
        IdentityCase {"seat_entry_with_run",
            [] { return decoded<SeatHealthEntry>(R"({"ts":812.25,"run_id":"r1"})").id(); }, u"812.25-r1"_s},
        IdentityCase {"seat_entry_tenth",
            [] { return decoded<SeatHealthEntry>(R"({"ts":0.1,"run_id":"r"})").id(); }, u"0.1-r"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the run page

using RunRow = DecodeCase<ReliabilityRunPayload>;
// Runs the rows of the run page, which has a payload type of its own, separate from the plugins
// reply.
class RunPageDecode : public testing::TestWithParam<RunRow>
{
};

TEST_P(RunPageDecode, WholeOrNotAtAll)
{
    checkDecodeRow(GetParam());
}

// The run and its id are required, and the other blocks may be absent. Inside a list the row's own
// key is required again: "id" for a requirement, "req" for a check, "name" for a screenshot. A
// missing key at the top level is reported with a leading dot, as in "missing .run".
INSTANTIATE_TEST_SUITE_P(Rows, RunPageDecode,
    testing::Values(RunRow {"no_run", "{}", u"missing .run"_s, {}},
        RunRow {"run_null", R"({"run":null})", u"run is null, expected ReliabilityRunPayload.Run"_s, {}},
        RunRow {"run_without_id", R"({"run":{"status":"qa"}})", u"missing run.id"_s, {}},
        RunRow {"only_id", R"({"run":{"id":"r1"}})", {},
            [](const ReliabilityRunPayload &p) {
                EXPECT_EQ(p.run.id, u"r1"_s);
                // With just an id given, the blocks must be unset and not filled with empty
                // records; the next row shows that "prd":{} does give an empty record.
                EXPECT_FALSE(p.run.prd || p.run.qa || p.run.events || p.run.gateNow);
            }},
        RunRow {"empty_prd", R"({"run":{"id":"r1","prd":{}}})", {},
            [](const ReliabilityRunPayload &p) { EXPECT_EQ(p.run.prd, ReliabilityRunPayload::PRD()); }},
        RunRow {"requirement_without_id", R"({"run":{"id":"r1","prd":{"requirements":[{"title":"t"}]}}})",
            u"missing run.prd.requirements.0.id"_s, {}},
        RunRow {"qa_without_req", R"({"run":{"id":"r1","qa":[{"kind":"visual"}]}})",
            u"missing run.qa.0.req"_s, {}},
        RunRow {"any_result_text", R"({"run":{"id":"r1","qa":[{"req":"R1","result":"maybe"}]}})", {},
            [](const ReliabilityRunPayload &p) { EXPECT_EQ(p.run.qa->at(0).result, u"maybe"_s); }},
        RunRow {"gate_ok_one", R"({"run":{"id":"r1","gate_now":{"ok":1}}})", u"run.gate_now.ok is not Bool"_s,
            {}},
        RunRow {"exit_code_fraction", R"({"run":{"id":"r1","qa":[{"req":"R1","exit_code":2.5}]}})",
            u"run.qa.0.exit_code is not Int"_s, {}},
        RunRow {"shot_without_name", R"({"run":{"id":"r1","qa":[{"req":"R1","screenshots":[{"bytes":1}]}]}})",
            u"missing run.qa.0.screenshots.0.name"_s, {}},
        RunRow {"shot_bytes_text",
            R"({"run":{"id":"r1","qa":[{"req":"R1","screenshots":[{"name":"a.png","bytes":"1024"}]}]}})",
            u"run.qa.0.screenshots.0.bytes is not Int"_s, {}},
        RunRow {"event_at_text", R"({"run":{"id":"r1","events":[{"at":"now"}]}})",
            u"run.events.0.at is not Double"_s, {}},
        RunRow {"unknown_keys", R"({"run":{"id":"r1","extra":[1],"gate_now":{"ok":true,"why":{}}},"x":1})",
            {}, [](const ReliabilityRunPayload &p) { EXPECT_EQ(p.run.gateNow->ok, true); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ReliabilityShot, EqualAndHashedByNameAndSize)
{
    const Shot sized {u"a.png"_s, 1024};
    const Shot unsized {u"a.png"_s, std::nullopt};
    const Shot zero {u"a.png"_s, 0};
    // The size takes part in the comparison, and an unknown size is neither 1024 nor 0.
    EXPECT_NE(sized, unsized);
    EXPECT_NE(unsized, zero);
    EXPECT_EQ(sized, (Shot {u"a.png"_s, 1024}));
    // Equal shots must hash alike, or a QSet could keep both of them.
    EXPECT_EQ(qHash(sized), qHash(Shot {u"a.png"_s, 1024}));
    // Four shots go in and three remain: the last equals the first, while the unsized and the
    // zero-byte one each count separately.
    const QSet<Shot> shots {sized, unsized, zero, Shot {u"a.png"_s, 1024}};
    EXPECT_EQ(shots.size(), 3);
}

// ---- through the stand-in

class PluginsReply : public SignedInTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, so the routes are added to a fixture that is already set up.
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
};

TEST_F(PluginsReply, CarriesEveryPluginTheHubShows)
{
    const PluginsPayload p = *run(API::page<PluginsPayload>(u"webapi/plugins?lang=en"_s)).value;
    // Covers each lookup that is dereferenced further down, so a missing plugin stops the test
    // here.
    ASSERT_TRUE(p.reliability() && p.motionQA() && p.watcher() && p.ranker() && p.alive() && p.meter());
    EXPECT_EQ(idsOf(p.seat()),
        QStringList(
            {u"reliability"_s, u"health"_s, u"token-meter"_s, u"restart-after-fix"_s, u"alive-design"_s}));
    // The lookup returns a copy, so it is kept once and read several times.
    const Plugin watcher = *p.watcher();
    EXPECT_FALSE(watcher.automation->alerts->isEmpty());
    EXPECT_FALSE(watcher.automation->fixing->isEmpty());
    EXPECT_FALSE(watcher.automation->fixes->isEmpty());
    EXPECT_FALSE(watcher.fixes->isEmpty());
    EXPECT_FALSE(watcher.taskCheck->recent->isEmpty());
    EXPECT_TRUE(
        p.meter()->week && p.meter()->today && p.meter()->rux && p.meter()->tasks && p.meter()->efficiency);
    EXPECT_TRUE(p.alive()->prompt);
    EXPECT_FALSE(p.reliability()->runs->isEmpty());
    EXPECT_EQ(p.procedures->size(), 3);
    EXPECT_FALSE(p.modelSystems->families.isEmpty());
}

TEST_F(PluginsReply, SpeaksTheAskedLanguage)
{
    // Each call loads the page again, so no title can be left over from the language asked before.
    // A missing title becomes an empty string and shows up as a plain mismatch.
    const auto titleIn = [](const QString &lang) {
        const PluginsPayload p = *run(API::page<PluginsPayload>(u"webapi/plugins?lang="_s + lang)).value;
        return p.procedures->at(0).title.value_or(QString());
    };
    EXPECT_EQ(titleIn(u"he"_s), u"סגירת משימה שהסתיימה"_s);
    EXPECT_EQ(titleIn(u"ru"_s), u"Закрыть готовую задачу"_s);
    EXPECT_EQ(titleIn(u"en"_s), u"Close a finished task"_s);
    // The plugin pages ask without a language.
    const PluginsPayload plain = *run(API::page<PluginsPayload>(u"webapi/plugins"_s)).value;
    EXPECT_EQ(plain.procedures->at(0).title, u"Close a finished task"_s);
}

TEST_F(PluginsReply, OneRowWithoutActFailsTheWholeReplyWithItsPath)
{
    standin::setPluginsBroken(standin(), true);
    Feed<PluginsPayload> feed(u"webapi/plugins?lang=en"_s);
    run(feed.load());
    // One bad row leaves the feed with no value at all; the plugins that were fine are not offered
    // in part.
    EXPECT_EQ(feed.value(), nullptr);
    // The feed puts its own sentence in front of the decoder's text, so the path to the bad row
    // reaches whoever reads the failure.
    EXPECT_EQ(feed.failure(), u"The server answered in an unexpected shape: missing plugins.2.fixes.2.act"_s);

    standin::setPluginsBroken(standin(), false);
    // The same feed is loaded a second time on purpose: a good reply must both fill the value and
    // clear the failure left by the first load.
    run(feed.load());
    ASSERT_NE(feed.value(), nullptr);
    EXPECT_EQ(feed.failure(), QString());
}

TEST_F(PluginsReply, RunPageOfAnIdWithASlash)
{
    const PluginsPayload p = *run(API::page<PluginsPayload>(u"webapi/plugins"_s)).value;
    // The plugin is a copy: held here, so the loop does not walk a destroyed temporary.
    const std::optional<PluginsPayload::Plugin> reliability = p.reliability();
    ASSERT_TRUE(reliability && reliability->runs);
    QStringList ids;
    for (const ReliabilityRunSummary &summary : *reliability->runs)
        ids.append(summary.id);
    // Makes sure the list really offers the id with the slash before its page is asked for.
    ASSERT_TRUE(ids.contains(u"web/845"_s));
    // Put into the address as it is, the slash would split the id into two path steps, "web" and
    // "845". The helper turns the id into a single step.
    const QString segment = *pathSegment(u"web/845"_s);
    const ReliabilityRunPayload page
        = *run(API::page<ReliabilityRunPayload>(u"webapi/plugins/request-reliability/runs/"_s + segment))
               .value;
    // The page must carry the id in its plain form, with the slash, which shows that the encoded
    // step led to the right run.
    EXPECT_EQ(page.run.id, u"web/845"_s);
    EXPECT_EQ(page.run.gateNow->ok, false);

    // This id has no character that needs encoding, so it is written straight into the path. Its
    // gate is open where the one above is shut, so both values of the flag are covered.
    const ReliabilityRunPayload full
        = *run(API::page<ReliabilityRunPayload>(u"webapi/plugins/request-reliability/runs/rr-812"_s)).value;
    EXPECT_EQ(full.run.prd->requirements->size(), 2);
    EXPECT_EQ(full.run.gateNow->ok, true);
}

} // namespace

} // namespace plugin_records_test
