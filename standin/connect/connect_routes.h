#pragma once

#include "standin/standin.h"

namespace standin {

// The toolkit apps of the Connections page, per user and with state that changes:
// - webapi/composio/connections: the owner's dozen connections under "connections"; the member
//   "member" gets the older shape, its list under "items"; anyone else starts with none.
// - webapi/composio/apps?limit=&cursor=&search=: 150 catalogue apps in cursor pages.
// - webapi/composio/requirements?toolkit=: "gmail" is managed OAuth, "stripe" asks for a secret
//   and a plain key and then opens the provider's window, "sendgrid" connects with a key alone,
//   "hackernews" needs no connection; every other catalogue app is managed OAuth.
// - webapi/composio/connect and webapi/composio/connection?id=: a new OAuth connection is
//   "INITIATED" for three polls and then "ACTIVE" (it joins the list), or "FAILED" for "brokenapp".
// - webapi/composio/disconnect {id}: removes the connection; "brokenapp" connections refuse (500).
// - logo/<slug>.png (anyone): a drawn PNG for most catalogue apps, a 404 page for the others.
// - oauth/<slug> (anyone): the provider's window, a plain page.
// - the WhatsApp slots and the trading terminal (connect_whatsapp.h, connect_terminal.h).
// - the Codex account pool and its device-code sign-ins (codex_routes.h).
// - the Claude account pools, their seats and their linking (claude_routes.h).
// - the Automations page: own automations, scheduled and one-off jobs, ideas, archive (automation_routes.h).
void connectRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
