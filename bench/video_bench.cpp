/*
 * Times the shrinking of a one-minute 1080p clip in real seconds. The clip is made once with the
 * installed ffmpeg, and each pass then re-encodes it and removes the result. A missing ffmpeg, a
 * failed clip or a pass without a result marks the benchmark as skipped with an error.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "chat/composer/video_compress.h"

using namespace Qt::StringLiterals;

namespace {

// A minute of 1080p at 30 frames per second with sound. The noise keeps the picture from
// compressing to nothing, so the clip is large enough (about 60 MB) to be worth re-encoding.
bool makeClip(const QString &ffmpeg, const QString &path)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The rate cap sets the size: 8 Mbit/s for 60 seconds is 480 Mbit, or 60 MB before sound.
    // Without -nostdin, ffmpeg could read from the terminal.
    process.start(ffmpeg,
        {u"-hide_banner"_s, u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"testsrc2=size=1920x1080:rate=30:duration=60,noise=alls=30:allf=t+u"_s, u"-f"_s, u"lavfi"_s,
            u"-i"_s, u"sine=frequency=440:duration=60"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s,
            u"ultrafast"_s, u"-b:v"_s, u"8M"_s, u"-maxrate"_s, u"8M"_s, u"-bufsize"_s, u"8M"_s, u"-c:a"_s,
            u"aac"_s, u"-shortest"_s, u"-y"_s, path});
    // A failed start or a wait beyond ten minutes gives false. The exit status is checked as well,
    // because an exit code means nothing after a crash.
    return process.waitForFinished(10 * 60 * 1000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

void BM_ShrinkSixtySeconds1080p(benchmark::State &state)
{
    const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_s);
    if (ffmpeg.isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    QTemporaryDir folder;
    const QString clip = folder.filePath(u"clip.mp4"_s);
    // The folder is checked first, so ffmpeg is not started with a path that cannot exist.
    if (!folder.isValid() || !makeClip(ffmpeg, clip)) {
        state.SkipWithError("ffmpeg could not make the test clip");
        return;
    }
    // The re-encoded files land in the temporary folder, never in the user's cache.
    AppPaths::setDataForTesting(folder.path());
    qint64 bytes = 0;
    int reports = 0;
    for (auto _ : state) {
        std::optional<QString> result;
        // waitFor rethrows what the coroutine threw. It is caught here, and the loop is left with
        // break, so that the data path is still reset below.
        try {
            result = QCoro::waitFor(VideoCompress::shrink(clip, [&reports](double) { ++reports; }));
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        if (!result) {
            state.SkipWithError("the clip was not re-encoded");
            break;
        }
        // The size has to be read before the file is removed on the next line.
        bytes = QFile(*result).size();
        QFile::remove(*result);
    }
    AppPaths::setDataForTesting({});
    state.counters["source_MB"] = double(QFile(clip).size()) / 1e6;
    state.counters["result_MB"] = double(bytes) / 1e6;
    state.counters["progress_reports"] = reports;
}

} // namespace

// Wall time is the measure, since this thread's CPU time would leave out work done elsewhere.
BENCHMARK(BM_ShrinkSixtySeconds1080p)->Unit(benchmark::kSecond)->Iterations(runs(1))->UseRealTime();
