#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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
#include "chat/chat_view.h"
#include "chat/store/chat_store.h"
#include "system/marketing/platforms_view.h"
#include "watcher/cyber_watcher_view.h"
#include "connect/machines/devices_view.h"
#include "decisions/learning_loops_view.h"
#include "plugins/plugins_view.h"
#include "system/calls/calls_view.h"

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

// What a reply is grown by: its lists of objects, of texts or of numbers repeated, or one text of
// it made huge.
enum class Grow { Objects, Strings, Numbers, Text };

const char *growName(Grow grow)
{
    switch (grow) {
    case Grow::Objects:
        return "objects";
    case Grow::Strings:
        return "strings";
    case Grow::Numbers:
        return "numbers";
    case Grow::Text:
        return "text";
    }
    return "";
}

// The lists outside other lists whose items are of the kind grown.
void surveyLists(const QJsonValue &value, QStringList at, Grow grow, QList<QStringList> &found)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        const bool kind = !array.isEmpty()
            && (grow == Grow::Strings       ? array.first().isString()
                    : grow == Grow::Numbers ? array.first().isDouble()
                                            : array.first().isObject());
        if (kind) {
            found.append(at);
            return;
        }
        for (qsizetype i = 0; i < array.size(); ++i)
            surveyLists(array.at(i), at + QStringList {u"#"_s + QString::number(i)}, grow, found);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            surveyLists(it.value(), at + QStringList {it.key()}, grow, found);
    }
}

// `bytes` of a reply grown by `grow`; objects and one text as the tests grow them, lists of texts
// and numbers with distinct copies of their items. Empty when the reply has no list of the kind.
QByteArray grownBy(const QByteArray &demo, qint64 bytes, Grow grow, QString *grew)
{
    if (grow == Grow::Objects || grow == Grow::Text) {
        const QByteArray out
            = grown(demo, bytes, grow == Grow::Objects ? Shape::Items : Shape::OneString, grew);
        return grew->isEmpty() ? QByteArray() : out;
    }
    const QJsonDocument document = QJsonDocument::fromJson(demo);
    QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    QList<QStringList> lists;
    surveyLists(root, {}, grow, lists);
    if (lists.isEmpty())
        return {};
    QStringList names;
    const qint64 share = std::max<qint64>(1, (bytes - demo.size()) / lists.size());
    for (const QStringList &list : std::as_const(lists)) {
        names.append(list.join(u'.'));
        root = large_reply::rewrite(root, list, 0, [share, grow](const QJsonValue &value) {
            const QJsonArray items = value.toArray();
            QJsonArray many;
            qint64 size = 0;
            for (qint64 i = 0; size < share; ++i) {
                const QJsonValue item = items.at(i % items.size());
                if (grow == Grow::Strings) {
                    const QString copy = item.toString() + u"-"_s + QString::number(i);
                    size += copy.size() + 3;
                    many.append(copy);
                } else {
                    many.append(item.toDouble() + double(i / items.size()));
                    size += 8;
                }
            }
            return QJsonValue(many);
        });
    }
    *grew = names.join(u", "_s);
    return root.isArray() ? QJsonDocument(root.toArray()).toJson(QJsonDocument::Compact)
                          : QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact);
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
        {"Devices", u"webapi/lodestar/fleet"_s, [] { return new DevicesView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<DevicesView *>(page)->feed(); }},
        {"Calls", u"webapi/calls"_s, [] { return new CallsView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<CallsView *>(page)->feed(); }},
        {"Plugins", PluginsView::path(u"en"_s), [] { return new PluginsView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<PluginsView *>(page)->feed(); }},
        {"Decisions", LearningLoopsView::path(u"en"_s), [] { return new LearningLoopsView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<LearningLoopsView *>(page)->feed(); }},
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
    double fromShow = -1; // ms from show() to the first paint, where no reply came first
    double whole = -1; // the chat: ms from the reply (or the opening) until every message is held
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

// The chat's page made large: its messages repeated with a seq each (a repeated seq is one
// message held once), or one message's text made huge.
QByteArray grownChat(const QByteArray &demo, qint64 bytes, Shape shape, qsizetype *count)
{
    QJsonObject page = QJsonDocument::fromJson(demo).object();
    const QJsonArray demoMessages = page.value(u"messages"_s).toArray();
    QJsonArray messages;
    if (shape == Shape::Items) {
        qint64 size = 0;
        for (qint64 seq = 1; size < bytes; ++seq) {
            QJsonObject message = demoMessages.at(qsizetype(seq) % demoMessages.size()).toObject();
            message.insert(u"seq"_s, double(seq));
            message.insert(
                u"text"_s, message.value(u"text"_s).toString() + u" (#"_s + QString::number(seq) + u")"_s);
            message.remove(u"client_request_id"_s);
            // A mirrored message lands on the one of its messenger id: each copy has one of its own.
            if (message.value(u"tg_message_id"_s).isString())
                message.insert(u"tg_message_id"_s, u"tg-"_s + QString::number(seq));
            size += QJsonDocument(message).toJson(QJsonDocument::Compact).size();
            messages.append(message);
        }
    } else {
        messages = demoMessages;
        QJsonObject last = messages.last().toObject();
        QString huge;
        static const QString words = u"the agent checked the ledger row and found nothing amiss "_s;
        while (huge.size() < bytes)
            huge += words;
        last.insert(u"text"_s, huge);
        messages.replace(messages.size() - 1, last);
    }
    qint64 top = 0;
    for (const QJsonValue &message : std::as_const(messages))
        top = std::max<qint64>(top, message.toObject().value(u"seq"_s).toInteger());
    page.insert(u"messages"_s, messages);
    page.insert(u"cursor"_s, double(top));
    page.insert(u"has_more"_s, false);
    *count = messages.size();
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The main chat opened on a large page: from the reply's arrival to the list's first paint with
// its rows, the longest main-thread turn from the opening until the whole chat is held, and the
// same after a restart, with the transcript the first opening stored on the device. The first
// paint after a restart shows the transcript's newest messages while its older part is still
// being decoded; when the whole chat is held is measured beside it.
Showing showChat(qsizetype messages)
{
    Showing out;
    ChatStore::resetForTesting();
    ChatStore &store = ChatStore::shared();
    auto page = std::make_unique<ChatView>(store);
    page->resize(900, 1200);
    QElapsedTimer sinceReply;
    QObject anchor;
    QObject::connect(&API::network(), &QNetworkAccessManager::finished, &anchor, [&](QNetworkReply *reply) {
        if (!sinceReply.isValid() && reply->url().path().endsWith(u"/webapi/messages"_s))
            sinceReply.start();
    });
    const double cpuFrom = threadMs();
    const StallWatch stalls;
    const CpuStallWatch cpuStalls;
    QElapsedTimer sinceShow;
    sinceShow.start();
    page->show();
    bool opened = false;
    QCoro::connect(store.open(), &anchor, [&] { opened = true; });
    // The list has rows to draw once the store holds messages and no longer loads.
    waitFor([&] { return !store.messages().isEmpty() && !store.loading(); }, 120000);
    // The list paints the rows it took in: the next paint of its viewport.
    QCoreApplication::processEvents();
    const QPixmap painted = page->list()->viewport()->grab();
    (void)painted;
    out.afterReply = sinceReply.isValid() ? double(sinceReply.nsecsElapsed()) / 1e6 : -1;
    out.fromShow = double(sinceShow.nsecsElapsed()) / 1e6;
    out.cpu = threadMs() - cpuFrom;
    out.shown = waitFor([&] { return store.messages().size() >= messages && !store.loading(); }, 120000);
    if (!out.shown)
        std::cout << "held " << store.messages().size() << " of " << messages << " messages, "
                  << (store.loading() ? "loading" : "not loading") << ", banner \""
                  << qPrintable(store.banner()) << "\"\n";
    out.whole = double((sinceReply.isValid() ? sinceReply : sinceShow).nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();
    out.stall = double(stalls.longest());
    out.cpuStall = cpuStalls.longest();
    waitFor([&] { return opened; }, 600000);
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

void BM_LargeChat(benchmark::State &state, qint64 bytes, Shape shape)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QByteArray demo = demoReply(u"webapi/messages"_s);
    if (demo.isEmpty()) {
        state.SkipWithError("no demo reply");
        return;
    }
    qsizetype count = 0;
    const QByteArray body = grownChat(demo, bytes, shape, &count);
    bench.service->with([&](Standin &standin) { standin.answer(u"webapi/messages"_s, 200, body); });
    for (auto _ : state) {
        const Showing cold = showChat(count);
        const Showing warm = showChat(count);
        state.SetIterationTime(std::max(cold.afterReply, 0.0) / 1000);
        state.counters["paint_ms"] = cold.afterReply;
        state.counters["stall_ms"] = cold.stall;
        state.counters["warm_paint_ms"] = warm.fromShow;
        state.counters["warm_stall_ms"] = warm.stall;
        state.counters["cpu_stall_ms"] = cold.cpuStall;
        state.counters["warm_cpu_stall_ms"] = warm.cpuStall;
        state.counters["whole_ms"] = cold.whole;
        state.counters["warm_whole_ms"] = warm.whole;
        std::cout << "Chat " << (shape == Shape::Items ? "items" : "one text") << " (" << count
                  << " messages) " << body.size() / 1024 << " KB: " << (cold.shown ? "" : "NOT SHOWN ")
                  << "first paint " << cold.afterReply << " ms after the reply (whole chat held after "
                  << cold.whole << " ms), longest main-thread turn " << cold.stall << " ms (" << cold.cpuStall
                  << " ms CPU), main-thread CPU " << cold.cpu
                  << " ms; after a restart: " << (warm.shown ? "" : "NOT SHOWN ")
                  << "from the stored transcript, first paint " << warm.fromShow
                  << " ms after the opening (whole chat held after " << warm.whole << " ms), longest turn "
                  << warm.stall << " ms (" << warm.cpuStall << " ms CPU) (targets: 200 ms, 100 ms)\n";
    }
    ChatStore::resetForTesting();
}

// A page with every endpoint it reads, and the feed whose end says the page has loaded.
struct PageEndpoints
{
    const char *name;
    QStringList paths;
    std::function<QWidget *()> make;
    std::function<const FeedBase &(QWidget *)> feed;
};

QList<PageEndpoints> endpointPages()
{
    return {
        {"Center", {OverviewView::insightsPath(), OverviewView::usagePath()}, [] { return new OverviewView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<OverviewView *>(page)->feed(); }},
        {"Admin",
            {u"webapi/admin/overview"_s, u"webapi/admin/workspaces"_s, u"webapi/admin/usage"_s,
                u"webapi/admin/metrics"_s},
            [] { return new AdminView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AdminView *>(page)->feed(); }},
        {"Board", {u"webapi/agents-board"_s}, [] { return new AgentsBoardView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AgentsBoardView *>(page)->feed(); }},
    };
}

// Shows the page until every grown endpoint has answered and the page has drawn: the first paint
// is timed from the last grown reply's arrival.
Showing showEndpoints(const PageEndpoints &kind, const QStringList &grownPaths)
{
    Showing out;
    std::unique_ptr<QWidget> page(kind.make());
    page->resize(900, 1200);
    const FeedBase &feed = kind.feed(page.get());
    QStringList waiting = grownPaths;
    QElapsedTimer sinceReply;
    QObject anchor;
    QObject::connect(&API::network(), &QNetworkAccessManager::finished, &anchor, [&](QNetworkReply *reply) {
        const QString path = reply->url().path();
        for (qsizetype at = 0; at < waiting.size(); ++at) {
            if (path.endsWith(u'/' + waiting.at(at))) {
                waiting.removeAt(at);
                sinceReply.start();
                break;
            }
        }
    });
    const double cpuFrom = threadMs();
    const StallWatch stalls;
    const CpuStallWatch cpuStalls;
    QElapsedTimer sinceShow;
    sinceShow.start();
    page->show();
    out.shown = waitFor([&] { return waiting.isEmpty() && !feed.loading(); }, 120000);
    // What the replies posted (their layouts, lazy rows) runs, then the page paints.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    const QPixmap painted = page->grab();
    (void)painted;
    out.afterReply = sinceReply.isValid() ? double(sinceReply.nsecsElapsed()) / 1e6 : -1;
    out.fromShow = double(sinceShow.nsecsElapsed()) / 1e6;
    out.cpu = threadMs() - cpuFrom;
    out.stall = double(stalls.longest());
    out.cpuStall = cpuStalls.longest();
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

// A page whose endpoints are grown one at a time or all at once (`grownPaths`), by every kind of
// list or one long text in each: the first showing with a clean cache, then one after a restart
// with what the first stored.
void BM_LargeEndpoint(benchmark::State &state, const PageEndpoints &kind, const QStringList &grownPaths,
    qint64 bytes, Grow grow)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    QStringList grews;
    qint64 total = 0;
    for (const QString &path : grownPaths) {
        const QByteArray demo = demoReply(path);
        QString grew;
        const QByteArray body = demo.isEmpty() ? QByteArray() : grownBy(demo, bytes, grow, &grew);
        if (body.isEmpty())
            continue;
        total += body.size();
        grews.append(path + u": "_s + grew);
        bench.service->with([&](Standin &standin) { standin.setPage(path, body); });
    }
    if (grews.isEmpty()) {
        state.SkipWithError("no list of that kind");
        return;
    }
    for (auto _ : state) {
        ProjectCache::clear();
        const Showing cold = showEndpoints(kind, grownPaths);
        ProjectCache::waitForWritesForTesting();
        ProjectCache::forgetMemoForTesting();
        int kept = 0;
        for (const QString &path : grownPaths)
            kept += ProjectCache::read(path, u"demo"_s).has_value() ? 1 : 0;
        const Showing warm = showEndpoints(kind, grownPaths);
        state.SetIterationTime(std::max(cold.afterReply, 0.0) / 1000);
        state.counters["paint_ms"] = cold.afterReply;
        state.counters["cpu_stall_ms"] = cold.cpuStall;
        state.counters["warm_paint_ms"] = warm.afterReply;
        state.counters["warm_cpu_stall_ms"] = warm.cpuStall;
        std::cout << kind.name << ' ' << growName(grow) << " (" << qPrintable(grews.join(u"; "_s)) << ") "
                  << total / 1024 << " KB: " << (cold.shown ? "" : "NOT SHOWN ") << "first paint "
                  << cold.afterReply << " ms after the reply, longest main-thread turn " << cold.stall
                  << " ms (" << cold.cpuStall << " ms CPU), main-thread CPU " << cold.cpu
                  << " ms; after a restart (" << kept << " of " << grownPaths.size()
                  << " cached): " << (warm.shown ? "" : "NOT SHOWN ") << warm.afterReply
                  << " ms after the reply, " << warm.fromShow << " ms after the opening, longest turn "
                  << warm.stall << " ms (" << warm.cpuStall
                  << " ms CPU) (targets: 200 ms; CPU 100 ms at 1 MB, "
                  << "1 s at 5 MB)\n";
    }
}

const bool registered = [] {
    for (const PageEndpoints &kind : endpointPages()) {
        QList<std::pair<std::string, QStringList>> grownSets;
        for (const QString &path : kind.paths)
            grownSets.append({path.section(u'/', -1).toStdString(), {path}});
        if (kind.paths.size() > 1)
            grownSets.append({"all", kind.paths});
        for (const auto &[setName, paths] : grownSets) {
            for (const qint64 megabytes : {1, 5}) {
                for (const Grow grow : {Grow::Objects, Grow::Strings, Grow::Numbers, Grow::Text}) {
                    const std::string name = std::string("BM_LargeEndpoint/") + kind.name + '/' + setName
                        + '/' + std::to_string(megabytes) + "MB/" + growName(grow);
                    benchmark::RegisterBenchmark(name.c_str(),
                        [kind, paths = paths, megabytes, grow](benchmark::State &state) {
                            BM_LargeEndpoint(state, kind, paths, megabytes * 1024 * 1024, grow);
                        })
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(1);
                }
            }
        }
    }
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
    for (const qint64 megabytes : {1, 5}) {
        for (const Shape shape : {Shape::Items, Shape::OneString}) {
            const std::string name = "BM_LargeReply/Chat/" + std::to_string(megabytes) + "MB/"
                + (shape == Shape::Items ? "items" : "text");
            benchmark::RegisterBenchmark(name.c_str(),
                [megabytes, shape](
                    benchmark::State &state) { BM_LargeChat(state, megabytes * 1024 * 1024, shape); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    return true;
}();

} // namespace

} // namespace large_reply_bench
