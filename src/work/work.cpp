#include "work/work.h"

#include "core/chat_scope.h"
#include "core/defaults.h"
#include "kit/exercise_card.h"
#include "kit/page_stack.h"
#include "app/health_sync.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/chat_view.h"
#include "work/tasks/chat_task_steps.h"
#include "work/tasks/task_steps.h"
#include "work/project_app/exercise_media.h"
#include "work/projects/project_chat_view.h"
#include "work/projects/project_favorites.h"
#include "work/projects/project_inbox.h"
#include "work/projects/project_warm.h"
#include "work/records/project_chat_link.h"
#include "work/records/project_records.h"
#include "work/projects/projects_view.h"
#include "work/tasks/tasks_view.h"

using namespace Qt::StringLiterals;

namespace work {

void install()
{
    ChatTaskSteps::installHooks();
    // The tasks' step lines and what the projects pages keep per account are the account's: a
    // sign-out leaves none behind.
    Session::shared().addForgetStep(&forgetAccount);
    // The tasks' "continue in the project" and the project pages open the chat of the projects wing.
    ProjectChatLink::setOpener(&ProjectChatView::openOver);
    Surface::install(Surface::Tasks, [](QWidget *parent) -> QWidget * {
        // The shell's tasks page is the main chat's list; task pages go over it.
        return new PageStack(
            new TasksView(ChatScope {}, {}), TasksView::title(ChatScope {}), u"tasks"_s, parent);
    });
    Surface::install(Surface::Projects, [](QWidget *parent) -> QWidget * {
        // A project's screen goes over the list.
        return new PageStack(new ProjectsView, ProjectsView::title(), u"projects"_s, parent);
    });
    // The task cards of checklist pages show video stills and photos from other hosts.
    ExerciseCard::setMedia(exerciseMedia());
    // The main chat's bar leads to the favourite projects.
    ChatView::setLeadingLink([](QWidget *parent) -> QWidget * { return new FavoriteProjectsLink(parent); });

    // The sidebar's Projects row counts the projects with unread chat messages, and the shell
    // keeps that count current while its window is active.
    ShellHooks &hooks = ShellHooks::shared();
    hooks.addBadge([](Surface surface) {
        return surface == Surface::Projects ? ProjectInbox::shared().unreadCount() : 0;
    });
    hooks.addForeground([](QString user, bool active, std::stop_token stop) -> QCoro::Task<> {
        if (!user.isEmpty())
            co_await ProjectInbox::shared().watch(active, std::move(stop));
    });
    // Once the window has been active a moment, the projects' pages are read ahead into the page
    // cache, so a project opens at once.
    // Each activation first uploads what the Health store gathered while the app was away.
    hooks.addForeground([](QString user, bool active, std::stop_token stop) -> QCoro::Task<> {
        if (active) {
            HealthSync::shared().arm();
            co_await HealthSync::shared().sync();
        }
        co_await ProjectWarm::run(std::move(user), active, std::move(stop));
    });
    ProjectInbox &inbox = ProjectInbox::shared();
    QObject::connect(&inbox, &ProjectInbox::changed, &hooks, [&inbox, shown = inbox.unreadCount()]() mutable {
        if (inbox.unreadCount() == shown)
            return;
        shown = inbox.unreadCount();
        Q_EMIT ShellHooks::shared().badgesChanged();
    });

    // Start-up shows the projects page from disk at once, now that its record can be read.
    for (Session::TabPage &page : Session::tabPages()) {
        if (page.path == u"webapi/projects"_s)
            page.decoder = Decoder::of<ProjectsFeed>();
    }
}

void forgetAccount()
{
    TaskSteps::shared().forget();
    // The favourites, the chosen workspace and the read marks of every account.
    for (const QString &prefix :
        {ProjectFavorites::key({}), ProjectsView::workspaceKey({}), ProjectInbox::key({})})
        Defaults::removeStartingWith(prefix);
}

} // namespace work
