#include "coach/coach.h"

#include "app/mac_commands.h"
#include "app/mac_nav.h"
#include "app/session.h"
#include "app/surface.h"
#include "coach/coach_engine.h"
#include "coach/live_coach_view.h"
#include "core/lang.h"
#include "kit/page_stack.h"

using namespace Qt::StringLiterals;

namespace coach {

void install()
{
    CoachEngine::makeShared();
    // The session cannot own a feature's object, so it reaches the engine through this hook.
    Session::shared().setCoachCloser([] { CoachEngine::shared().close(); });

    // A session's detail goes over the page.
    Surface::install(Surface::LiveCoach, [](QWidget *parent) -> QWidget * {
        return new PageStack(
            new LiveCoachView(CoachEngine::shared()), LiveCoachView::title(), u"live-coach"_s, parent);
    });
}

} // namespace coach
