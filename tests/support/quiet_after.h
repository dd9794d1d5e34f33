#pragma once

#include <QByteArray>
#include <QString>

#include <typeinfo>

#include "core/clock.h"
#include "net/api.h"
#include "standin/standin.h"
#include "support/run_task.h"

// Lets whatever was due within `appSeconds` of the app's clock happen, for a check that nothing
// happened: a wait of that length, begun after every wait of that length or shorter already asked
// of the clock, ends after them; a request sent then reaches the stand-in after any request those
// waits led to, and its answer is back when this returns. The request carries no session, so it
// works signed in or out and touches no account.
// A test that records every path the stand-in sees leaves this one out.
inline const QString quietProbePath = QStringLiteral("webapi/test/probe");

inline void quietAfter(Standin &standin, double appSeconds)
{
    const QString &probe = quietProbePath;
    standin.answer(probe, 200, "{}", "application/json", 1);
    run(Clock::shared().sleep(appSeconds));
    const Decoder ignored {typeid(void), [](const QByteArray &) -> Erased { return {}; }};
    run(API::open(probe, ignored));
}
