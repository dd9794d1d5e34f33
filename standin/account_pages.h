#pragma once

class Standin;

namespace standin {

// The account's side pages that the settings page reads: the live-voice status (GET
// webapi/voice-live/status → {"ok", "available", "reason"}).
void seedAccountPages(Standin &standin);

} // namespace standin
