#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/bench_service.h"
#include "bench/paint_watch.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/project_cache.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cyber_watcher_view.h"

using namespace Qt::StringLiterals;

namespace cyber_page_bench {

namespace {

double middle(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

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
    std::cout << "watcher page to the first paint of its server card: median " << middle(times) << " ms\n";
}
BENCHMARK(BM_CyberPageFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
    std::cout << "watcher poll that changes nothing: median " << middle(times) << " ms, server card rebuilt "
              << rebuilt << " times\n";
}
BENCHMARK(BM_CyberPagePollUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A feed of 300 watched machines with 50 findings each; `changed` gets another CPU figure.
QByteArray bigFeed(int changed, double cpu)
{
    QJsonArray machines;
    for (int m = 0; m < 300; ++m) {
        QJsonArray findings;
        for (int f = 0; f < 50; ++f)
            findings.append(QJsonObject {{u"id"_s, u"f-%1-%2"_s.arg(m).arg(f)}, {u"severity"_s, u"medium"_s},
                {u"title"_s, u"Automatic updates are off"_s},
                {u"detail"_s, u"The system does not update itself."_s},
                {u"fix_command"_s, u"softwareupdate --schedule on"_s}, {u"risk"_s, u"low"_s}});
        machines.append(QJsonObject {{u"device_id"_s, u"machine-%1"_s.arg(m)},
            {u"label"_s, u"Machine %1"_s.arg(m)}, {u"platform"_s, u"linux"_s}, {u"os"_s, u"Debian 12"_s},
            {u"online"_s, true}, {u"watched"_s, true}, {u"last_seen"_s, 1.7e9}, {u"kind"_s, u"computer"_s},
            {u"last_check"_s,
                QJsonObject {{u"id"_s, u"chk-%1"_s.arg(m)}, {u"at"_s, 1.7e9}, {u"level"_s, u"full"_s},
                    {u"status"_s, u"attention"_s}, {u"summary"_s, u"Two settings need a look."_s},
                    {u"vitals"_s,
                        QJsonObject {{u"cpu_pct"_s, m == changed ? cpu : 20.0}, {u"mem_free_pct"_s, 40},
                            {u"disk_used_pct"_s, 55}, {u"cores"_s, 8}, {u"model"_s, u"Box"_s}}},
                    {u"findings"_s, findings}}}});
    }
    return QJsonDocument(QJsonObject {{u"added"_s, true}, {u"machines"_s, machines}})
        .toJson(QJsonDocument::Compact);
}

// A 10 s poll of 300 machines in which one machine changed: from the reply's arrival to the
// page repainted, the other 299 cards left as they were.
void BM_CyberPagePoll300(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QString path = u"webapi/cyber-watcher"_s;
    const QByteArray first = bigFeed(-1, 0);
    bench.service->with([&](Standin &standin) { standin.answer(path, 200, first, "application/json", 1); });
    QWidget window;
    window.resize(520, 900);
    auto *page = new CyberWatcherView(&window);
    page->resize(520, 900);
    window.show();
    if (!waitFor([page] { return page->cards().size() == 300; }, 60000)) {
        state.SkipWithError("the page never loaded");
        return;
    }
    page->feed().stopWatching();
    std::vector<double> times;
    std::vector<double> decodes;
    std::vector<double> renders;
    std::vector<double> paints;
    int round = 0;
    int rebuilt = 0;
    for (auto _ : state) {
        const QByteArray next = bigFeed(round % 300, 30 + round % 50);
        ++round;
        bench.service->with(
            [&](Standin &standin) { standin.answer(path, 200, next, "application/json", 1); });
        int before = 0;
        for (CyberMachineCard *card : page->cards())
            before += card->rebuilds();
        // The reply's arrival is the feed's last signal before it decodes; from there on the
        // time is the page's own.
        QElapsedTimer decoding;
        decoding.start();
        const CyberFeed decoded = CyberFeed::decode(Json::parse(next));
        decodes.push_back(double(decoding.nsecsElapsed()) / 1e6);
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        double shown = 0;
        const QMetaObject::Connection seen = QObject::connect(
            &page->feed(), &FeedBase::changed, page, [&] { shown = double(clock.nsecsElapsed()) / 1e6; });
        QCoro::connect(page->feed().load(), page, [&done] { done = true; });
        if (!waitFor([&done] { return done; }, 20000)) {
            state.SkipWithError("the poll never returned");
            return;
        }
        QObject::disconnect(seen);
        const double beforePaint = double(clock.nsecsElapsed()) / 1e6;
        window.repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        renders.push_back(shown);
        paints.push_back(times.back() - beforePaint);
        state.SetIterationTime(times.back() / 1000);
        int after = 0;
        for (CyberMachineCard *card : page->cards())
            after += card->rebuilds();
        rebuilt += after - before;
    }
    state.counters["rebuilt"] = rebuilt;
    std::cout << "watcher 300-machine poll, one changed, fetch to repainted: median " << middle(times)
              << " ms, card middles rebuilt " << rebuilt << " in " << times.size()
              << " polls; of it: reply decoded " << middle(decodes)
              << " ms (measured apart), fetched, decoded and shown " << middle(renders) << " ms, repaint "
              << middle(paints) << " ms\n";
}
BENCHMARK(BM_CyberPagePoll300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

} // namespace cyber_page_bench
