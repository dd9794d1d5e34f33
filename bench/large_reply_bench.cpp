#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_service.h"
#include "bench/demo_page.h"
#include "tests/support/large_reply.h"
#include "core/app_paths.h"
#include "core/lang.h"
#include "net/feed.h"
#include "net/page_reads.h"
#include "net/project_cache.h"
#include "app/surface.h"
#include "chat/chat_view.h"
#include "chat/store/chat_store.h"
#include "decisions/system/learning_loop_detail.h"
#include "feature_list.h"
#include "system/board/forum_topic_page.h"
#include "system/marketing/platform_view.h"

extern char **environ;

using namespace Qt::StringLiterals;

// Every kind of page the sidebar, the app catalogue and the Connections page open, fed replies
// grown to 1 and 5 MB in three shapes: every list outside other lists repeated with ids of its
// own (L), the longest text grown (O), every readable text grown evenly (A). Every GET a page
// makes is grown at once, as a slow proxy before the service would grow them. Each case then
// starts again on the copy the first showing kept (the memo gone, the copy on disk, the service
// holding its answers) and times that replay. What a page reads is found by opening it against
// the demo stand-in in a child process before the cases are registered (its findings are kept
// beside the program until it is built again), so a case knows at registration whether its page
// reads any list or text at all, and one that reads none is named so.
namespace large_reply_bench {

namespace {

using large_reply::grown;
using large_reply::Shape;

constexpr qint64 megabyte = 1024 * 1024;
// Main-thread processor time one turn of the event loop may take at 1 MB.
constexpr double stallBudgetMs = 100;
// From the last grown reply to the first paint with it, at 5 MB.
constexpr double paintBudgetMs = 1000;
// Main-thread processor time one turn may take while the kept copy is drawn again after a start.
constexpr double replayBudgetMs = 200;
// The page the smoke pass runs (its first case): one whose replies hold lists and texts.
const QString smokePage = u"tasks"_s;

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

struct PageKind
{
    QString name;
    std::function<QWidget *()> make;
};

// The sidebar's and the catalogue's pages (the Connections page and its Codex and Claude account
// pages among them), then the detail pages that load on their own from a fixed name.
const QList<PageKind> &pageKinds()
{
    static const QList<PageKind> kinds = [] {
        QList<PageKind> all;
        for (const Surface &surface : Surface::allCases())
            all.append({surface.rawValue(), [surface] {
                            QWidget *page = surface.view();
                            // The shell opens the main chat as its part of the foreground work.
                            if (surface == Surface::Chat)
                                QCoro::connect(ChatStore::shared().open(), page, [] {});
                            return page;
                        }});
        all.append({u"decision-system"_s, [] { return new LearningLoopDetail(u"kpi-edges"_s); }});
        all.append({u"forum-topic"_s, [] { return new TopicPage(2, []() -> QCoro::Task<> { co_return; }); }});
        all.append({u"marketing-platform"_s, [] { return new PlatformView(u"linkedin"_s); }});
        std::stable_partition(
            all.begin(), all.end(), [](const PageKind &kind) { return kind.name == smokePage; });
        return all;
    }();
    return kinds;
}

const PageKind *pageKind(const QString &name)
{
    for (const PageKind &kind : pageKinds()) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}

// Runs the event loop until `done`, for at most `ms`, asleep between its events: waitFor turns the
// loop without sleeping, and its own processor time would read as the page's.
bool until(const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= ms)
            loop.quit();
    });
    check.start(2);
    loop.exec();
    return done();
}

// Runs the event loop until nothing has been in flight for `quietMs`, for at most `ms`.
void settle(int quietMs, int ms)
{
    QElapsedTimer calm;
    calm.start();
    until(
        [&] {
            if (serviceInFlight())
                calm.restart();
            return calm.elapsed() >= quietMs;
        },
        ms);
}

// Runs the event loop until the main thread has spent under a tenth of its time for `quietMs`
// (the page has done what it does after its replies; the stall watch's own beat costs a little),
// for at most `ms`.
void idle(int quietMs, int ms)
{
    QElapsedTimer whole;
    whole.start();
    while (whole.elapsed() < ms) {
        const double from = threadCpuMs();
        until([] { return false; }, quietMs);
        if (threadCpuMs() - from < quietMs / 10.0 && !serviceInFlight())
            return;
    }
}

// The GETs the service client makes, as "path?query" (no slash first), while it lives.
class ReadLog
{
public:
    ReadLog()
    {
        QObject::connect(
            &API::network(), &QNetworkAccessManager::finished, &m_anchor, [this](QNetworkReply *reply) {
                // The client sends every request as a custom one, its verb beside it.
                const bool get = reply->operation() == QNetworkAccessManager::GetOperation
                    || reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                        == "GET";
                if (!get)
                    return;
                QString read = reply->url().path().mid(1);
                const QString query = reply->url().query(QUrl::FullyEncoded);
                if (!query.isEmpty())
                    read += u'?' + query;
                if (!m_reads.contains(read))
                    m_reads.append(read);
            });
    }
    QStringList take() { return std::exchange(m_reads, {}); }

private:
    QObject m_anchor;
    QStringList m_reads;
};

// One read of a page and what its demo reply holds.
struct Read
{
    QString path; // as the stand-in scripts it
    QString query;
    bool lists = false;
    bool texts = false;
};

struct SurveyedPage
{
    QString name;
    QList<Read> reads;
};

// Opens every page (or those named in `only`) on the demo stand-in, notes what each asks for and
// what of it holds lists and texts, and writes that to `out`.
void BM_LargeSurvey(benchmark::State &state, const QString &out, const QStringList &only)
{
    installFeaturesOnce();
    L::setCurrent(L::Language::En);
    for (auto _ : state) {
        BenchData bench;
        if (!signInDemo()) {
            state.SkipWithError("not signed in");
            return;
        }
        ReadLog log;
        settle(300, 5000);
        QJsonArray pages;
        for (const PageKind &kind : pageKinds()) {
            if (!only.isEmpty() && !only.contains(kind.name))
                continue;
            const QStringList before = log.take(); // nobody's page: polls of the session and the like
            ProjectCache::clear();
            std::unique_ptr<QWidget> page(kind.make());
            page->resize(1000, 900);
            page->show();
            until([&] { return serviceInFlight(); }, 1500);
            settle(400, 15000);
            const QStringList reads = log.take();
            page.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The main chat the chat page opened would poll on through the next pages' reads.
            ChatStore::resetForTesting();
            settle(100, 5000);
            QJsonArray found;
            for (const QString &read : reads) {
                if (before.contains(read))
                    continue;
                const QByteArray demo = demoReply(read);
                QJsonParseError error {};
                const QJsonDocument document = QJsonDocument::fromJson(demo, &error);
                if (error.error != QJsonParseError::NoError || document.isNull())
                    continue; // bytes (a picture, a recording): no reply of the shapes
                const large_reply::Kinds kinds = large_reply::kindsOf(demo);
                const qsizetype mark = read.indexOf(u'?');
                found.append(QJsonObject {{u"path"_s, mark < 0 ? read : read.left(mark)},
                    {u"query"_s, mark < 0 ? QString() : read.mid(mark + 1)}, {u"lists"_s, kinds.lists},
                    {u"texts"_s, kinds.texts}});
            }
            pages.append(QJsonObject {{u"page"_s, kind.name}, {u"reads"_s, found}});
        }
        QSaveFile file(out);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(pages).toJson()) < 0
            || !file.commit())
            state.SkipWithError("the survey could not be written");
    }
}

// What the survey found, from the program's kept findings or a child run of the survey.
std::optional<QList<SurveyedPage>> surveyed(bool smoke)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    const std::filesystem::path kept
        = program.string() + (smoke ? ".large-pages-smoke.json" : ".large-pages.json");
    const auto fresh = [&] {
        std::error_code missing;
        const auto when = std::filesystem::last_write_time(kept, missing);
        return !missing && when >= std::filesystem::last_write_time(program, missing) && !missing;
    };
    if (!fresh()) {
        const std::string made = kept.string() + '.' + std::to_string(getpid());
        std::vector<std::string> words {
            program.string(), "--benchmark_filter=^BM_LargeSurvey/", "--benchmark_min_time=0"};
        std::vector<std::string> settings;
        for (char **setting = environ; *setting; ++setting)
            settings.emplace_back(*setting);
        settings.push_back("QV_LARGE_SURVEY=" + made);
        if (smoke)
            settings.push_back("QV_LARGE_SURVEY_PAGES=" + smokePage.toStdString());
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &setting : settings)
            envp.push_back(setting.data());
        envp.push_back(nullptr);
        // Its table of one benchmark would read as names to whoever lists ours.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, argv.front(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0)
            return std::nullopt;
        // Whole or not at all: another process of ours may be reading it already.
        if (std::rename(made.c_str(), kept.c_str()) != 0)
            return std::nullopt;
    }
    QFile file(QString::fromStdString(kept.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonArray pages = QJsonDocument::fromJson(file.readAll()).array();
    if (pages.isEmpty())
        return std::nullopt;
    QList<SurveyedPage> out;
    for (const QJsonValue &page : pages) {
        SurveyedPage one {page[u"page"_s].toString(), {}};
        for (const QJsonValue &read : page[u"reads"_s].toArray())
            one.reads.append({read[u"path"_s].toString(), read[u"query"_s].toString(),
                read[u"lists"_s].toBool(), read[u"texts"_s].toBool()});
        out.append(one);
    }
    return out;
}

const char *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Lists:
        return "L";
    case Shape::OneString:
        return "O";
    case Shape::AllStrings:
        return "A";
    case Shape::Items:
        return "items";
    }
    return "";
}

bool applies(const Read &read, Shape shape)
{
    return shape == Shape::Lists ? read.lists : read.texts;
}

// The first showing: from show() until every grown reply has come, the page has taken them in
// and painted, and what it does after its first paint has run.
struct Cold
{
    bool shown = false;
    double paintMs = -1; // from the last grown reply's arrival to the end of the first paint
    double stallMs = 0; // the longest main-thread turn in processor time, building the page included
    double cpuMs = 0;
    QStringList unanswered; // grown reads never answered: a timeout, unless `unasked`
    QStringList unasked; // grown reads the page never made at this size
};

// How long after the last grown reply a grown read the page has not made at all is taken as one it
// does not make at this size: a step line for a chat card that long texts pushed out of sight.
constexpr int unaskedGraceMs = 5000;

// Measures from a moment to the first paint of anything under `root` after it.
class PaintAfter : public QObject
{
public:
    explicit PaintAfter(QWidget *root)
        : m_root(root)
    {
        qApp->installEventFilter(this);
    }
    ~PaintAfter() override { qApp->removeEventFilter(this); }
    void restart()
    {
        m_since.start();
        m_ms = -1;
    }
    double ms() const { return m_ms; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_ms < 0 && m_since.isValid() && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == m_root || m_root->isAncestorOf(widget))
                m_ms = double(m_since.nsecsElapsed()) / 1e6;
        }
        return false;
    }

private:
    QWidget *m_root;
    QElapsedTimer m_since;
    double m_ms = -1;
};

Cold showCold(const PageKind &kind, const QStringList &grownPaths)
{
    Cold out;
    QStringList waiting = grownPaths;
    QStringList asked;
    QElapsedTimer sinceReply;
    QObject anchor;
    std::unique_ptr<PaintAfter> paints;
    QObject::connect(&API::network(), &QNetworkAccessManager::finished, &anchor, [&](QNetworkReply *reply) {
        if (waiting.removeAll(reply->url().path().mid(1)) > 0) {
            sinceReply.start();
            if (paints)
                paints->restart();
        }
    });
    const double cpuFrom = threadCpuMs();
    std::optional<LongestStall> stalls(std::in_place);
    std::unique_ptr<QWidget> page(kind.make());
    paints = std::make_unique<PaintAfter>(page.get());
    page->resize(1000, 900);
    page->show();
    // Done when every grown read has come; or when the page has gone on without asking for the
    // rest well after its last grown reply, nothing of it under way.
    const auto onlyUnaskedLeft = [&] {
        for (const QString &path : PageReads::underWay())
            if (grownPaths.contains(path) && !asked.contains(path))
                asked.append(path);
        // A page that has taken in none of its grown reads has not shown them: it waits them out.
        return sinceReply.isValid() && sinceReply.elapsed() >= unaskedGraceMs && !serviceInFlight()
            && std::none_of(
                waiting.begin(), waiting.end(), [&](const QString &path) { return asked.contains(path); });
    };
    out.shown = until([&] { return (waiting.isEmpty() && !serviceInFlight()) || onlyUnaskedLeft(); }, 120000);
    if (!waiting.isEmpty() && out.shown) {
        // The page painted long before the grace ran out: from the last grown reply to the start of
        // its first paint after it, plus one paint of it now for that paint's own length.
        out.unasked = waiting;
        QElapsedTimer grabbing;
        grabbing.start();
        const QPixmap painted = page->grab();
        (void)painted;
        out.paintMs = paints->ms() >= 0 ? paints->ms() + double(grabbing.nsecsElapsed()) / 1e6 : -1;
    } else {
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        const QPixmap painted = page->grab();
        (void)painted;
        out.paintMs = sinceReply.isValid() ? double(sinceReply.nsecsElapsed()) / 1e6 : -1;
    }
    paints.reset();
    idle(300, 10000);
    out.stallMs = stalls->longestCpuMs();
    out.cpuMs = threadCpuMs() - cpuFrom;
    stalls.reset();
    out.unanswered = waiting;
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

// Whether a draw of a kept copy is still being accounted (its mark beside the copy).
bool drawsOpen()
{
    const QString folder = AppPaths::data() + u"/project-cache"_s;
    return !QDir(folder).entryList({u"*.drawing"_s}, QDir::Files | QDir::Hidden).isEmpty();
}

// After a restart: the page opens with only the copies kept on disk to draw, the service holding
// its answers to the grown reads; the longest main-thread turn until it is idle is the replay.
double showReplay(const PageKind &kind, const QStringList &grownPaths, BenchData &bench)
{
    bench.service->with([&](Standin &standin) {
        for (const QString &path : grownPaths)
            standin.delay(path, 600000);
    });
    std::optional<LongestStall> stalls(std::in_place);
    std::unique_ptr<QWidget> page(kind.make());
    page->resize(1000, 900);
    page->show();
    QStringList asked;
    until(
        [&] {
            for (const QString &path : PageReads::underWay())
                if (grownPaths.contains(path) && !asked.contains(path))
                    asked.append(path);
            return asked.size() == grownPaths.size();
        },
        10000);
    idle(300, 10000);
    until([] { return !drawsOpen(); }, 10000);
    const double replay = stalls->longestCpuMs();
    stalls.reset();
    bench.service->with([](Standin &standin) {
        standin.clearScripts();
        standin.releaseHeld();
    });
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(100, 20000);
    return replay;
}

// A page fed every read grown in `shape` to `bytes`: its first showing and the replay of what it
// kept. Fails on a stall, a late paint or a replay over its budget.
void BM_LargePage(benchmark::State &state, const SurveyedPage &surveyedPage, Shape shape, qint64 bytes)
{
    installFeaturesOnce();
    L::setCurrent(L::Language::En);
    const PageKind *kind = pageKind(surveyedPage.name);
    if (!kind) {
        state.SkipWithError("no such page: survey again");
        return;
    }
    ChatStore::resetForTesting();
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    QStringList grownPaths;
    QStringList grews;
    qint64 total = 0;
    for (const Read &read : surveyedPage.reads) {
        if (!applies(read, shape) || grownPaths.contains(read.path))
            continue;
        const QByteArray demo = demoReply(read.query.isEmpty() ? read.path : read.path + u'?' + read.query);
        QString grew;
        const QByteArray body = demo.isEmpty() ? QByteArray() : grown(demo, bytes, shape, &grew);
        if (grew.isEmpty())
            continue;
        total += body.size();
        grownPaths.append(read.path);
        grews.append(read.path + u" ("_s + grew + u')');
        bench.service->with([&](Standin &standin) { standin.setPage(read.path, body); });
    }
    const std::string title = surveyedPage.name.toStdString() + ' ' + shapeName(shape) + ' '
        + std::to_string(bytes / megabyte) + " MB";
    if (grownPaths.isEmpty()) {
        state.SkipWithError((title + ": the demo replies no longer hold what the survey found").c_str());
        return;
    }
    for (auto _ : state) {
        ProjectCache::clear();
        const Cold cold = showCold(*kind, grownPaths);
        ProjectCache::waitForWritesForTesting();
        until([] { return !drawsOpen(); }, 10000);
        ProjectCache::forgetMemoForTesting();
        int kept = 0;
        // A page keeps its copy under the path it read, its query included where it has one.
        for (const QString &path : grownPaths) {
            const bool copy
                = std::any_of(surveyedPage.reads.begin(), surveyedPage.reads.end(), [&](const Read &read) {
                      return read.path == path
                          && (ProjectCache::read(path, u"demo"_s)
                              || (!read.query.isEmpty()
                                  && ProjectCache::read(path + u'?' + read.query, u"demo"_s)));
                  });
            kept += copy ? 1 : 0;
        }
        const double replay = showReplay(*kind, grownPaths, bench);
        state.SetIterationTime(std::max(cold.paintMs, 0.0) / 1000);
        state.counters["cpu_stall_ms"] = cold.stallMs;
        state.counters["paint_ms"] = cold.paintMs;
        state.counters["replay_ms"] = replay;
        state.counters["kept"] = kept;
        state.counters["reply_kb"] = double(total) / 1024;
        std::cout << "LARGE\t" << qPrintable(surveyedPage.name) << '\t' << shapeName(shape) << '\t'
                  << bytes / megabyte << "MB\tstall " << cold.stallMs << "\tpaint " << cold.paintMs
                  << "\treplay " << replay << "\tkept " << kept << '/' << grownPaths.size() << "\tcpu "
                  << cold.cpuMs << '\t' << total / 1024 << " KB\t" << qPrintable(grews.join(u"; "_s));
        if (!cold.unasked.isEmpty())
            std::cout << "\tnot read at this size: " << qPrintable(cold.unasked.join(u", "_s));
        std::cout << '\n';
        QStringList over;
        if (!cold.shown)
            over.append(u"not shown after 120 s (no reply yet: "_s + cold.unanswered.join(u", "_s) + u')');
        if (bytes <= megabyte && cold.stallMs > stallBudgetMs)
            over.append(
                u"main-thread CPU stall %1 ms, over %2 ms"_s.arg(cold.stallMs, 0, 'f', 0).arg(stallBudgetMs));
        if (bytes > megabyte && cold.paintMs > paintBudgetMs)
            over.append(u"first paint %1 ms after the reply, over %2 ms"_s.arg(cold.paintMs, 0, 'f', 0)
                            .arg(paintBudgetMs));
        if (replay > replayBudgetMs)
            over.append(u"replay of the kept copy %1 ms CPU, over %2 ms"_s.arg(replay, 0, 'f', 0)
                            .arg(replayBudgetMs));
        if (!over.isEmpty()) {
            state.SkipWithError((title + ": " + over.join(u"; "_s).toStdString()).c_str());
            break;
        }
    }
}

// A page whose reads hold nothing the shape grows: said by its name, and here.
void BM_LargeNone(benchmark::State &state, const SurveyedPage &page, const char *what)
{
    for (auto _ : state)
        state.SetIterationTime(0);
    state.SetLabel(what);
    std::cout << "LARGE\t" << qPrintable(page.name) << '\t' << what << '\n';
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
    const double cpuFrom = threadCpuMs();
    const StallWatch stalls;
    const LongestStall cpuStalls;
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
    out.cpu = threadCpuMs() - cpuFrom;
    out.shown = waitFor([&] { return store.messages().size() >= messages && !store.loading(); }, 120000);
    if (!out.shown)
        std::cout << "held " << store.messages().size() << " of " << messages << " messages, "
                  << (store.loading() ? "loading" : "not loading") << ", banner \""
                  << qPrintable(store.banner()) << "\"\n";
    out.whole = double((sinceReply.isValid() ? sinceReply : sinceShow).nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();
    out.stall = double(stalls.longest());
    out.cpuStall = cpuStalls.longestCpuMs();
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

void registerPages()
{
    const bool smoke = std::getenv("QV_BENCH_SMOKE") != nullptr;
    const std::optional<QList<SurveyedPage>> pages = surveyed(smoke);
    if (!pages) {
        benchmark::RegisterBenchmark("BM_LargePage/survey", [](benchmark::State &state) {
            state.SkipWithError("the survey of the pages' reads failed");
        })->Iterations(1);
        return;
    }
    const auto registerOne = [](const std::string &name, std::function<void(benchmark::State &)> run) {
        benchmark::RegisterBenchmark(name.c_str(), std::move(run))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    };
    // Every case that grows a reply first, the page's that the smoke pass runs first of all; then
    // the pages that read nothing of a shape.
    std::vector<std::pair<std::string, std::function<void(benchmark::State &)>>> none;
    for (const SurveyedPage &page : *pages) {
        const std::string name = "BM_LargePage/" + page.name.toStdString();
        if (page.reads.isEmpty()) {
            none.push_back({name + "/reads-none", [page](benchmark::State &state) {
                                BM_LargeNone(state, page, "reads nothing of the service");
                            }});
            continue;
        }
        for (const Shape shape : {Shape::Lists, Shape::OneString, Shape::AllStrings}) {
            const bool any = std::any_of(page.reads.begin(), page.reads.end(),
                [shape](const Read &read) { return applies(read, shape); });
            if (!any) {
                none.push_back(
                    {name + '/' + shapeName(shape) + "-none", [page, shape](benchmark::State &state) {
                         BM_LargeNone(state, page,
                             shape == Shape::Lists ? "no list in its replies" : "no text in its replies");
                     }});
                continue;
            }
            for (const qint64 megabytes : {1, 5})
                registerOne(name + '/' + shapeName(shape) + '/' + std::to_string(megabytes) + "MB",
                    [page, shape, megabytes](
                        benchmark::State &state) { BM_LargePage(state, page, shape, megabytes * megabyte); });
        }
    }
    for (auto &[name, run] : none)
        registerOne(name, std::move(run));
}

const bool registered = [] {
    if (const char *out = std::getenv("QV_LARGE_SURVEY")) {
        const QString file = QString::fromLocal8Bit(out);
        const QString only = qEnvironmentVariable("QV_LARGE_SURVEY_PAGES");
        const QStringList pages = only.isEmpty() ? QStringList() : only.split(u',');
        benchmark::RegisterBenchmark("BM_LargeSurvey", [file, pages](benchmark::State &state) {
            BM_LargeSurvey(state, file, pages);
        })->Iterations(1);
        return true;
    }
    registerPages();
    for (const qint64 megabytes : {1, 5}) {
        for (const Shape shape : {Shape::Items, Shape::OneString}) {
            const std::string name = "BM_LargeChat/" + std::to_string(megabytes) + "MB/"
                + (shape == Shape::Items ? "items" : "text");
            benchmark::RegisterBenchmark(name.c_str(),
                [megabytes, shape](
                    benchmark::State &state) { BM_LargeChat(state, megabytes * megabyte, shape); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    return true;
}();

} // namespace

} // namespace large_reply_bench
