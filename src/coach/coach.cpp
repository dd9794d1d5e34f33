#include "coach/coach.h"

#include "app/session.h"
#include "coach/coach_engine.h"

namespace coach {

void install()
{
    CoachEngine::makeShared();
    // The session cannot own a feature's object, so it reaches the engine through this hook.
    Session::shared().setCoachCloser([] { CoachEngine::shared().close(); });
}

} // namespace coach
