#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/app_paths.h"
#include "platform/contacts.h"
#include "kit/page_stack.h"
#include "kit/symbol_button.h"
#include "net/screen.h"
#include "standin/system/calls_routes.h"
#include "system/calls/call_detail_view.h"
#include "system/calls/calls_view.h"
#include "system/calls/contact_pick.h"
#include "system/calls/contact_sync.h"

using namespace Qt::StringLiterals;

namespace calls_bench {

namespace {

// The poll benchmark also waits for this count, so the page served and the page awaited stay the
// same size.
constexpr int pollRows = 2000;

// A calls page of 2,000 rows; `round` changes the first row's summary.
QByteArray bigCalls(int round)
{
    // Counting from row 0, every third row is the agent's and every fifth is still processing. Row
    // 7, for example, is outgoing, done, 49 seconds long and with +972501200007. Only row 0
    // depends on `round`, so two rounds differ in one summary out of 2,000.
    QJsonArray calls;
    for (int i = 0; i < pollRows; ++i)
        calls.append(QJsonObject {{u"id"_s, u"c%1"_s.arg(i)}, {u"at"_s, u"2026-12-18T09:15:00+0200"_s},
            {u"direction"_s, i % 3 ? u"outgoing"_s : u"agent"_s},
            {u"other"_s, u"+9725012%1"_s.arg(i, 5, 10, QChar(u'0'))}, {u"seconds"_s, i * 7},
            {u"status"_s, i % 5 ? u"done"_s : u"processing"_s},
            {u"summary"_s,
                i == 0 ? u"Round %1"_s.arg(round) : u"Booked the plumber for Monday, price agreed."_s}});
    return QJsonDocument(QJsonObject {{u"calls"_s, calls}, {u"caller_id"_s, u"+97237630500"_s}})
        .toJson(QJsonDocument::Compact);
}

// Both values are in the unit of the times passed in, which is milliseconds for the benchmarks
// here.
struct Figures
{
    double median;
    double worst;
};

// Sorts its own copy, so the caller's list keeps the order of the rounds. The list must hold at
// least one time, because back() is undefined on an empty vector; the callers add one per round.
Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {median(times), times.back()};
}

// One reload of the page as its 10 s poll makes it, changed or not: the longest main-thread turn
// while it runs, and whether the page was told of a change.
void BM_CallsPoll(benchmark::State &state)
{
    const bool changes = state.range(0) == 1;
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        return;
    }
    int round = 0;
    bench.service->with([&](Standin &s) { s.setPage(u"webapi/calls"_s, bigCalls(round)); });
    auto *page = new CallsView;
    PageStack stack(page, CallsView::title(), u"calls"_s);
    stack.resize(720, 1100);
    stack.show();
    // The first load has to be over before the counter below is connected, or its change would be
    // counted as a poll's.
    waitFor([&] { return page->feed().value() && page->feed().value()->calls.size() == pollRows; }, 10000);
    Screen *screen = page->findChild<Screen *>();
    int told = 0;
    QObject::connect(&page->feed(), &FeedBase::changed, &stack, [&told] { ++told; });
    std::vector<double> stalls;
    std::vector<double> walls;
    for (auto _ : state) {
        // The new page is built and set before the clock starts, so encoding 2,000 rows is no part
        // of the reload's time.
        if (changes) {
            ++round;
            bench.service->with([&](Standin &s) { s.setPage(u"webapi/calls"_s, bigCalls(round)); });
        }
        QElapsedTimer clock;
        clock.start();
        const StallWatch watch;
        bool done = false;
        QCoro::connect(screen->refresh(), &stack, [&done] { done = true; });
        waitFor([&] { return done; });
        // One more turn of the event loop runs what the reload left queued while the watch and the
        // clock still count it.
        QCoreApplication::processEvents();
        stalls.push_back(double(watch.longest()));
        walls.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(walls.back() / 1000);
    }
    const Figures stall = figures(stalls);
    const Figures wall = figures(walls);
    // The counter takes the worst turn rather than the median, so a single long stall in one round
    // still shows.
    state.counters["stall_ms"] = stall.worst;
    std::cout << "Calls poll of " << pollRows << " rows, " << (changes ? "changed" : "unchanged (304)")
              << ": longest main-thread turn median " << stall.median << " ms, worst " << stall.worst
              << " ms; reload " << wall.median << " ms; page told of a change " << told << " times in "
              << walls.size() << " polls\n";
}
// Arg(1) is the run with a changed page each round, Arg(0) the one where the first page stays in
// place.
BENCHMARK(BM_CallsPoll)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(12));

// From the press of play to the player playing a 1 MB recording fetched over loopback.
void BM_CallsPlayPress(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        return;
    }
    const QByteArray wav = standin::calls_fixtures::recordingWav(65.5);
    // The id in this path has to equal the row's `recording` below, or the press would ask for
    // another address than the one set here.
    bench.service->with([&](Standin &s) { s.setDownload(u"webapi/calls/bench-rec/audio"_s, wav, {}); });
    CallsPayload::Row row;
    row.id = u"bench"_s;
    row.other = u"+972501234567"_s;
    row.recording = u"bench-rec"_s;
    std::vector<double> times;
    int silent = 0;
    for (auto _ : state) {
        CallDetailView detail(row, u"+97237630500"_s);
        detail.resize(720, 900);
        detail.show();
        // Showing and laying out the new view happens before the clock starts, so only the press
        // and what follows it are timed.
        QCoreApplication::processEvents();
        auto *play = detail.findChild<SymbolButton *>(u"calls.play"_s);
        QElapsedTimer clock;
        clock.start();
        play->click();
        // The wait ends once loading() is false, so it relies on the click having set it already.
        // A load that ends without sound ends the wait too, which is why playing() is asked
        // separately below.
        waitFor([&] { return !detail.player().loading(); }, 5000);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Adds 1 for a press that left the player not playing. Such a round keeps its time in the
        // list and is only reported in the printed line.
        silent += !detail.player().playing();
        state.SetIterationTime(times.back() / 1000);
    }
    const Figures f = figures(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Play press to playing, " << wav.size() / 1024 << " KB WAV on loopback: median " << f.median
              << " ms, worst " << f.worst << " ms (aim under 300 ms); " << silent << " of " << times.size()
              << " presses found no sound output\n";
}
BENCHMARK(BM_CallsPlayPress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(8));

// A vCard of 10,000 contacts, one to three numbers each.
QByteArray bigVcard()
{
    QByteArray file;
    for (int i = 0; i < 10000; ++i) {
        file += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family" + QByteArray::number(i) + ";Given "
            + QByteArray::number(i) + ";;;\r\nORG:Company " + QByteArray::number(i % 97) + "\r\n";
        // Contact 4 gets two numbers, as 4 % 3 is 1: +972 50-1000004 and +972 51-1000004. Adding
        // `i` to 1000000 keeps seven digits and makes each number differ from every other
        // contact's.
        for (int n = 0; n <= i % 3; ++n)
            file += "TEL;TYPE=CELL:+972 5" + QByteArray::number(n) + "-" + QByteArray::number(1000000 + i)
                + "\r\n";
        file += "END:VCARD\r\n";
    }
    return file;
}

ContactsSource::Reading readBook()
{
    return ContactsSource::shared()->enumerate();
}

// Reading the address book file and building the upload, as the sync does off the main thread.
void BM_CallsContactsUpload(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    QFile file(ContactsSource::vcardPath());
    file.open(QIODevice::WriteOnly);
    const QByteArray vcard = bigVcard();
    file.write(vcard);
    // Closing flushes what QFile still buffers, so the reads below find the whole vCard.
    file.close();
    std::vector<double> times;
    qsizetype records = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The read goes through the thread pool and the benchmark blocks until it ends; the
        // records and the JSON are then made on the calling thread. The time covers all of it, the
        // handover included.
        QFuture<ContactsSource::Reading> reading = QtConcurrent::run(&readBook);
        reading.waitForFinished();
        const QJsonArray upload = ContactSync::records(reading.result().cards);
        const QByteArray body = QJsonDocument(QJsonObject {{u"op"_s, u"contacts"_s}, {u"contacts"_s, upload}})
                                    .toJson(QJsonDocument::Compact);
        records = upload.size();
        benchmark::DoNotOptimize(body);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
    }
    // Dropped before `data` goes out of scope and removes its folder, so the override doesn't
    // outlive the folder it names.
    AppPaths::setDataForTesting({});
    const Figures f = figures(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Address book of " << records << " contacts (" << vcard.size() / 1024
              << " KB vCard) read and its upload built: median " << f.median << " ms, worst " << f.worst
              << " ms (target 500 ms)\n";
}
BENCHMARK(BM_CallsContactsUpload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(8));

// From open() to the picker's first paint with its 10,000 contacts listed.
void BM_CallsPickerOpen(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    QFile file(ContactsSource::vcardPath());
    file.open(QIODevice::WriteOnly);
    file.write(bigVcard());
    file.close();
    QWidget host;
    host.resize(800, 700);
    host.show();
    QApplication::setActiveWindow(&host);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ContactPick::shared().open([](const QString &) {});
        // Asked for again after each open(), because the previous round closed its dialog and ran
        // the pending deletions.
        QDialog *picker = ContactPick::shared().picker();
        auto *list = picker->findChild<QListWidget *>(u"calls.contacts.list"_s);
        waitFor([&] { return list->count() > 0; }, 5000);
        // grab() draws the dialog into a pixmap at once, so the paint falls inside the time
        // without waiting for the window system to ask for it.
        const QPixmap painted = picker->grab();
        benchmark::DoNotOptimize(painted);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        picker->close();
        // Runs pending deleteLater() calls now, outside the time, so a dialog that deletes itself
        // on closing is gone before the next open().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    AppPaths::setDataForTesting({});
    const Figures f = figures(times);
    state.counters["median_ms"] = f.median;
    std::cout << "Contact picker over 10,000 contacts, open to first paint: median " << f.median
              << " ms, worst " << f.worst << " ms (target 100 ms)\n";
}
BENCHMARK(BM_CallsPickerOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(6));

} // namespace

} // namespace calls_bench
