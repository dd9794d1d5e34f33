#include "plugins/plugins.h"

#include "app/mac_page.h"
#include "app/surface.h"
#include "kit/page_stack.h"
#include "plugins/builds/build_log.h"
#include "plugins/builds/build_log_view.h"
#include "plugins/plugins_view.h"

using namespace Qt::StringLiterals;

namespace plugins {

void install()
{
    // The cards and rows push the plugins' own pages over the hub.
    Surface::install(Surface::Plugins, [](QWidget *parent) -> QWidget * {
        return new PageStack(new PluginsView, PluginsView::title(), u"plugins"_s, parent);
    });
    // A build's page goes over the log.
    MacPage::installBuilds([](QWidget *parent) -> QWidget * {
        return new PageStack(new BuildLogView, BuildText::title(), u"builds"_s, parent);
    });
}

} // namespace plugins
