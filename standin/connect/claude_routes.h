#pragma once

#include "standin/standin.h"

namespace standin {

// The Claude account pools, per signed-in user and with state that changes:
// - webapi/claude-accounts[?usage=1][&scope=<scope>]: the pool of a scope (empty: the user's own).
//   The owner administers the system account's pool (mode "system", up to 3 own slots): the
//   system slot 100 that runs every seat, slot 1 connected, slot 2 walled for two hours, slot 3
//   needing a reconnect; and sees the seats "owner" (the own pool), "seat-member" and a seat whose
//   scope needs escaping, each with a small pool of its own. The member "member" sees only an
//   own pool; anyone else gets a pool that is not offered (visible false). Weekly allowances
//   come only with usage=1; an unknown scope answers 404.
// - webapi/claude-accounts/mode {scope, mode}: a seat's mode, "byo" or "shared" (administrators).
// - webapi/claude-accounts/routing {scope, slot, routing}: "all" or "morrow_only".
// - webapi/claude-accounts/disconnect {scope, slot}: removes a user's slot.
// - webapi/claude-accounts/link {scope, slot}: the authorization page for the slot (0: the first
//   free number, while the pool has room).
// - webapi/claude-accounts/connect {scope, slot, code}: "QUAY-CODE-1234" links an account into
//   the slot; "REFUSE-OK-FALSE" answers ok false; any other code is refused (400).
// - claude/authorize (anyone): the authorization page, which shows the code to paste.
// Every write answers {"ok":true}; tests refuse or delay one with Standin::answer and ::delay.
void claudeRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
