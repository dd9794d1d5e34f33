/*
 * Hands the shell a factory for the watcher page; install() itself builds no widget, and the
 * caller supplies the parent.
 */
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
}

} // namespace watcher
