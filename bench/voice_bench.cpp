#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/clip_player.h"
#include "platform/microphone.h"
#include "chat/store/chat_store.h"
#include "chat/composer/note_recorder.h"
#include "chat/timeline/voice_bar.h"
#include "chat/store/voice_player.h"
#include "standin/standin.h"
#include "standin/chat/voice_play_routes.h"
#include "bench/bench_service.h"

using namespace Qt::StringLiterals;

namespace {

ChatMessage note(const QString &file)
{
    ChatMessage message;
    message.seq = 5;
    message.voiceFile = file;
    return message;
}

// Tap to first sound of a note already heard once (it comes from memory). The platform player is
// the fake: this machine has no sound device, and the desktop's backend will not start without one
// (BM_ClipLoadDesktopBackend times what it does do: read the clip).
void BM_CachedNoteTapToSound(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    ClipPlayer::Fake clips;
    ClipPlayer::setFakeForTesting(&clips);
    BenchService service;
    service.with([](Standin &standin) {
        standin.state<standin::VoicePlay>().setFile(u"reply.ogg"_s, standin::voiceWav(30));
    });
    VoicePlayer &player = VoicePlayer::shared();
    player.resetForTesting();
    player.start(note(u"reply.ogg"_s), {}, [](QString) {});
    waitFor([&] { return player.phase() == VoicePlayer::Phase::Playing; });

    for (auto _ : state) {
        player.stop();
        player.start(note(u"reply.ogg"_s), {}, [](QString) {});
        waitFor([&] { return player.phase() == VoicePlayer::Phase::Playing; });
    }
    state.counters["playing"] = player.phase() == VoicePlayer::Phase::Playing ? 1 : 0;
    player.resetForTesting();
    ClipPlayer::setFakeForTesting(nullptr);
}
BENCHMARK(BM_CachedNoteTapToSound)->Unit(benchmark::kMillisecond)->Iterations(runs(50));

// Tap to first sound of a spoken reply the service still produces: the first poll, the first
// part's fetch and its load, against the stand-in.
void BM_SpokenReplyTapToSound(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    ClipPlayer::Fake clips;
    ClipPlayer::setFakeForTesting(&clips);
    BenchService service;
    VoicePlayer &player = VoicePlayer::shared();
    player.resetForTesting();
    qint64 seq = 100;
    for (auto _ : state) {
        ChatMessage reply;
        reply.seq = ++seq; // a reply never asked for before
        reply.role = u"assistant"_s;
        player.start(reply, {}, [](QString) {});
        waitFor([&] { return player.phase() == VoicePlayer::Phase::Playing; });
        state.PauseTiming();
        player.stop();
        state.ResumeTiming();
    }
    player.resetForTesting();
    ClipPlayer::setFakeForTesting(nullptr);
}
BENCHMARK(BM_SpokenReplyTapToSound)->Unit(benchmark::kMillisecond)->Iterations(runs(30));

// Main-thread time per second while a note plays: the player's progress ticks and the platform
// player's reports (the fake moves on ten times a second, as a backend reports its position).
void BM_PlayingMainThread(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    ClipPlayer::Fake clips;
    ClipPlayer::setFakeForTesting(&clips);
    BenchService service;
    service.with([](Standin &standin) {
        standin.state<standin::VoicePlay>().setFile(u"long.ogg"_s, standin::voiceWav(120));
    });
    VoicePlayer &player = VoicePlayer::shared();
    player.resetForTesting();
    player.start(note(u"long.ogg"_s), {}, [](QString) {});
    waitFor([&] { return player.phase() == VoicePlayer::Phase::Playing; });
    int redraws = 0;
    QObject::connect(&player.progress(), &VoiceProgress::changed, &player, [&] { ++redraws; });
    // With 1, the message's voice bar is on screen and follows every tick.
    std::unique_ptr<VoiceBar> bar;
    if (state.range(0) == 1) {
        bar = std::make_unique<VoiceBar>(note(u"long.ogg"_s), ChatStore::shared());
        bar->resize(420, bar->sizeHint().height());
        bar->show();
    }

    double perSecond = 0;
    for (auto _ : state) {
        QTimer device;
        QObject::connect(&device, &QTimer::timeout, &device, [&] { clips.advance(0.1); });
        device.start(100);
        perSecond = mainThreadMsPerSecond(3000);
    }
    state.counters["main_ms_per_s"] = perSecond;
    state.counters["progress_changes"] = redraws;
    QObject::disconnect(&player.progress(), nullptr, &player, nullptr);
    bar.reset();
    player.resetForTesting();
    ClipPlayer::setFakeForTesting(nullptr);
}
BENCHMARK(BM_PlayingMainThread)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(runs(1));

// Main-thread time per second while a note records: the microphone hands 100 ms chunks to the
// recorder on its own thread, and the level is worked out and published every 80 ms.
void BM_RecordingMainThread(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Capture::Fake mic;
    Capture::setFakeForTesting(&mic);
    NoteRecorder recorder;
    std::optional<bool> started;
    auto begin = [](NoteRecorder *note, std::optional<bool> *out) -> QCoro::Task<> {
        *out = co_await note->start();
    };
    begin(&recorder, &started);
    waitFor([&] { return started.has_value(); });
    int levels = 0;
    QObject::connect(&recorder, &Recorder::changed, &recorder, [&] { ++levels; });

    QByteArray chunk(3200, '\0');
    for (int i = 0; i < chunk.size(); i += 2)
        chunk[i + 1] = char((i / 2) % 64 - 32);
    double perSecond = 0;
    for (auto _ : state) {
        std::atomic<bool> done = false;
        std::thread device([&] {
            while (!done) {
                mic.feed(chunk);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        perSecond = mainThreadMsPerSecond(3000);
        done = true;
        device.join();
    }
    state.counters["main_ms_per_s"] = perSecond;
    state.counters["recording"] = started.value_or(false) ? 1 : 0;
    state.counters["level_changes"] = levels;
    recorder.cancel();
    Capture::setFakeForTesting(nullptr);
}
BENCHMARK(BM_RecordingMainThread)->Unit(benchmark::kSecond)->Iterations(runs(1));

// What the desktop's backend does without a sound device: read a clip from memory until its
// length is known (the step before the first sound).
void BM_ClipLoadDesktopBackend(benchmark::State &state)
{
    const QByteArray bytes = state.range(0) == 0 ? standin::voiceWav(30) : standin::voiceOgg();
    bool loaded = false;
    for (auto _ : state) {
        ClipPlayer clip;
        // Shared: a load that outlives its wait still has somewhere to write.
        auto outcome = std::make_shared<std::optional<bool>>();
        auto load = [](ClipPlayer *player, QByteArray clipBytes,
                        std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            *out = co_await player->load(std::move(clipBytes));
        };
        load(&clip, bytes, outcome);
        waitFor([&] { return outcome->has_value(); }, 20000);
        loaded = outcome->value_or(false);
    }
    state.counters["loaded"] = loaded ? 1 : 0;
}
BENCHMARK(BM_ClipLoadDesktopBackend)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace
