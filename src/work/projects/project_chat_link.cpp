#include "work/projects/project_chat_link.h"

#include "kit/page_stack.h"
#include "work/projects/project_chat_view.h"

using namespace Qt::StringLiterals;

void ProjectChatLink::open(
    QWidget *from, qint64 projectId, const QString &title, std::optional<Continuing> continuing)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    // The chat heads itself with the project's title, so the stack's bar carries only the way back.
    stack->push(new ProjectChatView(projectId, title, std::move(continuing)), QString(),
        u"project-chat."_s + QString::number(projectId));
}
