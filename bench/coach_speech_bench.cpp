#include <QElapsedTimer>
#include <QJsonObject>
#include <QUuid>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench_service.h"
#include "coach/coach_api.h"
#include "coach/coach_engine.h"
#include "core/clock.h"
#include "platform/audio_session.h"
#include "platform/speech.h"

using namespace Qt::StringLiterals;

namespace coach_speech_bench {

namespace {

// What the cue benchmark puts in place (the test voice, the earbuds, a fast clock), undone on
// every way out, so the benchmarks after it run with none of it.
struct CueVoiceSetUp
{
    Speaker::Fake voice;
    CueVoiceSetUp()
    {
        Speaker::setFakeForTesting(&voice);
        AudioSession::shared().resetForTesting();
        AudioSession::shared().setDevicesForTesting(
            {}, {{AudioSession::Port::BluetoothA2dp, u"Earbuds"_s, "bluez_output.bench"}});
        Clock::shared().setScale(0.01);
    }
    ~CueVoiceSetUp()
    {
        AudioSession::shared().resetForTesting();
        Clock::shared().setScale(1.0);
        Speaker::setFakeForTesting(nullptr);
    }
};

// From a line said to the device voice handed its cue, beside a bare segment call of the same
// size: the difference is what the engine and the cue speech add between the service's reply and
// the voice. The voice is the test voice: the machine has no sound device to time a real start by.
void BM_CoachCueToVoice(benchmark::State &state)
{
    CueVoiceSetUp setUp;
    Speaker::Fake &voice = setUp.voice;
    BenchData data;
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        return;
    }
    std::vector<double> engineMs;
    std::vector<double> bareMs;
    {
        CoachEngine engine;
        QCoro::connect(engine.start(u"Close the deal"_s, u"en"_s, false), &engine, [] {});
        if (!waitFor([&] { return engine.session() && !engine.preparing(); })) {
            state.SkipWithError("the session did not open");
            return;
        }
        // The bare calls go to a session of their own: sent to the engine's, their replies would
        // reach the engine by its poll of the session's replies, and it would say their cues too.
        std::optional<CoachSession> bareSession;
        QCoro::connect(CoachAPI::call<CoachSession>(CoachAPI::sessionsPath(),
                           QJsonObject {{u"goal"_s, u"Close the deal"_s}, {u"language"_s, u"en"_s}}),
            &engine, [&bareSession](const CoachSession &session) { bareSession = session; });
        if (!waitFor([&] { return bareSession.has_value(); })) {
            state.SkipWithError("the session of the bare calls did not open");
            return;
        }
        const QString segments = CoachAPI::sessionPath(bareSession->id, u"segments"_s);
        for (auto _ : state) {
            for (int i = 0; i < 40; ++i) {
                const qsizetype before = voice.spoken.size();
                QElapsedTimer clock;
                clock.start();
                engine.say(u"We could start in March if the contract is out"_s);
                if (!waitFor([&] { return voice.spoken.size() > before; })) {
                    state.SkipWithError("the line's cue never reached the device voice");
                    break;
                }
                engineMs.push_back(double(clock.nsecsElapsed()) / 1e6);
                voice.finish();
                if (!waitFor([&] { return !engine.speaking(); })) {
                    state.SkipWithError("the engine kept speaking after the voice finished");
                    break;
                }

                bool done = false;
                QElapsedTimer bare;
                bare.start();
                const QJsonObject body {
                    {u"request_id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                    {u"text"_s, u"We could start in March if the contract is out"_s},
                    {u"speaker_active"_s, false}};
                QCoro::connect(CoachAPI::call<CoachSegmentReply>(segments, body), &engine,
                    [&done](const CoachSegmentReply &) { done = true; });
                if (!waitFor([&] { return done; })) {
                    state.SkipWithError("the bare segment call did not answer");
                    break;
                }
                bareMs.push_back(double(bare.nsecsElapsed()) / 1e6);
            }
            if (state.error_occurred())
                break;
            state.SetIterationTime(median(engineMs) / 1000);
        }
        engine.close();
    }
    if (state.error_occurred())
        return;
    const double total = median(engineMs);
    const double bare = median(bareMs);
    state.counters["line_to_voice_ms"] = total;
    state.counters["own_ms"] = total - bare;
    std::cout << "Coach line said to its cue handed to the device voice: median " << total
              << " ms; a bare segment call " << bare << " ms; our own share " << (total - bare)
              << " ms (target under 50 ms)\n";
}
BENCHMARK(BM_CoachCueToVoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(1));

} // namespace

} // namespace coach_speech_bench
