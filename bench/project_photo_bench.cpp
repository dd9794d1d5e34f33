#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>

#include <benchmark/benchmark.h>

#include "bench/bench_runs.h"
#include "work/projects/project_draft_sheet.h"

namespace {

// A 24-megapixel camera photo: smooth light with fine grain, which JPEG finds as hard as a real
// one (flat colour would make the figure look better than it is).
QString cameraPhoto(const QTemporaryDir &folder)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator grain(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(grain.bounded(24u)) - 12;
            line[x] = qRgb(std::clamp(x * 255 / 6000 + noise, 0, 255),
                std::clamp(y * 255 / 4000 + noise, 0, 255), std::clamp(128 + noise * 2, 0, 255));
        }
    }
    const QString path = folder.filePath(QStringLiteral("camera.jpg"));
    image.save(path, "JPEG", 92);
    return path;
}

// The wait after picking a photo: decode, turn upright, encode as JPEG at quality 90.
void BM_ReencodeCameraPhoto(benchmark::State &state)
{
    const QTemporaryDir folder;
    const QString path = cameraPhoto(folder);
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto jpeg = ProjectDraftSheet::reencode(path);
        if (!jpeg) {
            state.SkipWithError("the photo did not re-encode");
            return;
        }
        bytes = jpeg->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["jpeg_mb"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReencodeCameraPhoto)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

} // namespace
