#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/decode.h"
#include "net/api.h"
#include "net/session_link.h"
#include "app/heap_trim.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/chat_view.h"
#include "chat/store/here.h"
#include "chat/timeline/scroll_phases.h"
#include "platform/location.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "chat/timeline/video_links.h"
#include "standin/chat/chat_demo.h"
#include "standin/chat/chat_send.h"
#include "standin/standin.h"
#include "bench/app_home.h"
#include "bench/standin_process.h"

using namespace Qt::StringLiterals;

namespace chat_bench {

namespace {

// The demo's 10,000-message chat, as the service would send it.
QList<ChatMessage> demoChat(qint64 from, qint64 to)
{
    QList<ChatMessage> messages;
    messages.reserve(qsizetype(to - from + 1));
    for (qint64 seq = from; seq <= to; ++seq)
        messages.append(ChatMessage::decode(Json(standin::demoMessage(standin::ChatMix::Main, seq))));
    return messages;
}

double residentKilobytes();

MessagesFeed pageOf(QList<ChatMessage> messages)
{
    MessagesFeed page;
    page.ok = true;
    page.cursor = messages.isEmpty() ? 0 : messages.last().seq;
    page.messages = std::move(messages);
    return page;
}

// A signed-in user and an app data folder of the benchmark's own.
struct Signed
{
    QTemporaryDir data;
    Signed()
    {
        AppPaths::setDataForTesting(data.path());
        // Video cards on screen ask for thumbnails: from a closed loopback port, never the world.
        Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
        Defaults::set(VideoLinks::thumbnailKey.toString(), u"http://127.0.0.1:9"_s);
        SessionLink::shared().user = [] { return u"demo"_s; };
        SessionLink::shared().cookie = [] { return u"bench"_s; };
        ChatStore::resetForTesting();
    }
    ~Signed()
    {
        ChatStore::resetForTesting();
        SessionLink::shared() = SessionLink();
        Defaults::useFileForTesting({});
    }
};

// Times taking `next` into a store that holds `base`, made anew outside the timing each round.
void timeAbsorbing(benchmark::State &state, const MessagesFeed &base, const MessagesFeed &next)
{
    Signed signedIn;
    for (auto _ : state) {
        state.PauseTiming();
        ChatStore::resetForTesting();
        ChatStore &store = ChatStore::shared();
        store.activate();
        store.absorb(base, true);
        // The writer's encoding of this round's file would share the caches with what is timed.
        Transcript::settleForTesting();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.absorb(next, false));
    }
}

void absorbFiveHundredIntoTenThousand(benchmark::State &state)
{
    timeAbsorbing(state, pageOf(demoChat(1, 10000)), pageOf(demoChat(10001, 10500)));
}
BENCHMARK(absorbFiveHundredIntoTenThousand)->Unit(benchmark::kMillisecond)->Iterations(runs(30));

void orderTenThousand(benchmark::State &state)
{
    QList<ChatMessage> messages = demoChat(1, 10000);
    // Arrived out of order, as pages of several sources do.
    std::reverse(messages.begin(), messages.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatStore::ordered(messages, {}));
}
BENCHMARK(orderTenThousand)->Unit(benchmark::kMillisecond);

void hydrateTenThousand(benchmark::State &state)
{
    Signed signedIn;
    const QString file = Transcript::file(u"demo"_s, 5);
    const QByteArray bytes = Transcript::encode(demoChat(1, 10000));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    out.close();
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        state.PauseTiming();
        ChatStore::resetForTesting();
        state.ResumeTiming();
        ChatStore::shared().activate(); // reads the outbox and the transcript
    }
}
BENCHMARK(hydrateTenThousand)->Unit(benchmark::kMillisecond);

// What the store does on the main thread before the transcript write leaves it: an empty page
// that moves the cursor past the last cached message makes the store file all 10,000 again.
void persistMainThreadTenThousand(benchmark::State &state)
{
    MessagesFeed base = pageOf(demoChat(1, 10000));
    base.cursor = 9999;
    MessagesFeed nudge = pageOf({});
    nudge.cursor = 10000;
    timeAbsorbing(state, base, nudge);
}
BENCHMARK(persistMainThreadTenThousand)->Unit(benchmark::kMillisecond)->Iterations(runs(30));

// What giving freed memory back costs after a long load: 50 pages of 200 taken in one by one,
// the rows built after each as the chat screen would, then one malloc_trim(0) timed.
void trimAfterFiftyPages(benchmark::State &state)
{
    Signed signedIn;
    HeapTrim::keepLargeBlocksMapped();
    for (auto _ : state) {
        state.PauseTiming();
        ChatStore::resetForTesting();
        ChatStore &store = ChatStore::shared();
        store.activate();
        for (qint64 first = 1; first <= 10000; first += 200) {
            store.absorb(pageOf(demoChat(first, first + 199)), false);
            benchmark::DoNotOptimize(store.rows().size());
        }
        Transcript::settleForTesting();
        const double before = residentKilobytes();
        state.ResumeTiming();
        HeapTrim::now();
        state.PauseTiming();
        state.counters["resident_given_back_mib"] = (before - residentKilobytes()) / 1024;
        state.ResumeTiming();
    }
}
BENCHMARK(trimAfterFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// Lanes of finished runs, each with a few summaries and steps, half of them of one task twice.
QList<ChatLane> historyOf(int count)
{
    QList<ChatLane> lanes;
    for (int i = 0; i < count; ++i) {
        ChatLane lane;
        lane.id = u"run_%1"_s.arg(i);
        lane.label = u"#%1"_s.arg(i / 2 + 1);
        lane.after = i + 1;
        lane.finished = true;
        lane.record(u"Reading the report %1\n🔧 search ← quarterly report\nWriting the summary"_s.arg(i));
        lane.eventCursor = i;
        lanes.append(lane);
    }
    return lanes;
}

void coalesceFiveThousand(benchmark::State &state)
{
    const QList<ChatLane> lanes = historyOf(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatLane::coalesced(lanes));
}
BENCHMARK(coalesceFiveThousand)->Unit(benchmark::kMillisecond);

QList<ActivityUpdate> recordsOf(int count, int runs)
{
    QList<ActivityUpdate> records;
    for (int i = 0; i < count; ++i) {
        ActivityUpdate update;
        update.seq = 10000 + i;
        update.id = u"run_live_%1"_s.arg(i % runs);
        update.label = u"#%1"_s.arg(900 + i % runs);
        update.text = u"Step %1 of the job\n⏳ 00:%2"_s.arg(i).arg(i % 60);
        update.after = 10000;
        records.append(update);
    }
    return records;
}

void replayTwoThousandOntoHundredTwenty(benchmark::State &state)
{
    const QList<ChatLane> lanes = historyOf(120);
    const QList<ActivityUpdate> records = recordsOf(2000, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatLane::replayed(records, lanes));
}
BENCHMARK(replayTwoThousandOntoHundredTwenty)->Unit(benchmark::kMillisecond);

void buildRowsTenThousandWithHundredTwentyLanes(benchmark::State &state)
{
    Signed signedIn;
    ChatStore &store = ChatStore::shared();
    store.activate();
    store.absorb(pageOf(demoChat(1, 10000)), true);
    for (const ChatLane &lane : historyOf(120))
        store.archive(lane);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.buildRows());
}
BENCHMARK(buildRowsTenThousandWithHundredTwentyLanes)->Unit(benchmark::kMillisecond);

// The main thread's share of an activity page of 200 records: everything but the replay, which
// runs on a worker (the event loop turns until the page is applied).
void applyActivityPageOfTwoHundred(benchmark::State &state)
{
    Signed signedIn;
    const MessagesFeed base = pageOf(demoChat(1, 300));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChatStore::resetForTesting();
        ChatStore &store = ChatStore::shared();
        store.activate();
        store.absorb(base, true);
        for (const ChatLane &lane : historyOf(120))
            store.archive(lane);
        auto page = std::make_shared<MessagesFeed>(pageOf({}));
        page->activity = recordsOf(200, 4);
        page->activityCursor = 10200 + round++;
        state.ResumeTiming();
        bool done = false;
        QCoro::connect(store.absorbActivity(page), &store, [&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
BENCHMARK(applyActivityPageOfTwoHundred)->Unit(benchmark::kMillisecond)->Iterations(runs(30));

// ---- a streamed run

double mainThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// The stand-in on a thread of its own, so that the main thread's time is the client's alone.
struct StandinThread
{
    QThread thread;
    Standin *standin = nullptr;
    QString cookie;
    QUrl base;
    QObject anchor; // lives on the thread: what is invoked there runs there
    StandinThread()
    {
        anchor.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            &anchor,
            [this] {
                standin = new Standin();
                standin->start(0);
                base = standin->base();
                cookie = standin->sessionFor(u"demo"_s);
            },
            Qt::BlockingQueuedConnection);
    }
    ~StandinThread()
    {
        QMetaObject::invokeMethod(
            standin, [this] { delete standin; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    // Sends `count` deltas of one run, one every `everyMs` real milliseconds, from the stand-in's thread.
    void stream(int count, int everyMs)
    {
        QMetaObject::invokeMethod(standin, [this, count, everyMs] {
            auto *timer = new QTimer(standin);
            auto sent = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, standin, [this, timer, sent, count] {
                // The run's text grows line by line and starts again every 20 lines, as a long task's does.
                QString text;
                for (int line = 0; line <= *sent % 20; ++line)
                    text += u"Step %1: checking the next quote\n"_s.arg(line + 1);
                const QJsonObject delta {{u"type"_s, u"delta"_s}, {u"run_id"_s, u"run_bench"_s},
                    {u"label"_s, u"#500"_s}, {u"text"_s, text}};
                standin->broadcast(QString::fromUtf8(QJsonDocument(delta).toJson(QJsonDocument::Compact)));
                if (++*sent == count)
                    timer->deleteLater();
            });
            timer->start(everyMs);
        });
    }
};

// 2,000 deltas at 50 a second (on an app clock ten times fast): the main thread's time per delta
// (frame, parse, lane update, pacing, list model and paint), how often the chat list repaints, and
// the process's memory growth after 10,000 more.
void streamTwoThousandDeltas(benchmark::State &state)
{
    Signed signedIn;
    StandinThread service;
    API::setBaseForTesting(service.base);
    const QString cookie = service.cookie;
    SessionLink::shared().cookie = [cookie] { return cookie; };
    SessionLink::shared().isInside = [] { return true; };
    constexpr double scale = 0.1;
    Clock::shared().setScale(scale);

    ChatStore &store = ChatStore::shared();
    store.activate();
    ChatView page(store);
    page.resize(700, 900);
    page.show();
    int repaints = 0;
    auto *list = page.findChild<QListView *>();
    struct Counter : QObject
    {
        int *count;
        explicit Counter(int *c)
            : count(c)
        { }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&repaints);
    if (list)
        list->viewport()->installEventFilter(&counter);
    store.connectSocket();
    // Turns the event loop for a while, sleeping when idle (a busy loop would count as work).
    const auto turnFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    turnFor(300);

    for (auto _ : state) {
        repaints = 0;
        const double cpu = mainThreadSeconds();
        QElapsedTimer wall;
        wall.start();
        service.stream(2000, 2);
        turnFor(2000 * 2 + 300);
        const double used = mainThreadSeconds() - cpu;
        const double appSeconds = double(wall.elapsed()) / 1000.0 / scale;
        state.counters["main_us_per_delta"] = used / 2000 * 1e6;
        state.counters["repaints"] = repaints;
        state.counters["repaints_per_app_s"] = repaints / appSeconds;

        const double before = residentKilobytes();
        service.stream(10000, 1);
        turnFor(10000 + 1500);
        state.counters["rss_growth_kb_10k"] = residentKilobytes() - before;
        const ChatLane *lane = store.lanes().isEmpty() ? nullptr : &store.lanes().constFirst();
        state.counters["lane_text_chars"] = lane ? double(lane->text.size()) : -1;
        state.counters["lane_summaries"] = lane ? double(lane->summaries.size()) : -1;
    }
    Clock::shared().setScale(1);
}
BENCHMARK(streamTwoThousandDeltas)->Unit(benchmark::kSecond)->Iterations(runs(1));

// ---- sending

double peakResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6));
    }
    return 0;
}

// A signed-in chat of 300 messages on screen, talking to the stand-in on its own thread.
struct SendingChat
{
    Signed signedIn;
    StandinThread service;
    std::unique_ptr<ChatView> page;
    SendingChat()
    {
        API::setBaseForTesting(service.base);
        const QString cookie = service.cookie;
        SessionLink::shared().cookie = [cookie] { return cookie; };
        SessionLink::shared().isInside = [] { return true; };
        QMetaObject::invokeMethod(
            &service.anchor, [this] { service.standin->state<ChatSend>().startRuns = false; },
            Qt::BlockingQueuedConnection);
        ChatStore &store = ChatStore::shared();
        store.activate();
        store.absorb(pageOf(demoChat(1, 300)), true);
        page = std::make_unique<ChatView>(store);
        page->resize(700, 900);
        page->show();
    }
    ~SendingChat() { API::setBackgroundSender({}); }
    static void turnFor(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// From send() to the pending row in the chat list: the main thread's work before the first wait.
void sendToPendingRow(benchmark::State &state)
{
    SendingChat chat;
    ChatStore &store = ChatStore::shared();
    auto *list = chat.page->findChild<QListView *>();
    int sent = 0;
    for (auto _ : state) {
        const int rows = list->model()->rowCount();
        QCoro::Task<> sending = store.send(u"Please compare the quotes, round %1"_s.arg(++sent));
        benchmark::DoNotOptimize(list->model()->rowCount() > rows);
        state.PauseTiming();
        QCoro::connect(std::move(sending), &store, [] {});
        SendingChat::turnFor(30);
        state.ResumeTiming();
    }
}
BENCHMARK(sendToPendingRow)->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// A 50 MiB attachment through the background sender (direct copy streamed from its file, the
// meter running) to the stand-in on loopback: throughput and the app's peak memory growth.
void uploadFiftyMiB(benchmark::State &state)
{
    Signed signedIn;
    StandinProcess service;
    const QString cookie = service.signIn();
    SessionLink::shared().cookie = [cookie] { return cookie; };
    SessionLink::shared().isInside = [] { return true; };
    API::setBackgroundSender([](API::Outgoing request, QString id) {
        return ChatBackgroundTransfer::shared().perform(std::move(request), std::move(id));
    });
    ChatStore &store = ChatStore::shared();
    store.activate();
    constexpr qint64 size = 50LL << 20;
    for (auto _ : state) {
        state.PauseTiming();
        store.attach(QByteArray(size, 'v'), u"site-walkthrough.mp4"_s, u"video/mp4"_s);
        SendingChat::turnFor(50);
        const double peakBefore = peakResidentKilobytes();
        const double residentBefore = residentKilobytes();
        state.ResumeTiming();
        QElapsedTimer wall;
        wall.start();
        bool done = false;
        // The highest resident size while the upload runs, sampled every 10 ms.
        double highest = residentBefore;
        QTimer sampler;
        QObject::connect(
            &sampler, &QTimer::timeout, [&highest] { highest = std::max(highest, residentKilobytes()); });
        sampler.start(10);
        QCoro::connect(store.send(u"The walkthrough video"_s), &store, [&done] { done = true; });
        while ((!done || !store.outbox().turns.isEmpty()) && wall.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        const double seconds = double(wall.elapsed()) / 1000.0;
        sampler.stop();
        state.counters["MiB_per_s"] = 50.0 / seconds;
        state.counters["resident_peak_growth_MiB"] = (highest - residentBefore) / 1024.0;
        state.counters["process_peak_growth_MiB"] = (peakResidentKilobytes() - peakBefore) / 1024.0;
    }
    API::setBackgroundSender({});
}
BENCHMARK(uploadFiftyMiB)->Unit(benchmark::kMillisecond)->Iterations(runs(1));

// A 60 s voice note (1.9 MB of WAV) queued: the main thread's work, the bytes written whole.
void submitSixtySecondNote(benchmark::State &state)
{
    SendingChat chat;
    ChatStore &store = ChatStore::shared();
    const QByteArray note(1900 * 1024, 'w');
    for (auto _ : state) {
        QCoro::Task<> submitting = store.submitVoice(note, 0.6f);
        state.PauseTiming();
        QCoro::connect(std::move(submitting), &store, [] {});
        SendingChat::turnFor(30);
        state.ResumeTiming();
    }
}
BENCHMARK(submitSixtySecondNote)->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// A location source that answers when told.
struct HeldLocation final : LocationSource
{
    Authorization authorization() const override { return Authorization::Authorized; }
    void requestWhenInUse() override { }
    void requestLocation() override { }
};

// From a fix arriving to the place question's turn being saved with it and handed to delivery.
void fixToDrain(benchmark::State &state)
{
    SendingChat chat;
    HeldLocation source;
    LocationSource::setSharedForTesting(&source);
    Here::shared().resetForTesting();
    ChatStore &store = ChatStore::shared();
    for (auto _ : state) {
        state.PauseTiming();
        QCoro::Task<> sending = store.send(u"Where is the nearest roofing supplier?"_s);
        const QString id = store.outbox().turns.last().id;
        SendingChat::turnFor(20);
        bool placed = false;
        QMetaObject::Connection watch = QObject::connect(&store, &ChatStore::changed, &store, [&] {
            for (const ChatOutbox::Turn &turn : store.outbox().turns) {
                if (turn.id == id && turn.geo)
                    placed = true;
            }
        });
        state.ResumeTiming();
        const double at = Clock::shared().now();
        Q_EMIT source.located({LocationSource::Fix {32.08, 34.78, 40, at}});
        while (!placed)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        state.PauseTiming();
        QObject::disconnect(watch);
        QCoro::connect(std::move(sending), &store, [] {});
        SendingChat::turnFor(30);
        Here::shared().resetForTesting();
        state.ResumeTiming();
    }
    LocationSource::setSharedForTesting(nullptr);
}
BENCHMARK(fixToDrain)->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// ---- the built app opening a long chat

// The chat list's viewport: the app counts it as painted once it draws rows.
const QString chatRows = u"chat.rows"_s;
// The format version of the chat store's transcript file.
constexpr int transcriptVersion = 5;

// A home signed in earlier as "demo", whose transcript holds the 10,000 messages of the demo's
// main chat, so the app shows the chat at start without any service. False when the file could
// not be written.
bool keepLongChat(AppHome &home)
{
    home.signedInEarlier();
    AppPaths::setDataForTesting(home.appData());
    const QString file = Transcript::file(u"demo"_s, transcriptVersion);
    const bool kept = !file.isEmpty() && AppPaths::writeWhole(file, Transcript::encode(demoChat(1, 10000)));
    AppPaths::setDataForTesting({});
    return kept;
}

// The spawn to the first paint of the chat's rows, restored from the transcript while no
// service answers; the shell opens at the chat.
void BM_ChatStartToPaint(benchmark::State &state)
{
    AppHome home;
    if (!keepLongChat(home)) {
        state.SkipWithError("the transcript could not be written");
        return;
    }
    measureLaunches(state, home, chatRows, u"the chat"_s, &AppHome::signedInEarlier);
}
BENCHMARK(BM_ChatStartToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// Launches the app once per round, after `prepare`, with the long chat painted and then
// scrolled up by 200 wheel notches; reports the highest resident memory of the rounds (VmRSS, its
// proportional share PSS and its private part), read once the work the scroll set going has
// ended. The time is the launch's, the spawn to its exit.
void measureMemory(benchmark::State &state, AppHome &home, const std::function<void()> &prepare,
    const char *failure, const std::function<bool()> &whole = {})
{
    QProcessEnvironment scrolled;
    scrolled.insert(u"HOLLOWQUAY_SCROLL_BEFORE_EXIT"_s, u"200"_s);
    static const QRegularExpression memoryLine(
        uR"(^memory rss_kib=(\d+) pss_kib=(\d+)(?: private_kib=(\d+))?$)"_s,
        QRegularExpression::MultilineOption);
    double rssKib = 0;
    double pssKib = 0;
    double privateKib = 0;
    for (auto _ : state) {
        prepare();
        const AppHome::Run run = home.run(chatRows, scrolled);
        const QRegularExpressionMatch memory = memoryLine.match(QString::fromUtf8(run.output));
        if (run.seconds < 0 || !memory.hasMatch()) {
            const QString why = run.seconds < 0 ? run.failure : u"it printed no memory line"_s;
            state.SkipWithError((QString::fromUtf8(failure) + u": "_s + why).toUtf8().constData());
            break;
        }
        if (whole && !whole()) {
            state.SkipWithError(
                (QString::fromUtf8(failure) + u": it never held the whole chat"_s).toUtf8().constData());
            break;
        }
        state.SetIterationTime(run.exitSeconds);
        rssKib = std::max(rssKib, memory.captured(1).toDouble());
        pssKib = std::max(pssKib, memory.captured(2).toDouble());
        privateKib = std::max(privateKib, memory.captured(3).toDouble());
    }
    state.counters["rss_mib"] = rssKib / 1024;
    state.counters["pss_mib"] = pssKib / 1024;
    // What the process alone holds; PSS adds its share of the pages it shares, which depends on
    // what else runs on the machine.
    state.counters["private_mib"] = privateKib / 1024;
}

// The long chat restored from its transcript.
void BM_ChatResidentMemory(benchmark::State &state)
{
    AppHome home;
    if (!keepLongChat(home)) {
        state.SkipWithError("the transcript could not be written");
        return;
    }
    measureMemory(
        state, home, [&home] { home.signedInEarlier(); },
        "the app did not paint and scroll the chat, report its memory and quit");
}
BENCHMARK(BM_ChatResidentMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(3));

// A home signed in earlier as "demo" with a live session of `cookie`: the key file and the
// offline profile say so.
void signedInAs(AppHome &home, const QString &cookie)
{
    home.signedInEarlier();
    const QString profileFile = home.appData() + u"/session-profile.json"_s;
    QFile in(profileFile);
    QJsonObject profile;
    if (in.open(QIODevice::ReadOnly))
        profile = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    profile.insert(u"sessionHash"_s,
        QString::fromLatin1(QCryptographicHash::hash(cookie.toUtf8(), QCryptographicHash::Sha256).toHex()));
    AppPaths::writeWhole(profileFile, QJsonDocument(profile).toJson());
    AppPaths::writeWhole(home.appData() + u"/Palivondra/key-session"_s, cookie.toUtf8());
}

// The server messages the transcript of the demo's main chat holds in `home` once the app quit:
// what the app held and wrote of the chat.
qsizetype transcriptHeld(AppHome &home)
{
    AppPaths::setDataForTesting(home.appData());
    const QString file = Transcript::file(u"demo"_s, transcriptVersion);
    const qsizetype held = file.isEmpty() ? 0 : Transcript::read(file).size();
    AppPaths::setDataForTesting({});
    return held;
}

// BM_ChatResidentMemory with nothing on the device: the app loads the 10,000 messages from the
// stand-in (a process of its own) in pages of 200, and reports its memory once the whole chat is
// held (the run fails when its transcript holds less) and painted and scrolled.
void BM_ChatResidentMemoryAfterNetworkLoad(benchmark::State &state)
{
    constexpr qsizetype wholeChat = 10000;
    StandinProcess service({u"--chat-messages"_s, QString::number(wholeChat)});
    const QString cookie = service.signIn();
    API::setBaseForTesting({});
    if (cookie.isEmpty()) {
        state.SkipWithError("the stand-in did not sign the demo owner in");
        return;
    }
    AppHome home;
    home.setService(service.base);
    measureMemory(
        state, home,
        [&home, &cookie] {
            // Nothing of an earlier round's load stays: every round loads the whole chat.
            QDir(home.appData() + u"/transcript"_s).removeRecursively();
            signedInAs(home, cookie);
        },
        "the app did not load, paint and scroll the chat, report its memory and quit",
        [&home] { return transcriptHeld(home) >= wholeChat; });
}
BENCHMARK(BM_ChatResidentMemoryAfterNetworkLoad)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(3));

// CPU time of a child that has ended and been waited for, in seconds.
double childrenCpuSeconds()
{
    rusage used {};
    ::getrusage(RUSAGE_CHILDREN, &used);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

// The app with nothing on the device loads the whole chat of `range(0)` messages from the
// stand-in in pages of 200, writes its transcript and paints it, and quits once that work has
// ended. Reports the app's CPU per message (the median of the launches), its CPU and wall time
// of the slowest launch; a launch that never holds the whole chat fails the benchmark.
void BM_ChatLoadCpuPerMessage(benchmark::State &state)
{
    const auto wholeChat = qsizetype(state.range(0));
    StandinProcess service({u"--chat-messages"_s, QString::number(wholeChat)});
    const QString cookie = service.signIn();
    API::setBaseForTesting({});
    if (cookie.isEmpty()) {
        state.SkipWithError("the stand-in did not sign the demo owner in");
        return;
    }
    AppHome home;
    home.setService(service.base);
    QProcessEnvironment settled;
    // One notch: the app quits only once the work under way (the whole load, its last write) ends.
    settled.insert(u"HOLLOWQUAY_SCROLL_BEFORE_EXIT"_s, u"1"_s);
    std::vector<double> perMessage;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        QDir(home.appData() + u"/transcript"_s).removeRecursively();
        signedInAs(home, cookie);
        const double before = childrenCpuSeconds();
        const AppHome::Run run = home.run(chatRows, settled);
        const double used = childrenCpuSeconds() - before;
        if (run.seconds < 0) {
            state.SkipWithError(
                (u"the app did not load and paint the chat and quit: "_s + run.failure).toUtf8().constData());
            break;
        }
        // The stand-in may say something new meanwhile: the whole chat is at least what it served.
        if (const qsizetype held = transcriptHeld(home); held < wholeChat) {
            state.SkipWithError(
                u"the app held %1 of %2 messages"_s.arg(held).arg(wholeChat).toUtf8().constData());
            break;
        }
        state.SetIterationTime(run.exitSeconds);
        perMessage.push_back(used / double(wholeChat) * 1e6);
        cpu = std::max(cpu, used);
        wall = std::max(wall, run.exitSeconds);
    }
    std::sort(perMessage.begin(), perMessage.end());
    state.counters["cpu_us_per_message"] = median(perMessage);
    state.counters["app_cpu_s"] = cpu;
    state.counters["wall_s"] = wall;
}
BENCHMARK(BM_ChatLoadCpuPerMessage)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(3));

// Frames of the chat screen over the long chat while the reader turns the wheel up 200 notches,
// paging older rows in whenever a notch ends near the top. A frame runs from the notch to the
// end of the repaint it caused; each notch is a gesture of its own (no pause closes it later).
void BM_ChatScrollFrame(benchmark::State &state)
{
    Signed signedIn;
    ChatStore &store = ChatStore::shared();
    store.activate();
    store.absorb(pageOf(demoChat(1, 10000)), true);
    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        ChatView view(store);
        view.phases()->setIdleMs(0);
        view.resize(760, 560);
        view.show();
        QCoreApplication::processEvents();
        QWidget *viewport = view.list()->viewport();
        viewport->repaint();
        state.ResumeTiming();
        for (int step = 0; step < 200; ++step) {
            QElapsedTimer clock;
            clock.start();
            const QPointF at(300, 200);
            QWheelEvent notch(at, viewport->mapToGlobal(at), QPoint(0, 0), QPoint(0, 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &notch);
            // The gesture's end and the scroll that follows a paging.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            viewport->repaint();
            frames.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = median(frames);
    state.counters["worst_ms"] = frames.empty() ? 0 : frames.back();
}
BENCHMARK(BM_ChatScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(runs(3));

} // namespace

} // namespace chat_bench
