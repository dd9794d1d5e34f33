#include <QAudioFormat>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench_service.h"
#include "coach/coach_engine.h"
#include "core/clock.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/resample.h"
#include "platform/speech.h"
#include "standin/coach/coach_routes.h"

using namespace Qt::StringLiterals;

namespace coach_audio_line_bench {

namespace {

// Counts only the time the calling thread spends on a processor, so sleeping and other threads add
// nothing. Only the difference of two readings on the same thread means anything.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// One second of 48 kHz stereo float input converted to 16 kHz mono s16 chunks of 100 ms and
// built into their base64 JSON frames.
void BM_CoachCaptureConvert(benchmark::State &state)
{
    QAudioFormat input;
    input.setSampleRate(48000);
    input.setChannelCount(2);
    input.setSampleFormat(QAudioFormat::Float);
    // 48,000 frames of two 4-byte floats make 384,000 bytes. The loop below writes each sample, so
    // the buffer need not be zeroed first.
    QByteArray second(48000 * 2 * int(sizeof(float)), Qt::Uninitialized);
    auto *samples = reinterpret_cast<float *>(second.data());
    for (int i = 0; i < 48000; ++i)
        samples[2 * i] = samples[2 * i + 1] = float(0.3 * std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
    std::vector<double> cpu;
    for (auto _ : state) {
        // The converter is made before the clock is read, so its set-up is not counted, and the
        // ten chunks of the second pass through it in order.
        std::optional<Resample> converter = Resample::converter(input, 16000);
        if (!converter) {
            state.SkipWithError("no converter");
            return;
        }
        const double from = threadMs();
        qsizetype frameChars = 0;
        // A tenth is 38,400 bytes, or 4,800 whole stereo frames, so no cut falls inside a sample.
        // At 16 kHz mono s16 that is 1,600 samples, or 3,200 bytes.
        const qsizetype tenth = second.size() / 10;
        for (int i = 0; i < 10; ++i) {
            const QByteArray chunk = converter->run(second.mid(i * tenth, tenth));
            // Base64 has no character that JSON must escape, so the frame can be joined as plain
            // text. A chunk of 3,200 bytes becomes 4,268 characters of data.
            const QString frame
                = u"{\"type\":\"audio\",\"data\":\""_s + QString::fromLatin1(chunk.toBase64()) + u"\"}"_s;
            frameChars += frame.size();
        }
        benchmark::DoNotOptimize(frameChars);
        const double ms = threadMs() - from;
        cpu.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["cpu_ms_per_audio_second"] = median(cpu);
    std::cout << "Coach capture: one second of 48 kHz stereo float into 16 kHz mono chunks and their frames: "
                 "median "
              << median(cpu) << " ms of processor time\n";
}
BENCHMARK(BM_CoachCaptureConvert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// A chunk from the capture to its frame received by the service on loopback.
void BM_CoachChunkToFrame(benchmark::State &state)
{
    // The fakes are registered by address and live on this stack, so each way out of the function
    // has to unregister them.
    Speaker::Fake voice;
    Speaker::setFakeForTesting(&voice);
    Capture::Fake mic;
    Capture::setFakeForTesting(&mic);
    BenchData data;
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        Capture::setFakeForTesting(nullptr);
        Speaker::setFakeForTesting(nullptr);
        return;
    }
    AudioSession::shared().setDevicesForTesting(
        {{AudioSession::InputPort::BuiltInMic, u"Mic"_s, "alsa_input.b"}},
        {{AudioSession::Port::BluetoothA2dp, u"Earbuds"_s, "bluez_output.b"}});
    std::vector<double> ms;
    {
        // The engine has a scope of its own so that it is destroyed before the devices are reset
        // and the fakes are taken away.
        CoachEngine engine;
        CoachSession session;
        session.id = u"cs-3"_s;
        CoachEngine::Shown shown;
        shown.session = session;
        engine.showForTesting(shown);
        bool on = false;
        // Turning the microphone on is a coroutine, so the flag marks its end; the wait also asks
        // for the audio to be ready before the first chunk is fed.
        QCoro::connect(engine.toggleMic(), &engine, [&] { on = true; });
        waitFor([&] { return on && engine.audioReady(); });
        // The count of audio frames is a running total, so a new frame shows as a rise over an
        // earlier reading.
        const auto received = [&] {
            int frames = 0;
            data.service->with([&](Standin &standin) {
                frames = standin.state<standin::CoachService>().audioFrames.value(u"audio"_s);
            });
            return frames;
        };
        for (auto _ : state) {
            for (int i = 0; i < 50; ++i) {
                // Read before the chunk is fed: a later reading could already include its frame,
                // and the wait would then look for one more.
                const int before = received();
                QElapsedTimer clock;
                clock.start();
                // 3,200 bytes are 1,600 samples, which is 100 ms at 16 kHz mono s16.
                mic.feed(QByteArray(3200, '\x09'));
                waitFor([&] { return received() > before; }, 2000);
                ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            }
            // The benchmark gets the time of a typical single chunk, not the sum of the 50.
            state.SetIterationTime(median(ms) / 1000);
        }
        engine.close();
    }
    state.counters["chunk_to_frame_ms"] = median(ms);
    std::cout << "Coach chunk from the capture to its frame at the service on loopback: median " << median(ms)
              << " ms (target under 10 ms)\n";
    AudioSession::shared().resetForTesting();
    Capture::setFakeForTesting(nullptr);
    Speaker::setFakeForTesting(nullptr);
}
BENCHMARK(BM_CoachChunkToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(1));

} // namespace

} // namespace coach_audio_line_bench
