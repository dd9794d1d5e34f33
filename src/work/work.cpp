#include "work/work.h"

#include "core/chat_scope.h"
#include "kit/page_stack.h"
#include "app/surface.h"
#include "work/chat_task_steps.h"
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
}

} // namespace work
