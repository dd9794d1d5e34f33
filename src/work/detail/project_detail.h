#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

#include "net/feed.h"
#include "work/records/project_page.h"
#include "work/records/project_records.h"

class Act;
class Pill;
class ProjectActions;
class ProjectAppEntry;
class ProjectFiles;
class ProjectIndicators;
class ProjectKnowledgeCard;
class ProjectLinks;
class ProjectManagement;
class ProjectMilestones;
class ProjectSection;
class ProjectTeamCard;
class ProjectUpdates;
class QLabel;
class QToolButton;
class Screen;

// The page of one project: a header with its state and check schedule, the way into its chat and
// tasks, then goal, indicators, milestones, files, actions, progress updates, context and the
// management card, in one scrolling column. It shows the remembered page at once when the memo
// holds it, reads the page again each time it appears and after its own writes, and never polls.
// After an archive, restore or delete it tells its opener through `changed`, then closes.
class ProjectDetail : public QWidget
{
    Q_OBJECT
public:
    // Told when the page changed the project, so the opener can reload its list.
    using Changed = std::function<void()>;

    // Reads only the in-memory memo: no disk, no network.
    ProjectDetail(qint64 id, Changed changed = {}, QWidget *parent = nullptr);
    ~ProjectDetail() override;

    // A new page for the project, as every list and sheet that leads to a project opens it.
    static QWidget *page(qint64 id, const QString &title, Changed changed = {});
    // Pushes the page over the page stack that holds `from`; nothing when there is none.
    static void push(QWidget *from, qint64 id, const QString &title, Changed changed = {});

    static QString title();
    static QString path(qint64 id);
    // What a failed load shows: nothing for a missing sign-in, a cancelled call, or (while a
    // project is shown) an unreachable service; the reason, the unexpected shape, or "Cannot reach
    // the server." otherwise.
    static std::optional<QString> failureOf(const std::exception_ptr &error, bool shown);
    // The check schedule's choices, in days.
    static const QList<int> &cadences();

    qint64 id() const { return m_context.id; }
    const std::optional<ProjectRow> &project() const { return m_project; }
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    Act &act() const { return *m_act; }
    bool member() const;

    // Reads the project again: the disk copy first while none is shown, then the service.
    QCoro::Task<> load();
    // Sets the check schedule to every `days` days, then reloads.
    void cadence(int days);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void published();
    void render();
    void renderHead(const ProjectRow &project);
    QCoro::Task<> finish();

    Changed m_changed;
    ProjectPageContext m_context;
    Act *m_act;
    std::optional<ProjectRow> m_project;
    bool m_loading = true;
    QString m_failure;
    Feed<ProjectResponse> m_feed;
    const ProjectResponse *m_shownReply = nullptr;

    Screen *m_screen;
    QWidget *m_content;
    QLabel *m_heading;
    Pill *m_status;
    QLabel *m_summary;
    Pill *m_countdown;
    Pill *m_stalled;
    Pill *m_sharedBy;
    QToolButton *m_schedule;
    QWidget *m_chatLink;
    QWidget *m_tasksHolder;
    ProjectAppEntry *m_app;
    ProjectTeamCard *m_team;
    ProjectKnowledgeCard *m_knowledge;
    ProjectLinks *m_links;
    ProjectSection *m_goal;
    QLabel *m_goalText;
    ProjectIndicators *m_indicators;
    ProjectMilestones *m_milestones;
    ProjectFiles *m_files;
    ProjectActions *m_agent;
    ProjectActions *m_user;
    ProjectUpdates *m_updates;
    ProjectSection *m_contextBlock;
    QLabel *m_contextText;
    ProjectManagement *m_manage;
};
