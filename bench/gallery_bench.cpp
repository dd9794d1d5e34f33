#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <numeric>
#include <vector>

#include "bench/bench_runs.h"
#include "kit/centred_column.h"
#include "kit/page_stack.h"
#include "work/gallery/gallery_browser.h"
#include "work/gallery/gallery_grid.h"
#include "net/gallery_images.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_viewer.h"
#include "work/gallery/gallery_voice.h"
#include "platform/audio_devices.h"
#include "platform/clip_player.h"
#include "work/project_app/project_app_view.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"
#include "standin/sample_files.h"

using namespace Qt::StringLiterals;

namespace gallery_bench {

namespace {

constexpr qint64 benchProject = 12;
constexpr qint64 firstItem = 100001;

// A picture of `side` pixels square whose colours follow `seed`, with some noise so that it does
// not compress to nothing.
QByteArray png(int side, int seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 noise = 2166136261u ^ quint32(seed);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            line[x] = qRgb((x * 255 / side + seed * 37) % 256, (y * 255 / side) % 256, int(noise >> 26) * 4);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString mediaPath(qint64 id)
{
    return u"webapi/projects/"_s + QString::number(benchProject) + u"/media/"_s + QString::number(id);
}

// `count` image items, each answered by the service with one of a few pictures of `side` pixels.
QList<ProjectGallery::Item> scriptedImages(BenchService &service, int count, int side)
{
    std::vector<QByteArray> pictures;
    for (int seed = 0; seed < 8; ++seed)
        pictures.push_back(png(side, seed));
    QList<ProjectGallery::Item> items;
    service.with([&](Standin &standin) {
        for (int n = 0; n < count; ++n)
            standin.answer(
                mediaPath(firstItem + n), 200, pictures[std::size_t(n) % pictures.size()], "image/png");
    });
    for (int n = 0; n < count; ++n) {
        ProjectGallery::Item item;
        item.id = firstItem + n;
        item.kind = u"image"_s;
        item.status = n % 5 == 0 ? u"approved"_s : (n % 7 == 0 ? u"rejected"_s : u"new"_s);
        item.thumb = true;
        items << item;
    }
    return items;
}

// Thumbnail loads under way and how many have ended.
struct Loads
{
    QObject anchor;
    int done = 0;
    int loaded = 0;

    // Starts loading every item's thumbnail into the picture memory.
    void start(const GalleryModel &model, const QList<ProjectGallery::Item> &items, QSize shown)
    {
        for (const ProjectGallery::Item &item : items) {
            QCoro::connect(GalleryImages::shared().load(model.path(item.id, true), shown), &anchor,
                [this](std::optional<QImage> image) {
                    ++done;
                    loaded += image ? 1 : 0;
                });
        }
    }
    bool wait(qsizetype count)
    {
        return waitFor([&] { return done == count; }, 120000);
    }
};

int warm(const GalleryModel &model, const QList<ProjectGallery::Item> &items, QSize shown)
{
    Loads loads;
    loads.start(model, items, shown);
    loads.wait(items.size());
    return loads.loaded;
}

// The service with "demo" signed in; a benchmark whose sign-in failed is skipped.
struct SignedBench : BenchData
{
    bool ready(benchmark::State &state)
    {
        if (signInDemo())
            return true;
        state.SkipWithError("not signed in");
        return false;
    }
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

// A grid of 2,000 thumbnail tiles, every thumbnail in memory, scrolled from top to bottom 60
// pixels a frame in a 640 × 900 page: the time of each frame (the scroll and its paint).
void BM_GalleryGridScroll(benchmark::State &state)
{
    SignedBench bench;
    if (!bench.ready(state))
        return;
    GalleryImages::shared().clear();
    GalleryModel model(benchProject);
    const QList<ProjectGallery::Item> items = scriptedImages(*bench.service, smokeOr(2000, 100), 96);
    ProjectGallery gallery;
    gallery.items = items;
    model.setGallery(gallery);
    const int loaded = warm(model, items, QSize(96, 96));

    std::vector<double> frames;
    for (auto _ : state) {
        std::unique_ptr<QScrollArea> scroll(verticalScroller(
            new CentredColumn(new GalleryBrowser(&model, QString()), 720, QMargins(16, 20, 16, 20))));
        scroll->resize(640, 900);
        scroll->show();
        waitFor([] { return false; }, 200);
        QScrollBar *bar = scroll->verticalScrollBar();
        frames.clear();
        QElapsedTimer clock;
        while (bar->value() < bar->maximum()) {
            clock.start();
            bar->setValue(bar->value() + 60);
            QCoreApplication::processEvents();
            frames.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(std::accumulate(frames.begin(), frames.end(), 0.0) / 1000);
    }
    const double middle = percentile(frames, 0.5);
    const double worst = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["median_ms"] = middle;
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["worst_ms"] = worst;
    std::cout << "gallery grid of " << items.size() << " tiles (" << loaded << " thumbnails in memory), "
              << frames.size() << " frames: middle " << middle << " ms, 99th percentile "
              << percentile(frames, 0.99) << " ms, worst " << worst << " ms\n";
    GalleryImages::shared().clear();
}
BENCHMARK(BM_GalleryGridScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(1));

// 500 thumbnails of 640 × 640 fetched and decoded to 200 × 200 at once: the longest turn of the
// main thread's event loop meanwhile, and the time until the last is in memory.
void BM_GalleryThumbnailDecodeStall(benchmark::State &state)
{
    SignedBench bench;
    if (!bench.ready(state))
        return;
    GalleryModel model(benchProject);
    const QList<ProjectGallery::Item> items = scriptedImages(*bench.service, 500, 640);
    qint64 longest = 0;
    qint64 total = 0;
    qint64 starting = 0;
    int loaded = 0;
    for (auto _ : state) {
        GalleryImages::shared().clear();
        Loads loads;
        QElapsedTimer run;
        run.start();
        // Asking for all 500 at once is the caller's own cost, apart from the stall measured
        // below: a grid asks only for the thumbnails of the tiles in view.
        loads.start(model, items, QSize(200, 200));
        starting = run.elapsed();
        const StallWatch stalls;
        loads.wait(items.size());
        total = run.elapsed();
        loaded = loads.loaded;
        longest = stalls.longest();
        state.SetIterationTime(double(total) / 1000);
    }
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["total_ms"] = double(total);
    state.counters["asking_ms"] = double(starting);
    std::cout << "500 thumbnails fetched and decoded: " << loaded << " in memory after " << total
              << " ms; asking for them took " << starting << " ms, then the longest main-thread stall "
              << longest << " ms\n";
    GalleryImages::shared().clear();
}
BENCHMARK(BM_GalleryThumbnailDecodeStall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(3));

// The demo project's app with the picture memory warm: from choosing the gallery tab (coming from
// another tab) to the first paint of a shelf card's cover.
void BM_GalleryTabToTiles(benchmark::State &state)
{
    SignedBench bench;
    if (!bench.ready(state))
        return;
    GalleryImages::shared().clear();
    PageStack stack(new QWidget, u"Projects"_s, u"projects"_s);
    ProjectAppView *screen = openScreen(stack, benchProject);
    if (!screen) {
        state.SkipWithError("no app on screen");
        return;
    }
    // Once, to fill the memory with what the gallery shows.
    screen->select(u"__gallery"_s);
    waitFor([] { return false; }, 1500);
    const QString other = ProjectAppView::tabKeys(*screen->app()).value(1);
    double slowest = 0;
    for (auto _ : state) {
        screen->select(other);
        QCoreApplication::processEvents();
        // The shelf cards' covers: the pictures the home shows first.
        PaintWatch watch(&stack, u"gallery.picture"_s);
        QElapsedTimer clock;
        clock.start();
        screen->select(u"__gallery"_s);
        if (!waitFor([&] { return watch.painted(); }, 10000)) {
            state.SkipWithError("the gallery never painted its tiles");
            break;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    std::cout << "gallery tab to painted tiles, memory warm: slowest " << slowest * 1000 << " ms\n";
    GalleryImages::shared().clear();
}
BENCHMARK(BM_GalleryTabToTiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(30));

// The demo's roof items that play: a video and a short, between two pictures.
QList<ProjectGallery::Item> roofClips()
{
    QList<ProjectGallery::Item> items;
    for (const auto &[id, kind] : {std::pair {1201, u"image"_s}, std::pair {1205, u"video"_s},
             std::pair {1209, u"short"_s}, std::pair {1203, u"image"_s}}) {
        ProjectGallery::Item item;
        item.id = id;
        item.kind = kind;
        item.title = u"Item "_s + QString::number(id);
        items << item;
    }
    return items;
}

// A tile pressed (the viewer presented on the video) to the video's first picture from the player,
// against the stand-in's two-second clip.
void BM_GalleryTileToFirstFrame(benchmark::State &state)
{
    SignedBench bench;
    if (!bench.ready(state))
        return;
    GalleryModel model(benchProject);
    ProjectGallery gallery;
    gallery.items = roofClips();
    model.setGallery(gallery);
    QWidget window;
    window.resize(520, 820);
    window.show();
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        GalleryViewer *viewer = GalleryViewer::present(&window, &model, gallery.items, 1);
        bool framed = false;
        QObject::connect(&viewer->player(), &ClipPlayer::frame, viewer, [&] { framed = true; });
        if (!waitFor([&] { return framed; }, 10000)) {
            state.SkipWithError("no picture came");
            delete viewer;
            break;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
        delete viewer;
    }
    std::cout << "tile to the video's first picture: slowest " << slowest * 1000 << " ms\n";
}
BENCHMARK(BM_GalleryTileToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// The viewer paged through 200 items (pictures and shorts by turns), 60 ms on each page: the
// memory the process holds before opening, after the last page, and after closing.
void BM_GalleryViewerMemory(benchmark::State &state)
{
    SignedBench bench;
    if (!bench.ready(state))
        return;
    GalleryImages::shared().clear();
    const int count = smokeOr(200, 10);
    const QByteArray picture = png(360, 1);
    const QByteArray clip = standin::SampleFiles::avi(48, 84, 12, 6, [](int frame, int x, int y) {
        return standin::SampleFiles::Rgb {quint8(x * 5), quint8(y * 3), quint8(frame * 20)};
    });
    QList<ProjectGallery::Item> items;
    bench.service->with([&](Standin &standin) {
        for (int n = 0; n < count; ++n) {
            const bool isClip = n % 2 == 1;
            standin.answer(mediaPath(firstItem + n), 200, isClip ? clip : picture,
                isClip ? "video/x-msvideo" : "image/png");
        }
    });
    for (int n = 0; n < count; ++n) {
        ProjectGallery::Item item;
        item.id = firstItem + n;
        item.kind = n % 2 ? u"short"_s : u"image"_s;
        items << item;
    }
    GalleryModel model(benchProject);
    ProjectGallery gallery;
    gallery.items = items;
    model.setGallery(gallery);
    QWidget window;
    window.resize(520, 820);
    window.show();
    qint64 before = 0;
    qint64 paged = 0;
    qint64 closed = 0;
    for (auto _ : state) {
        waitFor([] { return false; }, 200);
        before = residentBytes();
        QElapsedTimer clock;
        clock.start();
        QPointer<GalleryViewer> viewer = GalleryViewer::present(&window, &model, items, 0);
        for (int page = 1; page < items.size(); ++page) {
            waitFor([] { return false; }, 60);
            viewer->step(1);
        }
        waitFor([] { return false; }, 500);
        paged = residentBytes();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        viewer->dismiss();
        waitFor([&] { return viewer.isNull(); }, 2000);
        waitFor([] { return false; }, 300);
        closed = residentBytes();
    }
    state.counters["before_mb"] = double(before) / 1e6;
    state.counters["paged_mb"] = double(paged) / 1e6;
    state.counters["closed_mb"] = double(closed) / 1e6;
    std::cout << "viewer paged through " << count << " items: " << before / 1000000 << " MB before, "
              << paged / 1000000 << " MB after the last page, " << closed / 1000000
              << " MB after closing; picture memory " << GalleryImages::shared().bytes() / 1000000
              << " MB in " << GalleryImages::shared().count() << " pictures\n";
    GalleryImages::shared().clear();
}
BENCHMARK(BM_GalleryViewerMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(1));

// A voice item's play button to the recording ready in the player (fetched, loaded, its length
// known) and, where the machine has a sound output, to the backend playing it.
void BM_GalleryVoiceToSound(benchmark::State &state)
{
    SignedBench bench;
    if (!bench.ready(state))
        return;
    GalleryModel model(benchProject);
    ProjectGallery gallery;
    ProjectGallery::Item levi;
    levi.id = 1206;
    levi.kind = u"voice"_s;
    gallery.items = {levi};
    model.setGallery(gallery);
    const bool output = AudioDevices::hasOutput();
    double slowest = 0;
    for (auto _ : state) {
        GalleryVoice voice;
        bool sounding = false;
        QObject::connect(&voice.player(), &ClipPlayer::started, &voice, [&] { sounding = true; });
        QElapsedTimer clock;
        clock.start();
        voice.toggle(levi.id, &model);
        const bool reached = output ? waitFor([&] { return sounding; }, 10000)
                                    : waitFor([&] { return voice.player().duration() > 0; }, 10000);
        if (!reached) {
            state.SkipWithError("the recording never got ready");
            break;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
        voice.stop();
    }
    std::cout << "voice item pressed to " << (output ? "sounding" : "ready to sound (no sound output here)")
              << ": slowest " << slowest * 1000 << " ms\n";
}
BENCHMARK(BM_GalleryVoiceToSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace gallery_bench
