#pragma once

#include "standin/standin.h"

namespace standin {

// The alerts page, per account, in memory only:
// - GET webapi/alerts: {push, inbox_team, config, hook, in_hours, calling, voice_minutes,
//   last_tick, inbox_error, sources_error, alerts}; `in_hours` from the stored hours and the
//   stand-in's clock (WorkState::now(), UTC hours);
// - POST webapi/alerts {op: "save", <one key>}: the key applies to the next GET (`triggers`
//   merges, `add_case` and `remove_case` edit the cases, `rotate_token` issues a new token);
//   {op: "test"}: `calling` for the next three GETs and a "test" alert that reads queued, calling,
//   then answered. Any other op is a 400.
// The demo: a dozen alerts of every status and source, titled in three languages.
void alertsRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
