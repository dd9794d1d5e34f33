#include "system/system.h"

#include "app/surface.h"
#include "kit/page_stack.h"
#include "system/admin/admin_view.h"
#include "system/alerts/alerts_view.h"
#include "system/board/board_view.h"
#include "system/calls/calls_install.h"
#include "system/marketing/platforms_view.h"
#include "system/vault/vault_view.h"

using namespace Qt::StringLiterals;

namespace systems {

void install()
{
    // An item's row pushes its page over the list.
    Surface::install(Surface::Vault, [](QWidget *parent) -> QWidget * {
        return new PageStack(new VaultView, VaultView::title(), u"vault"_s, parent);
    });
    Surface::install(Surface::Alerts, [](QWidget *parent) -> QWidget * { return new AlertsView(parent); });
    CallsInstall::install();
    Surface::install(
        Surface::AgentsBoard, [](QWidget *parent) -> QWidget * { return new AgentsBoardView(parent); });
    // The owner's console: the calls page and a member's messages are pushed over it.
    Surface::install(Surface::Admin, [](QWidget *parent) -> QWidget * {
        return new PageStack(new AdminView, AdminView::title(), u"admin"_s, parent);
    });
    // A platform's card pushes its page over the list.
    Surface::install(Surface::Agentic, [](QWidget *parent) -> QWidget * {
        return new PageStack(new PlatformsView, PlatformsView::title(), u"agentic"_s, parent);
    });
}

} // namespace systems
