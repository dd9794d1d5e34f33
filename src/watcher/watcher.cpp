#include "watcher/watcher.h"

#include "app/mac_commands.h"
#include "app/mac_nav.h"
#include "app/mac_page.h"
#include "app/session.h"
#include "app/surface.h"
#include "watcher/cyber_watcher_view.h"

using namespace Qt::StringLiterals;

namespace watcher {

void install()
{
    Surface::install(
        Surface::CyberWatcher, [](QWidget *parent) -> QWidget * { return new CyberWatcherView(parent); });
    // No sidebar row: the page opens from the Go menu, and only for accounts that may see it.
    MacCommands::addCommand({u"menu.go.cyberwatcher"_s, [] { return CyberWatcherView::title(); },
        [] { MacNav::shared().setPick(MacPage::surface(Surface::CyberWatcher)); }, {},
        [] { return Surface(Surface::CyberWatcher).allowed(Session::shared()); }});
}

} // namespace watcher
