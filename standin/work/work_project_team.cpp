/*
 * Shows who is on a project's team and changes it, and lets people pick user names. projectTeam
 * checks the request and the caller's right, then hands over to one function for each op. Those
 * functions work on two shared states: the members and invitations kept with WorkProjects, and the
 * directory, addresses and user names kept in WorkTeam. teamOf reads both back into the JSON a
 * viewer gets. The states hold bare account names; the "u-" ids appear only in requests and
 * replies. workProjectTeamRoutes has to run first, since it fills the directory that adding and
 * inviting search.
 */
#include "standin/work/work_project_team.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace standin {

using Project = WorkProjects::Project;
using Seen = Standin::Seen;

namespace {

constexpr QStringView memberPrefix = u"u-";

// Members and mates are known to the client as "u-" and the account.
QString memberId(const QString &account)
{
    return memberPrefix.toString() + account;
}

// Undoes memberId: "u-member" gives "member", while "member" without the prefix and a bare "u-"
// both give an empty string, which the callers take to mean that the id names nobody.
QString accountOf(const QString &id)
{
    return id.startsWith(memberPrefix) ? id.mid(memberPrefix.size()) : QString();
}

// An account may be invited to several projects at once, so both the project and the account have
// to match.
bool invitedTo(const WorkProjects &state, const Project &project, const QString &account)
{
    return std::any_of(state.invites.cbegin(), state.invites.cend(), [&](const WorkProjects::Invite &invite) {
        return invite.project == project.id && invite.to == account;
    });
}

// The owner's teammates who are neither in the project nor invited to it, in the directory's
// order (a mate of two workspaces twice).
QJsonArray rosterOf(const WorkProjects &state, const WorkTeam &team, const Project &project)
{
    QJsonArray roster;
    for (const WorkTeam::Mate &mate : team.directory) {
        // An invited mate is only left out of the offer: add still accepts them and drops their
        // invitation.
        if (mate.account == project.owner || project.members.contains(mate.account)
            || invitedTo(state, project, mate.account))
            continue;
        roster.append(QJsonObject {{u"id"_s, memberId(mate.account)}, {u"name"_s, mate.name},
            {u"username"_s, team.usernameOf(mate.account)}, {u"workspace"_s, mate.workspace},
            {u"workspace_name"_s, mate.workspaceName}});
    }
    return roster;
}

// The same refusal answers add, remove and cancel, although its code and text speak of inviting.
Reply ownerOnly()
{
    return Reply::failure(403, u"only_the_project_owner_invites"_s, u"Only the project owner invites."_s);
}

// Gives the refusal itself, or nothing while there is room, so a caller can return it as it is.
// Only project.members counts: neither the owner nor an open invitation takes a place. With a
// limit of 12, a project of 11 members passes and one of 12 gets the 409.
std::optional<Reply> full(const WorkTeam &team, const Project &project)
{
    if (project.members.size() < team.teamLimit)
        return std::nullopt;
    return Reply::failure(409, u"team_full"_s, u"The team is full."_s);
}

// The account an invitation names: a user name (as picked, else the account's own name) or an
// e-mail address in any case; empty when nobody has it.
QString resolve(const Standin &standin, const WorkTeam &team, const QString &identifier)
{
    // The "@" settles which table is searched. pickUsername allows no "@" in a name, so an unknown
    // address is not tried as a user name afterwards. The address is lowered because the table's
    // keys are lower case.
    if (identifier.contains(u'@')) {
        const QString address = identifier.toLower();
        if (const auto found = team.emails.constFind(address); found != team.emails.cend())
            return *found;
        return {};
    }
    // The table leads from account to name, so a name is found by walking its values. Picked names
    // come before account names: whoever picked a name is found by it, even if it equals the
    // account name somebody else has given up.
    for (auto named = team.usernames.cbegin(); named != team.usernames.cend(); ++named) {
        if (named.value().compare(identifier, Qt::CaseInsensitive) == 0)
            return named.key();
    }
    // An account that picked another user name is not found by its old one.
    if (team.knows(standin, identifier) && !team.usernames.contains(identifier)
        && !team.unnamed.contains(identifier))
        return identifier;
    return {};
}

// The checks go from the form of the request to the state of the team, and the first one that
// fails sets the code. Nothing changes until all of them have passed.
Reply invite(Standin &standin, const Seen &seen, Project &project, const QJsonObject &body)
{
    WorkProjects &state = standin.state<WorkProjects>();
    WorkTeam &team = standin.state<WorkTeam>();
    const QJsonValue given = body.value(u"identifier"_s);
    const QString identifier = given.toString().trimmed();
    if (!given.isString() || identifier.isEmpty())
        return Reply::failure(400, u"bad_request"_s, u"Give a username or an email."_s);
    const QString account = resolve(standin, team, identifier);
    if (account.isEmpty())
        return Reply::failure(
            404, u"account_not_found"_s, u"No Palivondra account has that username or email."_s);
    // projectTeam lets only the owner get this far, so naming the owner ends in this 400 and not
    // in the 409 below.
    if (account == seen.user)
        return Reply::failure(400, u"cannot_invite_yourself"_s, u"You cannot invite yourself."_s);
    if (account == project.owner || project.members.contains(account))
        return Reply::failure(409, u"already_member"_s, u"Already on the team."_s);
    if (invitedTo(state, project, account))
        return Reply::failure(409, u"already_invited"_s, u"Already invited."_s);
    if (const auto refused = full(team, project))
        return *refused;
    // Numbers run upwards from 700, clear of the seeded invitations 501 and 502, and the number of
    // a cancelled invitation is not used again.
    const qint64 id = team.nextInvite++;
    state.invites.append({id, project.id, seen.user, account});
    return Reply::json(200, {{u"ok"_s, true}, {u"invite_id"_s, id}});
}

// Takes effect without the other person's answer, unlike invite, which is why it is limited to
// accounts in the directory.
Reply add(Standin &standin, Project &project, const QJsonObject &body)
{
    WorkTeam &team = standin.state<WorkTeam>();
    const QJsonValue given = body.value(u"member"_s);
    if (!given.isString())
        return Reply::failure(400, u"bad_request"_s, u"Name the teammate by their id."_s);
    const QString account = accountOf(given.toString());
    // An id without the "u-" prefix arrives here as an empty account. It counts as no mate and
    // ends in the 403 below.
    const bool mate = std::any_of(team.directory.cbegin(), team.directory.cend(),
        [&](const WorkTeam::Mate &known) { return !account.isEmpty() && known.account == account; });
    // Comes before the directory test so that a member who joined by invitation, and is nobody's
    // listed mate, gets already_member and not outside_team.
    if (account == project.owner || project.members.contains(account))
        return Reply::failure(409, u"already_member"_s, u"Already on the team."_s);
    if (!mate)
        return Reply::failure(
            403, u"outside_team"_s, u"That person is not on your team. Invite them with the plus."_s);
    if (const auto refused = full(team, project))
        return *refused;
    WorkProjects &state = standin.state<WorkProjects>();
    // Added directly, an open invitation of the same person has nothing left to do.
    state.invites.erase(std::remove_if(state.invites.begin(), state.invites.end(),
                            [&](const WorkProjects::Invite &invite) {
                                return invite.project == project.id && invite.to == account;
                            }),
        state.invites.end());
    project.members.append(account);
    return Reply::json(200, {{u"ok"_s, true}});
}

Reply remove(Project &project, const QJsonObject &body)
{
    const QJsonValue given = body.value(u"member"_s);
    if (!given.isString())
        return Reply::failure(400, u"bad_request"_s, u"Name the member by their id."_s);
    const QString account = accountOf(given.toString());
    // The owner is not in project.members, so without this test the request would end in the 404
    // below.
    if (!account.isEmpty() && account == project.owner)
        return Reply::failure(400, u"cannot_remove_owner"_s, u"The owner stays with the project."_s);
    // removeOne searches and removes in one step; false means that the account was not a member.
    if (account.isEmpty() || !project.members.removeOne(account))
        return Reply::failure(404, u"not_found"_s, u"No such member."_s);
    return Reply::json(200, {{u"ok"_s, true}});
}

Reply cancel(Standin &standin, Project &project, const QJsonObject &body)
{
    WorkProjects &state = standin.state<WorkProjects>();
    const QJsonValue given = body.value(u"invite_id"_s);
    // The service takes the invitation's id as a number only.
    if (!given.isDouble())
        return Reply::failure(400, u"bad_request"_s, u"Name the invitation by its number."_s);
    // A number that is not whole, such as 700.5, turns into -1, which no invitation made here
    // carries, so it ends in the 404.
    const qint64 id = given.toInteger(-1);
    // The project has to match as well: the number of another project's invitation is not found
    // here, even if the caller owns both projects.
    const auto found = std::find_if(state.invites.begin(), state.invites.end(),
        [&](const WorkProjects::Invite &invite) { return invite.id == id && invite.project == project.id; });
    if (found == state.invites.end())
        return Reply::failure(404, u"not_found"_s, u"No such invitation."_s);
    state.invites.erase(found);
    return Reply::json(200, {{u"ok"_s, true}});
}

Reply leave(const Seen &seen, Project &project)
{
    if (seen.user == project.owner)
        return Reply::failure(
            400, u"owner_cannot_leave"_s, u"The owner cannot leave; delete the project instead."_s);
    // Once the account is out of this list, WorkProjects::row gives it nothing for the project, so
    // the project disappears from its pages.
    project.members.removeAll(seen.user);
    return Reply::json(200, {{u"ok"_s, true}});
}

Reply pickUsername(Standin &standin, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    WorkTeam &team = standin.state<WorkTeam>();
    const auto body = objectOf(seen.body);
    const QJsonValue given = body ? body->value(u"username"_s) : QJsonValue();
    static const QRegularExpression rule(u"^[A-Za-z0-9._]{3,30}$"_s);
    const QString name = given.toString();
    if (!given.isString() || !rule.match(name).hasMatch())
        return Reply::failure(400, u"invalid_username"_s, u"3 to 30 letters, digits, dots or underscores."_s);
    // An account without a user name yields an empty one, which cannot equal a name of three or
    // more characters. The caller's own name does not count, so they may change only its capitals.
    const auto takenBy = [&](const QString &account) {
        return account != seen.user && team.usernameOf(account).compare(name, Qt::CaseInsensitive) == 0;
    };
    bool taken = false;
    for (const WorkTeam::Mate &mate : std::as_const(team.directory))
        taken = taken || takenBy(mate.account);
    // Accounts that picked a name need not be in the directory, so this table is checked
    // separately.
    for (auto named = team.usernames.cbegin(); named != team.usernames.cend(); ++named)
        taken = taken || takenBy(named.key());
    taken = taken
        || (name.compare(seen.user, Qt::CaseInsensitive) != 0 && standin.hasUser(name.toLower())
            && !team.usernames.contains(name.toLower()) && !team.unnamed.contains(name.toLower()));
    if (taken)
        return Reply::failure(409, u"username_taken"_s, u"That username is taken."_s);
    // Both tables have to change together: usernameOf asks `unnamed` first, so an account left
    // there would go on showing an empty user name.
    team.usernames.insert(seen.user, name);
    team.unnamed.remove(seen.user);
    return Reply::json(200, {{u"ok"_s, true}, {u"username"_s, name}});
}

} // namespace

bool WorkTeam::knows(const Standin &standin, const QString &account) const
{
    if (account.isEmpty())
        return false;
    if (standin.hasUser(account))
        return true;
    // The addresses are searched by value, since the account is what they lead to.
    return std::any_of(directory.cbegin(), directory.cend(), [&](const Mate &mate) {
        return mate.account == account;
    }) || std::find(emails.cbegin(), emails.cend(), account) != emails.cend();
}

// Being unnamed wins over the table. After seeding, "member" gives an empty string, "yael" gives
// the picked "yael.b", and an account in neither table gives its own name.
QString WorkTeam::usernameOf(const QString &account) const
{
    if (unnamed.contains(account))
        return {};
    return usernames.value(account, account);
}

// The names kept with the projects come first, then the directory, and an account known to neither
// is shown by its account name, so the result is empty only if one of those is.
QString WorkTeam::nameOf(const WorkProjects &state, const QString &account) const
{
    if (state.names.contains(account))
        return state.names.value(account);
    for (const Mate &mate : directory) {
        if (mate.account == account)
            return mate.name;
    }
    return account;
}

void WorkTeam::seed()
{
    *this = WorkTeam();
    const QString sales = u"Corvane AI Sales Workspace"_s;
    const QString design = u"Corvane AI Design Workspace"_s;
    // The space at the end belongs to the name and reaches the roster untrimmed.
    const QString bare = u"Corvane AI "_s;
    directory = {
        {u"noa"_s, u"Noa Levi"_s, u"ws-sales"_s, sales},
        {u"omer"_s, u"Omer Katz"_s, u"ws-sales"_s, sales},
        {u"lea"_s, u"lea"_s, u"ws-design"_s, design},
        {u"yael"_s, u"יעל ברק"_s, u"ws-design"_s, design},
        // Noa works in two workspaces, and the service lists her in both.
        {u"noa"_s, u"Noa Levi"_s, u"ws-team"_s, bare},
        {u"sam"_s, u"Sam 🚀 Rivers"_s, u"ws-team"_s, bare},
    };
    // Keys have to be lower case, because resolve lowers an address before it looks here.
    emails = {{u"noa@example.com"_s, u"noa"_s}, {u"lea@example.com"_s, u"lea"_s},
        {u"member@example.com"_s, u"member"_s}, {u"guest@example.com"_s, u"guest"_s}};
    usernames = {{u"yael"_s, u"yael.b"_s}};
    unnamed = {u"member"_s, u"sam"_s};
}

// Expects a viewer who may read the project: anyone who is not the owner is described as a member.
// Invitations and the roster are filled in for the owner alone and are empty arrays for others.
QJsonObject teamOf(Standin &standin, const Project &project, const QString &viewer)
{
    const WorkProjects &state = standin.state<WorkProjects>();
    const WorkTeam &team = standin.state<WorkTeam>();
    const bool owns = viewer == project.owner;
    const auto memberOf = [&](const QString &account, const QString &role) {
        return QJsonObject {{u"id"_s, memberId(account)}, {u"name"_s, team.nameOf(state, account)},
            {u"username"_s, team.usernameOf(account)}, {u"role"_s, role}, {u"you"_s, account == viewer}};
    };
    // The owner heads the list although project.members does not hold them. With one member the
    // list therefore has two entries, while `member_count` below says 1.
    QJsonArray members {memberOf(project.owner, u"owner"_s)};
    for (const QString &account : project.members)
        members.append(memberOf(account, u"member"_s));
    QJsonArray invited;
    if (owns) {
        for (const WorkProjects::Invite &invite : state.invites) {
            if (invite.project == project.id)
                invited.append(QJsonObject {{u"id"_s, invite.id}, {u"name"_s, team.nameOf(state, invite.to)},
                    {u"username"_s, team.usernameOf(invite.to)}});
        }
    }
    return {{u"role"_s, owns ? u"owner"_s : u"member"_s}, {u"member_count"_s, qint64(project.members.size())},
        {u"owner"_s,
            QJsonObject {{u"username"_s, team.usernameOf(project.owner)},
                {u"name"_s, team.nameOf(state, project.owner)}}},
        {u"members"_s, members}, {u"invites"_s, invited},
        {u"roster"_s, owns ? rosterOf(state, team, project) : QJsonArray()}, {u"can_invite"_s, owns},
        {u"me"_s,
            QJsonObject {{u"username"_s, team.usernameOf(viewer)},
                {u"needs_username"_s, team.unnamed.contains(viewer)}}}};
}

Reply projectTeam(Standin &standin, const Seen &seen, Project &project)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = objectOf(seen.body);
    if (!body)
        return Reply::badRequest();
    const QString op = body->value(u"op"_s).toString();
    // Answered before the owner test, since leaving is the one op meant for members; leave itself
    // refuses the owner.
    if (op == u"leave"_s)
        return leave(seen, project);
    // An unknown op gets its 400 before ownership is looked at, so a member who sends one is not
    // told about owners.
    static const QStringList owned {u"invite"_s, u"add"_s, u"remove"_s, u"cancel"_s};
    if (!owned.contains(op))
        return Reply::failure(400, u"bad_request"_s, u"Unknown op."_s);
    if (seen.user != project.owner)
        return ownerOnly();
    if (op == u"invite"_s)
        return invite(standin, seen, project, *body);
    if (op == u"add"_s)
        return add(standin, project, *body);
    if (op == u"remove"_s)
        return remove(project, *body);
    // Whatever `owned` lists without a branch above ends here, so a new op needs both its entry in
    // the list and its own branch.
    return cancel(standin, project, *body);
}

// Registers only the user name route. Requests on a project's team arrive through projectRequest,
// which finds the project and checks that the user may read it.
void workProjectTeamRoutes(Standin &standin)
{
    standin.state<WorkTeam>().seed();
    standin.route(
        u"webapi/collab/username"_s, [&standin](const Seen &seen) { return pickUsername(standin, seen); });
}

} // namespace standin
