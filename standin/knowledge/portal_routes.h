#pragma once

#include "standin/standin.h"

namespace standin {

// The API portal's sites, one list for the whole stand-in, with state that changes:
// - GET webapi/site-apis: {sites:[…]} on both rails. "shopright" (browser rail) takes password
//   and cookies, has a stored user and password, a workflow in Hebrew, English and Russian, a
//   write action and an action with two params; "cityhall" has an empty rail and auth ["agent"]
//   (the browser rail), a workflow step in English only and one in no language; "ledgerly"
//   (direct rail) takes only a token and shows a failed last run; "weatherline" has an empty
//   rail and auth ["token"] (the direct rail) and no verify action.
// - POST webapi/site-apis {op:"run", site, action, args?}: the site is `running` for the run's
//   time (setPortalRunMs, 3 s at first), then the action has `last`, `result_lines`, `verified`
//   and the site its `state`. A verify run passes when credentials are on file, and fails when
//   none are or when the stored password was "fails-check"; "verify" is taken even where the
//   site lists no such action. A write action, an unknown site or action, or a site already
//   running is refused (400 with a detail); an argument "server error" gets a 500 without a body.
// - POST webapi/site-apis {op:"connect", site, username+password | cookies | token}: records
//   which credentials are on file (the connection's user and flags, never the secrets). A mode
//   the site does not take or an empty credential is refused (400 with a detail); the value
//   "server error" in any credential gets a 500 without a body.
void portalRoutes(Standin &standin, const Standin::Demo &demo);

// Test hook: how long a run keeps its site `running`; 0 ends runs at the next request.
void setPortalRunMs(Standin &standin, int ms);

} // namespace standin
