#pragma once

#include "standin/standin.h"

namespace standin {

// The decision systems, per account, in the language the query asks:
// - GET webapi/learning-loops?lang=: the list reply: three loops (on and off, improving and
//   monitoring), summary, System 2 at work, suggestions, manual, store, store installs, code
//   systems, System 2 systems, two local models and the fine-tunes counts; a member's list has
//   no manual (a load that meets another is scripted with Standin::delay on this path);
// - GET webapi/learning-loops/<name>?lang=: the detail of "reply tone" (a loop), "invoices/approve"
//   (a system with its own description and weekly performance), "system2-coach" (a System 2
//   system) and "lead-score" (a loop switched off); the name is one segment, escapes undone; any
//   other name is a 404 with a JSON error;
// - POST webapi/learning-loops/<name>/switch {"on": bool} and …/<name>/improvement {"on": bool}
//   or {"action": "install"} for any listed system: stored for the account's next GET (an install
//   makes the improvement "building").
void decisionsRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
