#pragma once

#include <QJsonArray>

#include "standin/standin.h"

namespace standin {

// The owner's console, read only; any account but the owner gets 403:
// - GET webapi/admin/overview: {seats, connections, quota}: the owner and two members, connections
//   in several states, one without a name and one with an empty name;
// - GET webapi/admin/metrics: {landing: {people, totals: {page_view, lead, signup}}, funnel};
// - GET webapi/admin/workspaces: one workspace with sub-agent savings and three members (one
//   without an account scope), one plain workspace;
// - GET webapi/admin/usage: accounts of several services and states (one to reconnect, one not
//   readable, one without a week, one with more than all of it left), people of every kind with
//   three test accounts, people without a scope (two with one name), and days from none to ten.
// - GET webapi/admin/workspaces/members/<scope>/messages?limit=50[&before=<seq>]: one member's
//   messages paged from the newest, oldest first within a page (180 for "u_noa", a few for
//   "u_owner" and "u_member", none for any other scope), with files under webapi/admin/files/
//   and some outside it;
// - GET webapi/admin/files/<id>: "adm-photo" (a PNG) and "adm-quote" (a PDF).
// Failures, other shapes and delays come from the stand-in's scripts of each path; tests script
// overlapping pages from memberMessages().
void adminRoutes(Standin &standin, const Standin::Demo &demo);

// Every message of the member, oldest first, as the pages carry them.
QJsonArray memberMessages(const QString &scope);

} // namespace standin
