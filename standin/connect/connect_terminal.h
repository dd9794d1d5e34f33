#pragma once

#include "standin/standin.h"

namespace standin {

// The trading terminal's link of the Connections page, per signed-in user: webapi/mt4/status,
// link, ea (the Expert Advisor file with the user's token inside) and unlink. A linked terminal
// starts reporting on the fourth status read after the link. A refused link (409, empty body) is
// scripted with Standin::answer(u"webapi/mt4/link", 409, {}).
void terminalRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
