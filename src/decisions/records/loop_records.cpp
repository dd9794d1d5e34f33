/*
 * Decodes the list reply and the detail reply, and answers two small questions about the decoded
 * records. Both replies share the LearningLoop decoder, so a change to it touches the list, its
 * two extra system lists and the detail page at once. Larger parts, such as impact, meter and
 * savings, are decoded by their own types, in a brief form inside a loop and a full form beside it
 * in the detail reply. As elsewhere in these records, values reach their fields by position.
 */
#include "decisions/records/loop_records.h"

using namespace Qt::StringLiterals;

// Either field is enough, and an absent one never matches, so a loop with neither status nor phase
// is not monitoring.
bool LearningLoop::monitoring() const
{
    const QString word = u"monitoring"_s;
    return status == word || phase == word;
}

LearningLoop LearningLoop::decode(const Json &json)
{
    Fields<LearningLoop> f(json);
    // Only the name is required. "impact", "meter" and "savings" are read as the brief types and
    // "improvement" as a plain string; the detail reply uses the same four keys beside the loop
    // for full records, so the types must not be exchanged.
    return {f.req<QString>(u"name"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"status"_s),
        f.opt<QString>(u"phase"_s), f.opt<QString>(u"system2_model"_s), f.opt<qint64>(u"rounds"_s),
        f.opt<qint64>(u"stale_rounds"_s), f.opt<qint64>(u"patience"_s), f.opt<QString>(u"cohort_id"_s),
        f.opt<LoopVersion>(u"current_version"_s), f.opt<LoopVersion>(u"best_version"_s),
        f.opt<double>(u"best_score"_s), f.opt<qint64>(u"total_decisions"_s),
        f.opt<double>(u"total_cost_usd"_s), f.opt<QString>(u"updated_at"_s), f.opt<QString>(u"reason"_s),
        f.opt<QString>(u"activity"_s), f.opt<QString>(u"origin"_s), f.opt<bool>(u"system2_active"_s),
        f.opt<RuxImpactBrief>(u"impact"_s), f.opt<bool>(u"enabled"_s), f.opt<QString>(u"kind"_s),
        f.opt<QString>(u"kind_label"_s), f.opt<RuxMeterBrief>(u"meter"_s),
        f.opt<RuxSavingsBrief>(u"savings"_s), f.opt<QString>(u"improvement"_s), f.opt<QString>(u"project"_s)};
}

LearningLoopsPayload::Summary LearningLoopsPayload::Summary::decode(const Json &json)
{
    Fields<Summary> f(json);
    // These are totals, so some keys differ in kind from their namesakes: "system2_active" is a
    // count here but a flag in a loop, and "loops" and "suggestions" are numbers here but lists in
    // the payload.
    return {f.opt<qint64>(u"loops"_s), f.opt<qint64>(u"active"_s), f.opt<qint64>(u"monitoring"_s),
        f.opt<qint64>(u"total_decisions"_s), f.opt<double>(u"total_cost_usd"_s),
        f.opt<qint64>(u"system2_active"_s), f.opt<qint64>(u"suggestions"_s), f.opt<qint64>(u"systems"_s),
        f.opt<qint64>(u"off"_s), f.opt<qint64>(u"rux_calls_30d"_s), f.opt<double>(u"rux_cost_30d"_s),
        f.opt<double>(u"rux_cost_today"_s), f.opt<double>(u"system2_cost_30d"_s),
        f.opt<qint64>(u"saved_tokens_30d"_s), f.opt<double>(u"saved_usd_30d"_s),
        f.opt<double>(u"all_cost_usd"_s), f.opt<bool>(u"all_cost_complete"_s),
        f.opt<double>(u"cost_day_usd"_s)};
}

LearningLoopsPayload::System2::Active LearningLoopsPayload::System2::Active::decode(const Json &json)
{
    Fields<Active> f(json);
    return {f.opt<QString>(u"name"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"model"_s),
        f.opt<QString>(u"phase"_s)};
}

LearningLoopsPayload::System2 LearningLoopsPayload::System2::decode(const Json &json)
{
    Fields<System2> f(json);
    // Absent lists stay apart from empty ones: without "active" the optional has no value, with []
    // it holds an empty list, and the two compare as different.
    return {f.opt<QList<Active>>(u"active"_s), f.opt<QStringList>(u"models"_s)};
}

QString LearningLoopsPayload::Suggestion::headline() const
{
    // An empty title is treated like a missing one: title "" with request "Sort mail" gives "Sort
    // mail". Presence is tested first because the title is dereferenced right after.
    if (title && !title->isEmpty())
        return *title;
    return request.value_or(QString());
}

LearningLoopsPayload::Suggestion LearningLoopsPayload::Suggestion::decode(const Json &json)
{
    Fields<Suggestion> f(json);
    // Also reads the entries of "store_installs", so a key made required here would be demanded of
    // installs too. Without an id the entry fails, and the whole reply with it.
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"activity"_s),
        f.opt<QString>(u"why"_s), f.opt<QString>(u"request"_s), f.opt<QString>(u"note"_s),
        f.opt<QString>(u"source"_s), f.opt<double>(u"confidence"_s), f.opt<QString>(u"status"_s),
        f.opt<qint64>(u"task_id"_s), f.opt<QString>(u"created_at"_s), f.opt<QString>(u"updated_at"_s),
        f.opt<QString>(u"build_title"_s), f.opt<QString>(u"build_url"_s), f.opt<QString>(u"slug"_s),
        f.opt<RuxCostEstimate>(u"cost"_s)};
}

LearningLoopsPayload::Manual LearningLoopsPayload::Manual::decode(const Json &json)
{
    Fields<Manual> f(json);
    return {f.opt<QString>(u"title"_s), f.opt<qint64>(u"rules"_s), f.opt<QString>(u"updated"_s)};
}

LearningLoopsPayload::Store LearningLoopsPayload::Store::decode(const Json &json)
{
    Fields<Store> f(json);
    return {f.opt<qint64>(u"count"_s), f.opt<qint64>(u"topics"_s), f.opt<QString>(u"synced_at"_s)};
}

LearningLoopsPayload::FineTunes LearningLoopsPayload::FineTunes::decode(const Json &json)
{
    Fields<FineTunes> f(json);
    // Three of the counts that the fine-tunes page's own reply carries, under the same keys but in
    // a separate type; a renamed key must be changed in both.
    return {f.opt<qint64>(u"models"_s), f.opt<qint64>(u"serving"_s), f.opt<qint64>(u"outcome_or_public"_s)};
}

LearningLoopsPayload LearningLoopsPayload::decode(const Json &json)
{
    Fields<LearningLoopsPayload> f(json);
    // Only "loops" must be there. The other lists are optional, so read them through the optional
    // and allow for no value, even where an empty list would seem natural.
    return {f.req<QList<LearningLoop>>(u"loops"_s), f.opt<Summary>(u"summary"_s),
        f.opt<System2>(u"system2"_s), f.opt<QList<Suggestion>>(u"suggestions"_s), f.opt<Manual>(u"manual"_s),
        f.opt<Store>(u"store"_s), f.opt<QList<Suggestion>>(u"store_installs"_s),
        f.opt<QList<LearningLoop>>(u"code_systems"_s), f.opt<QList<LearningLoop>>(u"system2_systems"_s),
        f.opt<QList<LocalModel>>(u"local_models"_s), f.opt<FineTunes>(u"finetunes"_s)};
}

LearningLoopPayload::Version LearningLoopPayload::Version::decode(const Json &json)
{
    Fields<Version> f(json);
    // The version is required because it identifies the row; an event may lack one, as it is told
    // apart by its place in the list.
    return {f.req<LoopVersion>(u"version"_s), f.opt<QString>(u"cohort_id"_s), f.opt<bool>(u"is_baseline"_s),
        f.opt<double>(u"score"_s), f.opt<double>(u"holdout_score"_s), f.opt<qint64>(u"decisions"_s),
        f.opt<bool>(u"promoted"_s), f.opt<QString>(u"instructions"_s), f.opt<QString>(u"created_at"_s)};
}

LearningLoopPayload::Event LearningLoopPayload::Event::decode(const Json &json)
{
    Fields<Event> f(json);
    return {f.opt<QString>(u"cohort_id"_s), f.opt<QString>(u"at"_s), f.opt<QString>(u"phase"_s),
        f.opt<QString>(u"kind"_s), f.opt<QString>(u"message"_s), f.opt<LoopVersion>(u"version"_s),
        f.opt<double>(u"score"_s)};
}

LearningLoopPayload LearningLoopPayload::decode(const Json &json)
{
    Fields<LearningLoopPayload> f(json);
    // The loop, its versions and its events must all be present, though both lists may be empty.
    // The "switch" key fills switchState, since switch is a reserved word in C++. New optional
    // parts belong at the same position here and in the struct; one left off the end of this list
    // would compile and just stay empty.
    return {f.req<LearningLoop>(u"loop"_s), f.req<QList<Version>>(u"versions"_s),
        f.req<QList<Event>>(u"events"_s), f.opt<QString>(u"context_summary"_s), f.opt<RuxImpact>(u"impact"_s),
        f.opt<RuxSystemAbout>(u"system"_s), f.opt<RuxSwitchState>(u"switch"_s), f.opt<RuxMeter>(u"meter"_s),
        f.opt<RuxSavings>(u"savings"_s), f.opt<QList<RuxStat>>(u"stats"_s),
        f.opt<RuxImprovement>(u"improvement"_s), f.opt<RuxPerformance>(u"performance"_s)};
}
