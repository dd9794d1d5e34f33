#pragma once

#include "standin/standin.h"

namespace standin {

// The Center page, per account, in memory only:
// - GET webapi/insights, conditional: the pulse (four components, "memory" fixable), three key
//   figures, two weeks of activity with a trend, two insights (one with a fix), two growth tracks
//   (one fixable), texts in three languages;
// - GET webapi/usage: {used, allowance, state, by_class, cycle_start, cycle_end};
// - POST webapi/system/repair {component} starts a job; GET webapi/system/repair?component=<id>
//   reads it (JSON null before any start). "gateway" answers "healthy" at once, "scheduler" runs
//   one poll and ends "failed", any other component runs three polls, a line each, then ends
//   "resolved". The id is read back decoded.
void centerRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
