#include "system/calls/calls_install.h"

#include "app/mac_commands.h"
#include "app/mac_nav.h"
#include "app/mac_page.h"
#include "app/session.h"
#include "app/surface.h"
#include "kit/page_stack.h"
#include "system/calls/calls_view.h"

using namespace Qt::StringLiterals;

namespace CallsInstall {

void install()
{
    Surface::install(Surface::MobileAgent, [](QWidget *parent) -> QWidget * {
        return new PageStack(new CallsView, CallsView::title(), u"calls"_s, parent);
    });
    MacCommands::addCommand({u"menu.go.calls"_s, [] { return Surface(Surface::MobileAgent).title(); },
        [] { MacNav::shared().setPick(MacPage::surface(Surface::MobileAgent)); }, {},
        [] { return Surface(Surface::MobileAgent).allowed(Session::shared()); }});
}

} // namespace CallsInstall
