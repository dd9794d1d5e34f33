#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include "standin/standin.h"
#include "standin/work/work_projects.h"

namespace standin {

// Who works with whom, beyond the projects: the owners' teammates across their workspaces (the
// roster a project's owner may add from without an invitation), the e-mail addresses an
// invitation may name, and the user names people picked. Tests change it through
// standin.state<WorkTeam>(); main thread only.
struct WorkTeam
{
    // Someone the demo's owners already work with, in one of the workspaces the service names.
    struct Mate
    {
        QString account;
        QString name;
        QString workspace;
        QString workspaceName;
    };

    // In the order the service lists them; one person may be in two workspaces (listed twice).
    QList<Mate> directory;
    QHash<QString, QString> emails; // lower-case address → account
    QHash<QString, QString> usernames; // account → the user name picked; the account name when absent
    QSet<QString> unnamed; // accounts that have not picked a user name yet
    // Members (not counting the owner) a project may hold; an add or invitation past it is refused.
    int teamLimit = 12;
    qint64 nextInvite = 700;

    // Whether an account exists for the service: a stand-in user, a mate or a known address.
    bool knows(const Standin &standin, const QString &account) const;
    QString usernameOf(const QString &account) const;
    QString nameOf(const WorkProjects &state, const QString &account) const;

    // Three workspaces of mates ("Corvane AI Sales Workspace", "Corvane AI Design Workspace" and a
    // bare "Corvane AI "), one mate in two of them, and "member" without a user name yet.
    void seed();
};

// The `team` of a project's row as `viewer` sees it.
QJsonObject teamOf(Standin &standin, const WorkProjects::Project &project, const QString &viewer);
// POST webapi/projects/<id>/team {op: "invite" | "add" | "remove" | "cancel" | "leave", …}. The
// caller has found the project and knows the account may read it. Only the owner invites, adds,
// removes and cancels (403 "only_the_project_owner_invites" for a member); only a member leaves.
// Refusals carry the service's codes: "account_not_found", "cannot_invite_yourself",
// "already_member", "already_invited", "team_full", "outside_team".
Reply projectTeam(Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project);
// POST webapi/collab/username {username}: 3 to 30 letters, digits, dots or underscores, not taken
// by another account ("invalid_username", "username_taken") → {ok, username}.
void workProjectTeamRoutes(Standin &standin);

} // namespace standin
