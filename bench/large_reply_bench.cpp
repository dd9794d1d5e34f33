#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

#include "bench/bench_service.h"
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

// How a page's demo reply is made large: its longest list repeated, or one text of it made huge.
enum class Shape { Items, OneString };

struct Found
{
    QStringList path; // of the list or the text, from the root
    qsizetype length = -1;
};

// Every list of objects in the tree, and the longest text.
void survey(const QJsonValue &value, QStringList at, QList<Found> &lists, Found &text)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (!array.isEmpty() && array.first().isObject())
            lists.append({at, array.size()});
        for (qsizetype i = 0; i < array.size(); ++i)
            survey(array.at(i), at + QStringList {u"#"_s + QString::number(i)}, lists, text);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString() && !it.key().endsWith(u"id"_s)
                && it.value().toString().size() > text.length)
                text = {at + QStringList {it.key()}, it.value().toString().size()};
            survey(it.value(), at + QStringList {it.key()}, lists, text);
        }
    }
}

// Gives each copy of a list item ids of its own, so pages that key rows by id see distinct rows.
QJsonValue copyItem(const QJsonValue &item, int copy)
{
    QJsonObject object = item.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != u"id"_s && !it.key().endsWith(u"_id"_s))
            continue;
        if (it.value().isString())
            it.value() = it.value().toString() + u"-c"_s + QString::number(copy);
        else if (it.value().isDouble())
            it.value() = it.value().toDouble() + double(copy) * 100000;
    }
    return object;
}

QJsonValue rewrite(const QJsonValue &value, const QStringList &path, qsizetype depth,
    const std::function<QJsonValue(const QJsonValue &)> &change)
{
    if (depth == path.size())
        return change(value);
    const QString step = path.at(depth);
    if (step.startsWith(u'#')) {
        QJsonArray array = value.toArray();
        const int index = step.mid(1).toInt();
        array[index] = rewrite(array.at(index), path, depth + 1, change);
        return array;
    }
    QJsonObject object = value.toObject();
    object[step] = rewrite(object.value(step), path, depth + 1, change);
    return object;
}

// Items: every list of objects outside other lists grows to its share of `bytes`; one string:
// the longest text becomes `bytes` long.
QByteArray grown(const QByteArray &demo, qint64 bytes, Shape shape, QString *grew = nullptr)
{
    const QJsonDocument document = QJsonDocument::fromJson(demo);
    QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    QList<Found> lists;
    Found text;
    survey(root, {}, lists, text);
    // Lists inside list items are grown with their items: only the outer ones are rewritten.
    QList<Found> outer;
    for (const Found &list : lists) {
        if (std::none_of(list.path.begin(), list.path.end(),
                [](const QString &step) { return step.startsWith(u'#'); }))
            outer.append(list);
    }
    QStringList names;
    if (shape == Shape::Items && !outer.isEmpty()) {
        const qint64 share = std::max<qint64>(1, (bytes - demo.size()) / outer.size());
        for (const Found &list : std::as_const(outer)) {
            names.append(list.path.join(u'.'));
            root = rewrite(root, list.path, 0, [share](const QJsonValue &value) {
                const QJsonArray items = value.toArray();
                const qint64 per = std::max<qint64>(64,
                    QJsonDocument(items).toJson(QJsonDocument::Compact).size()
                        / std::max<qsizetype>(1, items.size()));
                const qint64 wanted = std::max<qint64>(1, share / per);
                QJsonArray many;
                for (qint64 i = 0; i < wanted; ++i)
                    many.append(copyItem(items.at(i % items.size()), int(i / items.size())));
                return QJsonValue(many);
            });
        }
    } else if (text.length >= 0) {
        names.append(text.path.join(u'.'));
        root = rewrite(root, text.path, 0, [bytes](const QJsonValue &) {
            QString huge;
            huge.reserve(bytes);
            static const QString words = u"the agent checked the ledger row and found nothing amiss "_s;
            while (huge.size() < bytes)
                huge += words;
            return QJsonValue(huge);
        });
    }
    if (grew)
        *grew = names.join(u", "_s);
    return root.isArray() ? QJsonDocument(root.toArray()).toJson(QJsonDocument::Compact)
                          : QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact);
}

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

struct Showing
{
    double afterReply = -1; // ms from the reply's page in the feed to the first paint
    double stall = 0; // the longest main-thread turn meanwhile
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
    page->show();
    out.shown = waitFor([&] { return had && !feed.loading(); }, 600000);
    QCoreApplication::processEvents();
    const QPixmap painted = page->grab();
    (void)painted;
    out.afterReply = sinceReply.isValid() ? double(sinceReply.nsecsElapsed()) / 1e6 : -1;
    out.cpu = threadMs() - cpuFrom;
    out.stall = double(stalls.longest());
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
        std::cout << kind.name << ' ' << (shape == Shape::Items ? "items" : "one text") << " ("
                  << qPrintable(grew) << ") " << body.size() / 1024
                  << " KB: " << (cold.shown ? "" : "NOT SHOWN ") << "first paint " << cold.afterReply
                  << " ms after the reply, longest main-thread turn " << cold.stall << " ms, main-thread CPU "
                  << cold.cpu << " ms; after a restart (" << (kept ? "cached" : "not cached")
                  << "): " << (warm.shown ? "" : "NOT SHOWN ") << warm.afterReply << " ms, longest turn "
                  << warm.stall << " ms (targets: 200 ms, 100 ms)\n";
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
