/*
 * Measures what the agents board costs the main thread, from decoding a reload's reply to painting
 * the agents tab, the notes card and a long topic page. Each benchmark makes up its input before
 * its loop, times the work with a QElapsedTimer and hands that time on through SetIterationTime.
 * The vectors hold milliseconds while SetIterationTime takes seconds, hence the division by 1000
 * in each loop. Nothing here enters an event loop, so the widget benchmarks call processEvents
 * themselves to let layout, paint and replies happen.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/relative_time.h"
#include "net/project_cache.h"
#include "system/board/board_agents_tab.h"
#include "system/board/board_notes.h"
#include "system/board/forum_text.h"
#include "system/board/forum_topic_page.h"
#include "system/board/board_record.h"

using namespace Qt::StringLiterals;

namespace board_bench {

namespace {

// A board of 300 agents with 5 sub-agents each, 500 notes and 1,000 topics; `turn` moves the
// statuses and times on as a reload 5 s later would.
QByteArray bigBoard(int turn)
{
    static const QStringList titles {
        u"Move the customer database %1"_s, u"להכין את הדוח %1"_s, u"Сверить счета %1"_s};
    // The order matters to the index (i + s + turn) % 3: the next turn moves every sub-agent on by
    // one state, so sub-agent 1 of agent 3 goes from waiting at turn 0 to done at turn 1.
    static const QStringList states {u"working"_s, u"waiting"_s, u"done"_s};
    QJsonArray agents;
    for (int i = 0; i < 300; ++i) {
        QJsonArray subs;
        for (int s = 0; s < 5; ++s)
            subs.append(QJsonObject {{u"id"_s, u"s%1-%2"_s.arg(i).arg(s)}, {u"type"_s, u"explorer"_s},
                {u"description"_s, u"Read part %1 of the schema"_s.arg(s)},
                {u"model"_s, u"claude-opus-4-5-2025"_s}, {u"state"_s, states[(i + s + turn) % 3]},
                {u"doing"_s, u"Reading"_s}});
        // Ids and titles depend on i alone, so two turns describe the same agents. (i + turn) % 7
        // is 0 for agents 0, 7 and 14 at turn 0 and for 6, 13 and 20 at turn 1, so some agents
        // reach the wall and others leave it between the boards.
        agents.append(QJsonObject {{u"id"_s, u"task:%1"_s.arg(i)}, {u"kind"_s, u"lane"_s}, {u"task_id"_s, i},
            {u"title"_s, titles[i % 3].arg(i)}, {u"status"_s, (i + turn) % 7 ? u"running"_s : u"wall"_s},
            {u"live"_s, i % 3 != 0}, {u"elapsed_s"_s, 60.0 * i + 5 * turn}, {u"subagents"_s, subs}});
    }
    QJsonArray notes;
    // i % 300 keeps every sender among the board's agents: notes 300 to 499 come from agents 0 to
    // 199 again.
    for (int i = 0; i < 500; ++i)
        notes.append(QJsonObject {{u"id"_s, u"n%1"_s.arg(i)}, {u"ts"_s, 1766000000.0 + i},
            {u"from"_s, u"task:%1"_s.arg(i % 300)}, {u"to"_s, u"all"_s}, {u"kind"_s, u"note"_s},
            {u"text"_s, u"A note between agents number %1"_s.arg(i)}});
    QJsonArray topics;
    for (int i = 0; i < 1000; ++i)
        topics.append(QJsonObject {{u"id"_s, i}, {u"category"_s, u"qa"_s}, {u"title"_s, u"Topic %1"_s.arg(i)},
            {u"by"_s, u"task:%1"_s.arg(i)}, {u"created_at"_s, 1766000000.0 + i},
            {u"last_at"_s, 1766000500.0 + i}, {u"replies"_s, i % 9}, {u"votes"_s, i % 13},
            {u"voted"_s, i % 2 == 0}, {u"views"_s, i * 3}, {u"pinned"_s, i < 2},
            {u"excerpt"_s, u"An excerpt of the topic"_s}, {u"hot"_s, 1.5 * (i % 50)},
            {u"top"_s, double(i % 40)}});
    QJsonArray links;
    // The links form one chain from task:0 to task:20, so agents 1 to 19 have two links each and
    // those past 20 have none.
    for (int i = 0; i < 20; ++i)
        links.append(QJsonObject {{u"a"_s, u"task:%1"_s.arg(i)}, {u"b"_s, u"task:%1"_s.arg(i + 1)},
            {u"reasons"_s, QJsonArray {u"same table"_s}}});
    // The counts are written by hand to match the loops above: i % 3 leaves 200 of 300 agents
    // live, and a third of the 1,500 sub-agents, 500, is working at any turn. A change to the
    // loops needs a change here.
    const QJsonObject body {{u"at"_s, 1766000000.0 + turn}, {u"agents"_s, agents}, {u"notes"_s, notes},
        {u"links"_s, links},
        {u"counts"_s,
            QJsonObject {{u"working"_s, 200}, {u"subagents_working"_s, 500}, {u"notes_today"_s, 500}}},
        {u"kinds"_s, QJsonArray {u"note"_s, u"question"_s}}, {u"topics"_s, topics},
        {u"categories"_s, QJsonArray {u"general"_s, u"qa"_s}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void BM_BoardDecode(benchmark::State &state)
{
    const QByteArray body = bigBoard(0);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const AgentsBoardData board = decodeReply<AgentsBoardData>(body);
        benchmark::DoNotOptimize(board);
        // Read while the board is still alive, so freeing it is not part of the figure.
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    state.counters["median_ms"] = median(times);
    std::cout << "Board reply of " << body.size() / 1024 << " KB (300 agents x 5 sub-agents, 500 notes, "
              << "1,000 topics) decoded in a median of " << median(times) << " ms" << std::endl;
}
// UseManualTime makes the library report the values given to SetIterationTime, and Iterations
// fixes the number of rounds instead of letting the library choose it.
BENCHMARK(BM_BoardDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// The agents tab given the next reload's board: its cards kept, their contents changed.
void BM_BoardAgentsTabReload(benchmark::State &state)
{
    // Both boards are decoded before the loop, so only the tab's own work is timed.
    const AgentsBoardData first = decodeReply<AgentsBoardData>(bigBoard(0));
    const AgentsBoardData second = decodeReply<AgentsBoardData>(bigBoard(1));
    // As on the page: the tab scrolls inside a window of 760 by 1200, and what lies outside the
    // view is laid out but not painted.
    QScrollArea frame;
    frame.setWidgetResizable(true);
    frame.resize(760, 1200);
    auto *tabWidget = new AgentsTab;
    AgentsTab &tab = *tabWidget;
    // The scroll area takes ownership of the tab here and deletes it with itself; the reference
    // above stays good as long as the frame lives.
    frame.setWidget(tabWidget);
    tab.setBoard(first);
    frame.show();
    // The first layout and paint happen here, before any clock runs, so the loop sees reloads
    // only.
    QApplication::processEvents();
    std::vector<double> times;
    std::vector<double> given;
    std::vector<double> longest;
    int turn = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The first round has turn 1 and gives the second board after the first one set above;
        // from then on they alternate, so no round hands the tab the board it already has.
        tab.setBoard(++turn % 2 ? second : first);
        given.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The relayout and paint of what changed: each layout hands its request on to the one
        // around it through the event queue, so a few passes run until nothing is left.
        double slowest = given.back();
        // Each pass has its own clock, and the outer one covers them all. With 6 ms in setBoard,
        // passes of 9 and 2 ms and the rest near zero, the round counts about 17 ms and its
        // longest turn 9 ms.
        for (int pass = 0; pass < 8; ++pass) {
            QElapsedTimer one;
            one.start();
            QApplication::processEvents();
            slowest = std::max(slowest, double(one.nsecsElapsed()) / 1e6);
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        longest.push_back(slowest);
        state.SetIterationTime(times.back() / 1000);
    }
    state.counters["median_ms"] = median(times);
    state.counters["longest_turn_ms"] = median(longest);
    std::cout << "Agents tab rebuilt from a reload of 300 agents in a median of " << median(times)
              << " ms on the main thread until settled (target under 16 ms), of which giving the cards "
              << "their agents " << median(given) << " ms; longest turn " << median(longest) << " ms"
              << std::endl;
}
BENCHMARK(BM_BoardAgentsTabReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// Makes `count` notes numbered from `first`, 30 s apart. A note follows from its number alone, so
// overlapping lists agree where they overlap: 10,000 notes from 0 and from 1 share n1 to n9999.
// Every fourth note goes to task:12, the others to all.
QList<BoardNote> manyNotes(int count, int first)
{
    QList<BoardNote> notes;
    notes.reserve(count);
    for (int i = first; i < first + count; ++i)
        notes.append({u"n%1"_s.arg(i), 1766000000.0 + i * 30, u"task:%1/explorer"_s.arg(i % 300),
            i % 4 ? u"all"_s : u"task:12"_s, u"question"_s, u"A note between agents number %1"_s.arg(i)});
    return notes;
}

// The notes card given 10,000 notes on a reload that brought one more: `shown` keeps the last 30
// and the card's 30 rows are kept by id, the oldest dropped and the newest added.
void BM_BoardNotesReload(benchmark::State &state)
{
    const QList<BoardNote> first = manyNotes(10000, 0);
    const QList<BoardNote> second = manyNotes(10000, 1);
    NotesCard card(std::nullopt, {});
    card.resize(700, 1400);
    card.setBoard(first, {}, {u"note"_s});
    card.show();
    QApplication::processEvents();
    std::vector<double> times;
    int turn = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Odd rounds drop n0 and bring n10000, even rounds turn that back, so each round changes
        // one note at either end of the list.
        card.setBoard(++turn % 2 ? second : first, {}, {u"note"_s});
        QApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    // These 50 calls run after the benchmark's loop, so they reach the printed line only and not
    // the reported iteration time.
    std::vector<double> filter;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(BoardNotes::shown(first, u"task:12"_s));
        filter.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(times);
    std::cout << "Notes card of 10,000 notes (30 rows) rebuilt on a reload in a median of " << median(times)
              << " ms (target under 16 ms); shown() for one agent's detail in " << median(filter) << " ms"
              << std::endl;
}
BENCHMARK(BM_BoardNotesReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

void BM_BoardRelativePhrase(benchmark::State &state)
{
    const double now = 1766100000;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The ages run from 0 to 29 * 4000 = 116,000 s, a little over 32 hours. The locale is
        // built again for each phrase and counts in the time.
        for (int i = 0; i < 30; ++i)
            benchmark::DoNotOptimize(RelativeTime::phrase(now - i * 4000.0, now, QLocale(u"he_IL"_s)));
        // Divided by the 30 phrases, so both the median and the reported iteration time are for
        // one row.
        times.push_back(double(clock.nsecsElapsed()) / 1e6 / 30);
        state.SetIterationTime(times.back() / 1000);
    }
    std::cout << "Relative phrase per row: a median of " << median(times) * 1000 << " us" << std::endl;
}
BENCHMARK(BM_BoardRelativePhrase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

QList<BoardTopic> manyTopics(int count)
{
    static const QStringList categories {u"general"_s, u"qa"_s, u"design"_s, u"development"_s, u"sales"_s};
    QList<BoardTopic> topics;
    topics.reserve(count);
    for (int i = 0; i < count; ++i) {
        BoardTopic topic;
        topic.id = i;
        topic.category = categories[i % categories.size()];
        topic.title = u"Topic %1"_s.arg(i);
        // Topics 0, 97, 194 and so on are pinned, 52 of 5,000; as 97 is no multiple of 5, they
        // spread over all five categories.
        topic.pinned = i % 97 == 0;
        // The sort keys repeat, hot every 50 topics, top every 40 and the creation time every 300,
        // so each order meets many equal keys.
        topic.hot = double(i % 50);
        topic.top = double(i % 40);
        topic.createdAt = 1766000000.0 + (i % 300);
        topics.append(topic);
    }
    return topics;
}

// The forum's order over 5,000 topics, as every redraw computes it.
void BM_ForumShown(benchmark::State &state)
{
    const QList<BoardTopic> topics = manyTopics(5000);
    std::vector<double> worst;
    for (auto _ : state) {
        double slowest = 0;
        for (const QString &sort : {u"hot"_s, u"new"_s, u"top"_s}) {
            for (const QString &category : {QString(), u"qa"_s, u"design"_s}) {
                QElapsedTimer clock;
                clock.start();
                benchmark::DoNotOptimize(Forum::shown(topics, category, sort));
                // A round counts as its slowest single call out of nine, not as their sum, because
                // the target is for one redraw.
                slowest = std::max(slowest, double(clock.nsecsElapsed()) / 1e6);
            }
        }
        worst.push_back(slowest);
        state.SetIterationTime(slowest / 1000);
    }
    std::cout << "Forum order of 5,000 topics: the slowest of three orders x three filters took a median of "
              << median(worst) << " ms (target under 5 ms)" << std::endl;
}
BENCHMARK(BM_ForumShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// A topic page of 5,000 posts, from the sheet's creation to its first paint with the posts.
void BM_TopicPageFirstPaint(benchmark::State &state)
{
    BenchService service;
    QJsonArray posts;
    for (int i = 0; i < 5000; ++i)
        posts.append(QJsonObject {{u"id"_s, u"p%1"_s.arg(i)}, {u"ts"_s, 1766000000.0 + i},
            {u"from"_s, u"task:%1"_s.arg(i % 40)},
            {u"text"_s, u"A reply of the thread, number %1, with a few words"_s.arg(i)}});
    // The id 9 has to agree in three places: here, in the path the reply is set for and in the
    // page created below.
    const QJsonObject topic {{u"id"_s, 9}, {u"category"_s, u"qa"_s}, {u"title"_s, u"A long thread"_s},
        {u"by"_s, u"owner"_s}, {u"created_at"_s, 1766000000}, {u"last_at"_s, 1766005000},
        {u"replies"_s, 4999}, {u"votes"_s, 3}, {u"voted"_s, false}, {u"views"_s, 9000}, {u"pinned"_s, false},
        {u"excerpt"_s, u"x"_s}, {u"hot"_s, 1}, {u"top"_s, 1}};
    const QByteArray body = QJsonDocument(QJsonObject {{u"topic"_s, topic}, {u"posts"_s, posts}})
                                .toJson(QJsonDocument::Compact);
    service.with([&body](Standin &standin) { standin.setPage(TopicPage::path(9), body); });
    std::vector<double> times;
    for (auto _ : state) {
        // Cleared before the clock starts, so no round begins with what an earlier one left in the
        // cache.
        ProjectCache::clear();
        QElapsedTimer clock;
        clock.start();
        TopicPage page(9, {});
        page.resize(600, 900);
        page.show();
        // Waits for the reply to become a thread. Each call handles events for about 5 ms before
        // the condition is looked at again, and the wait gives up after 20 s.
        while (!page.thread() && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Runs the layout and paint still queued once the thread is there, with the clock still
        // going.
        QApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    std::cout << "Topic page of 5,000 posts to its first paint: a median of " << median(times) << " ms"
              << std::endl;
}
BENCHMARK(BM_TopicPageFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(3));

} // namespace

} // namespace board_bench
