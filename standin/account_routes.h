#pragma once

#include "standin/standin.h"

namespace standin {

// Sign-in (password and single-use token), sign-out, the account (webapi/me, entitlements,
// prefs, deletion), the app's reports, and the demo's two accounts: the owner given and a
// member "member" / "member-pass".
void accountRoutes(Standin &standin, const Standin::Demo &demo);

// The account's side pages that the settings page reads: the live-voice status (GET
// webapi/voice-live/status → {"ok", "available", "reason"}).
void seedAccountPages(Standin &standin);

} // namespace standin
