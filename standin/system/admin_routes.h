#pragma once

#include "standin/standin.h"

namespace standin {

// The owner's console, read only; any account but the owner gets 403:
// - GET webapi/admin/overview: {seats, connections, quota}: the owner and two members, connections
//   in several states, one without a name and one with an empty name;
// - GET webapi/admin/metrics: {landing: {people, totals: {page_view, lead, signup}}, funnel};
// - GET webapi/admin/workspaces: one workspace with sub-agent savings and three members (one
//   without an account scope), one plain workspace;
// - GET webapi/admin/usage: a "claude" and a "codex" account, people of kinds "swe", "test" and
//   "owner" with seven days each.
// Failures, other shapes and delays come from the stand-in's scripts of each path.
void adminRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
