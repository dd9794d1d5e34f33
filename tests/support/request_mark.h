#pragma once

#include <QByteArray>
#include <QString>

#include <typeinfo>

#include "net/api.h"
#include "standin/standin.h"
#include "support/run_task.h"

// The path of the mark below, which no app code uses; a test that records every path the stand-in
// sees leaves this one out.
inline const QString markPath = QStringLiteral("webapi/test/mark");

// A request of the test's own, answered at once: by the time it is answered the stand-in has seen
// every request the app sent before it. A check that the app sent nothing (or nothing more)
// follows one. The request carries no session, so it works signed in or out and touches no account.
inline void sendAMark(Standin &standin)
{
    standin.answer(markPath, 200, "{}", "application/json", 1);
    const Decoder ignored {typeid(void), [](const QByteArray &) -> Erased { return {}; }};
    run(API::open(markPath, ignored));
}
