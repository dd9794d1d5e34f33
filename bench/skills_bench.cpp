/*
 * Measures the skills data at three points: decoding a large overview reply, building and laying
 * out the dashboard's sections from it, and joining a further page to a long shelf. The records
 * are made as JSON and decoded from it, so they take the decoder's path and are not filled in by
 * hand. One row maker serves both the overview's short lists and the shelf's pages. The times are
 * the library's own, so whatever a loop body does outside a pause counts.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "kit/card.h"
#include "knowledge/skills/skill_shelf.h"
#include "knowledge/skills/skills_lists.h"
#include "knowledge/skills/skills_records.h"
#include "knowledge/skills/skills_sections.h"
#include "knowledge/skills_view.h"

using namespace Qt::StringLiterals;

namespace {

// Makes row i from i alone, so the same index gives the same row in each list and page. The fields
// cycle at different lengths to mix their values: row 20 has reuse 20, wins 6 and strikes 2, is
// demoted because 20 % 13 is 7, was created on 2025-09-12 and has 7 steps.
QJsonObject rowJson(int i)
{
    return {{u"id"_s, u"sk_%1"_s.arg(i)}, {u"title"_s, u"Summarise an email thread about vendor %1"_s.arg(i)},
        {u"summary"_s, u"Learned from %1 runs across the inbox and the calendar."_s.arg(i % 17)},
        {u"reuse"_s, i % 41}, {u"reflections"_s, i % 5}, {u"wins"_s, i % 7}, {u"strikes"_s, i % 3},
        {u"demoted"_s, i % 13 == 7}, {u"created"_s, u"2025-%1-12"_s.arg(1 + i % 12, 2, 10, QChar(u'0'))},
        {u"updated"_s, u"2025-12-01"_s}, {u"pattern"_s, u"pat_%1"_s.arg(i % 400)},
        {u"injectable"_s, i % 11 != 5}, {u"steps"_s, 1 + i % 7}};
}

// An overview of 5,000 skills in 400 patterns with every list filled: about 2 MB.
QByteArray bigOverview()
{
    QJsonArray nodes, patterns, topUsed, recent, growth, keywords, wikiLog, impact, pending;
    const QString description
        = u"Learned from several runs of the inbox: reads the thread, finds who is waiting "
          u"on whom, drafts the reply and files the attachments where they belong, noting every due date it finds."_s;
    for (int i = 0; i < 5000; ++i)
        nodes.append(QJsonObject {{u"id"_s, u"sk_%1"_s.arg(i)}, {u"kind"_s, u"skill"_s},
            {u"label"_s, u"Summarise an email thread about vendor %1"_s.arg(i)},
            {u"status"_s, i % 13 == 7 ? u"demoted"_s : u"active"_s}, {u"size"_s, 1 + i % 9},
            {u"reuse"_s, i % 41}, {u"created"_s, u"2025-03-04"_s}, {u"description"_s, description},
            {u"degree"_s, 2}});
    for (int p = 0; p < 400; ++p) {
        QJsonArray members;
        // Pattern p takes each 400th skill from p on, which agrees with the i % 400 in rowJson().
        // As 5000 / 400 is 12.5, patterns 0 to 199 get 13 members and the rest 12; pattern 199
        // ends with sk_4999.
        for (int m = p; m < 5000; m += 400)
            members.append(u"sk_%1"_s.arg(m));
        patterns.append(QJsonObject {{u"id"_s, u"pat_%1"_s.arg(p)},
            {u"title"_s, u"Pattern number %1"_s.arg(p)},
            {u"summary"_s, u"When work turns to this, these skills come out together, again and again."_s},
            {u"status"_s, p % 3 == 0 ? u"established"_s : u"candidate"_s}, {u"signals"_s, p},
            {u"evidence"_s, 3}, {u"first_seen"_s, u"2025-01-02"_s}, {u"last_seen"_s, u"2025-12-02"_s},
            {u"retrievals"_s, p * 3}, {u"wins"_s, p}, {u"strikes"_s, 1}, {u"may_mint"_s, true},
            {u"workaround"_s, false}, {u"members"_s, members},
            {u"keywords"_s, QJsonArray {u"email"_s, u"vendor"_s}}, {u"member_count"_s, members.size()},
            {u"member_reuse"_s, p * 3}, {u"maintainer"_s, p % 2 == 0}});
    }
    // The most used are rows 0 to 9 and the recent ones rows 4990 to 4999, so the two lists share
    // no skill and all their ids exist among the nodes.
    for (int i = 0; i < 10; ++i) {
        topUsed.append(rowJson(i));
        recent.append(rowJson(4990 + i));
    }
    // Two years of months in order: m = 0 gives 2024-01, m = 13 gives 2025-02 with 213 minted, and
    // m = 23 ends at 2025-12.
    for (int m = 0; m < 24; ++m)
        growth.append(
            QJsonObject {{u"month"_s, u"20%1-%2"_s.arg(24 + m / 12).arg(1 + m % 12, 2, 10, QChar(u'0'))},
                {u"minted"_s, 200 + m}});
    for (int k = 0; k < 40; ++k)
        keywords.append(QJsonObject {{u"word"_s, u"theme %1"_s.arg(k)}, {u"count"_s, 40 - k}});
    for (int b = 0; b < 30; ++b)
        wikiLog.append(QJsonObject {{u"at"_s, u"2025-11-%1 03:00"_s.arg(1 + b)}, {u"patterns"_s, 400},
            {u"established"_s, 133}, {u"candidate"_s, 267}, {u"mintable"_s, 90}, {u"pages_written"_s, 12}});
    for (int i = 0; i < 200; ++i) {
        impact.append(QJsonObject {{u"at"_s, u"2025-12-01"_s}, {u"skill"_s, u"sk_%1"_s.arg(i)},
            {u"outcome"_s, u"accepted"_s}, {u"score"_s, u"0.82"_s},
            {u"note"_s, u"Cut the steps by half."_s}});
        pending.append(QJsonObject {{u"id"_s, u"cand_%1"_s.arg(i)}, {u"title"_s, u"Candidate %1"_s.arg(i)},
            {u"summary"_s, u"Seen a few times so far."_s}, {u"days"_s, i % 9},
            {u"first_seen"_s, u"2025-11-02"_s}});
    }
    // All four arms of the benchmark run below use this one object, so their figures are equal and
    // only the amount of data matters.
    const QJsonObject arm {{u"shelf_entries"_s, 5000}, {u"queries"_s, 120}, {u"recall_at_3"_s, 0.58},
        {u"mrr_at_3"_s, 0.47}, {u"dead_slot_rate"_s, 0.31}, {u"slots_filled"_s, 248},
        {u"mean_context_chars"_s, 2410.4}};
    const QJsonObject benchmarkRun {{u"ts"_s, u"2025-12-01 04:10"_s}, {u"baseline"_s, arm}, {u"gated"_s, arm},
        {u"mint_gated"_s, arm}, {u"wiki"_s, arm}, {u"patterns"_s, 400}, {u"embedded_queries"_s, 120}};
    const QJsonObject totals {{u"skills"_s, 5000}, {u"patterns"_s, 400}, {u"clusters"_s, 400}};
    const QJsonObject overview {{u"totals"_s, totals},
        {u"status"_s, QJsonArray {QJsonObject {{u"key"_s, u"established"_s}, {u"count"_s, 134}}}},
        {u"graph"_s, QJsonObject {{u"nodes"_s, nodes}}}, {u"patterns"_s, patterns}, {u"top_used"_s, topUsed},
        {u"recent"_s, recent}, {u"growth"_s, growth}, {u"keywords"_s, keywords},
        {u"benchmark"_s, benchmarkRun}, {u"wiki_log"_s, wikiLog}, {u"impact"_s, impact},
        {u"pending_rows"_s, pending}};
    return QJsonDocument(overview).toJson(QJsonDocument::Compact);
}

// What the dashboard's loader does with the reply body: parse and decode it whole.
void skillsOverviewDecode(benchmark::State &state)
{
    const QByteArray body = bigOverview();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeReply<SkillsOverview>(body));
    // Reports the size of the body beside the time, so that a change in the made-up data can be
    // told from a change in decoding speed.
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(skillsOverviewDecode)->Unit(benchmark::kMillisecond);

// The dashboard's sections built from that overview and laid out in a column 720 wide, as the
// page does when the reply arrives (the shelf's browser, which follows the shelf, aside).
void skillsDashboardFirstLayout(benchmark::State &state)
{
    // Decoded once, ahead of the loop, so the time below holds the widgets' work and no parsing.
    const SkillsOverview overview = decodeReply<SkillsOverview>(bigOverview());
    for (auto _ : state) {
        QWidget column;
        auto *stack = new QVBoxLayout(&column);
        // Skips a null section, so a builder that returns no widget leaves no gap and no null
        // reaches the layout.
        const auto add = [stack](QWidget *section) {
            if (section)
                stack->addWidget(section);
        };
        add(SkillsView::numbers(overview));
        add(SkillsSections::health(overview));
        add(SkillsSections::benchmark(overview));
        add(SkillsSections::maturity(overview));
        add(SkillsLists::mostUsed(overview, [](const QString &) {}));
        add(SkillsSections::pace(overview));
        add(SkillsLists::themes(overview));
        add(SkillsLists::builds(overview));
        add(SkillsLists::proposals(overview));
        add(SkillsLists::waiting(overview));
        // A layout without height-for-width answers -1, and then 4000 stands in so that the
        // sections still get room. The width is set in the same call, since the wrapped height
        // holds only for 720.
        column.resize(720, stack->heightForWidth(720) > 0 ? stack->heightForWidth(720) : 4000);
        // The column is never shown and no event loop runs here, so the layout has to be asked to
        // place the sections now. Nothing is painted. The column and its sections are destroyed at
        // the end of each round, inside the measured time.
        stack->activate();
        benchmark::DoNotOptimize(column.height());
    }
}
BENCHMARK(skillsDashboardFirstLayout)->Unit(benchmark::kMillisecond);

// Builds the page of `count` rows starting at index `from`. `total` is the size the page claims
// for the whole shelf and is independent of the rows it holds: pageOf(4000, 40, 5000) holds
// sk_4000 to sk_4039. A count of zero gives a page without rows.
Shelf::Page pageOf(int from, int count, qint64 total)
{
    Shelf::Page page;
    page.total = total;
    page.offset = from;
    for (int i = from; i < from + count; ++i)
        page.items.append(SkillRow::decode(Json(rowJson(i))));
    return page;
}

// A 40-row page arriving for a shelf of 4,000 rows while the list's model holds the rows shown
// (so the append copies the list once, as it does in the app).
void skillsShelfAppend(benchmark::State &state)
{
    const Shelf::Page held = pageOf(0, 4000, 5000);
    const Shelf::Page next = pageOf(4000, 40, 5000);
    Shelf shelf;
    for (auto _ : state) {
        // Going back to 4,000 rows is left out of the time. Without it each round would append to
        // the list the last one had grown, and the figure would depend on the number of rounds.
        state.PauseTiming();
        shelf.receive(held, false);
        const QList<SkillRow> shown = shelf.rows();
        state.ResumeTiming();
        benchmark::DoNotOptimize(shelf.receive(next, true));
        state.PauseTiming();
        // Checks both sides of the copy: the shelf must have grown to 4000 + 40 rows, while the
        // list taken before the append must still have its 4,000.
        if (shelf.rows().size() != 4040 || shown.size() != 4000)
            state.SkipWithError("the page did not join");
        state.ResumeTiming();
    }
}
BENCHMARK(skillsShelfAppend)->Unit(benchmark::kMicrosecond);

} // namespace
