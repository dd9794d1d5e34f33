#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

#include "bench/bench_service.h"
#include "tests/support/large_reply.h"
#include "core/lang.h"
#include "net/feed.h"
#include "net/project_cache.h"
#include "system/admin/admin_view.h"
#include "system/alerts/alerts_view.h"
#include "system/board/board_view.h"
#include "center/center_view.h"
#include "system/marketing/platforms_view.h"
#include "watcher/cyber_watcher_view.h"

using namespace Qt::StringLiterals;

namespace large_reply_bench {

namespace {

using large_reply::grown;
using large_reply::Shape;

QByteArray demoReply(const QString &path)
{
    QByteArray body;
    bool done = false;
    QObject anchor;
    QCoro::connect(API::fetch(path), &anchor, [&](QByteArray bytes) {
        body = std::move(bytes);
        done = true;
    });
    waitFor([&] { return done; }, 10000);
    return body;
}

struct PageKind
{
    const char *name;
    QString path;
    std::function<QWidget *()> make;
    std::function<const FeedBase &(QWidget *)> feed;
};

QList<PageKind> kinds()
{
    return {
        {"Center", OverviewView::insightsPath(), [] { return new OverviewView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<OverviewView *>(page)->feed(); }},
        {"Admin", u"webapi/admin/overview"_s, [] { return new AdminView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AdminView *>(page)->feed(); }},
        {"AdminWorkspaces", u"webapi/admin/workspaces"_s, [] { return new AdminView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AdminView *>(page)->spaces(); }},
        {"Board", u"webapi/agents-board"_s, [] { return new AgentsBoardView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AgentsBoardView *>(page)->feed(); }},
        {"Watcher", u"webapi/cyber-watcher"_s, [] { return new CyberWatcherView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<CyberWatcherView *>(page)->feed(); }},
        {"Marketing", u"webapi/marketing/platforms"_s, [] { return new PlatformsView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<PlatformsView *>(page)->feed(); }},
        {"Alerts", u"webapi/alerts"_s, [] { return new AlertsView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AlertsView *>(page)->feed(); }},
    };
}

double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest stretch of main-thread processor time between two turns of the event loop: a
// crowded machine that keeps the process from a core adds nothing to it, unlike StallWatch.
class CpuStallWatch
{
public:
    CpuStallWatch()
    {
        QObject::connect(&m_heart, &QTimer::timeout, &m_heart, [this] {
            const double now = threadMs();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_heart.start(1);
    }
    double longest() const { return std::max(m_longest, threadMs() - m_last); }

private:
    QTimer m_heart;
    double m_last = threadMs();
    double m_longest = 0;
};

struct Showing
{
    double afterReply = -1; // ms from the reply's page in the feed to the first paint
    double stall = 0; // the longest main-thread turn meanwhile
    double cpuStall = 0; // the same in main-thread processor time
    double cpu = 0; // main-thread processor ms from show() to the first paint
    bool shown = false;
};

Showing showOnce(const PageKind &kind)
{
    Showing out;
    std::unique_ptr<QWidget> page(kind.make());
    page->resize(900, 1200);
    const FeedBase &feed = kind.feed(page.get());
    QElapsedTimer sinceReply;
    bool had = feed.erased() != nullptr;
    if (had)
        sinceReply.start();
    QObject::connect(&feed, &FeedBase::changed, page.get(), [&] {
        if (!had && feed.erased()) {
            had = true;
            sinceReply.start();
        }
    });
    const double cpuFrom = threadMs();
    const StallWatch stalls;
    const CpuStallWatch cpuStalls;
    page->show();
    out.shown = waitFor([&] { return had && !feed.loading(); }, 600000);
    QCoreApplication::processEvents();
    const QPixmap painted = page->grab();
    (void)painted;
    out.afterReply = sinceReply.isValid() ? double(sinceReply.nsecsElapsed()) / 1e6 : -1;
    out.cpu = threadMs() - cpuFrom;
    out.stall = double(stalls.longest());
    out.cpuStall = cpuStalls.longest();
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

// A page fed one large reply: the first showing with a clean cache, then one after a restart
// (the memo gone, the reply's copy still on disk, as the page left it).
void BM_LargeReply(benchmark::State &state, const PageKind &kind, qint64 bytes, Shape shape)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QByteArray demo = demoReply(kind.path);
    if (demo.isEmpty()) {
        state.SkipWithError("no demo reply");
        return;
    }
    QString grew;
    const QByteArray body = grown(demo, bytes, shape, &grew);
    bench.service->with([&](Standin &standin) { standin.setPage(kind.path, body); });
    for (auto _ : state) {
        ProjectCache::clear();
        const Showing cold = showOnce(kind);
        ProjectCache::waitForWritesForTesting();
        ProjectCache::forgetMemoForTesting();
        const bool kept = ProjectCache::read(kind.path, u"demo"_s).has_value();
        const Showing warm = showOnce(kind);
        state.SetIterationTime(std::max(cold.afterReply, 0.0) / 1000);
        state.counters["paint_ms"] = cold.afterReply;
        state.counters["stall_ms"] = cold.stall;
        state.counters["warm_paint_ms"] = warm.afterReply;
        state.counters["warm_stall_ms"] = warm.stall;
        state.counters["cpu_stall_ms"] = cold.cpuStall;
        state.counters["warm_cpu_stall_ms"] = warm.cpuStall;
        std::cout << kind.name << ' ' << (shape == Shape::Items ? "items" : "one text") << " ("
                  << qPrintable(grew) << ") " << body.size() / 1024
                  << " KB: " << (cold.shown ? "" : "NOT SHOWN ") << "first paint " << cold.afterReply
                  << " ms after the reply, longest main-thread turn " << cold.stall << " ms ("
                  << cold.cpuStall << " ms CPU), main-thread CPU " << cold.cpu << " ms; after a restart ("
                  << (kept ? "cached" : "not cached") << "): " << (warm.shown ? "" : "NOT SHOWN ")
                  << warm.afterReply << " ms, longest turn " << warm.stall << " ms (" << warm.cpuStall
                  << " ms CPU) (targets: 200 ms, 100 ms)\n";
    }
}

const bool registered = [] {
    for (const PageKind &kind : kinds()) {
        for (const qint64 megabytes : {1, 5, 50}) {
            for (const Shape shape : {Shape::Items, Shape::OneString}) {
                const std::string name = std::string("BM_LargeReply/") + kind.name + '/'
                    + std::to_string(megabytes) + "MB/" + (shape == Shape::Items ? "items" : "text");
                benchmark::RegisterBenchmark(name.c_str(),
                    [kind, megabytes, shape](benchmark::State &state) {
                        BM_LargeReply(state, kind, megabytes * 1024 * 1024, shape);
                    })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
            }
        }
    }
    return true;
}();

} // namespace

} // namespace large_reply_bench
