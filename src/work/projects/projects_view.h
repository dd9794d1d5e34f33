#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "net/act.h"
#include "net/feed.h"
#include "work/projects/project_draft_sheet.h"
#include "work/records/project_records.h"

class Placeholder;
class ProjectDeleteDialog;
class ProjectRows;
class ProjectWorkspacePicker;
class QMenu;
class QAbstractButton;
class QVBoxLayout;
class Screen;

// A request from elsewhere in the app to show one workspace or one project on the projects
// page. The page that takes a request over clears it, so only one page acts on it.
class ProjectJump : public QObject
{
    Q_OBJECT
public:
    static ProjectJump &shared();

    const std::optional<qint64> &workspace() const { return m_workspace; }
    const std::optional<qint64> &project() const { return m_project; }
    void setWorkspace(std::optional<qint64> workspace);
    void setProject(std::optional<qint64> project);

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;

    std::optional<qint64> m_workspace;
    std::optional<qint64> m_project;
};

// The projects of one workspace at a time, the invitations waiting for the user and the
// workspace's archived projects, kept current every 30 s while the page is shown. A row opens
// its project; its context menu archives or restores it at once, or asks before deleting it.
class ProjectsView : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectsView(QWidget *parent = nullptr);
    ~ProjectsView() override;

    static QString title();
    // Where the chosen workspace is kept for a user.
    static QString workspaceKey(const QString &user);
    // The projects of a page listed in a workspace, in page order; a project without a
    // workspace is listed in none.
    static QList<const ProjectRow *> inWorkspace(const QList<ProjectRow> &projects, qint64 workspace);

    qint64 workspace() const { return m_workspace; }
    // Every later change is stored under the signed-in user's key at once.
    void setWorkspace(qint64 workspace);
    bool showsArchived() const { return m_showArchived; }
    void setShowsArchived(bool shown);
    const std::optional<ProjectRow> &deleting() const { return m_deleting; }
    const std::optional<qint64> &jumped() const { return m_jumped; }
    const Feed<ProjectsFeed> &feed() const { return m_feed; }
    const Act &act() const { return *m_act; }

    // Runs "archive", "restore" or "delete" on a project under the key of the action and the
    // id; the page reloads after it, whatever the outcome.
    void manage(const QString &action, const ProjectRow &project);
    // Asks before deleting; nothing is deleted until the user confirms.
    void confirmDelete(const ProjectRow &project);
    // The row menu of a project.
    QMenu *menuFor(const ProjectRow &project, QWidget *parent);
    void open(qint64 id, const QString &title);
    // Opens the new-project sheet for the chosen workspace; nothing while none is chosen.
    void create();
    ProjectDraftSheet *draft() const { return m_draft; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class ArchivedHeader;
    class Bell;
    class InviteRows;

    void render();
    void renderInvites(const QList<ProjectInvite> &invites);
    void restoreWorkspace();
    void takeJump();
    void follow();
    void reload();
    static QCoro::Task<> perform(QPointer<ProjectsView> self, QString action, qint64 id);
    static QCoro::Task<> answered(QPointer<ProjectsView> self, bool accepted);

    Feed<ProjectsFeed> m_feed;
    Act *m_act;
    qint64 m_workspace = 0;
    bool m_creating = false;
    bool m_showArchived;
    std::optional<ProjectRow> m_deleting;
    std::optional<qint64> m_jumped;

    Screen *m_screen;
    ProjectWorkspacePicker *m_picker;
    QAbstractButton *m_new;
    InviteRows *m_invites;
    QList<ProjectInvite> m_shownInvites;
    Placeholder *m_empty;
    ProjectRows *m_active;
    ArchivedHeader *m_archivedHeader;
    QWidget *m_archivedRows;
    ProjectRows *m_archived;
    QPointer<ProjectDeleteDialog> m_confirm;
    QPointer<ProjectDraftSheet> m_draft;
    Bell *m_bell;
};
