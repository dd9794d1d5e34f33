#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "standin/standin.h"

namespace standin {

// The projects service: every account's projects, workspaces and pending invitations in one place,
// since a project one account owns is shared with others. Each account sees its own projects in its
// own workspaces and the projects others share with it under workspace -1 ("Shared with me"). Tests
// change it through standin.state<WorkProjects>(); main thread only.
struct WorkProjects
{
    static constexpr qint64 sharedWorkspace = -1;

    // A file posted to a project, as the stand-in received it.
    struct Received
    {
        QString name;
        QString type;
        qint64 size = 0;
    };
    struct Project
    {
        qint64 id = 0;
        QString owner; // the account that owns it
        qint64 workspace = 0; // one of the owner's workspaces
        QStringList members; // the other accounts that share it, in the order they joined
        // Every other key of the row as the service sends it; times are absolute.
        QJsonObject fields;
        QString status; // "archived" while archived; the status to restore is kept apart
        QString statusBefore;
        double archivedAt = 0;
        double updateDueAt = 0; // when the next progress update is due; 0: none scheduled
        // Work running in the project refuses its deletion; the refusal's detail, empty for a bare code.
        std::optional<QString> running;
        QList<Received> files; // posted to webapi/projects/<id>/files, oldest first
    };
    struct Workspace
    {
        qint64 id = 0;
        QString owner;
        QString name;
    };
    // An invitation from one account to another into a project the first one owns.
    struct Invite
    {
        qint64 id = 0;
        qint64 project = 0;
        QString from;
        QString to;
    };

    QList<Project> projects; // in the order the page lists them
    QList<Workspace> workspaces;
    QList<Invite> invites;
    QHash<QString, QString> names; // display names by account; the account name when absent
    // Answers to invitations taken, as "<id>:accept" or "<id>:decline", oldest first.
    QStringList answered;
    qint64 nextWorkspace = 60;
    qint64 nextProject = 100;
    // Projects made by webapi/projects, by account and client request id: a repeat makes none.
    QHash<QString, QHash<QString, qint64>> created;

    Project *find(qint64 id);
    // The account's own workspaces; its "Personal projects" is made on first use.
    QList<Workspace> workspacesOf(const QString &user);
    // The project as `viewer` sees it, or nothing when it is neither theirs nor shared with them.
    std::optional<QJsonObject> row(const Project &project, const QString &viewer, double now) const;
    // webapi/projects for the account: {projects, archived, workspaces, invites}.
    QJsonObject page(const QString &user, double now);
    QString nameOf(const QString &account) const { return names.value(account, account); }
    // {username, name} of an account, as the service names people.
    QJsonObject person(const QString &account) const;
    // Shared with someone, or someone invited into it: its row carries a team.
    bool hasTeam(const Project &project) const;
    // Fills in what other parts of the stand-in keep of a row as `viewer` sees it (its team, its
    // knowledge); set when the routes are registered and kept across seeding.
    std::function<void(QJsonObject &row, const Project &project, const QString &viewer)> dress;

    // The demo of the account's owner and "member", dated from `now`: owner's projects over two
    // workspaces and the member's shared one, archived, overdue, stalled and busy ones, and one
    // invitation each way. Replaces whatever the state held.
    void seed(const QString &owner, double now);
};

// GET webapi/projects: the signed-in account's page. The demo is seeded for the default owner; a
// stand-in whose owner has another name hands it that owner's projects when the owner first asks.
// POST webapi/projects {title, context, client_request_id, workspace_id}: a new active project of the
// account, first on its page, in one of the account's own workspaces (-1, 0 and others' are refused
// with 400, as is a blank title) → {project}. A repeated client_request_id of the same account
// answers the project it made the first time and makes none.
// POST webapi/projects/<id>/files: multipart with a file part "file", kept on the project (Received
// and a row of its files) → {ok: true}; only the owner may post (404 otherwise).
// POST webapi/project-workspaces {name}: a new workspace of the account → {workspace}.
// GET webapi/projects/<id>: {project}.
// GET webapi/projects/<id>/chat-context and webapi/projects/<id>/files/<file id>: see
// work_project_chat.h.
// POST webapi/projects/<id>/recalibrate, …/milestones/<n> and …/actions/<action id>: see
// work_project_page.h.
// POST webapi/projects/<id>/archive and …/restore.
// DELETE webapi/projects/<id>?confirm=delete: 400 without the confirmation; 409
// "project_has_running_work" while its work runs.
// POST webapi/collab/invites/<id> {accept: true | false}: joins (the project moves into the
// account's workspace -1) or declines.
// Ids in paths are plain decimal digits; anything else names nothing (404). Another account's project
// is as unknown as a missing one, except that a member may read a shared project but not change it
// (403). Registering again starts the state afresh.
void workProjectsRoutes(Standin &standin);

// The project exists and `user` owns it or shares it, as its page would answer.
bool projectSeenBy(Standin &standin, qint64 id, const QString &user);

} // namespace standin
