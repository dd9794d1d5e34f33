// Runs the call audio on this machine's devices: plays a tone to the speaker while recording the
// microphone, then prints what our own path adds to mouth-to-ear latency, the underruns and the
// recording's level. Before that, without devices, it times our processing of one 100 ms chunk
// each way. Usage: hollowquay-call-audio [--figures-only] [--seconds N] [--record FILE.wav]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <optional>
#include <vector>

#include "call/call_audio.h"
#include "platform/resample.h"

using namespace Qt::StringLiterals;

namespace {

// Flushes after each line, so the output appears as it happens even when stdout goes to a pipe or
// a file.
void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// 100 ms of 48 kHz stereo float, the two channels different.
QByteArray stereoTenth(int rate)
{
    // Interleaved samples, left then right: at 48000 Hz that is 4,800 frames or 9,600 floats. Both
    // tones complete whole cycles in a tenth of a second, 44 and 130, so the same chunk fed again
    // and again joins without a jump.
    std::vector<float> frames;
    for (int at = 0; at < rate / 10; ++at) {
        frames.push_back(0.5F * float(std::sin(2 * std::numbers::pi * 440 * at / rate)));
        frames.push_back(0.3F * float(std::sin(2 * std::numbers::pi * 1300 * at / rate)));
    }
    // This constructor copies the bytes, so the vector may go when the function returns.
    return QByteArray(
        reinterpret_cast<const char *>(frames.data()), qsizetype(frames.size() * sizeof(float)));
}

// Wire-format tone, `frames` long, from frame `from` of the tone.
QByteArray wireTone(int from, int frames, double hertz)
{
    // Two bytes a frame, one channel. The buffer can start uninitialized because the loop writes
    // every frame.
    QByteArray bytes(qsizetype(frames) * 2, Qt::Uninitialized);
    for (int at = 0; at < frames; ++at) {
        // Counting from `from` keeps the phase running from one chunk to the next, so chunks made
        // one by one play as a single tone without clicks.
        const double value = 0.4 * std::sin(2 * std::numbers::pi * hertz * (from + at) / CallAudio::wireRate);
        qToLittleEndian(qint16(std::lround(value * 32767)), bytes.data() + qsizetype(at) * 2);
    }
    return bytes;
}

// Mean time of one round: 5,000,000 ns over 500 rounds gives 10 us.
double microseconds(qint64 nanoseconds, int rounds)
{
    return double(nanoseconds) / 1000.0 / rounds;
}

// Our processing alone, on the fakes: no device, no waiting.
void figures()
{
    constexpr int rounds = 500;
    QAudioFormat stereo;
    stereo.setSampleRate(48000);
    stereo.setChannelCount(2);
    stereo.setSampleFormat(QAudioFormat::Float);
    {
        std::optional<Resample> converter = Resample::converter(stereo, CallAudio::wireRate);
        const QByteArray tenth = stereoTenth(48000);
        QElapsedTimer timer;
        timer.start();
        qsizetype out = 0;
        for (int at = 0; at < rounds; ++at)
            out += converter->run(tenth).size();
        // The output has two bytes a frame, so out / 2 / rounds is the frames per chunk, around
        // 2,400 for a tenth of a second at 24000 Hz.
        say(u"resampling 48000 Hz stereo float -> 24000 Hz mono, per 100 ms chunk: %1 us (%2 frames out)"_s
                .arg(microseconds(timer.nsecsElapsed(), rounds), 0, 'f', 1)
                .arg(out / 2 / rounds));
    }
    {
        // The rate ratio here is 147 to 80, not the even 2 to 1 of the case above, and the input
        // is whole numbers instead of floats.
        QAudioFormat cd = stereo;
        cd.setSampleRate(44100);
        cd.setSampleFormat(QAudioFormat::Int16);
        std::optional<Resample> converter = Resample::converter(cd, CallAudio::wireRate);
        std::vector<qint16> frames(size_t(4410 * 2), 1000);
        const QByteArray tenth(reinterpret_cast<const char *>(frames.data()), qsizetype(frames.size() * 2));
        QElapsedTimer timer;
        timer.start();
        for (int at = 0; at < rounds; ++at)
            converter->run(tenth);
        say(u"resampling 44100 Hz stereo int16 -> 24000 Hz mono, per 100 ms chunk: %1 us"_s.arg(
            microseconds(timer.nsecsElapsed(), rounds), 0, 'f', 1));
    }

    // The fakes are locals that the audio classes reach through pointers. They are set before
    // CallAudio is created and taken away after it is gone, before this function returns; main
    // then opens the real devices.
    Capture::Fake microphone;
    microphone.format = stereo;
    PcmPlayer::Fake speaker;
    Capture::setFakeForTesting(&microphone);
    PcmPlayer::setFakeForTesting(&speaker);
    {
        CallAudio audio;
        audio.setPaced(false);
        audio.setSpeakerGain(3.0F);
        QElapsedTimer handedAt;
        qint64 capture = 0;
        // The clock starts again before each feed, so each call adds the time from the buffer
        // going in to the chunk coming out.
        audio.start([&](QByteArray) { capture += handedAt.nsecsElapsed(); });
        const QByteArray tenth = stereoTenth(48000);
        for (int at = 0; at < rounds; ++at) {
            handedAt.start();
            microphone.feed(tenth);
        }
        say(u"capture, device buffer in to chunk handed on (conversion included), per 100 ms: %1 us"_s.arg(
            microseconds(capture, rounds), 0, 'f', 1));
        // 2,400 frames are 100 ms at the wire rate, the same length the speaker is advanced by
        // below, so playing and draining keep step over all rounds.
        const QByteArray speech = wireTone(0, 2400, 440);
        QElapsedTimer timer;
        timer.start();
        for (int at = 0; at < rounds; ++at) {
            audio.play(speech);
            speaker.advance(0.1);
        }
        say(u"playback, play() to buffer scheduled (limiter at gain 3 included), per 100 ms: %1 us"_s.arg(
            microseconds(timer.nsecsElapsed(), rounds), 0, 'f', 1));
        audio.halt();
    }
    Capture::setFakeForTesting(nullptr);
    PcmPlayer::setFakeForTesting(nullptr);
}

// Writes one channel of 16-bit samples at the wire rate behind a 44-byte header. An existing file
// is replaced; if the file cannot be opened, a line says so and the run goes on.
void writeWav(const QString &path, const QByteArray &pcm)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        say(u"cannot write %1"_s.arg(path));
        return;
    }
    const auto u32 = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const auto u16 = [](quint16 value) {
        QByteArray bytes(2, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const quint32 rate = CallAudio::wireRate;
    // The first size leaves out the eight bytes before it, hence 36 plus the samples. The byte
    // rate is rate * 2 because a frame is one 2-byte sample. All numbers are little-endian, which
    // the two helpers see to.
    file.write("RIFF" + u32(quint32(36 + pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate)
        + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(quint32(pcm.size())) + pcm);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Gives the argument after `name`, or an empty string if the name is absent or comes last.
    const auto valueOf = [&arguments](const QString &name) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
    };
    // Text that is no number reads as 0, and 0 or less falls back to 5 s below; 900 is cut to 600.
    const double seconds = std::clamp(valueOf(u"--seconds"_s).toDouble(), 0.0, 600.0);
    const double runFor = seconds > 0 ? seconds : 5.0;
    const QString record = valueOf(u"--record"_s);

    figures();
    if (arguments.contains(u"--figures-only"_s))
        return 0;

    CallAudio audio;
    QByteArray recorded;
    // Guards `recorded`, which the chunk callback appends to and the report at the end reads.
    std::mutex lock;
    try {
        audio.start([&](QByteArray chunk) {
            std::lock_guard hold(lock);
            recorded += chunk;
        });
    } catch (const std::exception &e) {
        say(u"the call audio did not start: %1"_s.arg(QString::fromUtf8(e.what())));
        return 1;
    }
    audio.setSpeakerGain(0.5F);

    // The agent's speech as it arrives: 100 ms chunks, a tenth of a second apart.
    int sent = 0;
    float loudest = 0;
    QTimer speak;
    QObject::connect(&speak, &QTimer::timeout, &app, [&] {
        // Chunk n starts at frame n * 2400: the third one, with sent at 2, starts at frame 4800,
        // or 0.2 s into the tone.
        audio.play(wireTone(sent * 2400, 2400, 440));
        ++sent;
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        // The level is sampled every 80 ms, so the figure is the loudest of the samples taken, not
        // of the whole recording.
        loudest = std::max(loudest, audio.level());
        // Caught inside the slot, because Qt does not support exceptions passing through its event
        // loop.
        try {
            if (audio.recoverIfNeeded())
                say(u"the microphone stalled: restarted"_s);
        } catch (const std::exception &e) {
            say(u"the audio device is gone: %1"_s.arg(QString::fromUtf8(e.what())));
            // Ends the loop with code 1, which main returns at the end; the report below is still
            // printed for what was played and recorded until then.
            app.exit(1);
        }
    });
    speak.start(100);
    watch.start(80);
    // The normal end of a run: quit makes exec return 0. At the default 5 s about 50 chunks are
    // sent.
    QTimer::singleShot(int(runFor * 1000), &app, &QCoreApplication::quit);
    const int code = app.exec();

    // Taken before the audio is halted, as are the other figures below.
    const CallAudio::Playback playback = audio.playback();
    say(u"capture, device buffer in to chunk handed on: %1 ms"_s.arg(
        audio.capture().handOverSeconds() * 1000, 0, 'f', 2));
    say(u"playback, play() to samples in the sink: %1 ms beyond the cushion of %2 s; the sink's buffer %3 ms"_s
            .arg(audio.player().handOverSeconds() * 1000, 0, 'f', 2)
            .arg(playback.cushion, 0, 'f', 2)
            .arg(audio.player().deviceBufferSeconds() * 1000, 0, 'f', 1));
    say(u"speech chunks played: %1, underruns: %2"_s.arg(sent).arg(playback.underruns));
    {
        // The audio is still running here, so a chunk may arrive during the report; the lock keeps
        // the recording whole while it is measured and written.
        std::lock_guard hold(lock);
        // Two bytes a sample: 240,000 bytes are 120,000 samples, or 5 s at 24000 Hz.
        say(u"recorded %1 s of microphone, loudest chunk at %2 of full scale"_s
                .arg(double(recorded.size()) / 2 / CallAudio::wireRate, 0, 'f', 2)
                .arg(loudest, 0, 'f', 3));
        if (!record.isEmpty())
            writeWav(record, recorded);
    }
    // Comes after the block above has released the lock. The callback refers to `recorded` and
    // `lock`, both locals of main, so the audio is stopped before main returns.
    audio.forgetReceiver();
    audio.halt();
    return code;
}
