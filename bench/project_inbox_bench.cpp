#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <atomic>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/defaults.h"
#include "app/session.h"
#include "work/projects/project_inbox.h"
#include "bench/bench_service.h"
#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace project_inbox_bench {

namespace {

constexpr int projectCount = 500;

// 500 active projects, each with a last message; `shift` moves every message number, so two
// shifts give two pages that differ in every project. Numbers repeat in pairs, so the sort
// meets ties.
QByteArray inboxPage(int shift)
{
    QJsonArray projects;
    for (int i = 1; i <= projectCount; ++i) {
        projects.append(QJsonObject {{u"id"_s, i}, {u"workspace_id"_s, 1 + i % 2},
            {u"title"_s, u"Kitchen renovation %1 — שיפוץ מטבח"_s.arg(i)}, {u"status"_s, u"active"_s},
            {u"summary"_s, u"New cabinets, worktop and lights before the holidays"_s},
            {u"last_message"_s,
                QJsonObject {{u"seq"_s, 10 + (i * 37) % 250 + shift},
                    {u"text"_s, u"**The quote** arrived; shall I book the fitter for Tuesday?"_s},
                    {u"created_at"_s, 1765000100.5}}}});
    }
    return QJsonDocument(
        QJsonObject {{u"projects"_s, projects}, {u"archived"_s, QJsonArray {}},
            {u"workspaces"_s, QJsonArray {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Home"_s}}}},
            {u"invites"_s, QJsonArray {}}})
        .toJson(QJsonDocument::Compact);
}

// Half the projects read up to their message, a quarter read up to an older one.
QVariantMap someMarks()
{
    QVariantMap marks;
    for (int i = 1; i <= projectCount; ++i) {
        if (i % 2 == 0)
            marks.insert(QString::number(i), 10 + (i * 37) % 250);
        else if (i % 4 == 1)
            marks.insert(QString::number(i), 5);
    }
    return marks;
}

// The inbox signed in as "demo" against the bench's stand-in, its marks stored.
struct InboxBench
{
    QTemporaryDir data;
    BenchService service;

    InboxBench()
    {
        AppPaths::setDataForTesting(data.path());
        Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
        Defaults::set(ProjectInbox::key(u"demo"_s), someMarks());
        ProjectInbox::shared().resetForTesting();
        bool in = false;
        QCoro::connect(
            Session::shared().signIn(u"demo"_s, u"demo-pass"_s), &ProjectInbox::shared(), [&] { in = true; });
        waitFor([&] { return in; });
    }
    ~InboxBench()
    {
        ProjectInbox::shared().resetForTesting();
        Session::resetForTesting();
        Defaults::useFileForTesting({});
    }

    bool refresh()
    {
        auto result = std::make_shared<std::optional<bool>>();
        QCoro::connect(
            ProjectInbox::shared().refresh(), &ProjectInbox::shared(), [result](bool ok) { *result = ok; });
        waitFor([&] { return result->has_value(); });
        return result->value_or(false);
    }
};

// The unread list worked out from 500 projects and their marks, as the messages page asks for it.
void BM_InboxUnreadProjectsOf500(benchmark::State &state)
{
    InboxBench bench;
    const QByteArray page = inboxPage(0);
    bench.service.with([page](Standin &standin) { standin.setPage(u"webapi/projects"_s, page); });
    if (!bench.refresh() || ProjectInbox::shared().projects().size() != projectCount) {
        state.SkipWithError("the page did not arrive");
        return;
    }
    qsizetype unread = 0;
    for (auto _ : state) {
        const QList<ProjectRow> rows = ProjectInbox::shared().unreadProjects();
        unread = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["unread"] = double(unread);
    std::cout << "unreadProjects over " << projectCount << " projects: " << unread << " unread\n";
}
BENCHMARK(BM_InboxUnreadProjectsOf500)->Unit(benchmark::kMicrosecond);

// The sidebar badge's count alone, as it recounts at every change of the inbox.
void BM_InboxUnreadCountOf500(benchmark::State &state)
{
    InboxBench bench;
    const QByteArray page = inboxPage(0);
    bench.service.with([page](Standin &standin) { standin.setPage(u"webapi/projects"_s, page); });
    if (!bench.refresh()) {
        state.SkipWithError("the page did not arrive");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        count = ProjectInbox::shared().unreadCount();
        benchmark::DoNotOptimize(count);
    }
    state.counters["unread"] = count;
}
BENCHMARK(BM_InboxUnreadCountOf500)->Unit(benchmark::kMicrosecond);

// One watch round: a refresh that brings a changed 500-project page (fetch, decode, take in)
// and the badge recounting on the inbox's change, from start to the new count.
void BM_InboxRefreshToBadgeOf500(benchmark::State &state)
{
    InboxBench bench;
    const QByteArray first = inboxPage(0);
    const QByteArray second = inboxPage(3);
    auto served = std::make_shared<std::atomic<int>>(0);
    bench.service.with([first, second, served](Standin &standin) {
        standin.route(u"webapi/projects"_s, [first, second, served](const Standin::Seen &seen) {
            return standin::Reply::page(
                served->fetch_add(1) % 2 == 0 ? first : second, seen.header("X-QV-Have"));
        });
    });
    int badge = 0;
    int recounts = 0;
    QObject::connect(&ProjectInbox::shared(), &ProjectInbox::changed, &ProjectInbox::shared(), [&] {
        badge = ProjectInbox::shared().unreadCount();
        ++recounts;
    });
    bool ok = true;
    for (auto _ : state)
        ok = bench.refresh() && ok;
    QObject::disconnect(&ProjectInbox::shared(), &ProjectInbox::changed, nullptr, nullptr);
    if (!ok)
        state.SkipWithError("a refresh failed");
    state.counters["badge"] = badge;
    state.counters["recounts"] = recounts;
    std::cout << "refresh of " << projectCount << " projects to the badge: badge " << badge << ", "
              << recounts << " recounts\n";
}
BENCHMARK(BM_InboxRefreshToBadgeOf500)->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace

} // namespace project_inbox_bench
