/*
 * Measures the coach's streamed speech in two ways: the processor time to turn a ready-made stream
 * into scheduled buffers, and the wall time from a cue taken by the engine to its first buffer.
 * The first runs the stream through the line splitter, the frame check, the cue audio and the
 * speaker, with no request at all. The second goes through the engine and the bench service and
 * sets a hand-made request to the same path beside it. Both register a local PcmPlayer::Fake,
 * whose scheduled list shows what reached the output, and must unregister it before it goes out of
 * scope.
 */
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench_service.h"
#include "coach/coach_api.h"
#include "coach/coach_engine.h"
#include "coach/coach_reply_records.h"
#include "coach/coach_speaker.h"
#include "core/clock.h"
#include "net/api.h"
#include "platform/audio_session.h"
#include "platform/pcm_player.h"
#include "platform/speech.h"
#include "standin/coach/coach_routes.h"

using namespace Qt::StringLiterals;

namespace coach_speech_stream_bench {

namespace {

// Milliseconds of processor time used by the calling thread, waiting excluded; both readings of a
// span must come from the same thread.
double threadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Reading, checking and decoding a 60 s stream and scheduling its buffers, per second of audio.
void BM_CoachSpeechStreamCpu(benchmark::State &state)
{
    PcmPlayer::Fake output;
    PcmPlayer::setFakeForTesting(&output);
    QByteArray stream;
    // A quarter second of audio: 240 of them make the 60 s, at 48,000 bytes a second. As 12,000
    // divides by three, each becomes exactly 16,000 Base64 characters with no padding.
    const QByteArray quarter(12000, '\x11');
    for (int i = 0; i < 240; ++i)
        stream += R"({"type":"audio","data":")" + quarter.toBase64() + "\"}\n";
    stream += R"({"type":"done"})"
              "\n";
    std::vector<double> perSecond;
    for (auto _ : state) {
        const double from = threadMs();
        // Made anew in each pass, because they carry state along the stream: half-read lines, the
        // done mark and audio not yet poured.
        CoachSpeechLines lines;
        CoachSpeechStream frames;
        CoachCueAudio voice;
        CoachSpeaker speaker;
        // An audio line is 16,027 bytes with its wrapping and line end, a little less than a
        // piece. Line ends therefore fall at a different place in each piece, and the splitter has
        // to join lines cut in two.
        for (qsizetype at = 0; at < stream.size(); at += 16384) {
            for (const QString &line : lines.feed(stream.mid(at, 16384))) {
                if (const std::optional<QByteArray> audio = frames.accept(line))
                    voice.pcm.append(*audio);
                // Set before the pour, so that the pour after the closing line already knows no
                // more audio will come.
                if (frames.done)
                    voice.ended = true;
                for (const QByteArray &buffer : voice.pour(0))
                    speaker.play(buffer, [](qint64, qsizetype) {});
            }
        }
        const double ms = threadMs() - from;
        perSecond.push_back(ms / 60.0);
        state.SetIterationTime(ms / 1000);
        // Done after the time is taken, so that emptying the list is not measured and the buffers
        // of one pass do not pile up in the next.
        output.scheduled.clear();
    }
    PcmPlayer::setFakeForTesting(nullptr);
    state.counters["cpu_ms_per_audio_second"] = median(perSecond);
    std::cout << "Coach speech stream of 60 s: median " << median(perSecond)
              << " ms of processor time per second of audio (reading, checking, decoding, scheduling)\n";
}
BENCHMARK(BM_CoachSpeechStreamCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// From a cue taken to its first buffer handed to the sink, beside a bare request that reads the
// same reply until its first second of audio has arrived: the difference is our own processing.
void BM_CoachSpeechFirstSample(benchmark::State &state)
{
    Speaker::Fake voice;
    voice.voices.clear(); // no device voice: every cue goes to the service's speech
    Speaker::setFakeForTesting(&voice);
    PcmPlayer::Fake output;
    PcmPlayer::setFakeForTesting(&output);
    BenchData data;
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        // The fakes are locals, so this way out has to unregister them too, or the players would
        // be left with pointers to dead objects.
        PcmPlayer::setFakeForTesting(nullptr);
        Speaker::setFakeForTesting(nullptr);
        return;
    }
    // Two seconds of speech are more than the bare read below waits for, so that read stops on its
    // line count and not at the end of the reply.
    data.service->with([](Standin &standin) {
        standin.state<standin::CoachService>().speechEvery = 0;
        standin.state<standin::CoachService>().speechSeconds = 2.0;
    });
    AudioSession::shared().setDevicesForTesting(
        {}, {{AudioSession::Port::BluetoothA2dp, u"Earbuds"_s, "bluez_output.b"}});
    std::vector<double> engineMs;
    std::vector<double> bareMs;
    {
        // Lives in an inner block, so that the engine is gone before the fakes it speaks through
        // are taken out.
        CoachEngine engine;
        CoachSession session;
        session.id = u"cs-3"_s;
        CoachEngine::Shown shown;
        shown.session = session;
        // Puts the session in place without starting one, so the only cues are those handed to
        // take below.
        engine.showForTesting(shown);
        const QString path = CoachAPI::sessionPath(u"cs-3"_s, u"speech"_s);
        for (auto _ : state) {
            for (int i = 0; i < 30; ++i) {
                output.scheduled.clear();
                CoachSegmentReply reply;
                reply.seq = i + 1 + qint64(engineMs.size());
                reply.type = u"response"_s;
                reply.at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
                CoachCue cue;
                cue.text = u"Спроси, что для них важнее всего %1"_s.arg(i);
                reply.cue = cue;
                QElapsedTimer clock;
                clock.start();
                engine.take(reply, true);
                // The list was emptied at the top of the pass, so its first entry belongs to this
                // cue.
                waitFor([&] { return !output.scheduled.empty(); });
                engineMs.push_back(double(clock.nsecsElapsed()) / 1e6);
                // Stops the cue's speech once its first buffer is timed, so that it does not
                // compete with the bare request.
                engine.hush();

                QNetworkRequest request(API::url(path));
                // Built by hand around the usual call, so it has to bring the session cookie and
                // the content type itself.
                request.setRawHeader(
                    "Cookie", "qv_web_session=" + SessionLink::shared().currentCookie().toUtf8());
                request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
                QElapsedTimer bare;
                bare.start();
                QNetworkReply *raw = CoachAPI::speech().post(request, R"({"text":"x"})");
                QByteArray got;
                // Each readAll takes only what is new, hence the adding up. Four line ends are
                // four quarter seconds of audio; a reply that fails or ends early also stops the
                // wait.
                waitFor([&] {
                    got += raw->readAll();
                    return got.count('\n') >= 4 || raw->isFinished();
                });
                bareMs.push_back(double(bare.nsecsElapsed()) / 1e6);
                // The rest of the speech is not needed. The reply is deleted later, from the event
                // loop, as Qt asks for network replies.
                raw->abort();
                raw->deleteLater();
            }
            state.SetIterationTime(median(engineMs) / 1000);
        }
        engine.close();
    }
    const double total = median(engineMs);
    const double bare = median(bareMs);
    state.counters["cue_to_first_sample_ms"] = total;
    state.counters["own_ms"] = total - bare;
    std::cout << "Coach server speech, cue to its first buffer in the sink: median " << total
              << " ms; a bare read of the first second " << bare << " ms; our own share " << (total - bare)
              << " ms (target under 20 ms)\n";
    // Without this the earbuds would stay the output for the benchmarks that run afterwards.
    AudioSession::shared().resetForTesting();
    PcmPlayer::setFakeForTesting(nullptr);
    Speaker::setFakeForTesting(nullptr);
}
BENCHMARK(BM_CoachSpeechFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(1));

} // namespace

} // namespace coach_speech_stream_bench
