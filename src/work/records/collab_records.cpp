/*
 * Turns the service's JSON about sharing a project into plain records, hashes those records, and
 * words sharing codes in the interface language. Each decode reads its object through one Fields
 * reader, and nested people, members and authors are read as their own types, whose decodes also
 * stand here. The hashes are layered the same way, so a team's hash rests on those of its members,
 * invites and mates. The Collab functions keep no state between calls apart from one fixed list,
 * and say() is where a caught failure becomes a line to show.
 */
#include "work/records/collab_records.h"

#include <QHashFunctions>

#include "core/lang.h"
#include "net/api.h"
#include "core/optional_hash.h"

using namespace Qt::StringLiterals;

// The braces fill the struct by position, here and in the decodes below, so the reads must keep
// the order in which the header declares the members. Two swapped strings would still compile:
// this struct begins with the username, while Member, Invite and Mate put the name before it.
CollabPerson CollabPerson::decode(const Json &json)
{
    Fields<CollabPerson> f(json);
    return {f.lax<QString>(u"username"_s), f.lax<QString>(u"name"_s)};
}

ProjectTeam::Member ProjectTeam::Member::decode(const Json &json)
{
    Fields<Member> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"username"_s),
        f.lax<QString>(u"role"_s), f.lax<bool>(u"you"_s)};
}

ProjectTeam::Invite ProjectTeam::Invite::decode(const Json &json)
{
    Fields<Invite> f(json);
    return {f.req<qint64>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"username"_s)};
}

ProjectTeam::Mate ProjectTeam::Mate::decode(const Json &json)
{
    Fields<Mate> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"username"_s),
        f.lax<QString>(u"workspace"_s), f.lax<QString>(u"workspace_name"_s)};
}

ProjectTeam::Me ProjectTeam::Me::decode(const Json &json)
{
    Fields<Me> f(json);
    return {f.lax<QString>(u"username"_s), f.lax<bool>(u"needs_username"_s)};
}

// The owner and me are read with opt, so a team can be told apart from one whose owner is merely
// blank. ownerName() relies on this and falls back to the member list.
ProjectTeam ProjectTeam::decode(const Json &json)
{
    Fields<ProjectTeam> f(json);
    return {f.lax<QString>(u"role"_s), f.lax<qint64>(u"member_count"_s), f.opt<CollabPerson>(u"owner"_s),
        f.lax<QList<Member>>(u"members"_s), f.lax<QList<Invite>>(u"invites"_s),
        f.lax<QList<Mate>>(u"roster"_s), f.lax<bool>(u"can_invite"_s), f.opt<Me>(u"me"_s)};
}

QString ProjectTeam::ownerName() const
{
    // An owner record with a blank name counts as no record. With owner {username "dana", name ""}
    // and a member {name "Dana", role "owner"}, the loop below supplies "Dana".
    if (owner && !owner->name.isEmpty())
        return owner->name;
    for (const Member &member : members) {
        if (member.role == u"owner")
            return member.name;
    }
    return {};
}

ProjectInvite ProjectInvite::decode(const Json &json)
{
    Fields<ProjectInvite> f(json);
    return {f.req<qint64>(u"id"_s), f.lax<qint64>(u"project_id"_s), f.lax<QString>(u"project_title"_s),
        f.lax<QString>(u"project_summary"_s), f.opt<CollabPerson>(u"from"_s)};
}

ProjectKnowledge::Author ProjectKnowledge::Author::decode(const Json &json)
{
    Fields<Author> f(json);
    return {f.lax<QString>(u"id"_s), f.lax<QString>(u"name"_s)};
}

ProjectKnowledge ProjectKnowledge::decode(const Json &json)
{
    Fields<ProjectKnowledge> f(json);
    return {f.req<qint64>(u"id"_s), f.lax<QString>(u"kind"_s), f.lax<QString>(u"title"_s),
        f.lax<QString>(u"body"_s), f.opt<Author>(u"author"_s), f.lax<double>(u"created_at"_s),
        f.lax<bool>(u"can_delete"_s)};
}

// Covers the same fields as the defaulted operator==, as the other hashes here do, so equal
// records hash alike, which QHash and QSet require. A field left out would only bring more
// collisions.
size_t qHash(const CollabPerson &person, size_t seed) noexcept
{
    return qHashMulti(seed, person.username, person.name);
}

size_t qHash(const ProjectTeam::Member &member, size_t seed) noexcept
{
    return qHashMulti(seed, member.id, member.name, member.username, member.role, member.you);
}

size_t qHash(const ProjectTeam::Invite &invite, size_t seed) noexcept
{
    return qHashMulti(seed, invite.id, invite.name, invite.username);
}

size_t qHash(const ProjectTeam::Mate &mate, size_t seed) noexcept
{
    return qHashMulti(seed, mate.id, mate.name, mate.username, mate.workspace, mate.workspaceName);
}

size_t qHash(const ProjectTeam::Me &me, size_t seed) noexcept
{
    return qHashMulti(seed, me.username, me.needsUsername);
}

// The seed returned by each step feeds the next, so dropping one assignment would lose everything
// hashed before it. The lists are hashed element by element with the overloads above, and their
// order counts, as it does in ==.
size_t qHash(const ProjectTeam &team, size_t seed) noexcept
{
    seed = qHashMulti(seed, team.role, team.memberCount);
    seed = hashOptional(team.owner, seed);
    seed = qHashMulti(seed, team.members, team.invites, team.roster, team.canInvite);
    return hashOptional(team.me, seed);
}

size_t qHash(const ProjectInvite &invite, size_t seed) noexcept
{
    seed = qHashMulti(seed, invite.id, invite.projectId, invite.projectTitle, invite.projectSummary);
    return hashOptional(invite.from, seed);
}

size_t qHash(const ProjectKnowledge::Author &author, size_t seed) noexcept
{
    return qHashMulti(seed, author.id, author.name);
}

// The creation time is a double compared with ==; Qt hashes 0.0 and -0.0 alike, so the two agree
// on zero.
size_t qHash(const ProjectKnowledge &knowledge, size_t seed) noexcept
{
    seed = qHashMulti(seed, knowledge.id, knowledge.kind, knowledge.title, knowledge.body);
    seed = hashOptional(knowledge.author, seed);
    return qHashMulti(seed, knowledge.createdAt, knowledge.canDelete);
}

namespace Collab {

// The list is built on the first call and then shared, so the returned reference stays good while
// the program runs. A kind added here also needs a branch in kind(), or it will be labelled as a
// note.
const QStringList &kinds()
{
    static const QStringList list {
        u"decision"_s, u"convention"_s, u"architecture"_s, u"limitation"_s, u"bug"_s, u"note"_s};
    return list;
}

QString sharedBy(const QString &name)
{
    if (name.isEmpty())
        return L::t(u"משותף איתך"_s, u"Shared with you"_s, u"Доступен вам"_s);
    // The name is joined without a separator, so the prefix in each language has to end with its
    // own space.
    return L::t(u"שותף על ידי "_s, u"Shared by "_s, u"Открыл(а) "_s) + name;
}

QString kind(const QString &kind)
{
    if (kind == u"decision")
        return L::t(u"החלטה"_s, u"Decision"_s, u"Решение"_s);
    if (kind == u"convention")
        return L::t(u"מוסכמה"_s, u"Convention"_s, u"Соглашение"_s);
    if (kind == u"architecture")
        return L::t(u"ארכיטקטורה"_s, u"Architecture"_s, u"Архитектура"_s);
    if (kind == u"limitation")
        return L::t(u"מגבלה"_s, u"Limitation"_s, u"Ограничение"_s);
    if (kind == u"bug")
        return L::t(u"באג"_s, u"Bug"_s, u"Ошибка"_s);
    // "note" has no branch of its own and arrives here together with the unknown kinds and the
    // empty string.
    return L::t(u"הערה"_s, u"Note"_s, u"Заметка"_s);
}

namespace {

// Codes are matched exactly, including case. The result is optional so that say() can tell an
// unknown code from a text and go on to its next source.
std::optional<QString> known(const QString &code)
{
    if (code == u"account_not_found")
        return L::t(u"לא נמצא חשבון Palivondra עם השם או המייל הזה."_s,
            u"No Palivondra account has that username or email."_s,
            u"Нет аккаунта Palivondra с таким именем или почтой."_s);
    if (code == u"already_member")
        return L::t(u"כבר בצוות."_s, u"Already on the team."_s, u"Уже в команде."_s);
    if (code == u"already_invited")
        return L::t(u"ההזמנה כבר נשלחה."_s, u"Already invited."_s, u"Приглашение уже отправлено."_s);
    if (code == u"cannot_invite_yourself")
        return L::t(
            u"אי אפשר להזמין את עצמך."_s, u"You cannot invite yourself."_s, u"Нельзя пригласить себя."_s);
    if (code == u"outside_workspace")
        return L::t(u"החשבון הזה שייך לסביבת עבודה אחרת."_s, u"That account belongs to another workspace."_s,
            u"Этот аккаунт из другого пространства."_s);
    if (code == u"team_full")
        return L::t(u"הצוות מלא."_s, u"The team is full."_s, u"Команда заполнена."_s);
    if (code == u"outside_team")
        return L::t(u"האדם הזה לא בצוות שלך. הזמן אותו בפלוס."_s,
            u"That person is not on your team. Invite them with the plus."_s,
            u"Этот человек не из вашей команды. Пригласите через плюс."_s);
    if (code == u"only_the_project_owner_invites")
        return L::t(u"רק בעל הפרויקט מזמין."_s, u"Only the project owner invites."_s,
            u"Приглашает только владелец проекта."_s);
    if (code == u"knowledge_full")
        return L::t(u"הידע המשותף מלא."_s, u"Shared knowledge is full."_s, u"Общие знания заполнены."_s);
    if (code == u"username_taken")
        return L::t(u"שם המשתמש תפוס."_s, u"That username is taken."_s, u"Это имя уже занято."_s);
    if (code == u"invalid_username")
        return L::t(u"3 עד 30 אותיות לטיניות, ספרות, נקודה או קו תחתון."_s,
            u"3 to 30 letters, digits, dots or underscores."_s,
            u"От 3 до 30 латинских букв, цифр, точек или подчёркиваний."_s);
    return std::nullopt;
}

} // namespace

QString say(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for another exception type instead of throwing.
    // Such errors are worded by Say::failure, and become an empty string when it has no text for
    // them.
    const auto *failed = dynamic_cast<const API::Failed *>(&error);
    if (!failed)
        return Say::failure(error).value_or(QString());
    // The reason is looked up only when the code is empty: an empty code with the reason
    // "team_full" gives "The team is full.", but an unknown code beside that same reason goes
    // straight to failed->text(). Both sides are members of the exception, so the reference lasts
    // as long as the error does.
    const QString &key = failed->code.isEmpty() ? failed->reason : failed->code;
    if (const std::optional<QString> text = known(key))
        return *text;
    return failed->text();
}

} // namespace Collab
