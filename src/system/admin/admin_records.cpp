/*
 * Turns the JSON replies behind the admin console into plain records and hashes many of them. Each
 * decode() reads through Fields, where req fails the record if the value is missing, lax falls
 * back to an empty or zero value and opt keeps the absence visible. The values fill aggregates by
 * position, so the reads must stay in the order in which the header declares the members: swapping
 * two of the same type still compiles. The qHash overloads build on one another, a nested record
 * feeding the hash of the one that holds it.
 */
#include "system/admin/admin_records.h"

#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "core/decode/lenient.h"
#include "core/numbers.h"
#include "core/optional_hash.h"

using namespace Qt::StringLiterals;

// The user name is the one field a seat cannot do without; a missing scope, role or run total
// reads as empty or 0.
AdminOverview::Seat AdminOverview::Seat::decode(const Json &json)
{
    Fields<Seat> f(json);
    return {f.req<QString>(u"username"_s), f.lax<QString>(u"account_scope"_s), f.lax<QString>(u"role"_s),
        f.lax<qint64>(u"total_runs"_s)};
}

AdminOverview AdminOverview::decode(const Json &json)
{
    Fields<AdminOverview> f(json);
    // quota stays optional, so a reply without one differs from a quota of 0.
    return {f.req<QList<Seat>>(u"seats"_s), f.req<QList<Connection>>(u"connections"_s),
        f.opt<qint64>(u"quota"_s)};
}

size_t qHash(const AdminOverview::Seat &seat, size_t seed)
{
    return qHashMulti(seed, seat.username, seat.accountScope, seat.role, seat.totalRuns);
}

// Separates two kinds of gap. Without a landing object or usable totals there is no result at all,
// while a single missing figure counts as 0: totals holding only a lead of 3, with no people
// beside them, give people 0, views 0 and leads 3.
std::optional<AdminLanding> AdminLanding::of(const QJsonObject &metrics)
{
    const QJsonValue landing = metrics.value(u"landing"_s);
    if (!landing.isObject())
        return std::nullopt;
    const QJsonObject figures = landing.toObject();
    const std::optional<QHash<QString, qint64>> totals = Lenient::wholes(figures.value(u"totals"_s));
    if (!totals)
        return std::nullopt;
    return AdminLanding {Numbers::integerOf(figures.value(u"people"_s)).value_or(0),
        totals->value(u"page_view"_s), totals->value(u"lead"_s)};
}

WorkspacesFeed::Usage WorkspacesFeed::Usage::decode(const Json &json)
{
    Fields<Usage> f(json);
    return {f.lax<qint64>(u"runs"_s), f.lax<qint64>(u"input_tokens"_s), f.lax<qint64>(u"output_tokens"_s),
        f.lax<double>(u"cost_usd"_s)};
}

WorkspacesFeed::Focus WorkspacesFeed::Focus::decode(const Json &json)
{
    Fields<Focus> f(json);
    return {f.lax<qint64>(u"judged"_s), f.lax<qint64>(u"other"_s), f.lax<qint64>(u"pending"_s)};
}

// Fields that were not sent decode to 0, so a zero here does not tell "nothing saved" from "not
// reported".
WorkspacesFeed::Saving WorkspacesFeed::Saving::decode(const Json &json)
{
    Fields<Saving> f(json);
    return {f.lax<qint64>(u"calls"_s), f.lax<qint64>(u"runs"_s), f.lax<qint64>(u"tokens"_s),
        f.lax<double>(u"cost_usd"_s), f.lax<double>(u"lead_cost_usd"_s), f.lax<double>(u"saved_usd"_s),
        f.lax<double>(u"saved_percent"_s)};
}

WorkspacesFeed::MemberSaving WorkspacesFeed::MemberSaving::decode(const Json &json)
{
    Fields<MemberSaving> f(json);
    return {f.lax<Saving>(u"week"_s), f.lax<Saving>(u"all"_s)};
}

WorkspacesFeed::Subagents WorkspacesFeed::Subagents::decode(const Json &json)
{
    Fields<Subagents> f(json);
    return {f.lax<QString>(u"lead_model"_s), f.lax<double>(u"since"_s), f.lax<Saving>(u"week"_s),
        f.lax<Saving>(u"all"_s), f.opt<QMap<QString, MemberSaving>>(u"members"_s)};
}

// username is required because identity() falls back to it when the scope is empty.
WorkspacesFeed::Member WorkspacesFeed::Member::decode(const Json &json)
{
    Fields<Member> f(json);
    return {f.req<QString>(u"username"_s), f.lax<QString>(u"account_scope"_s), f.lax<qint64>(u"messages"_s),
        f.lax<double>(u"last_active"_s), f.lax<Usage>(u"usage_7d"_s), f.lax<Focus>(u"focus"_s)};
}

// id is required because identity() returns it. A missing member list becomes an empty one,
// whereas missing subagents stay absent.
WorkspacesFeed::Space WorkspacesFeed::Space::decode(const Json &json)
{
    Fields<Space> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"host"_s),
        f.lax<QString>(u"model"_s), f.lax<QList<Member>>(u"members"_s), f.lax<QString>(u"subagent_model"_s),
        f.opt<Subagents>(u"subagents"_s)};
}

QString WorkspacesFeed::Space::modelName() const
{
    // The leading :: is needed: inside the class the bare name finds this member, which takes no
    // argument.
    return ::modelName(model);
}

WorkspacesFeed WorkspacesFeed::decode(const Json &json)
{
    Fields<WorkspacesFeed> f(json);
    return {f.lax<QList<Space>>(u"workspaces"_s)};
}

// Splits what follows the prefix at its hyphens: the first piece is the family, and the later
// short pieces are joined with dots as the version. "claude-opus-4-5-" followed by an eight-digit
// date splits into opus, 4, 5 and the date, and reads "Opus 4.5". With no version piece left the
// family stands alone, and a bare "claude-" comes back unchanged.
QString modelName(const QString &model)
{
    static const QString prefix = u"claude-"_s;
    if (!model.startsWith(prefix))
        return model;
    const QStringList pieces = model.mid(prefix.size()).split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return model;
    // Each word of the family starts upper case, the rest lower case.
    QString family = pieces.first().toLower();
    bool start = true;
    // The flag is true for the first character and after a space, so "OPUS", lowered above,
    // becomes "Opus". A leading digit clears it, and a letter right after that digit stays lower
    // case.
    for (QChar &c : family) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c.isSpace();
    }
    QStringList version;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        // Length alone tells a date from a version number: a piece of six or more characters is
        // dropped, one of five stays.
        if (pieces.at(i).size() < 6)
            version.append(pieces.at(i));
    }
    return version.isEmpty() ? family : family + u' ' + version.join(u'.');
}

// Even the name may be missing here, unlike in the workspaces list, where it can serve as the
// member's identity.
WorkspaceTranscript::Member WorkspaceTranscript::Member::decode(const Json &json)
{
    Fields<Member> f(json);
    return {f.lax<QString>(u"username"_s)};
}

WorkspaceTranscript::File WorkspaceTranscript::File::decode(const Json &json)
{
    Fields<File> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"mime"_s),
        f.lax<QString>(u"url"_s)};
}

// seq is required because it is the message's identity; the other fields fall back to empty or 0.
WorkspaceTranscript::Message WorkspaceTranscript::Message::decode(const Json &json)
{
    Fields<Message> f(json);
    return {f.req<qint64>(u"seq"_s), f.lax<QString>(u"role"_s), f.lax<QString>(u"text"_s),
        f.lax<double>(u"created_at"_s), f.lax<QString>(u"project_title"_s),
        f.lax<QList<File>>(u"attachments"_s), f.lax<QString>(u"focus"_s)};
}

// Without has_more the page reads as the last one, and without messages it reads as an empty page.
WorkspaceTranscript WorkspaceTranscript::decode(const Json &json)
{
    Fields<WorkspaceTranscript> f(json);
    return {f.opt<Member>(u"member"_s), f.lax<QList<Message>>(u"messages"_s), f.lax<bool>(u"has_more"_s)};
}

// The defaulted operator== compares every member, so a member added to the record has to be added
// here too if a change in it is to alter the hash.
size_t qHash(const WorkspacesFeed::Usage &value, size_t seed)
{
    return qHashMulti(seed, value.runs, value.inputTokens, value.outputTokens, value.costUsd);
}

size_t qHash(const WorkspacesFeed::Focus &value, size_t seed)
{
    return qHashMulti(seed, value.judged, value.other, value.pending);
}

size_t qHash(const WorkspacesFeed::Saving &value, size_t seed)
{
    return qHashMulti(seed, value.calls, value.runs, value.tokens, value.costUsd, value.leadCostUsd,
        value.savedUsd, value.savedPercent);
}

size_t qHash(const WorkspacesFeed::MemberSaving &value, size_t seed)
{
    return qHashMulti(seed, value.week, value.all);
}

size_t qHash(const WorkspacesFeed::Subagents &value, size_t seed)
{
    // The flag marks a missing map apart from an empty one, which operator== also treats as
    // different. QMap iterates in key order, so equal maps give equal hashes however they were
    // filled.
    size_t h = qHashMulti(seed, value.leadModel, value.since, value.week, value.all, bool(value.members));
    if (value.members) {
        for (auto it = value.members->constBegin(); it != value.members->constEnd(); ++it)
            h = qHashMulti(h, it.key(), it.value());
    }
    return h;
}

size_t qHash(const WorkspacesFeed::Member &value, size_t seed)
{
    return qHashMulti(seed, value.username, value.accountScope, value.messages, value.lastActive,
        value.usage7d, value.focus);
}

size_t qHash(const WorkspacesFeed::Space &value, size_t seed)
{
    size_t h = qHashMulti(seed, value.id, value.name, value.host, value.model);
    // Each member's hash seeds the next, so the order of the members counts, as it does when the
    // lists are compared.
    for (const WorkspacesFeed::Member &member : value.members)
        h = qHash(member, h);
    h = qHashMulti(h, value.subagentModel, bool(value.subagents));
    return value.subagents ? qHash(*value.subagents, h) : h;
}

size_t qHash(const WorkspaceTranscript::File &value, size_t seed)
{
    return qHashMulti(seed, value.id, value.name, value.mime, value.url);
}

size_t qHash(const WorkspaceTranscript::Message &value, size_t seed)
{
    size_t h = qHashMulti(seed, value.seq, value.role, value.text, value.createdAt, value.projectTitle);
    for (const WorkspaceTranscript::File &file : value.attachments)
        h = qHash(file, h);
    return qHashMulti(h, value.focus);
}

// All four stay optional, which lets remaining() tell a percentage that was not sent from one of
// 0.
PlanUsageFeed::Weekly PlanUsageFeed::Weekly::decode(const Json &json)
{
    Fields<Weekly> f(json);
    return {f.opt<QString>(u"status"_s), f.opt<double>(u"used_percent"_s),
        f.opt<double>(u"remaining_percent"_s), f.opt<QString>(u"resets_at"_s)};
}

std::optional<double> PlanUsageFeed::Weekly::remaining() const
{
    // A share of one allowance: what the service sends beyond 0…100 % is clamped, so the text, the
    // meter and its tone never claim more than all of it or less than none.
    const auto share
        = [](double percent) { return std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : percent; };
    // The stated remainder wins even when a used share is present too. A stated 130 gives 100;
    // with none stated, used 30 gives 70, and used 120 leaves -20, which becomes 0. A non-finite
    // value passes through unclamped, so infinity does not turn into a full 100.
    if (remainingPercent)
        return share(*remainingPercent);
    if (usedPercent)
        return share(100 - *usedPercent);
    return std::nullopt;
}

PlanUsageFeed::Share PlanUsageFeed::Share::decode(const Json &json)
{
    Fields<Share> f(json);
    return {f.opt<QString>(u"scope"_s), f.opt<QString>(u"username"_s), f.opt<double>(u"share_percent"_s),
        f.opt<bool>(u"unmetered"_s)};
}

// Only the id and the list of shares have a fallback; slots stays absent, not empty, when it is
// not sent.
PlanUsageFeed::Account PlanUsageFeed::Account::decode(const Json &json)
{
    Fields<Account> f(json);
    return {f.lax<QString>(u"id"_s), f.opt<QString>(u"engine"_s), f.opt<QString>(u"label"_s),
        f.opt<QList<qint64>>(u"slots"_s), f.opt<QString>(u"plan"_s), f.opt<Weekly>(u"weekly"_s),
        f.opt<double>(u"week_cost_usd"_s), f.opt<double>(u"week_tokens"_s), f.lax<QList<Share>>(u"users"_s)};
}

PlanUsageFeed::Ref PlanUsageFeed::Ref::decode(const Json &json)
{
    Fields<Ref> f(json);
    return {f.lax<QString>(u"id"_s), f.opt<QString>(u"engine"_s), f.opt<QString>(u"label"_s)};
}

// One shape serves a user's today, week and daily entries, and a figure left out of any of them
// stays absent rather than 0.
PlanUsageFeed::Tally PlanUsageFeed::Tally::decode(const Json &json)
{
    Fields<Tally> f(json);
    return {f.opt<QString>(u"day"_s), f.opt<double>(u"messages"_s), f.opt<double>(u"runs"_s),
        f.opt<double>(u"tokens"_s), f.opt<double>(u"cost_usd"_s), f.opt<double>(u"quota_percent"_s)};
}

PlanUsageFeed::Part PlanUsageFeed::Part::decode(const Json &json)
{
    Fields<Part> f(json);
    return {f.opt<QString>(u"id"_s), f.opt<double>(u"percent"_s)};
}

// scope and username both fall back to empty, so identity() is empty when neither was sent.
PlanUsageFeed::User PlanUsageFeed::User::decode(const Json &json)
{
    Fields<User> f(json);
    return {f.lax<QString>(u"scope"_s), f.lax<QString>(u"username"_s), f.opt<QString>(u"role"_s),
        f.opt<QString>(u"kind"_s), f.opt<QString>(u"workspace"_s), f.opt<double>(u"last_active"_s),
        f.lax<QList<Ref>>(u"accounts"_s), f.opt<Tally>(u"today"_s), f.opt<Tally>(u"week"_s),
        f.lax<QList<Tally>>(u"daily"_s), f.lax<QList<Part>>(u"quota_by_account"_s)};
}

PlanUsageFeed::Metered PlanUsageFeed::Metered::decode(const Json &json)
{
    Fields<Metered> f(json);
    return {f.opt<QString>(u"claude_seats"_s), f.opt<QString>(u"codex_scope"_s)};
}

// No field is read with req, so an empty reply object gives empty lists and absent values instead
// of failing.
PlanUsageFeed PlanUsageFeed::decode(const Json &json)
{
    Fields<PlanUsageFeed> f(json);
    return {f.opt<QString>(u"generated_at"_s), f.lax<QList<QString>>(u"days"_s),
        f.lax<QList<Account>>(u"accounts"_s), f.lax<QList<User>>(u"users"_s),
        f.opt<Metered>(u"metered_since"_s)};
}

size_t qHash(const PlanUsageFeed::Ref &value, size_t seed)
{
    seed = qHashMulti(seed, value.id);
    seed = hashOptional(value.engine, seed);
    return hashOptional(value.label, seed);
}

size_t qHash(const PlanUsageFeed::Tally &value, size_t seed)
{
    seed = hashOptional(value.day, seed);
    seed = hashOptional(value.messages, seed);
    seed = hashOptional(value.runs, seed);
    seed = hashOptional(value.tokens, seed);
    seed = hashOptional(value.costUsd, seed);
    return hashOptional(value.quotaPercent, seed);
}

size_t qHash(const PlanUsageFeed::Part &value, size_t seed)
{
    seed = hashOptional(value.id, seed);
    return hashOptional(value.percent, seed);
}

// User and the Ref, Tally and Part records inside it have no operator==, so this hash is what
// reveals a changed person, and a field left out of it would change unnoticed. The ranges are
// hashed in order, so moving an account within its list changes the result as well.
size_t qHash(const PlanUsageFeed::User &value, size_t seed)
{
    seed = qHashMulti(seed, value.scope, value.username);
    seed = hashOptional(value.role, seed);
    seed = hashOptional(value.kind, seed);
    seed = hashOptional(value.workspace, seed);
    seed = hashOptional(value.lastActive, seed);
    seed = qHashRange(value.accounts.cbegin(), value.accounts.cend(), seed);
    seed = hashOptional(value.today, seed);
    seed = hashOptional(value.week, seed);
    seed = qHashRange(value.daily.cbegin(), value.daily.cend(), seed);
    return qHashRange(value.quotaByAccount.cbegin(), value.quotaByAccount.cend(), seed);
}
