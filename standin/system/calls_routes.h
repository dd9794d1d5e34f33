#pragma once

#include <QByteArray>
#include <QJsonArray>

#include "standin/standin.h"

namespace standin {

// The phone-call pages, per account, in memory only:
// - GET webapi/calls: {calls, number, caller_id, agent_project_id, agent_dialer}, sent as a page
//   (304 when the client's digest matches);
// - POST webapi/calls {op: "retry", id}: {ok: true} when a row offers that retry id (the row
//   reads "processing" at the next GET and "done" at the one after), else a 404; any other op
//   is a 400;
//   {op: "dial", to}: {ok: true} for an Israeli number other than the caller id (listed at the
//   next GET), else {ok: false, error: "bad_number"};
//   {op: "sip_login"}: the owner's SIP account {ok: true, server, username, password}; any other
//   account has none ({ok: false});
//   {op: "contacts", contacts}: {ok: true}, the list kept for contactsOf();
//   {op: "dialer", to, brief}: the voice agent's form saved, stamped by WorkState::now(), and sent
//   back as {ok: true, agent_dialer};
//   {op: "agent_call", to, brief}: {ok: true, to} and an agent row that is done, recorded,
//   transcribed and summarised two GETs later; `bad_number` for a number that is not Israeli (or
//   the caller id), `no_brief` for a blank brief;
// - the agent reads the chat of its project (12) at each GET: a user message written since the
//   first GET that asks it to call an Israeli number ("call", "התקשר", "позвони" … and a number of
//   more than 8 digits) fills the form as its own (`by` "agent", `placed_at` = `updated_at`, the
//   message as the brief) and places that call, listed in the same reply;
// - GET webapi/calls/<recording>/audio: a short WAV; 404 for a recording nobody has; the id is
//   read as one path segment.
// The demo: outgoing, incoming, a voicemail marked outgoing, an agent call with recording,
// transcript and summary, a failed row with an error and a retry, a +1 number and an empty one,
// stamps with an offset, with "Z" and with a fraction, texts in three languages.
void callsRoutes(Standin &standin, const Standin::Demo &demo);
// The address book the account sent last.
QJsonArray contactsOf(Standin &standin, const QString &user);

namespace calls_fixtures {
// A second of a quiet tone: 8 kHz, mono, 16-bit PCM, `seconds` long.
QByteArray recordingWav(double seconds);
} // namespace calls_fixtures

} // namespace standin
