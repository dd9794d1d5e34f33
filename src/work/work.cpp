#include "work/work.h"

#include "core/chat_scope.h"
#include "kit/page_stack.h"
#include "app/session.h"
#include "app/surface.h"
#include "work/chat_task_steps.h"
#include "work/project_records.h"
#include "work/projects_view.h"
#include "work/tasks_view.h"

using namespace Qt::StringLiterals;

namespace work {

void install()
{
    ChatTaskSteps::installHooks();
    Surface::install(Surface::Tasks, [](QWidget *parent) -> QWidget * {
        // The shell's tasks page is the main chat's list; task pages go over it.
        return new PageStack(
            new TasksView(ChatScope {}, {}), TasksView::title(ChatScope {}), u"tasks"_s, parent);
    });
    Surface::install(Surface::Projects, [](QWidget *parent) -> QWidget * {
        // A project's screen goes over the list.
        return new PageStack(new ProjectsView, ProjectsView::title(), u"projects"_s, parent);
    });
    // Start-up shows the projects page from disk at once, now that its record can be read.
    for (Session::TabPage &page : Session::tabPages()) {
        if (page.path == u"webapi/projects"_s)
            page.decoder = Decoder::of<ProjectsFeed>();
    }
}

} // namespace work
