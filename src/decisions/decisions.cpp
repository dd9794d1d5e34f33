/*
 * Hands out factories rather than widgets, so a page is built when its factory is called. The list
 * comes wrapped in a PageStack, which the pages opened from its rows need; the two plugin
 * factories set no parent, so their caller must place the page.
 */
#include "decisions/decisions.h"

#include "app/surface.h"
#include "decisions/learning_loops_view.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/router/route_vote.h"
#include "decisions/router/rux_router_view.h"
#include "kit/page_stack.h"
#include "plugins/records/plugin_pages.h"

using namespace Qt::StringLiterals;

namespace decisions {

void install()
{
    // A system's row pushes its page over the list.
    Surface::install(Surface::LearningLoops, [](QWidget *parent) -> QWidget * {
        return new PageStack(new LearningLoopsView, LearningLoopsView::title(), u"learning-loops"_s, parent);
    });
    RouteVote::install();
    PluginPages::setRouterPage([] { return new RuxRouterPluginView; });
    PluginPages::setDecisionSystemPage([](const QString &name) { return new LearningLoopDetail(name); });
}

} // namespace decisions
