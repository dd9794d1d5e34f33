#pragma once

#include "core/clock.h"
#include "standin/standin.h"
#include "support/request_mark.h"
#include "support/run_task.h"

// Lets whatever was due within `appSeconds` of the app's clock happen, for a check that nothing
// happened: a wait of that length, begun after every wait of that length or shorter already asked
// of the clock, ends after them; the mark sent then reaches the stand-in after any request those
// waits led to, and its answer is back when this returns.
inline void quietAfter(Standin &standin, double appSeconds)
{
    run(Clock::shared().sleep(appSeconds));
    sendAMark(standin);
}
