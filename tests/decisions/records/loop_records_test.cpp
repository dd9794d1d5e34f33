/*
 * Checks how the loop list reply and the loop detail reply decode, down to the wording of each
 * failure. Most rows take a full baseline reply, change the value at one dotted path and expect
 * either an exact failure text or a record that passes the row's check. Other rows give a whole
 * reply body, and the closing tests build large or misshapen ones. The same rules run through all
 * of them: a missing required key or a value of the wrong type fails the entire reply, an unknown
 * key is ignored, and null in an optional field reads as absent.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include "decisions/records/loop_records.h"
#include "decisions/records/reply_rows.h"
#include "support/decode_rows.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace loop_records_test {

namespace {

// A small list reply that touches every record of it; each row changes one value.
const char *const listBaseline = R"({
  "loops": [
    {"name": "reply tone", "rounds": 7, "enabled": true, "best_score": 0.87, "current_version": 4,
     "impact": {"live": true, "touches": ["chat"],
                "connection": {"status": "connected", "to": [{"kind": "process", "connected": true}]}},
     "meter": {"d30": {"calls": 10, "cost_usd": 0.5}, "per_day": {"d7": {"calls": 2.5, "cost_usd": 0.5}}},
     "savings": {"d30": {"saved_tokens": 10, "net_usd": -0.1}}}
  ],
  "summary": {"loops": 1, "all_cost_complete": false, "rux_cost_30d": 2.5},
  "system2": {"active": [{"name": "reply tone"}], "models": ["opus"]},
  "suggestions": [{"id": "s1", "cost": {"decisions_day": 12.5, "tokens_decision": 850}}],
  "manual": {"rules": 12},
  "store": {"count": 24},
  "store_installs": [{"id": "i1", "slug": "triage"}],
  "code_systems": [{"name": "x"}],
  "system2_systems": [{"name": "coach", "kind": "system2"}],
  "local_models": [{"name": "nessa", "today": {"runs": 3, "nessa_share": 0.5},
                    "benchmarks": [{"version": "base", "action_acc": 0.4}]}],
  "finetunes": {"models": 3}
})";

using ListRow = ReplyRow<LearningLoopsPayload>;
// A row holds its name, the dotted path to change, the new value, the expected failure and a check
// on the decoded reply. Numbers in the path are list positions from zero. The value removedKey
// takes the key away instead of replacing it, and an empty path leaves the baseline as it stands.
// Rows expecting a failure carry no check, and rows with a check expect no failure.
class ListReply : public testing::TestWithParam<ListRow>
{
};

TEST_P(ListReply, DecodesWholeOrFailsAtTheFirstBadField)
{
    checkReplyRow(listBaseline, GetParam());
}

// A record with every field empty but those `set` fills.
template <typename T, typename Set> T made(Set set)
{
    // The empty braces give plain number and flag members a definite value. Rows compare whole
    // records with ==, so a member left uninitialised could make such a comparison pass or fail by
    // chance.
    T value {};
    set(value);
    return value;
}

// Needs a reply with at least one loop, since at() requires an index within the list.
const LearningLoop &firstLoop(const LearningLoopsPayload &p)
{
    return p.loops.at(0);
}

// A missing key is reported as its parent's path, a dot and the key, so a top-level key reads
// "missing .loops" and a nested one "missing loops.0.name". Null in a required field names the
// expected type, and other mismatches say "is not" with the type. A whole number passes as Double
// and 7.0 passes as Int, but 1 is no Bool and "3" is no Int. The key calls is an Int in a window
// such as d30 and a Double under per_day.
INSTANTIATE_TEST_SUITE_P(Rows, ListReply,
    testing::Values(ListRow {"baseline", "", {}, {},
                        [](const LearningLoopsPayload &p) {
                            // Ends this check early when the list has the wrong size, before
                            // firstLoop reads position 0.
                            ASSERT_EQ(p.loops.size(), 1);
                            EXPECT_EQ(firstLoop(p).name, u"reply tone"_s);
                            EXPECT_EQ(firstLoop(p).rounds, 7);
                            EXPECT_EQ(firstLoop(p).currentVersion, LoopVersion::number(4));
                            // The arrows here and below pass through optional records without
                            // testing them first. That holds only while the baseline contains each
                            // of those records, so removing one from the baseline means removing
                            // its check as well.
                            EXPECT_EQ(firstLoop(p).meter->perDay->d7->calls, 2.5);
                            EXPECT_EQ(firstLoop(p).savings->d30->netUsd, -0.1);
                            EXPECT_EQ(firstLoop(p).impact->connection->to->at(0).connected, true);
                            EXPECT_EQ(p.summary->allCostComplete, false);
                            EXPECT_EQ(p.suggestions->at(0).cost->tokensDecision, 850);
                            EXPECT_EQ(p.storeInstalls->at(0).slug, u"triage"_s);
                            EXPECT_EQ(p.localModels->at(0).benchmarks->at(0).version, u"base"_s);
                            EXPECT_EQ(p.finetunes->models, 3);
                        }},
        ListRow {"loops_missing", "loops", removedKey, u"missing .loops"_s, {}},
        ListRow {
            "loops_null", "loops", QJsonValue::Null, u"loops is null, expected Array<LearningLoop>"_s, {}},
        ListRow {"loop_without_name", "loops.0.name", removedKey, u"missing loops.0.name"_s, {}},
        ListRow {"loop_name_null", "loops.0.name", QJsonValue::Null,
            u"loops.0.name is null, expected String"_s, {}},
        ListRow {"suggestion_without_id", "suggestions.0.id", removedKey, u"missing suggestions.0.id"_s, {}},
        ListRow {"install_id_null", "store_installs.0.id", QJsonValue::Null,
            u"store_installs.0.id is null, expected String"_s, {}},
        ListRow {"code_system_without_name", "code_systems.0", QJsonObject {{u"title"_s, u"x"_s}},
            u"missing code_systems.0.name"_s, {}},
        ListRow {"rounds_as_text", "loops.0.rounds", u"3"_s, u"loops.0.rounds is not Int"_s, {}},
        ListRow {"enabled_as_one", "loops.0.enabled", 1, u"loops.0.enabled is not Bool"_s, {}},
        ListRow {
            "best_score_as_text", "loops.0.best_score", u"0.8"_s, u"loops.0.best_score is not Double"_s, {}},
        ListRow {"best_score_integer", "loops.0.best_score", 1, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(firstLoop(p).bestScore, 1.0); }},
        ListRow {"rounds_whole_real", "loops.0.rounds", 7.0, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(firstLoop(p).rounds, 7); }},
        // Beyond 2^53 an integer keeps its exact value; beyond 64 bits it is no integer at all.
        ListRow {"decisions_beyond_2_53", "loops.0.total_decisions", (qint64(1) << 53) + 1, {},
            [](const LearningLoopsPayload &p) {
                // 2^53 + 1 is 9007199254740993, the first whole number a double cannot hold;
                // through a double it would come out as 9007199254740992. Equality here shows that
                // the integer was not converted on the way. The next row's 1.9e19 lies above the
                // signed 64-bit maximum of about 9.2e18 and is refused instead of being clamped or
                // wrapped.
                EXPECT_EQ(firstLoop(p).totalDecisions, (qint64(1) << 53) + 1);
            }},
        ListRow {"decisions_beyond_64_bits", "loops.0.total_decisions", 1.9e19,
            u"loops.0.total_decisions is not Int"_s, {}},
        ListRow {"window_calls_fraction", "loops.0.meter.d30.calls", 2.5,
            u"loops.0.meter.d30.calls is not Int"_s, {}},
        ListRow {"per_day_calls_integer", "loops.0.meter.per_day.d7.calls", 3, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(firstLoop(p).meter->perDay->d7->calls, 3.0); }},
        ListRow {"version_number", "loops.0.current_version", 4, {},
            [](const LearningLoopsPayload &p) {
                // A version is either a number or a name, and the JSON type decides which. A value
                // that fits neither, such as 4.5 or true, is reported as not being a String,
                // although numbers are accepted too.
                EXPECT_EQ(firstLoop(p).currentVersion, LoopVersion::number(4));
                EXPECT_TRUE(firstLoop(p).currentVersion->isNumber());
            }},
        ListRow {"version_name", "loops.0.current_version", u"4"_s, {},
            [](const LearningLoopsPayload &p) {
                EXPECT_EQ(firstLoop(p).currentVersion, LoopVersion::name(u"4"_s));
                // The text "4" and the number 4 must stay different versions. Turning digit-only
                // names into numbers would merge the two.
                EXPECT_NE(firstLoop(p).currentVersion, LoopVersion::number(4));
            }},
        ListRow {"version_null", "loops.0.current_version", QJsonValue::Null, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(firstLoop(p).currentVersion, std::nullopt); }},
        ListRow {"version_fraction", "loops.0.current_version", 4.5,
            u"loops.0.current_version is not String"_s, {}},
        ListRow {"version_flag", "loops.0.best_version", true, u"loops.0.best_version is not String"_s, {}},
        ListRow {"version_beyond_2_53", "loops.0.best_version", (qint64(1) << 53) + 1, {},
            [](const LearningLoopsPayload &p) {
                // Version numbers keep the same exactness beyond 2^53 as the decision counts do.
                EXPECT_EQ(firstLoop(p).bestVersion, LoopVersion::number((qint64(1) << 53) + 1));
            }},
        // The list row's impact is the short record, every field optional.
        ListRow {"impact_live_only", "loops.0.impact", QJsonObject {{u"live"_s, true}}, {},
            [](const LearningLoopsPayload &p) {
                // Comparing the whole record proves more than that live was read: nothing else in
                // it may have been filled.
                EXPECT_EQ(firstLoop(p).impact, made<RuxImpactBrief>([](auto &b) { b.live = true; }));
            }},
        ListRow {"impact_touches_number", "loops.0.impact.touches", QJsonArray {u"chat"_s, 3},
            u"loops.0.impact.touches.1 is not String"_s, {}},
        ListRow {"link_connected_text", "loops.0.impact.connection.to.0.connected", u"yes"_s,
            u"loops.0.impact.connection.to.0.connected is not Bool"_s, {}},
        ListRow {"summary_null", "summary", QJsonValue::Null, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(p.summary, std::nullopt); }},
        ListRow {"summary_complete_text", "summary.all_cost_complete", u"false"_s,
            u"summary.all_cost_complete is not Bool"_s, {}},
        ListRow {"active_empty_entry", "system2.active", QJsonArray {QJsonObject {}}, {},
            [](const LearningLoopsPayload &p) {
                // An empty object keeps its place in the list as a blank entry and is not dropped.
                // The size is asserted first because the next line reads position 0.
                ASSERT_EQ(p.system2->active->size(), 1);
                EXPECT_EQ(p.system2->active->at(0), LearningLoopsPayload::System2::Active());
            }},
        ListRow {"model_as_number", "system2.models.0", 1, u"system2.models.0 is not String"_s, {}},
        ListRow {"cost_tokens_fraction", "suggestions.0.cost.tokens_decision", 850.5,
            u"suggestions.0.cost.tokens_decision is not Int"_s, {}},
        ListRow {"code_system_only_name", "", {}, {},
            [](const LearningLoopsPayload &p) {
                // Code systems use the same record as loops. The baseline entry has a name and
                // nothing else, so it must equal a blank loop with that name, which shows that no
                // other field is required or given a made-up value.
                EXPECT_EQ(p.codeSystems->at(0), made<LearningLoop>([](auto &l) { l.name = u"x"_s; }));
            }},
        ListRow {
            "model_without_name", "local_models.0.name", removedKey, u"missing local_models.0.name"_s, {}},
        ListRow {"round_without_version", "local_models.0.benchmarks.0.version", removedKey,
            u"missing local_models.0.benchmarks.0.version"_s, {}},
        ListRow {"model_runs_text", "local_models.0.today.runs", u"3"_s,
            u"local_models.0.today.runs is not Int"_s, {}},
        ListRow {"model_runs_null", "local_models.0.today.runs", QJsonValue::Null, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(p.localModels->at(0).today->runs, std::nullopt); }},
        ListRow {"model_share_text", "local_models.0.today.nessa_share", u"0.5"_s,
            u"local_models.0.today.nessa_share is not Double"_s, {}},
        ListRow {"unknown_keys_everywhere", "loops.0.meter.d30.zzz",
            QJsonObject {{u"deep"_s, QJsonArray {1}}}, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(firstLoop(p).meter->d30->calls, 10); }},
        ListRow {"unknown_key_in_round", "local_models.0.benchmarks.0.zzz", u"x"_s, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(p.localModels->at(0).benchmarks->size(), 1); }},
        ListRow {"unknown_top_key", "zzz", QJsonArray {}, {},
            [](const LearningLoopsPayload &p) { EXPECT_EQ(p.loops.size(), 1); }}),
    rowName<ListRow>);

// A detail reply that touches every record of it: the decision system records, the impact and the
// performance tree.
const char *const detailBaseline = R"({
  "loop": {"name": "invoices/approve", "enabled": true},
  "versions": [{"version": 1, "holdout_score": 0.7, "instructions": "x"}],
  "events": [{"version": "v1", "score": 0.5}],
  "context_summary": "c",
  "impact": {"affects": [{"kind": "automation", "id": "a1", "via": ["digest.py"]}],
             "log": [{"version": 4, "latency_s": 2, "outcome": "right"}],
             "metrics": {"per_day": [{"day": "2026-12-18", "decisions": 3}], "latency_median_s": 0.4}},
  "system": {"kind": "savings", "code": ["a.py"], "uses_rux": true},
  "switch": {"on": true, "off_effect": "o"},
  "meter": {"d7": {"calls": 10, "cost_usd": 3}, "per_day": {"d7": {"calls": 2.5}},
            "days": [{"day": "2026-12-18", "calls": 3}], "cost_complete": false},
  "savings": {"today": {"net_usd": -0.12}, "method": "m"},
  "stats": [{"label": "Approved", "value": "300"}, {"label": "Reset", "value": "2026-12-01", "kind": "date"}],
  "improvement": {"installed": false, "status": "none", "can_install": true},
  "performance": {"kpis": [{"id": "accuracy", "unit": "percent", "value": 0.93, "of": 12,
                            "series": [{"day": "2026-12-18", "value": 0.9}]}],
                  "mix": [{"label": "approve", "count": 3, "share": 0.75}],
                  "insights": {"earlier": [{"week": "W50"}, {}]}}
})";

using DetailRow = ReplyRow<LearningLoopPayload>;

// The detail reply's own fields: the loop, its versions and events, and its optional parts.
class DetailReply : public testing::TestWithParam<DetailRow>
{
};

TEST_P(DetailReply, DecodesWholeOrFailsAtTheFirstBadField)
{
    // ImpactRecord, SystemRecords and PerformanceTree change the same baseline text, so an edit to
    // it can affect the rows of those suites as well as these.
    checkReplyRow(detailBaseline, GetParam());
}

// The loop, its versions and its events are required and may not be null, though a single event
// may be an empty object. A version entry needs its own version field, and null there is reported
// with LoopVersion as the expected type. The switch and the other parts are optional: null reads
// as absent, but a value of the wrong shape, such as true for the switch, still fails the reply.
INSTANTIATE_TEST_SUITE_P(Rows, DetailReply,
    testing::Values(DetailRow {"baseline", "", {}, {},
                        [](const LearningLoopPayload &p) {
                            EXPECT_EQ(p.loop.name, u"invoices/approve"_s);
                            // The baseline holds both kinds of version on purpose of coverage: a
                            // number in the versions list and the text "v1" in the events list.
                            EXPECT_EQ(p.versions.at(0).version, LoopVersion::number(1));
                            EXPECT_EQ(p.events.at(0).version, LoopVersion::name(u"v1"_s));
                            // The JSON key is switch, which is a reserved word in C++, so the
                            // member has a different name.
                            EXPECT_EQ(p.switchState->on, true);
                            EXPECT_EQ(p.system->code, QStringList {u"a.py"_s});
                        }},
        DetailRow {"loop_missing", "loop", removedKey, u"missing .loop"_s, {}},
        DetailRow {"loop_without_name", "loop.name", removedKey, u"missing loop.name"_s, {}},
        DetailRow {"versions_missing", "versions", removedKey, u"missing .versions"_s, {}},
        DetailRow {"versions_null", "versions", QJsonValue::Null,
            u"versions is null, expected Array<LearningLoopPayload.Version>"_s, {}},
        DetailRow {"events_missing", "events", removedKey, u"missing .events"_s, {}},
        DetailRow {"events_null", "events", QJsonValue::Null,
            u"events is null, expected Array<LearningLoopPayload.Event>"_s, {}},
        DetailRow {
            "version_without_version", "versions.0.version", removedKey, u"missing versions.0.version"_s, {}},
        DetailRow {"version_version_null", "versions.0.version", QJsonValue::Null,
            u"versions.0.version is null, expected LoopVersion"_s, {}},
        DetailRow {"version_only_label", "versions.0", QJsonObject {{u"version"_s, 2}}, {},
            [](const LearningLoopPayload &p) {
                // Only the version field is given, so the rest of the entry has to equal a blank
                // one.
                EXPECT_EQ(p.versions.at(0),
                    made<LearningLoopPayload::Version>([](auto &v) { v.version = LoopVersion::number(2); }));
            }},
        DetailRow {"version_holdout_text", "versions.0.holdout_score", u"0.7"_s,
            u"versions.0.holdout_score is not Double"_s, {}},
        DetailRow {"empty_event", "events.0", QJsonObject {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.events.at(0), LearningLoopPayload::Event()); }},
        DetailRow {"switch_null", "switch", QJsonValue::Null, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.switchState, std::nullopt); }},
        DetailRow {"switch_true", "switch", true, u"switch is not RuxSwitchState"_s, {}},
        DetailRow {"context_number", "context_summary", 3, u"context_summary is not String"_s, {}},
        DetailRow {"unknown_deep_key", "versions.0.zzz", QJsonObject {{u"a"_s, QJsonArray {QJsonObject {}}}},
            {}, [](const LearningLoopPayload &p) { EXPECT_EQ(p.versions.size(), 1); }}),
    rowName<DetailRow>);

// The impact record inside the detail reply.
class ImpactRecord : public testing::TestWithParam<DetailRow>
{
};

TEST_P(ImpactRecord, DecodesWholeOrFailsTheReply)
{
    checkReplyRow(detailBaseline, GetParam());
}

// Unlike the list reply's short record, this one requires affects and log, so an object holding
// just live fails at affects. Both lists may be empty, and the result then equals a blank
// RuxImpact. Each affect needs kind and id, and each day needs day and decisions. The baseline's
// latency_s is the integer 2 and is read as 2.0, while decisions must be whole, so 3.5 is refused.
INSTANTIATE_TEST_SUITE_P(Rows, ImpactRecord,
    testing::Values(DetailRow {"baseline", "", {}, {},
                        [](const LearningLoopPayload &p) {
                            EXPECT_EQ(p.impact->affects.at(0).via, QStringList {u"digest.py"_s});
                            EXPECT_EQ(p.impact->metrics->perDay->at(0).decisions, 3);
                        }},
        DetailRow {"affects_missing", "impact.affects", removedKey, u"missing impact.affects"_s, {}},
        DetailRow {"log_null", "impact.log", QJsonValue::Null,
            u"impact.log is null, expected Array<RuxImpact.Entry>"_s, {}},
        // The short record's shape is no full impact record.
        DetailRow {"live_only", "impact", QJsonObject {{u"live"_s, true}}, u"missing impact.affects"_s, {}},
        DetailRow {"empty_lists", "impact",
            QJsonObject {{u"affects"_s, QJsonArray {}}, {u"log"_s, QJsonArray {}}}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.impact, RuxImpact {}); }},
        DetailRow {"affect_without_kind", "impact.affects.0.kind", removedKey,
            u"missing impact.affects.0.kind"_s, {}},
        DetailRow {
            "affect_without_id", "impact.affects.0.id", removedKey, u"missing impact.affects.0.id"_s, {}},
        DetailRow {"day_without_decisions", "impact.metrics.per_day.0.decisions", removedKey,
            u"missing impact.metrics.per_day.0.decisions"_s, {}},
        DetailRow {"day_without_day", "impact.metrics.per_day.0.day", removedKey,
            u"missing impact.metrics.per_day.0.day"_s, {}},
        DetailRow {"decisions_fraction", "impact.metrics.per_day.0.decisions", 3.5,
            u"impact.metrics.per_day.0.decisions is not Int"_s, {}},
        DetailRow {"latency_integer", "", {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.impact->log.at(0).latencyS, 2.0); }},
        DetailRow {"entry_version_name", "impact.log.0.version", u"7"_s, {},
            [](const LearningLoopPayload &p) {
                // The number in the baseline is replaced by text, and the log entry has to keep it
                // as a name. The digits alone do not make it a number.
                EXPECT_EQ(p.impact->log.at(0).version, LoopVersion::name(u"7"_s));
                EXPECT_NE(p.impact->log.at(0).version, LoopVersion::number(7));
            }},
        DetailRow {"metrics_empty_series", "impact.metrics", QJsonObject {{u"per_day"_s, QJsonArray {}}}, {},
            [](const LearningLoopPayload &p) {
                // The expected perDay is set to an empty list and not left unset. An optional that
                // holds an empty list is unequal to one that holds nothing, so the decoder has to
                // keep "no days" apart from "not sent".
                EXPECT_EQ(p.impact->metrics,
                    made<RuxImpact::Metrics>([](auto &m) { m.perDay = QList<RuxImpact::Day> {}; }));
            }},
        DetailRow {"via_not_list", "impact.affects.0.via", u"digest.py"_s,
            u"impact.affects.0.via is not Array<String>"_s, {}}),
    rowName<DetailRow>);

// The decision system records of the detail reply.
class SystemRecords : public testing::TestWithParam<DetailRow>
{
};

TEST_P(SystemRecords, DecodeWholeOrFailTheReply)
{
    checkReplyRow(detailBaseline, GetParam());
}

// The optional records accept an empty object and then equal their blank form, whereas null leaves
// the optional unset. The stats list follows the same split: [] gives an empty list and null gives
// nothing. A stat's value is text even when it looks like a figure, so "300" passes and the number
// 12 fails. Flags take only true and false, not 0, 1 or quoted words.
INSTANTIATE_TEST_SUITE_P(Rows, SystemRecords,
    testing::Values(DetailRow {"baseline", "", {}, {},
                        [](const LearningLoopPayload &p) {
                            // The baseline writes this cost as the integer 3, which a Double field
                            // accepts.
                            EXPECT_EQ(p.meter->d7->costUsd, 3.0);
                            EXPECT_EQ(p.meter->costComplete, false);
                            EXPECT_EQ(p.savings->today->netUsd, -0.12);
                            // Position 1 is the stat that carries a kind; the one before it has
                            // none, which shows that kind is optional.
                            EXPECT_EQ(p.stats->at(1).kind, u"date"_s);
                            EXPECT_EQ(p.improvement->canInstall, true);
                        }},
        DetailRow {"stat_without_label", "stats.0.label", removedKey, u"missing stats.0.label"_s, {}},
        DetailRow {"stat_value_null", "stats.1.value", QJsonValue::Null,
            u"stats.1.value is null, expected String"_s, {}},
        DetailRow {"stat_value_number", "stats.1.value", 12, u"stats.1.value is not String"_s, {}},
        DetailRow {"stats_empty", "stats", QJsonArray {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.stats, QList<RuxStat> {}); }},
        DetailRow {"stats_null", "stats", QJsonValue::Null, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.stats, std::nullopt); }},
        DetailRow {
            "meter_day_without_day", "meter.days.0.day", removedKey, u"missing meter.days.0.day"_s, {}},
        DetailRow {"window_calls_fraction", "meter.d7.calls", 2.5, u"meter.d7.calls is not Int"_s, {}},
        DetailRow {"per_day_calls_fraction", "", {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.meter->perDay->d7->calls, 2.5); }},
        DetailRow {"switch_on_one", "switch.on", 1, u"switch.on is not Bool"_s, {}},
        DetailRow {"switch_on_null", "switch.on", QJsonValue::Null, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.switchState->on, std::nullopt); }},
        DetailRow {"meter_empty", "meter", QJsonObject {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.meter, RuxMeter()); }},
        DetailRow {"savings_empty", "savings", QJsonObject {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.savings, RuxSavings()); }},
        DetailRow {"system_empty", "system", QJsonObject {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.system, RuxSystemAbout()); }},
        DetailRow {"improvement_empty", "improvement", QJsonObject {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.improvement, RuxImprovement()); }},
        DetailRow {"code_number", "system.code", QJsonArray {1}, u"system.code.0 is not String"_s, {}},
        DetailRow {"uses_rux_text", "system.uses_rux", u"true"_s, u"system.uses_rux is not Bool"_s, {}},
        DetailRow {"improvement_on_text", "improvement.on", u"on"_s, u"improvement.on is not Bool"_s, {}},
        DetailRow {
            "cost_complete_number", "meter.cost_complete", 0, u"meter.cost_complete is not Bool"_s, {}}),
    rowName<DetailRow>);

// The weekly performance tree of the detail reply.
class PerformanceTree : public testing::TestWithParam<DetailRow>
{
};

TEST_P(PerformanceTree, DecodesWholeOrFailsTheReply)
{
    checkReplyRow(detailBaseline, GetParam());
}

// The four top-level parts differ in strictness. An empty tree is accepted, and a KPI needs only
// its id, but a mix entry needs its share and a series point its value. Counts and "of" must be
// whole, so 3.5 and 12.5 fail, while a KPI's value may be written as 12 and reads as 12.0.
INSTANTIATE_TEST_SUITE_P(Rows, PerformanceTree,
    testing::Values(DetailRow {"baseline", "", {}, {},
                        [](const LearningLoopPayload &p) {
                            EXPECT_EQ(p.performance->kpis->at(0).of, 12);
                            EXPECT_EQ(p.performance->mix->at(0).share, 0.75);
                            // An earlier week without its week is known by the empty text.
                            EXPECT_EQ(p.performance->insights->earlier->at(1).identity(), QString());
                            // With a week present, the identity is the week's own text. Two
                            // earlier entries that both lack a week would therefore share one
                            // identity.
                            EXPECT_EQ(p.performance->insights->earlier->at(0).identity(), u"W50"_s);
                        }},
        DetailRow {"empty", "performance", QJsonObject {}, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.performance, RuxPerformance()); }},
        DetailRow {
            "kpi_without_id", "performance.kpis.0.id", removedKey, u"missing performance.kpis.0.id"_s, {}},
        DetailRow {"kpi_only_id", "performance.kpis.0", QJsonObject {{u"id"_s, u"saved"_s}}, {},
            [](const LearningLoopPayload &p) {
                // Every field except the id is optional, so the decoded KPI must equal a blank one
                // with that id.
                EXPECT_EQ(p.performance->kpis->at(0),
                    made<RuxPerformance::KPI>([](auto &k) { k.id = u"saved"_s; }));
            }},
        DetailRow {"mix_without_share", "performance.mix.0.share", removedKey,
            u"missing performance.mix.0.share"_s, {}},
        DetailRow {"mix_count_fraction", "performance.mix.0.count", 3.5,
            u"performance.mix.0.count is not Int"_s, {}},
        DetailRow {"of_fraction", "performance.kpis.0.of", 12.5, u"performance.kpis.0.of is not Int"_s, {}},
        DetailRow {"value_integer", "performance.kpis.0.value", 12, {},
            [](const LearningLoopPayload &p) { EXPECT_EQ(p.performance->kpis->at(0).value, 12.0); }},
        DetailRow {"point_without_value", "performance.kpis.0.series.0.value", removedKey,
            u"missing performance.kpis.0.series.0.value"_s, {}},
        DetailRow {"summary_number", "performance.insights.summary", 1,
            u"performance.insights.summary is not String"_s, {}}),
    rowName<DetailRow>);

// ---- whole replies

using WholeList = DecodeCase<LearningLoopsPayload>;
// These rows carry a complete body instead of a change to the baseline. That allows input a path
// edit cannot express, such as a reply that is not an object or is cut off in the middle.
class ListWhole : public testing::TestWithParam<WholeList>
{
};

TEST_P(ListWhole, DecodesOrFails)
{
    checkDecodeRow(GetParam());
}

// Failures at the root have no path and speak of "the reply". Broken JSON, null and a value that
// is not an object each get their own wording. The smallest list reply is an empty loops list, and
// it equals a blank payload, so the remaining parts must stay unset.
INSTANTIATE_TEST_SUITE_P(Rows, ListWhole,
    testing::Values(WholeList {"no_loops", R"({"loops": []})", {},
                        [](const LearningLoopsPayload &p) { EXPECT_EQ(p, LearningLoopsPayload()); }},
        WholeList {"a_list", "[]", u"the reply is not an object"_s, {}},
        WholeList {"null", "null", u"the reply is null, expected an object"_s, {}},
        WholeList {"loops_an_object", R"({"loops": {}})", u"loops is not Array<LearningLoop>"_s, {}},
        WholeList {"cut_short", R"({"loops": [)", u"the reply is not JSON"_s, {}}),
    rowName<WholeList>);

using WholeDetail = DecodeCase<LearningLoopPayload>;
class DetailWhole : public testing::TestWithParam<WholeDetail>
{
};

TEST_P(DetailWhole, DecodesOrFails)
{
    checkDecodeRow(GetParam());
}

// The smallest detail reply has a loop with a name and two lists that may be empty. Leaving out
// any of these three keys fails, as the rows of DetailReply show.
INSTANTIATE_TEST_SUITE_P(Rows, DetailWhole,
    testing::Values(WholeDetail {"least", R"({"loop": {"name": "x"}, "versions": [], "events": []})", {},
                        [](const LearningLoopPayload &p) {
                            // The two empty lists in the body equal the untouched lists of a blank
                            // payload, so the name is all that has to be set.
                            EXPECT_EQ(p, made<LearningLoopPayload>([](auto &d) { d.loop.name = u"x"_s; }));
                        }},
        WholeDetail {"loop_a_list", R"({"loop": [], "versions": [], "events": []})",
            u"loop is not LearningLoop"_s, {}},
        WholeDetail {"a_text", R"("x")", u"the reply is not an object"_s, {}}),
    rowName<WholeDetail>);

// ---- derived values

struct MonitoringCase
{
    const char *name;
    const char *json;
    bool monitoring;
};
class LoopMonitoring : public testing::TestWithParam<MonitoringCase>
{
};

TEST_P(LoopMonitoring, ReadsStatusOrPhase)
{
    // The record is decoded alone, without a reply around it, so each row's JSON needs just a name
    // and the fields under test.
    EXPECT_EQ(decodeReply<LearningLoop>(QByteArray(GetParam().json)).monitoring(), GetParam().monitoring);
}

// Either field is enough: a loop with status "improving" and phase "monitoring" counts as
// monitoring. The comparison is case-sensitive, so "Monitoring" does not count, and a loop with
// neither field gives false.
INSTANTIATE_TEST_SUITE_P(Rows, LoopMonitoring,
    testing::Values(MonitoringCase {"status", R"({"name":"x","status":"monitoring"})", true},
        MonitoringCase {"phase", R"({"name":"x","status":"improving","phase":"monitoring"})", true},
        MonitoringCase {"neither", R"({"name":"x","status":"improving","phase":"evaluating"})", false},
        MonitoringCase {"missing", R"({"name":"x"})", false},
        MonitoringCase {"other_case", R"({"name":"x","status":"Monitoring"})", false}),
    rowName<MonitoringCase>);

TEST(LoopVersionIdentity, NumberAndNameOfTheSameDigitsAreTwoVersions)
{
    // Three versions go in and two remain: the repeated number 3 collapses, while the name "3"
    // stays apart. This relies on equality and hashing agreeing, since QSet uses both; equal
    // versions with different hashes could be stored twice.
    const QSet<LoopVersion> versions {
        LoopVersion::number(3), LoopVersion::name(u"3"_s), LoopVersion::number(3)};
    EXPECT_EQ(versions.size(), 2);
    EXPECT_TRUE(versions.contains(LoopVersion::name(u"3"_s)));
}

// ---- bad input

QByteArray detailWith(const QJsonArray &log, const QJsonArray &versions)
{
    // Holds only what the decoder requires, including both lists that an impact record must have.
    // A failure in a test that uses it therefore comes from the log or versions passed in.
    const QJsonObject reply {{u"loop"_s, QJsonObject {{u"name"_s, u"x"_s}}}, {u"versions"_s, versions},
        {u"events"_s, QJsonArray {}},
        {u"impact"_s, QJsonObject {{u"affects"_s, QJsonArray {}}, {u"log"_s, log}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// First decodes 50,000 valid entries, then spoils one and expects the failure to name it. Running
// the valid list first shows that size alone is not what fails.
TEST(DetailBadInput, HugeLogDecodesAndOneBadEntryNamesItsPlace)
{
    QJsonArray log;
    // Each entry's version is its own position, so the last one read back must be 49,999. That
    // would expose a lost or reordered tail which the size check alone could miss.
    for (int i = 0; i < 50'000; ++i)
        log.append(QJsonObject {{u"id"_s, QString::number(i)}, {u"latency_s"_s, 0.5}, {u"version"_s, i}});
    const LearningLoopPayload whole = decodeReply<LearningLoopPayload>(detailWith(log, {}));
    EXPECT_EQ(whole.impact->log.size(), 50'000);
    EXPECT_EQ(whole.impact->log.last().version, LoopVersion::number(49'999));

    // Positions count from zero, so this is the entry before the last, and a valid one still
    // follows it. The decoder has to get through 49,998 good entries and then report exactly this
    // position. The assignment writes through into the array.
    log[49'998] = QJsonObject {{u"latency_s"_s, u"slow"_s}};
    EXPECT_EQ(
        failureOf<LearningLoopPayload>(detailWith(log, {})), u"impact.log.49998.latency_s is not Double"_s);
}

// Each of the 300 versions carries 100 * 1024 characters of instructions, about 30 million
// characters in one reply. Checking the length on the last entry shows that the text is not cut
// along the way.
TEST(DetailBadInput, ManyLongVersionsDecode)
{
    const QString instructions(100 * 1024, u'x');
    QJsonArray versions;
    for (int i = 0; i < 300; ++i)
        versions.append(QJsonObject {{u"version"_s, i}, {u"instructions"_s, instructions}});
    const LearningLoopPayload whole = decodeReply<LearningLoopPayload>(detailWith({}, versions));
    // Stops the test on a wrong size, because the next line reads position 299.
    ASSERT_EQ(whole.versions.size(), 300);
    EXPECT_EQ(whole.versions.at(299).instructions->size(), 100 * 1024);
}

struct ShapeCase
{
    const char *name;
    const char *json;
    QString failure;
};
class DetailWrongShapes : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(DetailWrongShapes, FailWithTheirPath)
{
    // The whole failure text is compared, path included, so changing the wording or a type's
    // displayed name breaks these rows too.
    EXPECT_EQ(failureOf<LearningLoopPayload>(QByteArray(GetParam().json)), GetParam().failure);
}

// The oversized decisions value is about 1e20, above the signed 64-bit limit, and is refused as no
// Int. A version of 1e30 does not fit as a number either, and like other unusable versions it is
// reported as not being a String. In the last row the inner list stands where a point object
// belongs, and the path leads through both lists to series.0.
INSTANTIATE_TEST_SUITE_P(Rows, DetailWrongShapes,
    testing::Values(ShapeCase {"versions_an_object", R"({"loop":{"name":"x"},"versions":{},"events":[]})",
                        u"versions is not Array<LearningLoopPayload.Version>"_s},
        ShapeCase {"event_a_number", R"({"loop":{"name":"x"},"versions":[],"events":[5]})",
            u"events.0 is not LearningLoopPayload.Event"_s},
        ShapeCase {"overflow_decisions",
            R"({"loop":{"name":"x"},"versions":[{"version":1,"decisions":99999999999999999999}],"events":[]})",
            u"versions.0.decisions is not Int"_s},
        ShapeCase {"overflow_version", R"({"loop":{"name":"x"},"versions":[{"version":1e30}],"events":[]})",
            u"versions.0.version is not String"_s},
        ShapeCase {"kpis_nested_wrong",
            R"({"loop":{"name":"x"},"versions":[],"events":[],"performance":{"kpis":[{"id":"a","series":[[]]}]}})",
            u"performance.kpis.0.series.0 is not RuxPerformance.Point"_s}),
    rowName<ShapeCase>);

} // namespace

} // namespace loop_records_test
