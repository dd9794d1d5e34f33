/*
 * Times the admin console's heavier work: decoding a usage reply, the first full frame, merging
 * older messages, and redrawing two sections and the gauges. Each benchmark passes its own reading
 * to the library through SetIterationTime, which takes seconds, and keeps the same reading in
 * milliseconds in `times`, sorted before the summary is printed. The first-frame and merge
 * benchmarks work on BenchData with a demo sign-in and skip without one; the others use generated
 * values, fed to the decoder or to local Feed objects.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "kit/motion.h"
#include "system/admin/admin_view.h"
#include "system/admin/plan_usage_section.h"
#include "system/admin/usage_meter.h"
#include "system/admin/workspace_member_view.h"
#include "system/admin/workspaces_section.h"

using namespace Qt::StringLiterals;

namespace admin_bench {

namespace {

// A usage page of 50 accounts and 500 people, seven days each.
QByteArray usagePage()
{
    QJsonArray accounts;
    for (int a = 0; a < 50; ++a) {
        QJsonArray shares;
        // Ten shares of 10 percent fill each account. The scopes run on from account to account:
        // account 0 holds u0 to u9 and account 49 holds u490 to u499, so each of the 500 people
        // has one share.
        for (int s = 0; s < 10; ++s)
            shares.append(QJsonObject {{u"scope"_s, u"u%1"_s.arg(a * 10 + s)},
                {u"username"_s, u"person %1"_s.arg(s)}, {u"share_percent"_s, 10.0}});
        accounts.append(
            QJsonObject {{u"id"_s, u"acc%1"_s.arg(a)}, {u"engine"_s, a % 2 ? u"codex"_s : u"claude"_s},
                {u"label"_s, u"Account %1"_s.arg(a)}, {u"plan"_s, u"max"_s},
                {u"weekly"_s,
                    QJsonObject {{u"used_percent"_s, a * 1.5}, {u"resets_at"_s, u"2026-12-22T00:00:00Z"_s}}},
                {u"week_cost_usd"_s, a * 3.1}, {u"week_tokens"_s, a * 100000}, {u"users"_s, shares}});
    }
    QJsonArray users;
    for (int u = 0; u < 500; ++u) {
        QJsonArray daily;
        // The seven days are the 13th to the 19th. Message counts vary by person through u % 9,
        // while the other figures depend on the day alone, with zero runs, tokens and cost on the
        // first.
        for (int d = 0; d < 7; ++d)
            daily.append(QJsonObject {{u"day"_s, u"2026-12-%1"_s.arg(13 + d)}, {u"messages"_s, d + u % 9},
                {u"runs"_s, d}, {u"tokens"_s, 4000 * d}, {u"cost_usd"_s, 0.3 * d},
                {u"quota_percent"_s, 1.5 * d}});
        // One tally serves as both today and the week for everybody, since the size of the page
        // matters here and not whether its sums agree.
        const QJsonObject tally {
            {u"messages"_s, 9}, {u"runs"_s, 3}, {u"tokens"_s, 40000}, {u"cost_usd"_s, 1.2}};
        users.append(QJsonObject {{u"scope"_s, u"u%1"_s.arg(u)}, {u"username"_s, u"person %1"_s.arg(u)},
            {u"kind"_s, u"swe"_s}, {u"workspace"_s, u"Main"_s}, {u"last_active"_s, 1.766e9},
            {u"accounts"_s,
                QJsonArray {QJsonObject {{u"id"_s, u"acc%1"_s.arg(u % 50)}, {u"engine"_s, u"claude"_s}}}},
            {u"today"_s, tally}, {u"week"_s, tally}, {u"daily"_s, daily},
            {u"quota_by_account"_s,
                QJsonArray {QJsonObject {{u"id"_s, u"acc%1"_s.arg(u % 50)}, {u"percent"_s, 2.0}}}}});
    }
    return QJsonDocument(QJsonObject {{u"accounts"_s, accounts}, {u"users"_s, users}})
        .toJson(QJsonDocument::Compact);
}

void BM_AdminUsageDecode(benchmark::State &state)
{
    const QByteArray body = usagePage();
    std::vector<double> times;
    for (auto _ : state) {
        // A fresh clock for each iteration, read before `page` goes out of scope, so freeing the
        // decoded page is not in the figure.
        QElapsedTimer clock;
        clock.start();
        const PlanUsageFeed page = decodeReply<PlanUsageFeed>(body);
        benchmark::DoNotOptimize(page);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    // Sorting is what makes front() the best time and back() the worst in the line printed below.
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    std::cout << "Admin usage page of 50 accounts and 500 people (" << body.size() / 1024 << " KB): median "
              << median(times) << " ms to decode (best " << times.front() << ", worst " << times.back()
              << ")\n";
}
BENCHMARK(BM_AdminUsageDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// The console's first full frame when its three pages are already cached (the metrics come from
// the local stand-in, as they are never cached).
void BM_AdminFirstFrame(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // The frame counts as full only when all three feeds hold a value and the metrics have
    // arrived; with fewer conditions the timing would stop at a half-filled console.
    const auto full = [](const AdminView *page) {
        return page->feed().value() && page->spaces().value() && page->usage().value()
            && !page->metrics().isEmpty();
    };
    {
        // An untimed first showing fills the caches. The inner scope destroys this window, and the
        // page it took over in setWidget, before the timed ones are made.
        QScrollArea warm;
        auto *page = new AdminView;
        warm.setWidget(page);
        warm.show();
        if (!waitFor([&] { return full(page); }, 10000)) {
            state.SkipWithError("the console did not load");
            return;
        }
    }
    std::vector<double> times;
    FirstShowing last;
    for (auto _ : state) {
        QScrollArea window;
        // A new page for each iteration, owned by the scroll area from setWidget on, so both are
        // gone before the next one starts and no drawn state carries over.
        auto *page = new AdminView;
        window.setWidget(page);
        window.setWidgetResizable(true);
        window.resize(720, 1000);
        last = timeFirstShowing(window, [&] { return full(page); });
        if (!last.loaded) {
            state.SkipWithError("the console did not load");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        times.push_back(last.shown);
        state.SetIterationTime(last.shown / 1000);
    }
    // After a failed load there may be no times at all, so this returns before the median is taken
    // from them.
    if (!last.loaded)
        return;
    std::sort(times.begin(), times.end());
    state.counters["shown_ms"] = median(times);
    std::cout << "Admin console first full frame from cached pages: median " << median(times)
              << " ms (target under 100 ms; paint " << last.paint << " ms, longest main-thread turn "
              << last.stall << " ms)\n";
}
BENCHMARK(BM_AdminFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// Builds `count` messages that end just under `below`, oldest first. With below = 1,000,000 and
// count = 50 the numbers run from 999,950 to 999,999, so calling it again with below lowered by
// count joins on without a gap or an overlap.
WorkspaceTranscript olderPage(qint64 below, int count)
{
    WorkspaceTranscript out;
    out.hasMore = true;
    for (int i = count; i > 0; --i) {
        WorkspaceTranscript::Message message;
        message.seq = below - i;
        // Odd i is the user and i ends at 1, so with an even count a page opens with the assistant
        // and closes with the user, and the roles keep alternating across page borders.
        message.role = i % 2 ? u"user"_s : u"assistant"_s;
        message.text = u"Message %1 with **a little** markup and a line\nthat wraps on a narrow page."_s.arg(
            below - i);
        // Messages lie a minute apart. The times depend on i and not on `below`, so each page
        // covers the same stretch; the sequence number is what places a message.
        message.createdAt = 1.766e9 - i * 60;
        // Every seventh message is marked other: 7 of the 50 in a page.
        message.focus = i % 7 ? u"work"_s : u"other"_s;
        out.messages.append(message);
    }
    return out;
}

// One earlier page of 50 taken in over 5,000 shown messages, the reader kept on the message that
// was at the top, up to the next painted frame.
void BM_AdminEarlierMerge(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    WorkspaceMemberView view(u"bench-nobody"_s, u"Bench"_s);
    view.resize(640, 900);
    view.show();
    // Lets the view's own load finish before messages are merged by hand, so that a late reply
    // does not land among them.
    waitFor([&] { return view.feed() && view.feed()->value() && !view.feed()->loading(); }, 5000);
    qint64 below = 1'000'000;
    // 100 pages of 50 make the 5,000 messages. `below` ends at 995,000, the lowest number merged
    // so far.
    for (int p = 0; p < 100; ++p) {
        view.merge(olderPage(below, 50), below);
        below -= 50;
    }
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        // Read again each time, because the last merge put older messages on top: 995,000 first,
        // then 994,950. The list therefore grows by 50 an iteration, and the count printed at the
        // end is the grown one.
        const qint64 anchor = view.rows().first().seq;
        QElapsedTimer clock;
        clock.start();
        // The page is built as an argument after the clock has started, so making its 50 messages
        // is part of the time.
        view.merge(olderPage(anchor, 50), anchor);
        // repaint() paints before it returns, where update() would only ask for a later paint that
        // the clock would miss.
        view.repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        // Events left over from the merge are handled off the clock, so they do not slow the next
        // iteration's reading.
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    std::cout << "Admin member page: an earlier page of 50 into " << view.rows().size()
              << " shown messages with the anchor kept: median " << median(times)
              << " ms (target under 16 ms; best " << times.front() << ", worst " << times.back() << ")\n";
}
BENCHMARK(BM_AdminEarlierMerge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// Makes a feed value with five workspaces of 100 members. `round` goes into each member's message
// count and nowhere else, so two rounds differ in all 500 rows while their shape stays the same.
std::shared_ptr<const WorkspacesFeed> manyMembers(int round)
{
    auto out = std::make_shared<WorkspacesFeed>();
    for (int w = 0; w < 5; ++w) {
        WorkspacesFeed::Space space;
        space.id = u"ws%1"_s.arg(w);
        space.name = u"Workspace %1"_s.arg(w);
        space.host = u"ws%1.example"_s.arg(w);
        space.model = u"claude-opus-4-5-20251101"_s;
        space.subagentModel = u"claude-sonnet"_s;
        WorkspacesFeed::Subagents subagents;
        subagents.since = 1.76e9;
        // The member map has to exist before the inner loop inserts into it through the arrow.
        subagents.members.emplace();
        for (int m = 0; m < 100; ++m) {
            WorkspacesFeed::Member member;
            // Names number on across workspaces, 0 to 499, so none repeats. The same name is the
            // key of the member's saving below, which ties the two together.
            member.username = u"person %1"_s.arg(w * 100 + m);
            member.accountScope = u"u%1"_s.arg(w * 100 + m);
            member.messages = m + round;
            member.lastActive = 1.766e9 - m * 600;
            member.usage7d.inputTokens = 9000 * m;
            member.usage7d.costUsd = 0.12 * m;
            member.focus.judged = m;
            // m % 3 is never above m, so the messages off the focus stay within those judged.
            member.focus.other = m % 3;
            space.members.append(member);
            WorkspacesFeed::MemberSaving saving;
            saving.all.savedUsd = m * 0.7;
            subagents.members->insert(member.username, saving);
        }
        space.subagents = subagents;
        out->workspaces.append(space);
    }
    return out;
}

// The workspaces section drawn again after a reload, with 500 members in five workspaces.
void BM_AdminWorkspacesRebuild(benchmark::State &state)
{
    // Declared before the window, so the window and the section in it are destroyed first and the
    // section does not outlive its feed.
    Feed<WorkspacesFeed> spaces(u"bench/workspaces"_s, 0);
    QScrollArea window;
    auto *section = new WorkspacesSection(spaces);
    window.setWidget(section);
    window.setWidgetResizable(true);
    window.resize(720, 1000);
    window.show();
    // Round 0 is drawn off the clock, so each timed round replaces rows that are already there.
    spaces.adopt(manyMembers(0));
    QCoreApplication::processEvents();
    std::vector<double> times;
    int round = 1;
    for (auto _ : state) {
        // Built before the clock starts, so filling 500 members is not counted as drawing.
        const auto value = manyMembers(round++);
        QElapsedTimer clock;
        clock.start();
        spaces.adopt(value);
        // The steps a running event loop would take later are forced here in order: widgets given
        // to deleteLater go first, then the layout is worked out for those that remain, then the
        // window paints. Without them the rebuild's cost would partly fall outside the clock.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    std::cout << "Admin workspaces section rebuilt with 500 members: median " << median(times) << " ms (best "
              << times.front() << ", worst " << times.back() << ")\n";
}
BENCHMARK(BM_AdminWorkspacesRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// The usage section drawn again after a refresh that brought a changed page of 50 accounts and
// 500 people, up to the next painted frame.
void BM_AdminUsageRebuild(benchmark::State &state)
{
    const QByteArray body = usagePage();
    Feed<PlanUsageFeed> feed(u"bench/usage"_s, 0);
    QScrollArea window;
    auto *section = new PlanUsageSection(feed);
    window.setWidget(section);
    window.setWidgetResizable(true);
    window.resize(720, 1000);
    window.show();
    // The first value is adopted and laid out untimed; the loop then measures replacing a drawn
    // section, not filling an empty one.
    feed.adopt(std::make_shared<const PlanUsageFeed>(decodeReply<PlanUsageFeed>(body)));
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (auto _ : state) {
        // Decoding has its own benchmark, so it is kept ahead of the clock. Each iteration adopts
        // a new object, even though the bytes are the same.
        auto page = std::make_shared<const PlanUsageFeed>(decodeReply<PlanUsageFeed>(body));
        QElapsedTimer clock;
        clock.start();
        feed.adopt(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    std::cout << "Admin usage section rebuilt after a refresh, 50 accounts and 500 people: median "
              << median(times) << " ms (target under 16 ms; best " << times.front() << ", worst "
              << times.back() << ")\n";
}
BENCHMARK(BM_AdminUsageRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// One frame of the gauges' grow-in with 50 account cards on screen: every gauge steps and the
// window repaints.
void BM_AdminGaugeFrame(benchmark::State &state)
{
    // The benchmark needs the grow-in to run, so reduced motion is switched off before any gauge
    // is made.
    Motion::setReduced(false);
    QJsonArray accounts;
    // Usage rises by 1.9 a card, from 0 to 93.1 percent, so the gauges grow to different lengths
    // and none reaches the full mark.
    for (int a = 0; a < 50; ++a)
        accounts.append(QJsonObject {{u"id"_s, u"acc%1"_s.arg(a)}, {u"engine"_s, u"claude"_s},
            {u"weekly"_s, QJsonObject {{u"used_percent"_s, a * 1.9}}}});
    const QByteArray body
        = QJsonDocument(QJsonObject {{u"accounts"_s, accounts}}).toJson(QJsonDocument::Compact);
    std::vector<double> times;
    for (auto _ : state) {
        // The feed and window are made anew in each iteration, since a gauge that has already
        // grown would have no grow-in left to paint.
        Feed<PlanUsageFeed> feed(u"bench/gauges"_s, 0);
        feed.adopt(std::make_shared<const PlanUsageFeed>(decodeReply<PlanUsageFeed>(body)));
        QWidget window;
        auto *section = new PlanUsageSection(feed, &window);
        // The window has no layout, so the section is sized by hand. Both get the section's full
        // height, and with no scroll area to cut it off the repaint covers all 50 cards.
        section->resize(720, section->sizeHint().height());
        window.resize(720, section->sizeHint().height());
        window.show();
        const QList<UsageMeter *> meters = section->findChildren<UsageMeter *>();
        // Waits until the last gauge has begun to move. The empty check comes first because last()
        // must not be called on an empty list.
        waitFor([&] { return !meters.isEmpty() && meters.last()->progress() > 0; }, 1000);
        // A frame in the middle of the grow-in: every gauge part filled, all painted at once.
        QElapsedTimer clock;
        clock.start();
        window.repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    std::cout << "Admin usage gauges' grow-in, one frame with 50 cards: median " << median(times)
              << " ms (best " << times.front() << ", worst " << times.back() << ")\n";
}
BENCHMARK(BM_AdminGaugeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace admin_bench
