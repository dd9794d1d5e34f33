#pragma once

#include "standin/standin.h"

namespace standin {

// The Codex account pool of the outside AI accounts, per signed-in user and with state that changes:
// - webapi/codex-accounts[?usage=1]: the pool. The owner sees it with a system slot (number 100)
//   and slots 1 to 4: connected, walled for three hours, needing a reconnect, and empty; the
//   slots' weekly allowance comes only with usage=1. The member "member" gets a pool that is not
//   offered (visible false); anyone else gets `null`.
// - webapi/codex-accounts/disconnect {slot}: empties one of the user's own slots.
// - webapi/codex-accounts/link {slot}: starts a device-code sign-in for the slot (0: the first
//   empty slot, or a new one past the last) and answers it as a pending login; a newer sign-in for
//   the same slot cancels the older one.
// - webapi/codex-accounts/login/<id>: the sign-in; pending for two reads, connected on the third,
//   which fills the slot. A sign-in for slot 98 ends "expired" with an empty error on its first
//   read, one for slot 99 "error" with "Device code was rejected.".
// - codex/device (anyone): the page on which the code is entered, a plain page.
void codexRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
