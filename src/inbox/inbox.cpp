#include "inbox/inbox.h"

#include "app/root_view.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "inbox/push_center.h"
#include "inbox/push_route.h"
#include "inbox/push_routing.h"
#include "inbox/updates_inbox.h"
#include "inbox/updates_view.h"
#include "kit/page_stack.h"
#include "work/records/project_app_records.h"

using namespace Qt::StringLiterals;

namespace inbox {

namespace {

QCoro::Task<> refreshAfterPick()
{
    co_await UpdatesInbox::shared().refresh();
}

} // namespace

void install()
{
    // A report's detail goes over the page.
    Surface::install(Surface::Updates, [](QWidget *parent) -> QWidget * {
        return new PageStack(new UpdatesView, UpdatesView::title(), u"updates"_s, parent);
    });

    // The sidebar's Updates row counts the unread reports; choosing it acknowledges them all and
    // looks for news, and the shell keeps the count current while its window is active.
    ShellHooks &hooks = ShellHooks::shared();
    hooks.addBadge(
        [](Surface surface) { return surface == Surface::Updates ? UpdatesInbox::shared().unread() : 0; });
    hooks.updatesPicked = [] {
        UpdatesInbox::shared().markAllRead();
        QCoro::connect(refreshAfterPick(), &UpdatesInbox::shared(), [] {});
    };
    hooks.addForeground([](QString user, bool active, std::stop_token stop) -> QCoro::Task<> {
        if (!user.isEmpty())
            co_await UpdatesInbox::shared().watch(active, std::move(stop));
    });
    UpdatesInbox &updates = UpdatesInbox::shared();
    QObject::connect(
        &updates, &UpdatesInbox::unreadChanged, &hooks, [shown = updates.unread()](int unread) mutable {
            if (unread == shown)
                return;
            shown = unread;
            Q_EMIT ShellHooks::shared().badgesChanged();
        });

    // Notifications: permission is asked and the device registered at sign-in and at every
    // activation while signed in; a clicked one opens its place over the window once inside.
    PushCenter::shared().arm();
    hooks.addForeground([](QString user, bool active, std::stop_token) -> QCoro::Task<> {
        if (!user.isEmpty() && active)
            PushCenter::shared().syncRegistration();
        co_return;
    });
    RootView::installGateFollower(&PushRouting::follow);
    QObject::connect(
        &PendingRoute::shared(), &PendingRoute::changed, &PendingRoute::shared(), &PushRouting::apply);

    // Start-up shows the updates page from disk at once, now that its record can be read.
    for (Session::TabPage &page : Session::tabPages()) {
        if (page.path == UpdatesView::path(u"automations"_s, {}, 0))
            page.decoder = Decoder::of<UpdatesResponse>();
    }
}

} // namespace inbox
