#include "system/system.h"

#include "app/surface.h"
#include "kit/page_stack.h"
#include "system/alerts/alerts_view.h"
#include "system/calls/calls_install.h"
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
}

} // namespace systems
