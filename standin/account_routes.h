#pragma once

#include "standin/standin.h"

namespace standin {

// Sign-in (password and single-use token), sign-out, the account (webapi/me, entitlements,
// prefs, deletion), the app's reports, and the demo's two accounts: the owner given and a
// member "member" / "member-pass".
void accountRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
