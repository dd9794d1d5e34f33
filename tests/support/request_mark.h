#pragma once

#include <QString>

#include "net/api.h"
#include "standin/standin.h"
#include "support/run_task.h"

// A request of the test's own, to a path no app code uses, answered at once: by the time it is
// answered the stand-in has seen every request the app sent before it. A check that the app sent
// nothing (or nothing more) follows one.
inline void sendAMark(Standin &standin)
{
    const QString path = QStringLiteral("webapi/test/mark");
    standin.answer(path, 200, "{}", "application/json", 1);
    run(API::raw(path, "GET", 10));
}
