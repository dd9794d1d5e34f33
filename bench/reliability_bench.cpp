/*
 * Measures the run page and its screenshots from three sides: push to first paint of a big run,
 * the main thread's share of decoding one large PNG, and the longest event-loop stall while such a
 * PNG loads into a thumbnail. The first and third fetch generated data from a local service and
 * need a signed-in session; the second calls the decoder directly. All three report manual times
 * in seconds, collect their samples in milliseconds and sort them before printing a median and the
 * slowest value.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "kit/page_stack.h"
#include "plugins/reliability/reliability_run_view.h"
#include "plugins/reliability/reliability_shot.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"

using namespace Qt::StringLiterals;

namespace reliability_bench {

namespace {

// Ends in a slash, so that a run id, or an id with a screenshot path, can be appended directly.
const QString runPrefix = u"webapi/plugins/request-reliability/runs/"_s;

// Adds the sign-in step to the shared benchmark data. On failure ready() has already marked the
// benchmark as skipped, so the caller only has to return.
struct ReliabilitySigned : BenchData
{
    bool ready(benchmark::State &state)
    {
        if (signInDemo())
            return true;
        state.SkipWithError("not signed in");
        return false;
    }
};

// Processor time used by the calling thread, in milliseconds. It stands still while the thread
// sleeps or blocks, so waiting for a worker adds next to nothing. Only differences taken on the
// same thread mean anything.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // For example 2 s and 500000000 ns give 2000 + 500 = 2500 ms.
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// A run of 300 QA rows, the newest 100 (shown first) with a screenshot each, the rest with a
// command and its output.
QByteArray bigRun(const QString &id)
{
    QJsonArray requirements;
    for (int i = 0; i < 30; ++i)
        requirements.append(
            QJsonObject {{u"id"_s, u"R%1"_s.arg(i)}, {u"title"_s, u"Requirement **%1**"_s.arg(i)},
                {u"detail"_s, u"What must exist, where and how it behaves."_s},
                {u"qa"_s, i % 2 ? u"data"_s : u"visual"_s}});
    QJsonArray qa;
    // The remainder by 30 gives each requirement ten rows; row 200 belongs to R20. Every fifth row
    // fails, 60 in all. The time grows with i, so the last rows are the newest, and those are the
    // visual ones with screenshots.
    for (int i = 0; i < 300; ++i) {
        QJsonObject row {{u"req"_s, u"R%1"_s.arg(i % 30)}, {u"kind"_s, i >= 200 ? u"visual"_s : u"data"_s},
            {u"result"_s, i % 5 ? u"pass"_s : u"fail"_s},
            {u"steps"_s, u"Opened the page and checked **row %1**"_s.arg(i)}, {u"at"_s, 1.78e9 + i}};
        if (i >= 200)
            row.insert(u"screenshots"_s, QJsonArray {QJsonObject {{u"name"_s, u"shot-%1.png"_s.arg(i)}}});
        else {
            row.insert(u"command"_s, u"python3 tools/check.py --row %1"_s.arg(i));
            row.insert(u"exit_code"_s, i % 7 ? 0 : 2);
            row.insert(u"output"_s, u"checked %1 values\nall equal"_s.arg(i));
        }
        qa.append(row);
    }
    QJsonArray events;
    for (int i = 0; i < 40; ++i)
        events.append(QJsonObject {{u"at"_s, 1.78e9 + i}, {u"message"_s, u"Event %1"_s.arg(i)}});
    // The id inside the reply is the one in the address it is served under; the caller passes the
    // same string for both.
    const QJsonObject run {{u"id"_s, id}, {u"request"_s, u"A big run"_s}, {u"complexity"_s, 4},
        {u"task_id"_s, 900}, {u"status"_s, u"failing"_s},
        {u"prd"_s, QJsonObject {{u"requirements"_s, requirements}, {u"version"_s, 3}}}, {u"qa"_s, qa},
        {u"events"_s, events}, {u"gate_now"_s, QJsonObject {{u"ok"_s, false}}}};
    return QJsonDocument(QJsonObject {{u"run"_s, run}}).toJson(QJsonDocument::Compact);
}

// Makes a PNG of the given size in memory. The same size gives the same pixels each time.
QByteArray tallPng(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, which is what makes this cast valid;
        // another format would need different access.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Red and green run from 0 towards 255 across and down the image: at x = 1000 of 2000, red
        // is 127. The mask keeps blue within one byte, and the XOR gives it a fine pattern that
        // compresses less well than a plain fill.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), (x ^ y) & 0xff);
    }
    QByteArray bytes;
    // Writes straight into `bytes`, which must therefore outlive the buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// From the push of the run page until its content first paints, with the reply fetched from the
// service; the thumbnails arrive after. Each round opens a run not seen before, so no memo helps.
void BM_ReliabilityRunFirstPaint(benchmark::State &state)
{
    ReliabilitySigned bench;
    if (!bench.ready(state))
        return;
    constexpr int rounds = 10;
    bench.service->with([](Standin &standin) {
        // Every run gets its own page before the first round, so building the replies is not part
        // of any timing.
        for (int i = 0; i < rounds; ++i)
            standin.setPage(runPrefix + u"big-%1"_s.arg(i), bigRun(u"big-%1"_s.arg(i)));
    });
    std::vector<double> paints;
    std::vector<double> thumbnails;
    int round = 0;
    for (auto _ : state) {
        PageStack stack(new QWidget, u"Plugins"_s, u"plugins"_s);
        stack.resize(560, 1000);
        stack.show();
        // Lets the empty stack handle its own show and layout events before the clock starts.
        QCoreApplication::processEvents();
        // Has to exist before the push, or the header's first paint could be missed.
        PaintWatch watch(&stack, u"reliability.header"_s);
        QElapsedTimer clock;
        clock.start();
        // Created after the clock starts, so building the page counts towards the result. The
        // index wraps: the eleventh iteration would open big-0 again, so `rounds` must not be
        // lower than the number of iterations if each run is to be new.
        auto *page = new ReliabilityRunView(u"big-%1"_s.arg(round++ % rounds));
        stack.push(page, u"Request"_s, u"reliability.run"_s, PageStack::Bar::BackOnly);
        if (!waitFor([&] { return watch.painted(); }, 10000)) {
            state.SkipWithError("the run page never painted");
            return;
        }
        // Read before the wait for the thumbnails, which would otherwise be counted in the first
        // paint.
        const double painted = double(clock.nsecsElapsed()) / 1e6;
        waitFor(
            [&] {
                // Looked up anew on each check, since loaders can appear while the page fills. The
                // test for an empty list is needed because all_of is true for no elements and
                // would end the wait too early.
                const auto shots = page->findChildren<ShotLoader *>();
                return !shots.isEmpty()
                    && std::all_of(
                        shots.begin(), shots.end(), [](const ShotLoader *shot) { return !shot->waiting(); });
            },
            10000);
        // Measured from the same start as the first paint, so this figure includes it. If the wait
        // runs out, the sample is the time reached by then.
        thumbnails.push_back(double(clock.nsecsElapsed()) / 1e6);
        paints.push_back(painted);
        state.SetIterationTime(painted / 1000);
    }
    std::sort(paints.begin(), paints.end());
    std::sort(thumbnails.begin(), thumbnails.end());
    state.counters["median_ms"] = median(paints);
    state.counters["slowest_ms"] = paints.back();
    // The target is only printed; a slower result does not make the benchmark fail.
    std::cout << "run page of 300 QA rows and 100 thumbnails, push to first paint: median " << median(paints)
              << " ms, slowest " << paints.back()
              << " ms (target 100); thumbnails in view settled after a median " << median(thumbnails)
              << " ms\n";
}
BENCHMARK(BM_ReliabilityRunFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// One 2000 × 4000 px PNG to a 92 × 190 thumbnail: the main thread only hands the bytes to a worker
// and takes the small result back, then draws it once. Timed on the main thread's own clock, the
// worker's decode beside it.
void BM_ReliabilityThumbnailDecodeShare(benchmark::State &state)
{
    const QByteArray bytes = tallPng({2000, 4000});
    // Twice the thumbnail's size in each direction: 184 × 380.
    const QSize box(92 * 2, 190 * 2);
    std::vector<double> shares;
    std::vector<double> workers;
    for (auto _ : state) {
        const double from = threadMs();
        QFuture<QImage> decoding = QtConcurrent::run(&ShotLoader::decode, bytes, box);
        // The cost of starting the task. QtConcurrent::run copies its arguments, but a QByteArray
        // copy shares its data, so the PNG itself is not duplicated.
        const double handed = threadMs() - from;
        // Elapsed time, not processor time: the main thread's own clock would barely move during
        // the wait.
        QElapsedTimer worker;
        worker.start();
        decoding.waitForFinished(); // the worker's time, not the main thread's
        workers.push_back(double(worker.nsecsElapsed()) / 1e6);
        // Taken after the wait, so that nothing the waiting itself costs enters the share.
        const double back = threadMs();
        const QImage image = decoding.result();
        // The inner call fits the image into the box with its proportions kept: a 1:2 image
        // becomes 184 × 368, as the width is the tighter limit. The outer call can then ignore the
        // aspect ratio, because the target size already has it.
        const QPixmap drawn = QPixmap::fromImage(image.scaled(
            image.size().scaled(box, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        benchmark::DoNotOptimize(drawn);
        // Two separate stretches of main-thread work: 0.2 ms to hand over and 0.6 ms to take back
        // and draw make 0.8 ms.
        const double share = handed + (threadMs() - back);
        shares.push_back(share);
        state.SetIterationTime(share / 1000);
    }
    std::sort(shares.begin(), shares.end());
    std::sort(workers.begin(), workers.end());
    state.counters["main_ms"] = median(shares);
    std::cout << "2000 x 4000 PNG to thumbnail: main thread " << median(shares) << " ms median, "
              << shares.back() << " ms slowest (target 2); worker decode " << median(workers)
              << " ms median (" << bytes.size() / 1024 << " KB)\n";
}
// Manual time reports only the main thread's share; the default would include the wait for the
// worker.
BENCHMARK(BM_ReliabilityThumbnailDecodeShare)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

// The same image through a thumbnail on screen, fetched from the service: the longest turn of the
// main thread's event loop from show to the drawn thumbnail.
void BM_ReliabilityThumbnailLoadStall(benchmark::State &state)
{
    ReliabilitySigned bench;
    if (!bench.ready(state))
        return;
    const QByteArray bytes = tallPng({2000, 4000});
    bench.service->with([&bytes](Standin &standin) {
        // The path has to match the run "big" and the file "tall.png" given to ReliabilityShot
        // below, or the thumbnail never gets its image.
        standin.answer(runPrefix + u"big/shots/tall.png"_s, 200, bytes, "image/png");
    });
    std::vector<double> stalls;
    for (auto _ : state) {
        QWidget window;
        window.resize(200, 300);
        // Owned by the window through its parent, so each iteration ends with both destroyed and
        // the next begins with a new thumbnail.
        auto *shot = new ReliabilityShot(u"big"_s, u"tall.png"_s, &window);
        shot->setGeometry(0, 0, 92, 190);
        // Started before show(), so that the first layout and paint fall within the watch.
        const StallWatch watch;
        window.show();
        if (!waitFor([&] { return shot->image().has_value(); }, 10000)) {
            state.SkipWithError("the thumbnail never loaded");
            return;
        }
        // Renders the window at once, image included, without waiting for the next paint event.
        const QPixmap painted = window.grab();
        benchmark::DoNotOptimize(painted);
        stalls.push_back(double(watch.longest()));
        // The reported time is the longest single stall, not the time the load took.
        state.SetIterationTime(stalls.back() / 1000);
    }
    std::sort(stalls.begin(), stalls.end());
    std::cout << "2000 x 4000 PNG thumbnail from the service: longest main-thread stall " << median(stalls)
              << " ms median, " << stalls.back() << " ms slowest\n";
}
BENCHMARK(BM_ReliabilityThumbnailLoadStall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

} // namespace

} // namespace reliability_bench
