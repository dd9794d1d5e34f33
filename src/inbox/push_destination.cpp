/*
 * Builds the sheet for a route: the constructor picks the page and its title by the route's kind,
 * puts the page in a stack and sets a closing bar above it. A project chat takes its title from
 * the project cache, decoded as PushProjectTitle, which reads nothing but the title.
 */
#include "inbox/push_destination.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/chat_scope.h"
#include "core/lang.h"
#include "inbox/updates_view.h"
#include "kit/page_stack.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "net/project_cache.h"
#include "work/projects/project_chat_view.h"
#include "work/detail/project_detail.h"
#include "work/tasks/task_detail.h"

using namespace Qt::StringLiterals;

PushProjectTitle::Row PushProjectTitle::Row::decode(const Json &json)
{
    Fields<Row> f(json);
    return {f.req<QString>(u"title"_s)};
}

PushProjectTitle PushProjectTitle::decode(const Json &json)
{
    // The project may be absent, while a row that is present must have its title; projectTitle
    // answers an absent project with an empty string.
    Fields<PushProjectTitle> f(json);
    return {f.opt<Row>(u"project"_s)};
}

PushDestination::PushDestination(PushRoute route, QWidget *parent)
    : QDialog(parent)
    , m_route(std::move(route))
{
    setObjectName(u"push.destination"_s);
    setWindowModality(Qt::WindowModal);
    // The sheet goes away by itself, so whoever keeps a pointer to it needs one that notices, such
    // as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 680);

    // Each case must set root, since the stack is built on it below; a new kind without a case
    // would leave it null.
    QWidget *root = nullptr;
    QString title;
    switch (m_route.kind) {
    case PushRoute::Kind::Task:
        root = new TaskDetail(m_route.task, ChatScope {}, QString());
        title = TaskDetail::title();
        break;
    case PushRoute::Kind::Project:
        root = new ProjectDetail(m_route.project);
        title = ProjectDetail::title();
        break;
    case PushRoute::Kind::Message:
        // The message itself was revealed in the project's chat store before the sheet opened.
        title = projectTitle(m_route.project);
        root = new ProjectChatView(m_route.project, title, std::nullopt);
        break;
    case PushRoute::Kind::Updates:
        root = new UpdatesView;
        title = UpdatesView::title();
        break;
    }
    setWindowTitle(title);
    auto *done = sheetBarButton(u"push.destination.done"_s, L::t(u"סיום"_s, u"Done"_s, u"Готово"_s));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    m_stack = new PageStack(root, title, u"push.destination.stack"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    // Each of the pages heads itself: the sheet's bar only closes it.
    frame->addWidget(sheetBar(nullptr, QString(), done));
    frame->addWidget(m_stack, 1);
}

QString PushDestination::projectTitle(qint64 project)
{
    // Project 12 is looked up as "webapi/projects/12", so the key has to stay the same as the one
    // the page is cached under.
    const std::shared_ptr<const PushProjectTitle> cached
        = ProjectCache::value<PushProjectTitle>(u"webapi/projects/"_s + QString::number(project));
    return cached && cached->project ? cached->project->title : QString();
}

void PushDestination::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is resolved at each paint, so a repaint follows the current skin.
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
