// Times what the call's own code adds between the audio and the socket, without devices or a
// network: a microphone chunk through the gate into its encoded audio frame, an audio frame's
// text from receipt to scheduled on the player, and an interruption to a silent player.
// Usage: hollowquay-call-wire [--rounds N]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "../bench_median.h"
#include "call/call.h"
#include "call/call_audio.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"

using namespace Qt::StringLiterals;

namespace {

// A 440 Hz sine at 24,000 samples a second, as 16-bit little-endian PCM with a peak of 9000.
// Sample 1 is 1034, or 0x040A, stored as the bytes 0A 04.
QByteArray tone(int samples)
{
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const auto value = qint16(std::lround(9000 * std::sin(2 * std::numbers::pi * 440 * i / 24000.0)));
        pcm[2 * i] = char(value & 0xff);
        pcm[2 * i + 1] = char((value >> 8) & 0xff);
    }
    return pcm;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 500;
    const QStringList arguments = app.arguments();
    // Without a value after `--rounds` the default of 500 stays. Text that is no number converts
    // to 0 and is raised to 1, so the medians always have a sample.
    if (const qsizetype at = arguments.indexOf(u"--rounds"_s); at >= 0 && at + 1 < arguments.size())
        rounds = std::max(1, arguments.at(at + 1).toInt());

    Capture::Fake microphone;
    PcmPlayer::Fake speaker;
    // Both fakes are in place before the Call is built, so its audio finds them from the start.
    Capture::setFakeForTesting(&microphone);
    PcmPlayer::setFakeForTesting(&speaker);
    AudioSession::shared().setDevicesForTesting(
        {{AudioSession::InputPort::BuiltInMic, u"Bench"_s, "bench.in"}},
        {{AudioSession::Port::Speaker, u"Bench"_s, "bench.out"}});
    Call call(ChatScope {});
    call.setPhaseForTesting({Call::Phase::Kind::Listening, {}});
    call.audio().setPaced(false);
    // The callback drops what it is given: the loop passes its chunk to `processMicrophone`
    // directly.
    call.audio().start([](QByteArray) {});
    const QByteArray chunk = tone(2400); // 100 ms
    // Encoded once, outside the loop, so that the receiving side's time holds no encoding. The
    // chunk's 4800 bytes become 6400 base64 characters.
    const QString audioFrame = QString::fromUtf8(QJsonDocument(
        QJsonObject {{u"type"_s, u"audio"_s}, {u"data"_s, QString::fromLatin1(chunk.toBase64())}})
                                                     .toJson(QJsonDocument::Compact));

    std::vector<double> up;
    std::vector<double> down;
    std::vector<double> barge;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        clock.start();
        // The last argument advances by one chunk length a round, so round 3 passes 0.3. The timed
        // span runs on through base64 and JSON encoding.
        const QByteArray out = call.processMicrophone(chunk, false, round * 0.1);
        const QByteArray frame = QJsonDocument(
            QJsonObject {{u"type"_s, u"audio"_s}, {u"data"_s, QString::fromLatin1(out.toBase64())}})
                                     .toJson(QJsonDocument::Compact);
        up.push_back(double(clock.nsecsElapsed()) / 1e6);
        Q_UNUSED(frame)

        clock.start();
        // Parsing the text is part of the measured time, as it would be for a frame from the
        // socket.
        call.absorb(QJsonDocument::fromJson(audioFrame.toUtf8()).object());
        down.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.start();
        // Has to follow the audio frame above, which gives the player speech to drop.
        call.absorb({{u"type"_s, u"interrupted"_s}});
        // This check lies inside the timed span. A failure is only reported on stderr, and the run
        // goes on.
        if (call.audio().playback().queued != 0)
            std::fputs("the player still had speech after the interruption\n", stderr);
        barge.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("microphone chunk to its frame: %.3f ms (median of %d)\n", median(up), rounds);
    std::printf("audio frame to scheduled: %.3f ms\n", median(down));
    std::printf("interrupted to a silent player: %.3f ms (target 20 ms)\n", median(barge));
    // Halt while the fakes are still installed, then clear the global pointers before these locals
    // go out of scope.
    call.audio().halt();
    PcmPlayer::setFakeForTesting(nullptr);
    Capture::setFakeForTesting(nullptr);
    return 0;
}
