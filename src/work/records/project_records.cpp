/*
 * Turns the service's JSON for projects into records and hashes those records. Each decode reads
 * its keys through Fields, and nested records are decoded by their own decode, so a feed reaches
 * down through its rows to their actions, files and metrics. The accessor sets how strict a key
 * is: req for one that must be there, opt for one whose absence is kept as no value, lax for one
 * that falls back to a default. The hashes chain a seed through the fields, which keeps them in
 * step with the memberwise equality of the records.
 */
#include "work/records/project_records.h"

#include <QHashFunctions>
#include <QLocale>

#include <cmath>

#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/optional_hash.h"

using namespace Qt::StringLiterals;

// Tests the JSON type in turn, string first, so a string such as "3.0" keeps its exact spelling
// while the number 3.0 becomes "3".
LooseText Coder<LooseText>::decode(const Json &json)
{
    const QJsonValue &value = json.value();
    if (value.isString())
        return {value.toString()};
    if (value.isBool())
        return {value.toBool() ? u"yes"_s : u"no"_s};
    // Null, lists, objects and an undefined value all end here as empty text.
    if (!value.isDouble())
        return {};
    // Whole numbers that fit 64 bits leave here with all their digits; the code below sees only
    // fractions and numbers too large for that.
    if (const std::optional<qint64> whole = Lenient::whole(value))
        return {QString::number(*whole)};
    const double number = value.toDouble();
    // A whole number beyond 64 bits would print as digits ending in zeros that look exact and
    // are not; the exponent says it is a rounded value. A fraction keeps its point.
    const char format = std::trunc(number) == number ? 'e' : 'g';
    // The shortest form holds just enough digits to read back as the same double: 0.1 takes 'g'
    // and gives "0.1", while 15000000000000000000 equals its own truncation, takes 'e' and gives
    // "1.5e+19".
    return {QString::number(number, format, QLocale::FloatingPointShortest)};
}

ProjectAppSummary ProjectAppSummary::decode(const Json &json)
{
    Fields<ProjectAppSummary> f(json);
    // Here and in the other decoders the values fill the struct by position, so the order must
    // match the field declarations in the header. A new field needs its value at the same place in
    // this list.
    return {f.lax<QString>(u"title"_s), f.lax<QString>(u"subtitle"_s), f.lax<qint64>(u"pages"_s),
        f.lax<QStringList>(u"tabs"_s), f.opt<double>(u"updated_at"_s), f.lax<qint64>(u"gallery_items"_s),
        f.lax<QString>(u"gallery_title"_s)};
}

ProjectRow::Connection ProjectRow::Connection::decode(const Json &json)
{
    Fields<Connection> f(json);
    // The first three keys identify the person or group and are required; role and rule are
    // optional extras that default to empty.
    return {f.req<QString>(u"jid"_s), f.req<QString>(u"name"_s), f.req<QString>(u"kind"_s),
        f.lax<QString>(u"role"_s), f.lax<QString>(u"rule"_s)};
}

ProjectRow::KPI ProjectRow::KPI::decode(const Json &json)
{
    Fields<KPI> f(json);
    return {f.lax<QString>(u"key"_s), f.lax<QString>(u"label"_s), f.lax<QString>(u"current"_s),
        f.lax<QString>(u"target"_s), f.lax<QString>(u"health"_s)};
}

ProjectRow::Milestone ProjectRow::Milestone::decode(const Json &json)
{
    Fields<Milestone> f(json);
    // The due date is opt rather than lax, so a milestone without one stays distinct from one due
    // at 0.
    return {f.lax<QString>(u"title"_s), f.lax<QString>(u"target"_s), f.opt<double>(u"due_at"_s),
        f.lax<QString>(u"status"_s)};
}

ProjectRow::Action ProjectRow::Action::decode(const Json &json)
{
    Fields<Action> f(json);
    // Only the id is required; an action with nothing else still decodes, with empty texts, a
    // repeat of 0 days and no dates.
    return {f.req<qint64>(u"id"_s), f.lax<QString>(u"owner"_s), f.lax<QString>(u"phase"_s),
        f.lax<QString>(u"title"_s), f.lax<QString>(u"plan"_s), f.lax<QString>(u"status"_s),
        f.lax<QString>(u"cadence"_s), f.lax<qint64>(u"every_days"_s), f.opt<double>(u"due_at"_s),
        f.opt<double>(u"last_run_at"_s)};
}

ProjectRow::Update ProjectRow::Update::decode(const Json &json)
{
    Fields<Update> f(json);
    // Metric values go through Coder<LooseText>, so one map can mix strings, numbers and flags.
    return {f.req<qint64>(u"id"_s), f.lax<QString>(u"summary"_s), f.lax<QString>(u"changes"_s),
        f.lax<QString>(u"health"_s), f.lax<double>(u"created_at"_s),
        f.lax<QMap<QString, LooseText>>(u"metrics"_s)};
}

ProjectRow::File ProjectRow::File::decode(const Json &json)
{
    Fields<File> f(json);
    return {f.req<qint64>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"content_type"_s),
        f.lax<qint64>(u"size"_s), f.lax<QString>(u"note"_s)};
}

ProjectRow::Counts ProjectRow::Counts::decode(const Json &json)
{
    Fields<Counts> f(json);
    // Four neighbouring values of one type: swapping two would compile and silently exchange the
    // counts.
    return {f.lax<qint64>(u"agent_open"_s), f.lax<qint64>(u"user_open"_s), f.lax<qint64>(u"running"_s),
        f.lax<qint64>(u"done"_s)};
}

ProjectRow::Digest ProjectRow::Digest::decode(const Json &json)
{
    Fields<Digest> f(json);
    return {f.lax<QString>(u"summary"_s), f.lax<QString>(u"health"_s), f.lax<double>(u"created_at"_s)};
}

ProjectRow::MessageDigest ProjectRow::MessageDigest::decode(const Json &json)
{
    Fields<MessageDigest> f(json);
    return {f.req<qint64>(u"seq"_s), f.req<QString>(u"text"_s), f.req<double>(u"created_at"_s)};
}

ProjectRow ProjectRow::decode(const Json &json)
{
    Fields<ProjectRow> f(json);
    // Only the id is required, so a row with little else still decodes. Long runs of neighbouring
    // strings and lists make the order here easy to break without a compile error. The optional
    // parts, from app to team, stay empty when the service leaves them out, which a default record
    // could not express.
    return {f.req<qint64>(u"id"_s), f.opt<qint64>(u"workspace_id"_s),
        f.lax<QList<ProjectAutomation>>(u"automations"_s), f.lax<QList<Connection>>(u"connections"_s),
        f.lax<QString>(u"device_notes"_s), f.lax<QString>(u"supplier_notes"_s), f.lax<QString>(u"title"_s),
        f.lax<QString>(u"summary"_s), f.lax<QString>(u"context"_s), f.lax<QString>(u"goal"_s),
        f.lax<QString>(u"status"_s), f.lax<double>(u"archived_at"_s), f.lax<qint64>(u"update_days"_s),
        f.lax<qint64>(u"milestone_progress"_s), f.opt<double>(u"update_due_in_sec"_s),
        f.lax<bool>(u"update_overdue"_s), f.lax<bool>(u"stalled"_s), f.opt<double>(u"last_progress_at"_s),
        f.lax<QList<KPI>>(u"kpis"_s), f.lax<QList<Milestone>>(u"milestones"_s),
        f.lax<QList<Action>>(u"actions"_s), f.lax<QList<Update>>(u"updates"_s),
        f.lax<QList<File>>(u"files"_s), f.opt<ProjectAppSummary>(u"app"_s), f.opt<Counts>(u"action_counts"_s),
        f.opt<Digest>(u"last_update"_s), f.opt<MessageDigest>(u"last_message"_s),
        f.opt<ProjectTeam>(u"team"_s), f.lax<QList<ProjectKnowledge>>(u"knowledge"_s)};
}

QString ProjectWorkspace::label() const
{
    // Tested before the id, so a workspace with id -1 and this name reads as personal projects.
    // The comparison is exact: another spelling or case falls through.
    if (name == u"Personal projects")
        return L::t(u"פרויקטים אישיים"_s, u"Personal projects"_s, u"Личные проекты"_s);
    // The stored name is ignored for this id.
    if (id == -1)
        return L::t(u"שותפו איתי"_s, u"Shared with me"_s, u"Доступные мне"_s);
    return name;
}

ProjectWorkspace ProjectWorkspace::decode(const Json &json)
{
    Fields<ProjectWorkspace> f(json);
    return {f.req<qint64>(u"id"_s), f.req<QString>(u"name"_s)};
}

ProjectsFeed ProjectsFeed::decode(const Json &json)
{
    Fields<ProjectsFeed> f(json);
    return {f.lax<QList<ProjectRow>>(u"projects"_s), f.lax<QList<ProjectRow>>(u"archived"_s),
        f.lax<QList<ProjectWorkspace>>(u"workspaces"_s), f.lax<QList<ProjectInvite>>(u"invites"_s)};
}

ProjectResponse ProjectResponse::decode(const Json &json)
{
    Fields<ProjectResponse> f(json);
    // Unlike ProjectReply below, this lets the caller tell a page without a project from a failed
    // read.
    return {f.opt<ProjectRow>(u"project"_s)};
}

ProjectReply ProjectReply::decode(const Json &json)
{
    Fields<ProjectReply> f(json);
    // A missing project fails the decode; readProject relies on this to report it as a failed
    // read.
    return {f.req<ProjectRow>(u"project"_s)};
}

WorkspaceCreated WorkspaceCreated::decode(const Json &json)
{
    Fields<WorkspaceCreated> f(json);
    return {f.req<ProjectWorkspace>(u"workspace"_s)};
}

// Lets the metrics loop in the hash of ProjectRow::Update pass its values straight to qHashMulti.
size_t qHash(const LooseText &text, size_t seed) noexcept
{
    return qHash(text.text, seed);
}

size_t qHash(const ProjectAppSummary &app, size_t seed) noexcept
{
    seed = qHashMulti(seed, app.title, app.subtitle, app.pages, app.tabs);
    // Optional fields go through hashOptional, which splits the chain in three; each result seeds
    // the next step, so no earlier field is lost.
    seed = hashOptional(app.updatedAt, seed);
    return qHashMulti(seed, app.galleryItems, app.galleryTitle);
}

size_t qHash(const ProjectRow::Connection &connection, size_t seed) noexcept
{
    return qHashMulti(
        seed, connection.jid, connection.name, connection.kind, connection.role, connection.rule);
}

size_t qHash(const ProjectRow::KPI &kpi, size_t seed) noexcept
{
    return qHashMulti(seed, kpi.key, kpi.label, kpi.current, kpi.target, kpi.health);
}

size_t qHash(const ProjectRow::Milestone &milestone, size_t seed) noexcept
{
    seed = qHashMulti(seed, milestone.title, milestone.target);
    seed = hashOptional(milestone.dueAt, seed);
    return qHash(milestone.status, seed);
}

size_t qHash(const ProjectRow::Action &action, size_t seed) noexcept
{
    // Every field takes part, so two actions with the same id but a different status count as
    // different, as they do under equality.
    seed = qHashMulti(seed, action.id, action.owner, action.phase, action.title, action.plan, action.status,
        action.cadence, action.everyDays);
    seed = hashOptional(action.dueAt, seed);
    return hashOptional(action.lastRunAt, seed);
}

size_t qHash(const ProjectRow::Update &update, size_t seed) noexcept
{
    seed = qHashMulti(seed, update.id, update.summary, update.changes, update.health, update.createdAt);
    // In key order, as the map keeps it, so equal maps hash alike.
    for (auto it = update.metrics.begin(); it != update.metrics.end(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    // An update without metrics skips the loop and returns the seed of its plain fields.
    return seed;
}

size_t qHash(const ProjectRow::File &file, size_t seed) noexcept
{
    return qHashMulti(seed, file.id, file.name, file.contentType, file.size, file.note);
}

size_t qHash(const ProjectRow::Counts &counts, size_t seed) noexcept
{
    return qHashMulti(seed, counts.agentOpen, counts.userOpen, counts.running, counts.done);
}

size_t qHash(const ProjectRow::Digest &digest, size_t seed) noexcept
{
    return qHashMulti(seed, digest.summary, digest.health, digest.createdAt);
}

size_t qHash(const ProjectRow::MessageDigest &digest, size_t seed) noexcept
{
    return qHashMulti(seed, digest.seq, digest.text, digest.createdAt);
}

// Covers the whole record, nested lists included, so the cost grows with the project's content.
// The countdown is part of it, so two reads of one unchanged project can hash differently; use the
// id to recognise a project across reads. Leaving a field out would only add collisions, but
// hashing something that equality ignores would break lookups.
size_t qHash(const ProjectRow &project, size_t seed) noexcept
{
    seed = qHash(project.id, seed);
    seed = hashOptional(project.workspaceId, seed);
    seed = qHashMulti(seed, project.automations, project.connections, project.deviceNotes,
        project.supplierNotes, project.title, project.summary, project.context, project.goal, project.status,
        project.archivedAt, project.updateDays, project.milestoneProgress);
    seed = hashOptional(project.updateDueInSec, seed);
    seed = qHashMulti(seed, project.updateOverdue, project.stalled);
    seed = hashOptional(project.lastProgressAt, seed);
    seed
        = qHashMulti(seed, project.kpis, project.milestones, project.actions, project.updates, project.files);
    seed = hashOptional(project.app, seed);
    seed = hashOptional(project.actionCounts, seed);
    seed = hashOptional(project.lastUpdate, seed);
    seed = hashOptional(project.lastMessage, seed);
    seed = hashOptional(project.team, seed);
    // The last step returns the chained seed directly; a field added after this one must be folded
    // in before the return.
    return qHash(project.knowledge, seed);
}

size_t qHash(const ProjectWorkspace &workspace, size_t seed) noexcept
{
    // Uses the stored name, not label(), so the hash does not change with the interface language.
    return qHashMulti(seed, workspace.id, workspace.name);
}
