/*
 * Builds the reply structs from Json, with one Fields reader per record. The read used for a field
 * decides what a gap does: req refuses it, lax fills in a fallback and opt leaves the member
 * unset. Lists name their record type, so decoding the feed or the archive also decodes their
 * rows.
 */
#include "connect/automations/automation_records.h"

using namespace Qt::StringLiterals;

// Every record reads its fields in declaration order, so a failure names the first bad field.

AutomationsFeed::Auto AutomationsFeed::Auto::decode(const Json &json)
{
    Fields<Auto> f(json);
    // Braced values are evaluated left to right and fill the members by position. Reads of the
    // same type that are swapped, such as trigger_text and action_text, would still compile and
    // land in the wrong members.
    return {f.req<qint64>(u"id"_s), f.lax<QString>(u"title"_s), f.opt<QString>(u"description"_s),
        f.opt<QString>(u"app_name"_s), f.opt<QString>(u"schedule_display"_s), f.opt<int>(u"run_count"_s),
        f.opt<QString>(u"trigger_text"_s), f.opt<QString>(u"action_text"_s)};
}

AutomationsFeed::Schedule AutomationsFeed::Schedule::decode(const Json &json)
{
    Fields<Schedule> f(json);
    // editable goes through opt and not lax because a missing value must stay distinct from false:
    // the schedule card reads it with value_or(true) and then offers its buttons.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.opt<QString>(u"category_label"_s),
        f.lax<QString>(u"schedule"_s), f.lax<bool>(u"enabled"_s), f.lax<int>(u"run_count"_s),
        f.opt<QString>(u"next_run_at"_s), f.opt<QString>(u"last_status"_s), f.opt<bool>(u"editable"_s),
        f.opt<QString>(u"expires_at"_s), f.opt<QString>(u"edit_note"_s)};
}

AutomationsFeed::OneOff AutomationsFeed::OneOff::decode(const Json &json)
{
    Fields<OneOff> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.opt<QString>(u"run_at"_s),
        f.lax<QString>(u"state"_s), f.opt<QString>(u"last_status"_s), f.lax<bool>(u"enabled"_s),
        f.opt<QString>(u"expires_at"_s)};
}

AutomationsFeed::App AutomationsFeed::App::decode(const Json &json)
{
    Fields<App> f(json);
    // Neither text is required, so an app that lacks one does not fail the suggestion holding it.
    return {f.lax<QString>(u"slug"_s), f.lax<QString>(u"name"_s)};
}

AutomationsFeed::Recommendation AutomationsFeed::Recommendation::decode(const Json &json)
{
    Fields<Recommendation> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"title"_s), f.opt<QString>(u"description"_s),
        f.opt<QString>(u"impact"_s), f.opt<QString>(u"trigger"_s), f.opt<QString>(u"action"_s),
        f.lax<QList<App>>(u"apps"_s)};
}

AutomationsFeed::SystemJob AutomationsFeed::SystemJob::decode(const Json &json)
{
    Fields<SystemJob> f(json);
    // The _en texts stay optional so that chosen() can tell a missing twin, which falls back to
    // the Hebrew, from an empty one, which is used as it is.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.opt<QString>(u"name_en"_s),
        f.lax<QString>(u"schedule"_s), f.opt<QString>(u"schedule_en"_s), f.lax<bool>(u"enabled"_s),
        f.opt<QString>(u"next_run_at"_s), f.opt<QString>(u"last_run_at"_s), f.opt<QString>(u"last_status"_s),
        f.opt<QString>(u"action"_s), f.opt<QString>(u"action_en"_s), f.opt<QString>(u"ready_day"_s),
        f.opt<bool>(u"ready_today"_s), f.opt<QString>(u"error"_s), f.opt<QString>(u"edit_note"_s)};
}

AutomationsFeed AutomationsFeed::decode(const Json &json)
{
    Fields<AutomationsFeed> f(json);
    // The four lists read with req must be there, even if empty.
    return {f.req<QList<Auto>>(u"automations"_s), f.req<QList<Schedule>>(u"schedules"_s),
        f.req<QList<OneOff>>(u"one_offs"_s), f.req<QList<Recommendation>>(u"recommendations"_s),
        f.opt<qint64>(u"quota"_s), f.opt<qint64>(u"used"_s),
        f.opt<QList<SystemJob>>(u"system_automations"_s)};
}

AutomationsArchive::Row AutomationsArchive::Row::decode(const Json &json)
{
    Fields<Row> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"schedule"_s),
        f.lax<QString>(u"archive_reason"_s), f.opt<QString>(u"archived_at"_s),
        f.opt<QString>(u"last_run_at"_s), f.opt<QString>(u"last_status"_s)};
}

AutomationsArchive AutomationsArchive::decode(const Json &json)
{
    Fields<AutomationsArchive> f(json);
    // Unlike the feed's main lists, a missing archive takes the fallback and does not fail the
    // reply.
    return {f.lax<QList<Row>>(u"archive"_s)};
}
