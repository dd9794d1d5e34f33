/*
 * Measures how long one large projects reply takes to turn from JSON bytes into records. A
 * synthetic page is built once per benchmark, before the timed loop, from projects whose fields
 * depend on nothing but their index, so both benchmarks work on identical bytes. One benchmark
 * decodes the page into a ProjectsFeed, the other stops after the JSON parse. Reading the two
 * times side by side shows how much of the work lies beyond parsing.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include "core/decode.h"
#include "work/records/project_records.h"

using namespace Qt::StringLiterals;

namespace {

// One project with every nested list filled, as a busy account's projects page carries it.
QJsonObject richProject(int i)
{
    // The lists are filled completely before the return statement puts them into the project.
    // QJsonArray has value semantics, so an append made after that point would change the local
    // array and leave the project as it was.
    QJsonArray milestones, actions, updates, files, kpis, connections, automations, members, knowledge;
    // Due dates lie one day (86400 s) apart. Milestones 0 and 1 are done and 2 to 4 are doing, so
    // both states occur in each project.
    for (int m = 0; m < 5; ++m)
        milestones.append(QJsonObject {{u"title"_s, u"Milestone %1 of project %2"_s.arg(m).arg(i)},
            {u"target"_s, u"Signed off"_s}, {u"due_at"_s, 1766000000.0 + m * 86400},
            {u"status"_s, m < 2 ? u"done"_s : u"doing"_s}});
    // The fields run on different cycles so that the eight actions differ: a / 3 gives phases
    // 0,0,0,1,1,1,2,2, actions 0, 3 and 6 are done, and 0 and 4 are weekly. The cadence and
    // every_days tests must stay the same, so that "weekly" goes with 7 and an empty cadence with
    // 0. Ids stay unique across projects while there are at most 100 actions: project 3 has 300 to
    // 307.
    for (int a = 0; a < 8; ++a)
        actions.append(QJsonObject {{u"id"_s, i * 100 + a}, {u"owner"_s, a % 2 ? u"agent"_s : u"user"_s},
            {u"phase"_s, u"%1"_s.arg(a / 3)}, {u"title"_s, u"Call the supplier about item %1"_s.arg(a)},
            {u"plan"_s, u"Ask for the price, the delivery date and the warranty terms"_s},
            {u"status"_s, a % 3 ? u"open"_s : u"done"_s}, {u"cadence"_s, a % 4 ? u""_s : u"weekly"_s},
            {u"every_days"_s, a % 4 ? 0 : 7}, {u"due_at"_s, 1766000000.5}, {u"last_run_at"_s, 1765000000}});
    // The metrics mix an integer, a fraction, a boolean and a string, so the decoder meets several
    // value types under one object. The factor 10 in the id leaves room for ten updates per
    // project before ids collide.
    for (int u = 0; u < 4; ++u)
        updates.append(QJsonObject {{u"id"_s, i * 10 + u},
            {u"summary"_s, u"Quotes came in; two are over budget"_s}, {u"changes"_s, u"Budget line moved"_s},
            {u"health"_s, u"warn"_s}, {u"created_at"_s, 1765000000 + u},
            {u"metrics"_s,
                QJsonObject {{u"spent"_s, 1200 + u}, {u"share"_s, 0.25}, {u"late"_s, true},
                    {u"note"_s, u"on hold"_s}}}});
    // Sizes are multiples of the first: 482133, 964266 and 1446399 bytes. The ids repeat those of
    // the updates, but sit in a list of their own.
    for (int f = 0; f < 3; ++f)
        files.append(QJsonObject {{u"id"_s, i * 10 + f}, {u"name"_s, u"quote-%1.pdf"_s.arg(f)},
            {u"content_type"_s, u"application/pdf"_s}, {u"size"_s, 482133 * (f + 1)}, {u"note"_s, u""_s}});
    for (int k = 0; k < 3; ++k)
        kpis.append(QJsonObject {{u"key"_s, u"k%1"_s.arg(k)}, {u"label"_s, u"Budget"_s},
            {u"current"_s, u"12k"_s}, {u"target"_s, u"15k"_s}, {u"health"_s, u"ok"_s}});
    for (int c = 0; c < 2; ++c)
        connections.append(QJsonObject {{u"jid"_s, u"97250000%1@s.whatsapp.net"_s.arg(c)},
            {u"name"_s, u"Dana"_s}, {u"kind"_s, c ? u"group"_s : u"person"_s}, {u"role"_s, u"supplier"_s},
            {u"rule"_s, u"mornings"_s}});
    // One automation is enough to fill the list; its key carries the project index and so differs
    // between projects.
    automations.append(QJsonObject {{u"key"_s, u"weekly-%1"_s.arg(i)}, {u"title"_s, u"Weekly check"_s},
        {u"description"_s, u""_s}, {u"kind"_s, u"cron"_s}, {u"schedule_spec"_s, u"0 9 * * 1"_s},
        {u"schedule"_s, u"Mondays at 9"_s}, {u"timezone"_s, u"Asia/Jerusalem"_s}, {u"enabled"_s, true},
        {u"next_run_at"_s, u"2026-12-21T09:00:00+02:00"_s}});
    // Member 0 is the owner and member 1 is marked as the reader's own entry.
    for (int m = 0; m < 3; ++m)
        members.append(QJsonObject {{u"id"_s, u"u%1"_s.arg(m)}, {u"name"_s, u"Member %1"_s.arg(m)},
            {u"username"_s, u"member%1"_s.arg(m)}, {u"role"_s, m ? u"member"_s : u"owner"_s},
            {u"you"_s, m == 1}});
    knowledge.append(QJsonObject {{u"id"_s, i}, {u"kind"_s, u"decision"_s}, {u"title"_s, u"Oak, not pine"_s},
        {u"body"_s, u"Agreed with the carpenter"_s},
        {u"author"_s, QJsonObject {{u"id"_s, u"u0"_s}, {u"name"_s, u"Dana"_s}}},
        {u"created_at"_s, 1765000000.5}, {u"can_delete"_s, true}});
    // Every third project is a shared one, with workspace -1 and the team role "member"; both
    // tests use i % 3 == 2 and must change together. The countdown and the overdue flag are tied
    // as well: i = 3 gives 3600 * (3 - 10) = -25200 s and overdue, i = 10 gives 0 s and not
    // overdue. The remainder by 101 holds the progress within 0 to 100. The title has Hebrew
    // letters, so the page contains multi-byte UTF-8.
    return QJsonObject {{u"id"_s, i}, {u"workspace_id"_s, i % 3 == 2 ? -1 : 1 + i % 2},
        {u"automations"_s, automations}, {u"connections"_s, connections},
        {u"device_notes"_s, u"Router in the hall"_s}, {u"supplier_notes"_s, u"Ask for Avi"_s},
        {u"title"_s, u"Kitchen renovation %1 — שיפוץ מטבח"_s.arg(i)},
        {u"summary"_s, u"New cabinets, worktop and lights before the holidays"_s},
        {u"context"_s, u"From chat"_s}, {u"goal"_s, u"Done by March"_s}, {u"status"_s, u"active"_s},
        {u"archived_at"_s, 0}, {u"update_days"_s, 7}, {u"milestone_progress"_s, i % 101},
        {u"update_due_in_sec"_s, 3600.0 * (i % 50 - 10)}, {u"update_overdue"_s, i % 50 < 10},
        {u"stalled"_s, i % 7 == 0}, {u"last_progress_at"_s, 1765000000.25}, {u"kpis"_s, kpis},
        {u"milestones"_s, milestones}, {u"actions"_s, actions}, {u"updates"_s, updates}, {u"files"_s, files},
        {u"app"_s,
            QJsonObject {{u"title"_s, u"Kitchen app"_s}, {u"subtitle"_s, u"Plans"_s}, {u"pages"_s, 4},
                {u"tabs"_s, QJsonArray {u"Home"_s, u"Photos"_s}}, {u"updated_at"_s, 1765000000},
                {u"gallery_items"_s, 12}, {u"gallery_title"_s, u"Photos"_s}}},
        {u"action_counts"_s,
            QJsonObject {{u"agent_open"_s, 3}, {u"user_open"_s, 2}, {u"running"_s, 1}, {u"done"_s, 2}}},
        {u"last_update"_s,
            QJsonObject {
                {u"summary"_s, u"On track"_s}, {u"health"_s, u"ok"_s}, {u"created_at"_s, 1765000000}}},
        {u"last_message"_s,
            QJsonObject {
                {u"seq"_s, 80 + i}, {u"text"_s, u"The quote arrived"_s}, {u"created_at"_s, 1765000100.5}}},
        {u"team"_s,
            QJsonObject {{u"role"_s, i % 3 == 2 ? u"member"_s : u"owner"_s}, {u"member_count"_s, 2},
                {u"owner"_s, QJsonObject {{u"username"_s, u"dana"_s}, {u"name"_s, u"Dana"_s}}},
                {u"members"_s, members}, {u"can_invite"_s, true}}},
        {u"knowledge"_s, knowledge}};
}

// Builds the whole reply for `count` projects, archived ones included in that number.
QByteArray projectsPage(int count)
{
    // Every tenth project goes to the archive: 500 give 450 current and 50 archived. Both arrays
    // have the same type, so the conditional yields the array itself and the append reaches it,
    // not a copy.
    QJsonArray projects, archived;
    for (int i = 0; i < count; ++i)
        (i % 10 == 9 ? archived : projects).append(richProject(i));
    // These ids are the ones richProject hands out (1, 2 and -1), so each project refers to a
    // listed workspace.
    const QJsonArray workspaces {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Personal projects"_s}},
        QJsonObject {{u"id"_s, 2}, {u"name"_s, u"Office"_s}},
        QJsonObject {{u"id"_s, -1}, {u"name"_s, u"Shared"_s}}};
    return QJsonDocument(QJsonObject {{u"projects"_s, projects}, {u"archived"_s, archived},
                             {u"workspaces"_s, workspaces}, {u"invites"_s, QJsonArray {}}})
        .toJson(QJsonDocument::Compact);
}

// The share of a 30 s poll that runs off the main thread: parsing and decoding the whole page.
void BM_DecodeProjectsPage(benchmark::State &state)
{
    // Built outside the loop, so generating the page is not timed.
    const QByteArray page = projectsPage(int(state.range(0)));
    // Kept outside the loop because the counter below reports the value from the last pass.
    qsizetype decoded = 0;
    for (auto _ : state) {
        // The feed lives for one pass, so freeing its records is part of the measured time too.
        const ProjectsFeed feed = decodeReply<ProjectsFeed>(page);
        decoded = feed.projects.size() + feed.archived.size();
        benchmark::DoNotOptimize(decoded);
    }
    // Serves as a check on the result: a page of 500 should count 450 + 50 here, and a lower
    // number means that entries were lost in decoding.
    state.counters["projects"] = double(decoded);
    state.counters["kilobytes"] = double(page.size()) / 1024.0;
}
BENCHMARK(BM_DecodeProjectsPage)->Arg(500)->Unit(benchmark::kMillisecond);

// The JSON parse alone, to tell the reader's share from the records'.
void BM_ParseProjectsPage(benchmark::State &state)
{
    // The same count gives the same bytes as in the decoding benchmark, which is what makes the
    // two times comparable.
    const QByteArray page = projectsPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(page));
}
// Keep the argument and the unit equal to those of BM_DecodeProjectsPage, or the two results can't
// be set against each other.
BENCHMARK(BM_ParseProjectsPage)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
