#include "work/project_chat_link.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

#include "kit/page_stack.h"
#include "chat/chat_store.h"
#include "chat/chat_view.h"

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcLink, "qv.work.link")

QCoro::Task<> opened(QPointer<ChatStore> store)
{
    try {
        if (store)
            co_await store->open();
    } catch (const std::exception &error) {
        // the chat screen shows the store's own trouble
        qCInfo(lcLink) << "project chat did not open:" << error.what();
    }
}

} // namespace

void ProjectChatLink::open(
    QWidget *from, qint64 projectId, const QString &title, std::optional<Continuing> continuing)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        return;
    ChatStore &store = ChatStore::project(projectId);
    // The task becomes the composer's reply target before the screen draws it.
    if (continuing)
        store.continueTask(continuing->number, continuing->text);
    // The chat heads itself with the project's title, so the stack's bar carries only the way back.
    stack->push(new ChatView(store, title), QString(), u"project-chat."_s + QString::number(projectId));
    QCoro::connect(opened(QPointer<ChatStore>(&store)), &store, [] {});
}
