#include "standin/work_project_team.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace standin {

using Project = WorkProjects::Project;

QJsonObject teamOf(const WorkProjects &state, const Project &project, const QString &viewer)
{
    const bool owns = viewer == project.owner;
    const auto memberOf = [&](const QString &account, const QString &role) {
        return QJsonObject {{u"id"_s, u"u-"_s + account}, {u"name"_s, state.nameOf(account)},
            {u"username"_s, account}, {u"role"_s, role}, {u"you"_s, account == viewer}};
    };
    QJsonArray members {memberOf(project.owner, u"owner"_s)};
    for (const QString &account : project.members)
        members.append(memberOf(account, u"member"_s));
    QJsonArray invited;
    if (owns) {
        for (const WorkProjects::Invite &invite : state.invites) {
            if (invite.project == project.id)
                invited.append(QJsonObject {
                    {u"id"_s, invite.id}, {u"name"_s, state.nameOf(invite.to)}, {u"username"_s, invite.to}});
        }
    }
    return {{u"role"_s, owns ? u"owner"_s : u"member"_s}, {u"member_count"_s, qint64(project.members.size())},
        {u"owner"_s, state.person(project.owner)}, {u"members"_s, members}, {u"invites"_s, invited},
        {u"roster"_s, QJsonArray()}, {u"can_invite"_s, owns},
        {u"me"_s, QJsonObject {{u"username"_s, viewer}, {u"needs_username"_s, false}}}};
}

Reply projectTeam(Standin &, const Standin::Seen &, WorkProjects::Project &)
{
    return Reply::wrongMethod();
}

void workProjectTeamRoutes(Standin &) { }

} // namespace standin
