/*
 * Holds the demo's projects, workspaces and invitations in WorkProjects and answers the requests
 * that list, create, change, archive, delete and share them. workProjectsRoutes fills that state
 * from the JSON below, registers the handlers and sets the dress hook, which adds to a row what
 * lives in other states. Handlers call adoptOwner before they look anything up, so the demo
 * already stands in the asking owner's name. WorkProjects::row then decides whether a user may
 * read a project and builds the JSON they get. Requests on a single project go through
 * projectRequest, which picks the function that answers.
 */
#include "standin/work/work_projects.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>

#include "standin/chat/chat_query.h"
#include "standin/chat/chat_state.h"
#include "standin/work/work_project_chat.h"
#include "standin/work/work_project_app.h"
#include "standin/work/work_project_gallery.h"
#include "standin/work/work_project_automations.h"
#include "standin/work/work_project_knowledge.h"
#include "standin/work/work_project_links.h"
#include "standin/work/work_project_page.h"
#include "standin/work/work_project_team.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Seen = Standin::Seen;
using Project = WorkProjects::Project;

// The routes at the end of the file are registered with the same paths and a "*". The handlers cut
// off as many characters as these prefixes have, so the two spellings have to stay in step.
constexpr QStringView projectsPrefix = u"webapi/projects/";
constexpr QStringView invitesPrefix = u"webapi/collab/invites/";
constexpr QStringView personalName = u"Personal projects";
constexpr QStringView sharedName = u"Shared with me";
// The demo's second account. The JSON below names it in "_owner" and "_members", so the two have
// to agree.
constexpr QStringView member = u"member";

// The demo's projects. Keys that begin with "_" are the stand-in's own and never sent: "_owner"
// ("@owner" for the account's owner), "_workspace" (the owner's workspace: "personal" or "side"),
// "_members", "_running" (the refusal's detail; "" for the bare code) and "_due_in" (seconds from
// now to the next progress update, negative when overdue). A time stamp under a key that ends in
// "_at" is that many seconds from the demo's start, before it when negative and after it when
// positive (a due day); "_next_run_in" becomes an automation's `next_run_at` that many seconds after
// it. `action_counts`, `last_update`, `last_message` (unless
// the project's chat holds messages) and `team` are made from the rest.
constexpr auto demoProjects = R"json([
{"_owner": "@owner", "_workspace": "personal", "_members": ["member"], "_running": "", "_due_in": 172800,
 "id": 12, "title": "Roof repair", "status": "active",
 "summary": "Three quotes in, the builder's visit on Tuesday.",
 "context": "The attic leaks by the chimney after heavy rain. Three builders quoted; the drone survey, the photos of the stain and the builder's notes are in the files.",
 "goal": "A dry attic before the winter rains.",
 "device_notes": "Drone photos from the 14th are in the files.",
 "supplier_notes": "North Roofs: holds its quote until Friday. Levi & Sons: no weekend work.",
 "update_days": 3, "milestone_progress": 33, "last_progress_at": -18000,
 "kpis": [
  {"key": "quotes", "label": "Quotes", "current": "3", "target": "3", "health": "on_track"},
  {"key": "budget", "label": "Budget", "current": "₪4,200 quoted", "target": "₪4,000", "health": "at_risk"},
  {"key": "leaks", "label": "Leaks in the attic", "current": "2 after Sunday's rain", "target": "0", "health": "off_track"},
  {"key": "warranty_years", "label": "Warranty", "current": "", "target": "10 years", "health": "planned"}],
 "milestones": [
  {"title": "Collect quotes", "target": "3 quotes", "due_at": -864000, "status": "done"},
  {"title": "Measure the roof", "target": "", "status": "done"},
  {"title": "Choose the builder", "target": "signed contract", "due_at": 259200, "status": "doing"},
  {"title": "Scaffolding permit", "target": "council approval", "due_at": -86400, "status": "missed"},
  {"title": "Repair done", "target": "no leaks after rain", "due_at": 2592000, "status": "planned"},
  {"title": "Insurance claim", "target": "claim accepted", "status": "on_hold"}],
 "actions": [
  {"id": 1201, "owner": "agent", "phase": "Quotes", "title": "Compare three quotes", "plan": "Price, warranty, start date and what each quote leaves out.", "status": "doing", "cadence": "", "every_days": 0, "due_at": 86400},
  {"id": 1202, "owner": "user", "phase": "Contract", "title": "Approve the deposit", "plan": "North Roofs asks 30% (₪1,260) up front and the rest once the roof is signed off.", "status": "open", "due_at": 259200},
  {"id": 1203, "owner": "agent", "phase": "Follow-up", "title": "Check the gutters after rain", "plan": "Look at the gutter camera's photos and note any overflow.", "status": "open", "cadence": "weekly", "every_days": 7, "last_run_at": -604800},
  {"id": 1204, "owner": "agent", "phase": "Quotes", "title": "Ask three builders for quotes", "plan": "North Roofs, Levi & Sons and Top Tile.", "status": "done", "last_run_at": -1209600},
  {"id": 1205, "owner": "agent", "phase": "Follow-up", "title": "Read the rain forecast", "plan": "Warn when more than 10 mm of rain is due before the roof is closed.", "status": "open", "cadence": "daily", "every_days": 1, "last_run_at": -3600},
  {"id": 1206, "owner": "agent", "phase": "Repair", "title": "Chase the scaffolding permit", "plan": "Call the council's planning desk and file again if they ask for more.", "status": "open", "cadence": "after each council reply", "every_days": 0, "last_run_at": -172800},
  {"id": 1207, "owner": "agent", "phase": "Repair", "title": "Book a skip for the old tiles", "plan": "", "status": "open"},
  {"id": 1208, "owner": "user", "phase": "Repair", "title": "Clear the attic before the builders come", "plan": "Boxes to the garage; the old rug can go in the skip.", "status": "doing", "due_at": 518400},
  {"id": 1209, "owner": "user", "phase": "Contract", "title": "Sign the contract", "plan": "Waits on the deposit.", "status": "blocked", "due_at": 345600},
  {"id": 1210, "owner": "user", "phase": "Quotes", "title": "Send the roof's measurements", "plan": "", "status": "done", "last_run_at": -950400},
  {"id": 1211, "owner": "user", "phase": "Follow-up", "title": "Photograph the ceiling stain", "plan": "Same spot, same light, so the photos compare.", "status": "open", "cadence": "fortnightly", "every_days": 14, "last_run_at": -1209600}],
 "updates": [
  {"id": 95, "summary": "North Roofs can start on the 3rd; the scaffolding is booked.", "changes": "Start date set", "health": "on_track", "created_at": -3600,
   "metrics": {"quotes": 3, "cheapest_share": 0.85, "deposit_paid": false, "note": "late", "warranty_years": null}},
  {"id": 94, "summary": "All three quotes are in; North Roofs is the best value.", "changes": "Quote 3 arrived", "health": "on_track", "created_at": -86400,
   "metrics": {"quotes": 3, "best_value_ils": 4200, "spread_pct": 17.8}},
  {"id": 93, "summary": "Levi & Sons cannot start before the rains.", "changes": "", "health": "at_risk", "created_at": -172800,
   "metrics": {"quotes": 2, "earliest_start": "after the 20th", "weekend_work": false}},
  {"id": 92, "summary": "Drone photos taken; two cracked tiles on the north side.", "changes": "Photos in the files", "health": "on_track", "created_at": -259200,
   "metrics": {"photos": 14, "cracked_tiles": 2, "drone": true}},
  {"id": 91, "summary": "The attic leak came back after Sunday's rain.", "changes": "A new stain by the chimney", "health": "at_risk", "created_at": -345600,
   "metrics": {"leaks": 2, "bucket_litres": 1.5, "dry": false}},
  {"id": 90, "summary": "Two quotes so far.", "changes": "", "health": "on_track", "created_at": -432000, "metrics": {"quotes": 2}},
  {"id": 89, "summary": "Top Tile asked for the roof's measurements.", "changes": "Measurements sent", "health": "ok", "created_at": -518400,
   "metrics": {"area_m2": 64.2, "pitch_deg": 35, "measured_by": "Dana"}},
  {"id": 88, "summary": "Gutters cleared; no overflow this week.", "changes": "", "health": "on_track", "created_at": -604800,
   "metrics": {"overflow": false, "leaves_kg": 3.2}},
  {"id": 87, "summary": "The scaffolding permit was refused; a new request is filed.", "changes": "Permit refused", "health": "off_track", "created_at": -691200,
   "metrics": {"permit": null, "days_lost": 4, "refusals": 1}},
  {"id": 86, "summary": "The first quote is in, from North Roofs.", "changes": "Quote 1 arrived", "health": "on_track", "created_at": -777600,
   "metrics": {"quotes": 1, "quote_ils": 4200}},
  {"id": 85, "summary": "Builders contacted; three agreed to quote.", "changes": "", "health": "on_track", "created_at": -864000,
   "metrics": {"asked": 3, "agreed": 3}},
  {"id": 84, "summary": "The roof measured with the drone.", "changes": "", "health": "ok", "created_at": -950400,
   "metrics": {"area_m2": 64.2, "photos": 9, "wind_ok": true}},
  {"id": 83, "summary": "Rain for two weeks in the forecast; a tarp is on the north side.", "changes": "Tarp up", "health": "at_risk", "created_at": -1036800,
   "metrics": {"tarp": true, "rain_days": 11, "note": "temporary"}},
  {"id": 82, "summary": "Waiting for the insurer before asking anyone.", "changes": "", "health": "paused", "created_at": -1123200,
   "metrics": {"insurer_reply": null, "waiting_days": 9, "temperature_c": -0.5}},
  {"id": 81, "summary": "Project set up: a dry attic before winter.", "changes": "", "health": "on_track", "created_at": -1209600, "metrics": {}}],
 "files": [
  {"id": 301, "name": "north-roofs-quote.pdf", "content_type": "application/pdf", "size": 248311, "note": "Valid until Friday"},
  {"id": 302, "name": "attic-leak.jpg", "content_type": "image/jpeg", "size": 1843200, "note": ""},
  {"id": 303, "name": "drone-north-side.png", "content_type": "image/png", "size": 3145728, "note": "Two cracked tiles, top left"},
  {"id": 304, "name": "builder-walkthrough.mp4", "content_type": "video/mp4", "size": 48234496, "note": "Tom's tour of the attic"},
  {"id": 305, "name": "levi-voicemail.m4a", "content_type": "audio/mp4", "size": 412000, "note": "Why they cannot start sooner"},
  {"id": 306, "name": "quotes-compared.csv", "content_type": "text/csv", "size": 2048, "note": "Three quotes side by side"},
  {"id": 307, "name": "contract-draft.docx", "content_type": "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "size": 88064, "note": "Draft from North Roofs"},
  {"id": 308, "name": "אחריות גג – warranty.pdf", "content_type": "application/pdf", "size": 120422, "note": "עשר שנים"},
  {"id": 309, "name": "gutter-readings", "content_type": "", "size": 512, "note": ""}],
 "connections": [
  {"jid": "447700900123@s.whatsapp.net", "name": "Tom (North Roofs)", "kind": "person", "role": "builder", "rule": "Ask before sharing the budget."},
  {"jid": "120363025@g.us", "name": "Our street", "kind": "group", "role": "neighbours", "rule": ""}],
 "app": {"title": "Roof repair", "subtitle": "Quotes and photos", "pages": 3, "tabs": ["Overview", "Quotes", "Photo notes"], "updated_at": -7200, "gallery_items": 14, "gallery_title": "Photos"},
 "knowledge": [
  {"id": 71, "kind": "decision", "title": "Go with North Roofs", "body": "A ten-year warranty for a middle price.", "author": {"id": "u-owner", "name": "Dana Mizrahi"}, "created_at": -86400, "can_delete": true},
  {"id": 72, "kind": "limitation", "title": "No work on weekends", "body": "", "author": {"id": "u-member", "name": "Ilya Sokolov"}, "created_at": -172800, "can_delete": false},
  {"id": 73, "kind": "bug", "title": "The attic hatch sticks", "body": "Lift it from the left; the right hinge is bent.", "author": {"id": "u-member", "name": "Ilya Sokolov"}, "created_at": -43200, "can_delete": false}],
 "automations": [
  {"key": "rain-watch", "title": "Rain watch", "description": "Warns before heavy rain while the roof is open.", "kind": "recurring", "schedule_spec": "every 6h", "schedule": "כל 6 שעות", "timezone": "Europe/London", "enabled": true, "_next_run_in": 14400},
  {"key": "quote-check", "title": "Check for new quotes", "description": "Reads the inbox for builders' replies.", "kind": "manual", "schedule_spec": "", "schedule": "", "timezone": "Europe/Berlin", "enabled": true, "next_run_at": null}]},

{"_owner": "@owner", "_workspace": "personal",
 "id": 9, "title": "Garden", "status": "on_track",
 "summary": "Planting plan for spring.", "context": "Planting plan for spring.", "goal": "Vegetables from May on.",
 "update_days": 14, "milestone_progress": 75, "last_progress_at": -259200,
 "milestones": [
  {"title": "Soil tested", "target": "pH 6-7", "status": "done"},
  {"title": "Beds built", "target": "4 beds", "status": "done"},
  {"title": "Seedlings out", "target": "after the last frost", "due_at": 7776000, "status": "doing"}],
 "actions": [
  {"id": 901, "owner": "agent", "phase": "Spring", "title": "Order seeds", "status": "done"},
  {"id": 902, "owner": "user", "phase": "Spring", "title": "Pick the tomato varieties", "status": "open"}],
 "updates": [
  {"id": 55, "summary": "Beds are built; seeds ordered.", "health": "good", "created_at": -259200, "metrics": {"beds": 4.0}}],
 "_last_message": {"seq": 3, "text": "Seeds arrive on Thursday.", "created_at": -259200}},

{"_owner": "@owner", "_workspace": "personal", "_due_in": -93600,
 "id": 15, "title": "שיפוץ המטבח – Kitchen", "status": "at_risk",
 "summary": "הארונות מתעכבים; the tiles are in.", "context": "", "goal": "מטבח עובד עד החג",
 "update_days": 7, "milestone_progress": 20, "last_progress_at": -691200,
 "kpis": [{"key": "days_late", "label": "ימי איחור", "current": "6", "target": "0", "health": "bad"}],
 "actions": [
  {"id": 1501, "owner": "user", "phase": "ארונות", "title": "להתקשר לנגר", "status": "blocked", "due_at": -172800},
  {"id": 1502, "owner": "agent", "phase": "Tiles", "title": "Confirm the tile delivery", "status": "done"}],
 "updates": [
  {"id": 140, "summary": "הנגר לא עונה כבר שבוע.", "changes": "", "health": "bad", "created_at": -691200, "metrics": {}}]},

{"_owner": "@owner", "_workspace": "personal",
 "id": 18, "title": "Tax return 2025", "status": "paused", "stalled": true,
 "summary": "Waiting for the pension statement.", "goal": "Filed before the deadline.",
 "milestone_progress": 50, "last_progress_at": -2592000,
 "actions": [
  {"id": 1801, "owner": "user", "phase": "Papers", "title": "Upload the pension statement", "status": "open"},
  {"id": 1802, "owner": "agent", "phase": "Papers", "title": "List the receipts", "status": "done"}],
 "files": [{"id": 331, "name": "receipts-2025.xlsx", "content_type": "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "size": 52210, "note": "62 receipts"}]},

{"_owner": "@owner", "_workspace": "personal", "_due_in": 518400,
 "id": 21, "title": "Marathon training", "status": "on_track",
 "summary": "Week 9 of 16; long run 24 km.", "goal": "Finish under 4 hours.",
 "update_days": 7, "milestone_progress": 60, "last_progress_at": -43200,
 "kpis": [
  {"key": "long_run", "label": "Long run", "current": "24 km", "target": "32 km", "health": "good"},
  {"key": "weekly", "label": "Weekly distance", "current": "48 km", "target": "55 km", "health": "good"}],
 "milestones": [
  {"title": "Half marathon", "target": "under 1:55", "due_at": -1728000, "status": "done"},
  {"title": "30 km long run", "target": "30 km", "due_at": 1209600, "status": "doing"},
  {"title": "Race day", "target": "sub 4:00", "due_at": 4838400, "status": "planned"}],
 "actions": [
  {"id": 2101, "owner": "agent", "phase": "Plan", "title": "Write next week's plan", "status": "open", "cadence": "weekly", "every_days": 7, "last_run_at": -518400}],
 "updates": [
  {"id": 200, "summary": "Long run 24 km at 6:05 per km.", "changes": "+2 km", "health": "good", "created_at": -43200, "metrics": {"km": 24, "pace": "6:05", "heart_rate": 151}}],
 "app": {"title": "Training log", "subtitle": "Sixteen weeks to race day", "pages": 5, "tabs": ["Plan", "Runs", "Food", "Gear", "Race"], "updated_at": -43200, "gallery_items": 0, "gallery_title": ""},
 "automations": [
  {"key": "weekly-plan", "title": "Weekly training plan", "description": "Writes next week's runs every Sunday evening.", "kind": "recurring", "schedule_spec": "0 19 * * SUN", "schedule": "Every Sunday at 19:00", "timezone": "Europe/London", "enabled": true, "_next_run_in": 259200}]},

{"_owner": "@owner", "_workspace": "side", "_running": "Two tasks are still running in this project. Stop them, then delete it.", "_due_in": 43200,
 "id": 23, "title": "Online pottery shop", "status": "active",
 "summary": "Photos done; the price list is being written.", "goal": "Open the shop in March.",
 "update_days": 2, "milestone_progress": 35, "last_progress_at": -7200,
 "actions": [
  {"id": 2301, "owner": "agent", "phase": "Shop", "title": "Write the product descriptions", "status": "doing"},
  {"id": 2302, "owner": "agent", "phase": "Shop", "title": "Resize the product photos", "status": "doing"},
  {"id": 2303, "owner": "user", "phase": "Shop", "title": "Choose the shipping rates", "status": "open"},
  {"id": 2304, "owner": "user", "phase": "Shop", "title": "Take the product photos", "status": "done"}],
 "updates": [
  {"id": 230, "summary": "42 photos ready; descriptions under way.", "health": "good", "created_at": -7200, "metrics": {"photos": 42, "descriptions": 11}}],
 "app": {"title": "Pottery shop", "subtitle": "", "pages": 2, "tabs": ["Price list", "Orders"], "gallery_items": 42, "gallery_title": "Products"},
 "automations": [
  {"key": "orders-digest", "title": "Orders digest", "description": "", "kind": "manual", "schedule_spec": "", "schedule": "", "timezone": "Europe/London", "enabled": false, "next_run_at": null}],
 "_last_message": {"seq": 41, "text": "Описания для 11 товаров готовы.", "created_at": -7200}},

{"_owner": "@owner", "_workspace": "side", "_due_in": -432000,
 "id": 24, "title": "Newsletter", "status": "blocked", "stalled": true,
 "summary": "No issue sent since October.", "goal": "One issue a month.",
 "update_days": 5, "milestone_progress": 10, "last_progress_at": -3456000,
 "actions": [{"id": 2401, "owner": "user", "phase": "Issue 4", "title": "Send the draft back", "status": "blocked"}],
 "updates": [{"id": 240, "summary": "Draft waits for your notes.", "health": "bad", "created_at": -3456000}]},

{"_owner": "@owner", "_workspace": "side",
 "id": 26, "title": "Supplier price list", "status": "done",
 "summary": "Prices from four clay suppliers.", "milestone_progress": 100,
 "files": [
  {"id": 351, "name": "clay-prices.csv", "content_type": "text/csv", "size": 4096, "note": ""},
  {"id": 352, "name": "kiln-manual.pdf", "content_type": "application/pdf", "size": 9437184, "note": "Model B"}]},

{"_owner": "@owner", "_workspace": "personal", "_archived_at": -5184000, "_status_before": "done",
 "id": 4, "title": "Moving house", "context": "", "milestone_progress": 100,
 "updates": [{"id": 12, "summary": "Keys handed over.", "health": "good", "created_at": -5270400}]},

{"_owner": "@owner", "_workspace": "side", "_archived_at": -1728000, "_status_before": "paused",
 "id": 7, "title": "Свадебные фото", "summary": "Альбом для Анны и Марка.", "milestone_progress": 80},

{"_owner": "member", "_workspace": "personal", "_members": ["@owner"], "_due_in": 345600,
 "id": 30, "title": "Family trip", "status": "active",
 "summary": "Flights booked; hotels next.", "goal": "A week by the sea in August.",
 "context": "Four of us, the last week of August; the children want a beach within walking distance.",
 "update_days": 7, "milestone_progress": 33, "last_progress_at": -172800,
 "kpis": [
  {"key": "budget", "label": "Budget", "current": "€1,840 booked", "target": "€3,500", "health": "on_track"},
  {"key": "nights", "label": "Nights booked", "current": "0 of 7", "target": "7", "health": "at_risk"}],
 "milestones": [
  {"title": "Flights booked", "target": "4 seats", "due_at": -172800, "status": "done"},
  {"title": "Hotel chosen", "target": "under €150 a night", "due_at": 604800, "status": "doing"},
  {"title": "Packing list", "target": "", "due_at": 3024000, "status": "planned"}],
 "actions": [
  {"id": 3001, "owner": "agent", "phase": "Hotels", "title": "Shortlist three hotels", "plan": "Walking distance to a sandy beach, a family room, free cancellation.", "status": "doing", "due_at": 259200},
  {"id": 3002, "owner": "user", "phase": "Flights", "title": "Book the flights", "plan": "", "status": "done", "last_run_at": -172800},
  {"id": 3003, "owner": "agent", "phase": "Hotels", "title": "Watch the hotel prices", "plan": "Tell us when a shortlisted room drops by more than 10%.", "status": "open", "cadence": "daily", "every_days": 1, "last_run_at": -7200},
  {"id": 3004, "owner": "user", "phase": "Papers", "title": "Renew the children's passports", "plan": "The appointment needs the old passports and two photos each.", "status": "open", "due_at": 1209600}],
 "updates": [
  {"id": 305, "summary": "Two hotels on the shortlist; one more to find.", "changes": "Hotel B added", "health": "on_track", "created_at": -86400,
   "metrics": {"shortlisted": 2, "cheapest_night_eur": 128.5, "sea_view": true, "note": "pool closed in August", "reviewed": null}},
  {"id": 300, "summary": "Flights booked for four.", "changes": "", "health": "on_track", "created_at": -172800, "metrics": {"travellers": 4}}],
 "files": [
  {"id": 361, "name": "flight-tickets.pdf", "content_type": "application/pdf", "size": 310272, "note": "Four e-tickets"},
  {"id": 362, "name": "hotel-shortlist.csv", "content_type": "text/csv", "size": 1536, "note": ""},
  {"id": 363, "name": "beach-last-year.jpg", "content_type": "image/jpeg", "size": 2254857, "note": "The beach the children liked"}],
 "_last_message": {"seq": 7, "text": "Which dates suit you?", "created_at": -90000},
 "knowledge": [
  {"id": 91, "kind": "convention", "title": "Budget per night under €150", "body": "", "author": {"id": "u-member", "name": "Ilya Sokolov"}, "created_at": -259200, "can_delete": false}]},

{"_owner": "member", "_workspace": "personal",
 "id": 33, "title": "Book club reading list", "status": "active",
 "summary": "Twelve books for next year, one a month.", "milestone_progress": 25},

{"_owner": "member", "_workspace": "personal",
 "id": 34, "title": "Guitar practice", "status": "on_track", "summary": "Twenty minutes a day.", "milestone_progress": 30}
])json";

// Serves for an unknown id, for a project the user may not read and for a path that leads nowhere,
// so the reply does not tell a stranger whether a project exists.
Reply notFound()
{
    return Reply::failure(404, u"not_found"_s, u"No such project."_s);
}

// The list and a single project's page both go out through here, so both give Reply::page the same
// compact form together with the request's x-qv-have header.
Reply projectsPage(const QJsonObject &body, const Seen &seen)
{
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

// "…_at" stamps become times around `origin`, recursively. Only 0 stays as it is: the service's
// "not set".
QJsonValue dated(const QJsonValue &value, double origin, const QString &key = {})
{
    // The JSON types hand out copies, so the change is made in a copy that the caller has to
    // store; dropping the result would lose it.
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = dated(it.value(), origin, it.key());
        // This key does not end in "_at", so the loop above left its offset alone. The new key is
        // inserted only after the loop, as an insertion would upset the iterator. The result is
        // UTC text and not a number: an origin of 1000000 and an offset of 14400 give 1014400
        // seconds, written 1970-01-12T17:46:40Z.
        if (object.contains(u"_next_run_in"_s)) {
            const double at = origin + object.take(u"_next_run_in"_s).toDouble();
            object.insert(u"next_run_at"_s,
                QDateTime::fromMSecsSinceEpoch(qint64(at) * 1000, QTimeZone::utc()).toString(Qt::ISODate));
        }
        return object;
    }
    // Elements are passed on without a key, so a bare number in an array stays as it is, while an
    // object in an array has its own "_at" keys dated.
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype at = 0; at < array.size(); ++at)
            array[at] = dated(array.at(at), origin);
        return array;
    }
    // With an origin of 1000000, a "due_at" of -864000 becomes 136000. A null stamp is not a
    // number and stays null.
    if (value.isDouble() && key.endsWith(u"_at"_s) && value.toDouble() != 0)
        return origin + value.toDouble();
    return value;
}

// Sorts the actions by who has to do them and how far they are. Project 12 has eleven: agent_open
// 5, user_open 4 and done 2 add up to them, and running 1 is one of the agent's five.
QJsonObject countsOf(const QJsonArray &actions)
{
    qint64 agentOpen = 0, userOpen = 0, running = 0, done = 0;
    for (const QJsonValue &value : actions) {
        const QJsonObject action = value.toObject();
        const QString status = action.value(u"status"_s).toString();
        const bool byAgent = action.value(u"owner"_s).toString() == u"agent"_s;
        // Only "done" takes an action out of the open counts; a blocked one still counts as open.
        if (status == u"done"_s) {
            ++done;
            continue;
        }
        // A running action is counted here and again as open just below, which the dress hook
        // relies on when it swaps the running count. A user's action in "doing" is open but not
        // running.
        if (status == u"doing"_s && byAgent)
            ++running;
        if (byAgent)
            ++agentOpen;
        else
            ++userOpen;
    }
    return {
        {u"agent_open"_s, agentOpen}, {u"user_open"_s, userOpen}, {u"running"_s, running}, {u"done"_s, done}};
}

// The newest progress update, in short.
std::optional<QJsonObject> digestOf(const QJsonArray &updates)
{
    // The updates may come in any order, because the whole list is compared. Of two with the same
    // time the earlier one in the list wins, and an empty list gives nothing, so that row sends no
    // `last_update`.
    std::optional<QJsonObject> newest;
    for (const QJsonValue &value : updates) {
        const QJsonObject update = value.toObject();
        const double at = update.value(u"created_at"_s).toDouble();
        if (!newest || at > newest->value(u"created_at"_s).toDouble())
            newest = QJsonObject {{u"summary"_s, update.value(u"summary"_s).toString()},
                {u"health"_s, update.value(u"health"_s).toString()}, {u"created_at"_s, at}};
    }
    return newest;
}

// The demo is seeded for the default owner's name. A stand-in started for an owner of another name
// has no account of that name, so its owner takes the demo over the first time they ask.
void adoptOwner(Standin &standin, const QString &user)
{
    WorkProjects &state = standin.state<WorkProjects>();
    const QString seeded = Standin::defaultOwner.toString();
    const auto *account = standin.accounts().user(user);
    // Nothing happens for the seeded name itself, for a user without an account or without the
    // owner role, or while the seeded name has an account of its own. In that last case the demo
    // already has its owner, and taking it over would rob them.
    if (user == seeded || !account || account->role != u"owner"_s || standin.hasUser(seeded))
        return;
    // Replaces exact matches only. After the first takeover the seeded name is gone from the lists
    // below, so calling this before every lookup changes nothing more.
    const auto rename = [&](QString &name) {
        if (name == seeded)
            name = user;
    };
    for (Project &project : state.projects) {
        rename(project.owner);
        for (QString &sharer : project.members)
            rename(sharer);
    }
    for (WorkProjects::Workspace &workspace : state.workspaces)
        rename(workspace.owner);
    for (WorkProjects::Invite &invite : state.invites) {
        rename(invite.from);
        rename(invite.to);
    }
    // The display name is kept under the account, so it has to move along, or the new owner would
    // be shown by their bare account name.
    if (state.names.contains(seeded))
        state.names.insert(user, state.names.take(seeded));
}

// Due times, archive times and creation times are all taken from this one clock, so they can be
// compared with the seeded ones. A time from elsewhere would make the countdowns in row wrong.
double nowOf(Standin &standin)
{
    return standin.state<WorkState>().now();
}

// ---- routes

// A project whose chat holds messages of the agent digests the latest of them, so the digest
// moves when the agent writes there, not when the user does.
QJsonObject withChat(QJsonObject row, const ChatState &chats, const QString &user)
{
    // The chat is looked up for the asking user, and the list is kept in a local because the
    // search below returns an iterator into it.
    const QList<QJsonObject> said
        = chats.messages(user, ChatState::projectChat(row.value(u"id"_s).toInteger()));
    // Searches from the end, so the first hit is the latest message of the agent. Without one the
    // row comes back unchanged and keeps the seeded `last_message`, if it has any.
    const auto agent = std::find_if(said.rbegin(), said.rend(),
        [](const QJsonObject &message) { return message.value(u"role"_s).toString() == u"assistant"_s; });
    if (agent == said.rend())
        return row;
    const QJsonObject &last = *agent;
    row.insert(u"last_message"_s,
        QJsonObject {{u"seq"_s, last.value(u"seq"_s).toInteger()},
            {u"text"_s, last.value(u"text"_s).toString()},
            {u"created_at"_s, last.value(u"created_at"_s).toDouble()}});
    return row;
}

// Checks the form of the body first, then the workspace, then whether the same request was
// answered before. A project is made only when all of that has passed.
Reply createProject(Standin &standin, const Seen &seen)
{
    const auto body = objectOf(seen.body);
    if (!body)
        return Reply::failure(400, u"bad_request"_s, u"The body is not a JSON object."_s);
    const QJsonValue title = body->value(u"title"_s);
    // The title has to hold something besides spaces, yet it is stored as it was sent, spaces
    // included.
    if (!title.isString() || title.toString().trimmed().isEmpty())
        return Reply::failure(400, u"bad_request"_s, u"A project needs a title."_s);
    const QJsonValue context = body->value(u"context"_s);
    if (!context.isUndefined() && !context.isNull() && !context.isString())
        return Reply::failure(400, u"bad_request"_s, u"context must be text."_s);
    // The request id is optional: missing, null and empty all mean that a repeated request makes
    // another project.
    const QJsonValue request = body->value(u"client_request_id"_s);
    if (!request.isUndefined() && !request.isNull() && !request.isString())
        return Reply::failure(400, u"bad_request"_s, u"client_request_id must be text."_s);
    adoptOwner(standin, seen.user);
    WorkProjects &state = standin.state<WorkProjects>();
    const auto workspace = integerOf(body->value(u"workspace_id"_s));
    // For a user without workspaces this call makes the personal one, so it exists afterwards even
    // if the request is refused. The shared entry that page lists is not among these, so nobody
    // can create a project in it.
    const QList<WorkProjects::Workspace> own = state.workspacesOf(seen.user);
    const bool owned = workspace
        && std::any_of(own.cbegin(), own.cend(),
            [&](const WorkProjects::Workspace &held) { return held.id == *workspace; });
    if (!owned)
        return Reply::failure(400, u"bad_workspace"_s, u"Choose one of your own workspaces."_s);
    const double now = nowOf(standin);
    const QString requestId = request.toString();
    // The ids are kept for each user, so two users may send the same request id without meeting
    // each other's project. The reference points into the table and stays good here because
    // nothing below adds another user.
    QHash<QString, qint64> &made = state.created[seen.user];
    // A client that sends the request again, for instance after losing the reply, gets the project
    // as it is now and not a second one. The new title and context are not compared with the old
    // ones.
    if (!requestId.isEmpty() && made.contains(requestId)) {
        const Project *earlier = state.find(made.value(requestId));
        const auto seenAs = earlier ? state.row(*earlier, seen.user, now) : std::nullopt;
        // Also answers when the project still exists but this user may no longer read it. The
        // request id stays used, so sending it again does not bring the project back.
        if (!seenAs)
            return Reply::failure(410, u"gone"_s, u"The project made for this request no longer exists."_s);
        return Reply::json(200, {{u"project"_s, *seenAs}});
    }
    // Lifts the counter past the ids in the list, which seeding assigns without it. The demo's
    // highest id is 34, so the next project gets at least 35. The counter never falls, so the id
    // of a deleted project is not given out again and an old request id cannot lead to a
    // stranger's project.
    for (const Project &held : std::as_const(state.projects))
        state.nextProject = std::max(state.nextProject, held.id + 1);
    Project project;
    project.id = state.nextProject++;
    project.owner = seen.user;
    project.workspace = *workspace;
    project.status = u"active"_s;
    // The id, owner, workspace and status live in the struct, and row writes them into the JSON. A
    // null context becomes empty text here.
    project.fields = {{u"title"_s, title.toString()}, {u"context"_s, context.toString()},
        {u"summary"_s, QString()}, {u"goal"_s, QString()}, {u"created_at"_s, now}};
    // page keeps the order of this list, so a new project shows first.
    state.projects.prepend(project);
    if (!requestId.isEmpty())
        made.insert(requestId, project.id);
    // The maker is the owner, so row has a value to give here.
    return Reply::json(200, {{u"project"_s, *state.row(project, seen.user, now)}});
}

Reply list(Standin &standin, const Seen &seen)
{
    if (seen.method == "POST")
        return createProject(standin, seen);
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // Has to come before page, or an owner of another name would find an empty list on their first
    // visit.
    adoptOwner(standin, seen.user);
    QJsonObject page = standin.state<WorkProjects>().page(seen.user, nowOf(standin));
    const ChatState &chats = standin.state<ChatState>();
    // The arrays taken from the page are copies, so each one is put back after its rows have been
    // changed.
    for (const QString &list : {u"projects"_s, u"archived"_s}) {
        QJsonArray rows = page.value(list).toArray();
        for (qsizetype at = 0; at < rows.size(); ++at)
            rows[at] = withChat(rows.at(at).toObject(), chats, seen.user);
        page.insert(list, rows);
    }
    return projectsPage(page, seen);
}

// The name is trimmed before it is stored, and a workspace of the same name is no obstacle.
Reply createWorkspace(Standin &standin, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = objectOf(seen.body);
    const QJsonValue name = body ? body->value(u"name"_s) : QJsonValue();
    if (!name.isString() || name.toString().trimmed().isEmpty())
        return Reply::failure(400, u"bad_request"_s, u"A workspace needs a name."_s);
    adoptOwner(standin, seen.user);
    WorkProjects &state = standin.state<WorkProjects>();
    // Called for its side effect. workspacesOf makes the personal workspace only for a user who
    // has none, so without this call the new workspace would count as the first and the personal
    // one would never appear.
    state.workspacesOf(seen.user); // the personal one first
    const WorkProjects::Workspace made {state.nextWorkspace++, seen.user, name.toString().trimmed()};
    state.workspaces.append(made);
    return Reply::json(
        200, {{u"ok"_s, true}, {u"workspace"_s, QJsonObject {{u"id"_s, made.id}, {u"name"_s, made.name}}}});
}

// Answers deleting, archiving and restoring. projectRequest has already refused other actions and
// wrong methods, so an empty action means DELETE on the project itself.
Reply manage(Standin &standin, const Seen &seen, Project &project, const QString &action)
{
    // The caller is known to be able to read the project, so a member gets a plain 403 here and
    // not the 404 that a stranger gets.
    if (project.owner != seen.user)
        return Reply::failure(403, u"forbidden"_s, u"Only the project's owner can do that."_s);
    WorkProjects &state = standin.state<WorkProjects>();
    if (action.isEmpty()) {
        if (seen.queryItem(u"confirm"_s) != u"delete"_s)
            return Reply::failure(400, u"confirm_required"_s, u"Deleting a project needs confirm=delete."_s);
        // Whether `running` is set decides the refusal, not what it says: an empty detail still
        // stops the deletion and only leaves the message empty.
        if (project.running)
            return Reply::failure(409, u"project_has_running_work"_s, *project.running);
        // `project` refers to an element of the list that is about to be cut, so the id has to be
        // copied before the removal and the reference must not be used after it.
        const qint64 id = project.id;
        state.projects.removeIf([id](const Project &held) { return held.id == id; });
        // Open invitations go along with the project, or they would stay on the page of the people
        // invited, without a title.
        state.invites.removeIf([id](const WorkProjects::Invite &invite) { return invite.project == id; });
        return Reply::json(200, {{u"ok"_s, true}, {u"deleted"_s, id}});
    }
    // Archiving an archived project changes nothing, which also protects `statusBefore`: a second
    // run would overwrite it with "archived" and restore could not find the way back. Both actions
    // answer 200 with the present status either way.
    if (action == u"archive"_s && project.status != u"archived"_s) {
        project.statusBefore = project.status;
        project.status = u"archived"_s;
        project.archivedAt = nowOf(standin);
    } else if (action == u"restore"_s && project.status == u"archived"_s) {
        // Project 4 of the demo was "done" before it was archived and returns to that. A project
        // with no remembered status comes back as "active".
        project.status = project.statusBefore.isEmpty() ? u"active"_s : project.statusBefore;
        project.statusBefore.clear();
        project.archivedAt = 0;
    }
    return Reply::json(200, {{u"ok"_s, true}, {u"id"_s, project.id}, {u"status"_s, project.status}});
}

Reply attachFile(const Seen &seen, Project &project)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    // A member gets the same 404 as for a project that does not exist, unlike the 403 in manage.
    if (project.owner != seen.user)
        return notFound();
    const auto parts = formParts(seen.header("content-type"), seen.body);
    if (!parts)
        return Reply::failure(400, u"bad_request"_s, u"The upload is not a readable form."_s);
    // Takes the first part that is called "file" and carries a file name. A plain text field of
    // the same name does not count, and further files in the form are ignored.
    const auto file = std::find_if(parts->cbegin(), parts->cend(), [](const FormPart &part) {
        return part.disposition.value("name") == "file" && part.disposition.contains("filename");
    });
    if (file == parts->cend())
        return Reply::failure(400, u"bad_request"_s, u"The upload carries no file."_s);
    // The record takes the name, type and length of the upload; the length is that of the data
    // received and not a figure from the client.
    const WorkProjects::Received received {QString::fromUtf8(file->disposition.value("filename")),
        QString::fromUtf8(file->contentType), file->data.size()};
    project.files.append(received);
    // row sends `fields`, so the upload also has to be entered there. The array is a copy and
    // counts only once it is inserted again below.
    QJsonArray files = project.fields.value(u"files"_s).toArray();
    // Ids start at a hundred times the project's id and go past the highest one in use. In project
    // 12 the seeded files end at 309, so the first upload gets max(1200, 310) = 1200 and the
    // second 1201.
    qint64 fileId = project.id * 100;
    for (const QJsonValue &held : std::as_const(files))
        fileId = std::max(fileId, held.toObject().value(u"id"_s).toInteger() + 1);
    files.append(QJsonObject {{u"id"_s, fileId}, {u"name"_s, received.name},
        {u"content_type"_s, received.type}, {u"size"_s, received.size}, {u"note"_s, QString()}});
    project.fields.insert(u"files"_s, files);
    return Reply::json(200, {{u"ok"_s, true}});
}

// webapi/projects/<id>, …/archive, …/restore, …/recalibrate, …/files, …/chat-context,
// …/files/<file id>, …/milestones/<n> and …/actions/<action id>; nothing deeper.
Reply projectRequest(Standin &standin, const Seen &seen)
{
    // The path splits into the id, the action and an item: "12/files/301" gives three parts. The
    // shape of the path is checked before the state is touched.
    const QStringList parts = seen.path.mid(projectsPrefix.size()).split(u'/');
    const auto id = wholeNumber(parts.first());
    if (!id)
        return notFound();
    const QString action = parts.size() >= 2 ? parts.at(1) : QString();
    // The app's pages take deeper paths (a page's slug and its action), as do a medium's verdicts.
    if (parts.size() > (action == u"app"_s ? 5 : action == u"media"_s ? 4 : 3))
        return notFound();
    // The links, automations, team and knowledge of a project answer in files of their own.
    static const QStringList delegated {
        u"details"_s, u"automations"_s, u"team"_s, u"knowledge"_s, u"app"_s, u"media"_s};
    // These actions leave the method check to their own functions, but the project is found and
    // the right to read it is tested here, so each of them receives a project its user may see.
    if (delegated.contains(action)) {
        adoptOwner(standin, seen.user);
        WorkProjects &state = standin.state<WorkProjects>();
        Project *project = state.find(*id);
        // The row is built only to learn whether the user may read the project; its content is not
        // used.
        if (!project || !state.row(*project, seen.user, nowOf(standin)))
            return notFound();
        // Empty when the path names no item, which is how the automations and knowledge functions
        // can tell the collection from one entry.
        const QString item = parts.size() == 3 ? parts.at(2) : QString();
        if (action == u"details"_s)
            return parts.size() == 2 ? projectDetails(standin, seen, *project) : notFound();
        if (action == u"automations"_s)
            return projectAutomations(standin, seen, *project, item);
        if (action == u"team"_s)
            return parts.size() == 2 ? projectTeam(standin, seen, *project) : notFound();
        if (action == u"app"_s)
            return projectApp(standin, seen, *project, parts.mid(2));
        if (action == u"media"_s)
            return projectMedia(standin, seen, *project, parts.mid(2));
        return projectKnowledge(standin, seen, *project, item);
    }
    // Actions that stand directly behind the id. "files" is in both lists: without an item it
    // takes an upload, with one it serves that file.
    static const QStringList single {
        u"archive"_s, u"restore"_s, u"recalibrate"_s, u"files"_s, u"chat-context"_s};
    static const QStringList itemised {u"files"_s, u"milestones"_s, u"actions"_s};
    if (parts.size() == 3 && !itemised.contains(action))
        return notFound();
    // Also catches a slash after the id: "12/" has two parts and an empty action, which is not in
    // the list, so it is a 404 and not the project's page.
    if (parts.size() == 2 && !single.contains(action))
        return notFound();
    const bool download = parts.size() == 3 && action == u"files"_s;
    adoptOwner(standin, seen.user);
    WorkProjects &state = standin.state<WorkProjects>();
    Project *project = state.find(*id);
    // Here the row serves twice, as the test of the right to read and as the body of the project's
    // page further down.
    const auto seenAs = project ? state.row(*project, seen.user, nowOf(standin)) : std::nullopt;
    if (!seenAs)
        return notFound();
    if (download)
        return projectFile(seen, *project, parts.at(2));
    if (action == u"milestones"_s)
        return setMilestone(seen, *project, parts.at(2));
    if (action == u"actions"_s)
        return setAction(seen, *project, parts.at(2));
    if (action == u"recalibrate"_s)
        return recalibrate(seen, *project, nowOf(standin));
    if (action == u"chat-context"_s)
        return projectChatContext(standin, seen, *project);
    if (action == u"files"_s)
        return attachFile(seen, *project);
    // The page gets the same chat digest as the rows of the list, so the two agree on the last
    // message.
    if (action.isEmpty() && seen.method == "GET")
        return projectsPage({{u"project"_s, withChat(*seenAs, standin.state<ChatState>(), seen.user)}}, seen);
    // The branches above have returned by now, so this covers what is left: the bare id takes
    // DELETE besides the GET already answered, and archive and restore take POST.
    if (action.isEmpty() ? seen.method != "DELETE" : seen.method != "POST")
        return Reply::wrongMethod();
    return manage(standin, seen, *project, action);
}

// Settles an invitation for good: whether accepted or declined, it is removed, so a second answer
// to it finds nothing and gets a 404.
Reply answerInvite(Standin &standin, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const QString rest = seen.path.mid(invitesPrefix.size());
    const auto id = wholeNumber(rest);
    adoptOwner(standin, seen.user);
    WorkProjects &state = standin.state<WorkProjects>();
    // An invitation to someone else is treated like one that does not exist. The test of `id`
    // guards the dereference when the path holds no number.
    const auto found = std::find_if(state.invites.begin(), state.invites.end(),
        [&](const WorkProjects::Invite &invite) { return id && invite.id == *id && invite.to == seen.user; });
    if (found == state.invites.end())
        return Reply::failure(404, u"not_found"_s, u"No such invitation."_s);
    const auto body = objectOf(seen.body);
    const QJsonValue accept = body ? body->value(u"accept"_s) : QJsonValue();
    // Checked before anything is erased, so an unreadable answer leaves the invitation open for
    // another try.
    if (!accept.isBool())
        return Reply::failure(
            400, u"bad_request"_s, u"The answer is {\"accept\": true} or {\"accept\": false}."_s);
    // Copied because erasing ends the life of the element that the iterator points to, and its
    // fields are still needed below.
    const WorkProjects::Invite invite = *found;
    state.invites.erase(found);
    // Leaves a trace such as "501:accept" in the state, since the invitation itself is gone.
    state.answered.append(QString::number(invite.id) + (accept.toBool() ? u":accept"_s : u":decline"_s));
    Project *project = state.find(invite.project);
    // The project is looked up afresh and may be absent, in which case the answer is still ok. The
    // membership test keeps an account from being listed twice.
    if (accept.toBool() && project && !project->members.contains(invite.to))
        project->members.append(invite.to);
    return Reply::json(
        200, {{u"ok"_s, true}, {u"accepted"_s, accept.toBool()}, {u"project_id"_s, invite.project}});
}

} // namespace

QJsonObject WorkProjects::person(const QString &account) const
{
    return {{u"username"_s, account}, {u"name"_s, nameOf(account)}};
}

// Gives a pointer into the list, or null for an unknown id. Adding or removing a project can move
// the elements, so the pointer must not be kept across such a change.
Project *WorkProjects::find(qint64 id)
{
    const auto found = std::find_if(
        projects.begin(), projects.end(), [id](const Project &project) { return project.id == id; });
    return found == projects.end() ? nullptr : &*found;
}

// Not a plain read: a user who owns no workspace gets a personal one on the first call. What comes
// back are copies, so changing them does not change the state.
QList<WorkProjects::Workspace> WorkProjects::workspacesOf(const QString &user)
{
    QList<Workspace> own;
    for (const Workspace &workspace : std::as_const(workspaces)) {
        if (workspace.owner == user)
            own.append(workspace);
    }
    if (own.isEmpty()) {
        // The new workspace goes into both lists, so this call already returns what later calls
        // will find. They no longer reach this branch and make no second one.
        own.append({nextWorkspace++, user, personalName.toString()});
        workspaces.append(own.first());
    }
    return own;
}

// The one place where a project turns into JSON for a viewer. No value means that the viewer is
// neither owner nor member, and callers use that as the test for reading. What is inserted here
// wins over a key of the same name in `fields`.
std::optional<QJsonObject> WorkProjects::row(const Project &project, const QString &viewer, double now) const
{
    const bool owns = project.owner == viewer;
    if (!owns && !project.members.contains(viewer))
        return std::nullopt;
    QJsonObject row = project.fields;
    row.insert(u"id"_s, project.id);
    // A member sees the project in the shared workspace, whatever workspace its owner keeps it in.
    row.insert(u"workspace_id"_s, owns ? project.workspace : sharedWorkspace);
    row.insert(u"status"_s, project.status);
    row.insert(u"archived_at"_s, project.archivedAt);
    // A due time of 0 means that there is no schedule, and an archived project is never due; in
    // both cases the two keys are missing. Project 15 is seeded 93600 seconds late, so at that
    // moment it shows -93600 and overdue. An update due exactly now is not overdue yet.
    if (project.updateDueAt > 0 && project.status != u"archived"_s) {
        row.insert(u"update_due_in_sec"_s, project.updateDueAt - now);
        row.insert(u"update_overdue"_s, project.updateDueAt < now);
    }
    const QJsonArray actions = row.value(u"actions"_s).toArray();
    row.insert(u"action_counts"_s, countsOf(actions));
    if (const auto digest = digestOf(row.value(u"updates"_s).toArray()))
        row.insert(u"last_update"_s, *digest);
    // Comes last because the hook replaces values set above, such as `action_counts`, and needs
    // them to be there.
    if (dress)
        dress(row, project, viewer);
    return row;
}

// An open invitation is enough. Project 9 has no members, but invitation 502 is waiting, so its
// row carries a team; once that is cancelled the key disappears again.
bool WorkProjects::hasTeam(const Project &project) const
{
    return !project.members.isEmpty()
        || std::any_of(invites.cbegin(), invites.cend(),
            [&](const Invite &invite) { return invite.project == project.id; });
}

// Builds the whole project screen for one user: the rows they may read, split by status, their
// workspaces and the invitations waiting for them. It is not const because workspacesOf may have
// to make the personal workspace.
QJsonObject WorkProjects::page(const QString &user, double now)
{
    QJsonArray active, archived, spaces, waiting;
    for (const Project &project : std::as_const(projects)) {
        // row gives nothing for projects the user may not read, so they drop out here without a
        // test of their own.
        if (const auto seen = row(project, user, now))
            (project.status == u"archived"_s ? archived : active).append(*seen);
    }
    for (const Workspace &workspace : workspacesOf(user))
        spaces.append(QJsonObject {{u"id"_s, workspace.id}, {u"name"_s, workspace.name}});
    // Listed for everyone, even without shared projects. Its id is the one row gives to projects
    // of other owners, so those rows find their workspace in this list.
    spaces.append(QJsonObject {{u"id"_s, sharedWorkspace}, {u"name"_s, sharedName.toString()}});
    for (const Invite &invite : std::as_const(invites)) {
        if (invite.to != user)
            continue;
        const Project *project = find(invite.project);
        // The person invited cannot open the project yet, so its title and summary travel with the
        // invitation. Both are empty if the project is not found.
        waiting.append(QJsonObject {{u"id"_s, invite.id}, {u"project_id"_s, invite.project},
            {u"project_title"_s, project ? project->fields.value(u"title"_s).toString() : QString()},
            {u"project_summary"_s, project ? project->fields.value(u"summary"_s).toString() : QString()},
            {u"from"_s, person(invite.from)}});
    }
    return {{u"projects"_s, active}, {u"archived"_s, archived}, {u"workspaces"_s, spaces},
        {u"invites"_s, waiting}};
}

// Can be called again at any time to return to the demo: members, invitations and remembered
// request ids all start afresh. `now` is the moment from which the JSON's offsets count.
void WorkProjects::seed(const QString &owner, double now)
{
    // The hook is set once by workProjectsRoutes, and the assignment below would wipe it. Without
    // this detour, rows would lose their team after a second seeding.
    auto kept = std::move(dress);
    *this = WorkProjects();
    dress = std::move(kept);
    names = {{owner, u"Dana Mizrahi"_s}, {member.toString(), u"Ilya Sokolov"_s}};
    const auto account = [&owner](const QString &named) { return named == u"@owner"_s ? owner : named; };
    // Fixed ids, which workspaceOf below repeats by hand; a change here has to be made there too.
    workspaces = {{31, owner, personalName.toString()}, {32, owner, u"Side business"_s},
        {41, member.toString(), personalName.toString()}};
    // Projects of the second account go to its only workspace, 41, whatever their key says. For
    // the owner, "side" means 32 and anything else 31.
    const auto workspaceOf = [](const QString &user, const QString &owner, const QString &key) -> qint64 {
        if (user != owner)
            return 41;
        return key == u"side"_s ? 32 : 31;
    };
    for (const QJsonValue &value : QJsonDocument::fromJson(demoProjects).array()) {
        // Stamps are turned into times first, and the private keys are then taken out one by one.
        // They have to be removed and not just read, because row sends whatever is left in
        // `fields`.
        QJsonObject fields = dated(value, now).toObject();
        Project project;
        project.id = fields.take(u"id"_s).toInteger();
        project.owner = account(fields.take(u"_owner"_s).toString());
        project.workspace = workspaceOf(project.owner, owner, fields.take(u"_workspace"_s).toString());
        for (const QJsonValue &name : fields.take(u"_members"_s).toArray())
            project.members.append(account(name.toString()));
        // Missing and empty differ: project 12 holds an empty text and cannot be deleted, while
        // project 9 has no such key and can.
        const QJsonValue running = fields.take(u"_running"_s);
        if (running.isString())
            project.running = running.toString();
        const QJsonValue due = fields.take(u"_due_in"_s);
        // The offset is added here because "_due_in" does not end in "_at" and dated passed it by.
        if (due.isDouble())
            project.updateDueAt = now + due.toDouble();
        const QJsonValue archivedAt = fields.take(u"_archived_at"_s);
        project.status = fields.take(u"status"_s).toString();
        if (archivedAt.isDouble()) {
            // No `now` is added this time: "_archived_at" ends in "_at", so dated has already
            // turned it into a time.
            project.archivedAt = archivedAt.toDouble();
            // Overrides whatever status was read. The two archived demo projects carry none and
            // keep their former one in "_status_before", which restore goes back to.
            project.status = u"archived"_s;
        }
        project.statusBefore = fields.take(u"_status_before"_s).toString();
        const QJsonValue said = fields.take(u"_last_message"_s);
        // Published under its public name only where the demo has one; withChat replaces it once
        // the agent has written in the project's chat.
        if (said.isObject())
            fields.insert(u"last_message"_s, said);
        project.fields = fields;
        projects.append(project);
    }
    // One in each direction: the second account invites the owner to project 33, and the owner
    // invites the second account to project 9.
    invites = {{501, 33, member.toString(), owner}, {502, 9, owner, member.toString()}};
}

// Applies the same rule as row, owner or member, without building the JSON. An unknown id gives
// false.
bool projectSeenBy(Standin &standin, qint64 id, const QString &user)
{
    // Without this, an owner of another name would be refused their own demo if this were the
    // first thing they asked.
    adoptOwner(standin, user);
    WorkProjects &state = standin.state<WorkProjects>();
    const Project *project = state.find(id);
    return project && (project->owner == user || project->members.contains(user));
}

// The handlers and the hook keep a reference to `standin`, so it has to outlive them. The state is
// seeded before the first route is registered, so no request can meet an empty demo.
void workProjectsRoutes(Standin &standin)
{
    standin.state<WorkProjects>().seed(Standin::defaultOwner.toString(), nowOf(standin));
    standin.route(u"webapi/projects"_s, [&standin](const Seen &seen) { return list(standin, seen); });
    standin.route(
        u"webapi/projects/*"_s, [&standin](const Seen &seen) { return projectRequest(standin, seen); });
    standin.route(u"webapi/project-workspaces"_s,
        [&standin](const Seen &seen) { return createWorkspace(standin, seen); });
    standin.route(
        u"webapi/collab/invites/*"_s, [&standin](const Seen &seen) { return answerInvite(standin, seen); });
    workProjectLinksRoutes(standin);
    workProjectTeamRoutes(standin);
    // WorkProjects cannot reach the other states by itself, so this hook brings in what depends on
    // them. It runs for each row that is built, including those built only to test access.
    standin.state<WorkProjects>().dress
        = [&standin](QJsonObject &row, const Project &project, const QString &viewer) {
              const WorkProjects &state = standin.state<WorkProjects>();
              if (state.hasTeam(project))
                  row.insert(u"team"_s, teamOf(standin, project, viewer));
              // Adapts the entries to the viewer, but only where the project has the key, so a
              // project without knowledge does not gain an empty one.
              if (row.contains(u"knowledge"_s))
                  row.insert(u"knowledge"_s, knowledgeSeenBy(project, viewer));
              // What runs now is the project's running tasks, as its Tasks page counts them: the
              // demo's tasks run to their end, while the actions' states are written once. What
              // runs is on the agent, as a running action is.
              if (WorkState::hasProjectTasks(project.id)) {
                  const QString conversation = u"project:"_s + QString::number(project.id);
                  const QList<WorkState::Task> &tasks
                      = standin.state<WorkState>().demo(viewer, conversation, project.id);
                  // Counted afresh for each row, so the figure falls as tasks finish, without
                  // anything having to update the stored actions.
                  const auto running = qint64(std::count_if(tasks.cbegin(), tasks.cend(),
                      [](const WorkState::Task &task) { return task.state == u"running"_s; }));
                  QJsonObject counts = row.value(u"action_counts"_s).toObject();
                  const qint64 doing = counts.value(u"running"_s).toInteger();
                  // countsOf has counted the agent's running actions among the open ones, so they
                  // are taken out before the running tasks go in. Project 12 starts with 5 open
                  // and 1 running; with three tasks running that makes 5 - 1 + 3 = 7 open and 3
                  // running.
                  counts.insert(u"agent_open"_s, counts.value(u"agent_open"_s).toInteger() - doing + running);
                  counts.insert(u"running"_s, running);
                  row.insert(u"action_counts"_s, counts);
              }
          };
}

} // namespace standin
