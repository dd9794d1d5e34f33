#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"
#include "bench/standin_process.h"
#include "core/app_paths.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cards/cyber_machine_list.h"
#include "watcher/cyber_watcher_view.h"
#include "watcher/worlds/cyber_autonomy_panel.h"
#include "watcher/worlds/cyber_threats.h"

using namespace Qt::StringLiterals;

namespace cyber_page_bench {

namespace {

// Choosing the watcher page to the first paint of its server card, against the stand-in's demo
// world; the remembered page is dropped first, so every open fetches and decodes anew.
void BM_CyberPageFirstPaint(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        ProjectCache::clear();
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<QWidget>();
        window->resize(520, 900);
        PaintWatch watch(window.get(), u"server"_s);
        auto *page = new CyberWatcherView(window.get());
        page->resize(520, 900);
        window->show();
        if (!waitFor([&watch] { return watch.painted(); }, 20000)) {
            state.SkipWithError("the server card never painted");
            return;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::cout << "watcher page to the first paint of its server card: median " << median(times) << " ms\n";
}
BENCHMARK(BM_CyberPageFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// A poll whose reply is the page already shown: fetched and compared, nothing rebuilt.
void BM_CyberPagePollUnchanged(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    QWidget window;
    window.resize(520, 900);
    auto *page = new CyberWatcherView(&window);
    page->resize(520, 900);
    window.show();
    if (!waitFor([page] { return page->feed().value() != nullptr; }, 20000)) {
        state.SkipWithError("the page never loaded");
        return;
    }
    QWidget *strip = page->findChild<QWidget *>(u"cyber.server.strip"_s);
    int rebuilt = 0;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        QCoro::connect(page->feed().load(), page, [&done] { done = true; });
        if (!waitFor([&done] { return done; }, 20000)) {
            state.SkipWithError("the poll never returned");
            return;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        if (page->findChild<QWidget *>(u"cyber.server.strip"_s) != strip)
            ++rebuilt;
    }
    state.counters["rebuilt"] = rebuilt;
    std::cout << "watcher poll that changes nothing: median " << median(times) << " ms, server card rebuilt "
              << rebuilt << " times\n";
}
BENCHMARK(BM_CyberPagePollUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// The stand-in as a process of its own with a fleet of 300 watched machines, the app's data
// in a folder of the benchmark's, signed in as the demo owner.
struct FleetService
{
    QTemporaryDir data;
    StandinProcess service;

    explicit FleetService(const QString &findings)
        : service({u"--cyber-machines"_s, u"300"_s, u"--cyber-findings"_s, findings})
    {
        AppPaths::setDataForTesting(data.path());
        Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
        // What an earlier benchmark's page left in memory would show before the first reply.
        ProjectCache::clear();
        // A session made anew puts its own link in place, whatever an earlier benchmark left.
        Session::resetForTesting();
        API::setBaseForTesting(service.base);
    }
    ~FleetService()
    {
        Session::resetForTesting();
        Defaults::useFileForTesting({});
        AppPaths::setDataForTesting({});
    }
};

double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The reply's last byte at the app and the first paint of `card` after the page has shown the new
// value, once the event loop has come back from that paint: what the user sees change. Paints of
// the card before that (the page's animations) do not count.
class PollWatch : public QObject
{
public:
    explicit PollWatch(CyberWatcherView *page)
    {
        // Connected after the page's own handler: called once the page has taken the value.
        connect(&page->feed(), &FeedBase::changed, this, [this] { m_taken = m_arrived; });
        qApp->installEventFilter(this);
        connect(&API::network(), &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            if (reply->url().path().endsWith(u"webapi/cyber-watcher"_s) && !m_arrived) {
                m_arrived = true;
                m_clock.start();
                m_cpuFrom = threadMs();
            }
        });
    }
    ~PollWatch() override { qApp->removeEventFilter(this); }

    void expect(QWidget *card)
    {
        m_card = card;
        m_arrived = false;
        m_taken = false;
        m_painted = false;
        m_shown.reset();
    }
    bool arrived() const { return m_arrived; }
    // Called once the card has repainted.
    void whenShown(std::function<void()> then) { m_then = std::move(then); }
    // Milliseconds from the reply's arrival to the changed card repainted, and the main thread's
    // processor time in between.
    std::optional<std::pair<double, double>> shown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !m_taken || m_painted || !m_card || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_card && !m_card->isAncestorOf(widget))
            return false;
        m_painted = true;
        // Called back once the whole window's paint, with this card in it, has returned.
        QTimer::singleShot(0, this, [this] {
            m_shown = std::pair(double(m_clock.nsecsElapsed()) / 1e6, threadMs() - m_cpuFrom);
            if (m_then)
                m_then();
        });
        return false;
    }

private:
    QPointer<QWidget> m_card;
    QElapsedTimer m_clock;
    double m_cpuFrom = 0;
    bool m_arrived = false;
    bool m_taken = false;
    bool m_painted = false;
    std::optional<std::pair<double, double>> m_shown;
    std::function<void()> m_then;
};

// A 10 s poll of a 300-machine feed in which one machine changed (its processor reading), from
// the reply's last byte at the app to that machine's card repainted by the app's own paint. The
// stand-in runs in a process of its own and changes the next machine in turn at every read; the
// page is scrolled beforehand so that the card about to change is wholly in view.
void pollOfThreeHundred(benchmark::State &state, const QString &findings, const char *what)
{
    L::setCurrent(L::Language::En);
    FleetService fleet(findings);
    if (fleet.service.base.isEmpty() || !signInDemo()) {
        state.SkipWithError("the stand-in did not start or the sign-in failed");
        return;
    }
    QWidget window;
    window.resize(520, 900);
    auto *page = new CyberWatcherView(&window);
    page->resize(520, 900);
    QElapsedTimer opening;
    opening.start();
    double firstStall = 0;
    {
        const StallWatch stalls;
        window.show();
        if (!waitFor(
                [page] {
                    return page->machineList() && page->machineList()->machines().size() == 300
                        && !page->cards().isEmpty();
                },
                60000)) {
            state.SkipWithError("the page never loaded");
            return;
        }
        firstStall = double(stalls.longest());
    }
    const double firstShown = double(opening.nsecsElapsed()) / 1e6;
    page->feed().stopWatching();
    waitFor([] { return false; }, 300);
    auto *scroll = page->findChild<QScrollArea *>(u"cyber.scroll"_s);
    PollWatch watch(page);
    std::vector<double> times;
    std::vector<double> cpu;
    qint64 stall = 0;
    int rebuilt = 0;
    // One poll with the card about to change in view; its figures go to `times` and `cpu`, or,
    // with `stalls`, only the longest stall while it ran to `stall` (the stall watch's 1 ms beat
    // would count as the main thread's time).
    const auto poll = [&](bool stalls) -> std::optional<const char *> {
        // The value shown is the reply of read k - 1, with machines 0 … k - 2 changed; read k
        // changes machine k - 1.
        const CyberFeed *value = page->feed().value();
        const auto changed = std::count_if(value->machines.cbegin(), value->machines.cend(),
            [](const CyberMachine &machine) { return machine.lastCheck->vitals->cpuPct != 20.0; });
        if (changed >= 300)
            return "the fleet ran out of machines to change";
        // The list makes cards only near view: scrolled to the machine's place until its card is there.
        const QString id = value->machines.at(changed).deviceId;
        CyberMachineCard *card = nullptr;
        waitFor(
            [&] {
                const QRect place = page->machineList()->placeOf(id);
                if (place.isEmpty())
                    return false;
                const QPoint at = page->machineList()->mapTo(scroll->widget(), place.topLeft());
                scroll->ensureVisible(0, at.y() + std::min(place.height(), 40), 0, 20);
                for (CyberMachineCard *each : page->cards()) {
                    if (each->machine().deviceId == id)
                        card = each;
                }
                return card != nullptr;
            },
            5000);
        if (!card)
            return "the changed card never came into view";
        // Wholly in view: the poll moves only the card's loads, and gauges below the view's edge
        // have nothing to repaint while the page's drawings stand still on an idle app. Rows
        // measured on the way may move it again, so it is aimed until it stays.
        const auto wholeInView = [&] {
            const QRect whole(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size());
            return scroll->viewport()->rect().contains(whole);
        };
        waitFor(
            [&] {
                scroll->ensureWidgetVisible(card, 0, 0);
                return wholeInView();
            },
            5000);
        if (!wholeInView())
            return "the changed card never came wholly into view";
        waitFor([] { return false; }, 50);
        int before = 0;
        for (CyberMachineCard *each : page->cards())
            before += each->rebuilds();
        watch.expect(card);
        bool done = false;
        std::optional<StallWatch> beat;
        if (stalls)
            beat.emplace();
        // An event loop that sleeps until the card has painted: waitFor() turns the loop without
        // sleeping, which would count as the main thread's time.
        QEventLoop sleeping;
        QTimer::singleShot(20000, &sleeping, &QEventLoop::quit);
        watch.whenShown([&sleeping] { sleeping.quit(); });
        QCoro::connect(page->feed().load(), page, [&done] { done = true; });
        if (!watch.shown())
            sleeping.exec();
        watch.whenShown({});
        if (!waitFor([&] { return done && watch.shown(); }, 20000))
            return watch.arrived() ? "the changed card never repainted" : "the poll never returned";
        if (beat) {
            stall = std::max(stall, beat->longest());
        } else {
            times.push_back(watch.shown()->first);
            cpu.push_back(watch.shown()->second);
        }
        int after = 0;
        for (CyberMachineCard *each : page->cards())
            after += each->rebuilds();
        rebuilt += after - before;
        return std::nullopt;
    };
    for (auto _ : state) {
        if (const auto failed = poll(false)) {
            state.SkipWithError(*failed);
            return;
        }
        state.SetIterationTime(times.back() / 1000);
    }
    for (int round = 0; round < 5; ++round) {
        if (const auto failed = poll(true)) {
            state.SkipWithError(*failed);
            return;
        }
    }
    state.counters["rebuilt"] = rebuilt;
    state.counters["stall_ms"] = double(stall);
    std::cout << "watcher 300-machine poll (" << what << "), one changed, reply to repainted card: median "
              << median(times) << " ms (longest " << *std::max_element(times.begin(), times.end())
              << " ms), main thread " << median(cpu) << " ms, longest main-thread stall " << stall
              << " ms (5 more polls), card middles rebuilt " << rebuilt << " in " << times.size() + 5
              << " polls; the first showing of the 300 cards " << firstShown << " ms, its longest stall "
              << firstStall << " ms\n";
}

// The demo's spread of findings: 0 to 3 a machine.
void BM_CyberPagePoll300(benchmark::State &state)
{
    pollOfThreeHundred(state, u"0-3"_s, "0-3 findings a machine");
}
BENCHMARK(BM_CyberPagePoll300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// Bad input: 50 findings on every machine, 15,000 in all; bounded work and no freeze.
void BM_CyberPagePoll300Findings50(benchmark::State &state)
{
    pollOfThreeHundred(state, u"50"_s, "50 findings a machine");
}
BENCHMARK(BM_CyberPagePoll300Findings50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

// Bad input: a reply in which every one of 300 machines changed at once (0 to 3 findings each,
// then 50 each, as when a stored copy gives way to the service's reply): from the reply's last
// byte to the page shown and painted, and the longest main-thread stall meanwhile.
void BM_CyberPagePoll300AllChanged(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    FleetService fleet(u"0-3"_s);
    StandinProcess heavy({u"--cyber-machines"_s, u"300"_s, u"--cyber-findings"_s, u"50"_s});
    if (fleet.service.base.isEmpty() || heavy.base.isEmpty() || !signInDemo()) {
        state.SkipWithError("the stand-ins did not start or the sign-in failed");
        return;
    }
    QWidget window;
    window.resize(520, 900);
    auto *page = new CyberWatcherView(&window);
    page->resize(520, 900);
    window.show();
    if (!waitFor(
            [page] {
                return page->machineList() && page->machineList()->machines().size() == 300
                    && !page->cards().isEmpty();
            },
            60000)) {
        state.SkipWithError("the page never loaded");
        return;
    }
    page->feed().stopWatching();
    waitFor([] { return false; }, 300);
    // The same owner on the other stand-in: the next reply has 50 findings on every machine.
    API::setBaseForTesting(heavy.base);
    if (!signInDemo()) {
        state.SkipWithError("the second sign-in failed");
        return;
    }
    double shown = 0;
    qint64 stall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        bool arrived = false;
        const QMetaObject::Connection reply
            = QObject::connect(&API::network(), &QNetworkAccessManager::finished, page, [&](QNetworkReply *) {
                  if (!arrived)
                      clock.start();
                  arrived = true;
              });
        bool done = false;
        const StallWatch stalls;
        QCoro::connect(page->feed().load(), page, [&done] { done = true; });
        if (!waitFor([&] { return done; }, 60000)) {
            state.SkipWithError("the poll never returned");
            return;
        }
        const QPixmap painted = window.grab();
        (void)painted;
        QObject::disconnect(reply);
        shown = double(clock.nsecsElapsed()) / 1e6;
        stall = stalls.longest();
        state.SetIterationTime(shown / 1000);
    }
    int rebuilt = 0;
    for (CyberMachineCard *card : page->cards())
        rebuilt += card->rebuilds() > 1;
    state.counters["stall_ms"] = double(stall);
    std::cout << "watcher 300-machine reply with every machine changed (0-3 to 50 findings): reply to shown "
              << shown << " ms, longest main-thread stall " << stall << " ms, card middles rebuilt "
              << rebuilt << "\n";
}
BENCHMARK(BM_CyberPagePoll300AllChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(1));

// The watcher's page whose feed holds `count` autonomy cards, half automations and half ideas,
// one automation with a 10,000-letter instruction and values too large for any field: from the
// page made to the first idea's card in the view scrolled to the autonomy panel, as a user who
// left the panel in view sees it come back.
void BM_CyberPageAutonomyCards(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    const int count = int(state.range(0));
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    QJsonArray rules;
    QJsonArray ideas;
    for (int i = 0; i < count / 2; ++i) {
        rules.append(QJsonObject {{u"id"_s, u"r%1"_s.arg(i)}, {u"metric"_s, u"cpu"_s},
            {u"above"_s, i == 0 ? 1e300 : 90.0}, {u"for_checks"_s, 2},
            {u"instruction"_s, i == 1 ? QString(10000, u'i') : QString()}, {u"enabled"_s, i % 2 == 0}});
        ideas.append(QJsonObject {{u"id"_s, u"i%1"_s.arg(i)}, {u"hot"_s, true}, {u"now"_s, 1e300},
            {u"metric"_s, u"disk"_s}, {u"above"_s, 85}});
    }
    const QByteArray body = QJsonDocument(
        QJsonObject {{u"added"_s, true}, {u"machines"_s, QJsonArray {QJsonObject {{u"device_id"_s, u"m"_s}}}},
            {u"automations"_s, rules},
            {u"ideas"_s,
                ideas}}).toJson(QJsonDocument::Compact);
    bench.service->with([&body](Standin &standin) { standin.answer(u"webapi/cyber-watcher"_s, 200, body); });
    const QString firstIdea = u"cyber.idea.i1"_s;
    std::vector<double> times;
    std::vector<double> mainMs;
    for (auto _ : state) {
        ProjectCache::clear();
        QElapsedTimer clock;
        clock.start();
        const double from = threadMs();
        auto window = std::make_unique<QWidget>();
        window->resize(520, 1700);
        auto *page = new CyberWatcherView(window.get());
        page->resize(520, 1700);
        window->show();
        const bool shown = waitFor(
            [&] {
                CyberAutonomyWorld *world = page->autonomyWorld();
                auto *scroll = page->findChild<QScrollArea *>(u"cyber.scroll"_s);
                if (!world || !world->panel() || !scroll)
                    return false;
                CyberAutonomyPanel *panel = world->panel();
                scroll->verticalScrollBar()->setValue(panel->mapTo(scroll->widget(), QPoint(0, 0)).y());
                return panel->findChild<QWidget *>(firstIdea) != nullptr;
            },
            20000);
        if (!shown) {
            state.SkipWithError("the first idea's card never showed");
            return;
        }
        QCoreApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        mainMs.push_back(threadMs() - from);
        state.SetIterationTime(times.back() / 1000);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["main_thread_ms"] = median(mainMs);
    std::cout << "watcher page with " << count << " autonomy cards to its first idea in view: median "
              << median(times) << " ms, main thread " << median(mainMs) << " ms\n";
}
BENCHMARK(BM_CyberPageAutonomyCards)
    ->Arg(50)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace

} // namespace cyber_page_bench
