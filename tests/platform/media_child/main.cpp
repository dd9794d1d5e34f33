// Tells, one line per step on its standard output, what a process of ours has of the media
// libraries: "maps" which of them (and libcrypto) it has mapped before and after their first use,
// "alone" (run from a folder without the media module) what the platform layer does without them.

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QtEndian>

#include <QCoroTask>

#include <cstdio>
#include <functional>

#include "core/digest.h"
#include "platform/audio_devices.h"
#include "platform/clip_player.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "platform/speech.h"

using namespace Qt::StringLiterals;

namespace {

// Looks the library up in the kernel's list of this process's mappings. A list that cannot be
// opened reads as "not mapped".
bool mapped(const QByteArray &library)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The slash ties the match to the start of a file name, while the end stays open, so
    // "libcrypto.so" also matches a name with a version suffix.
    return maps.readAll().contains('/' + library);
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Standard output into a pipe is buffered in blocks; flushing hands each step to the parent
    // even if a later one crashes.
    std::fflush(stdout);
}

void step(const QByteArray &name)
{
    say(name + " multimedia=" + QByteArray::number(int(mapped("libQt6Multimedia.so")))
        + " speech=" + QByteArray::number(int(mapped("libQt6TextToSpeech.so")))
        + " crypto=" + QByteArray::number(int(mapped("libcrypto.so"))));
}

// Runs the event loop until `done` holds or two seconds have passed.
bool waitFor(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    // The alone mode waits twice, so at most about four seconds, within the five that runChild
    // allows.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    // A condition that already holds skips the loop altogether.
    if (!done())
        loop.exec();
    // Asked afresh, because the loop may have ended by the time limit rather than by success.
    return done();
}

// A second of silence as 16 kHz mono WAV.
QByteArray wav()
{
    const quint32 rate = 16000;
    // 16000 samples of two bytes make 32000 bytes of data, and 32044 with the header.
    const quint32 data = rate * 2;
    // Zero filled, so the samples are silence already and only the header is left to write.
    QByteArray bytes(44 + qsizetype(data), '\0');
    char *at = bytes.data();
    const auto put32 = [&](qsizetype offset, quint32 value) { qToLittleEndian(value, at + offset); };
    const auto put16 = [&](qsizetype offset, quint16 value) { qToLittleEndian(value, at + offset); };
    bytes.replace(0, 4, "RIFF");
    // RIFF counts what follows its first eight bytes: 36 + 32000 = 32036.
    put32(4, 36 + data);
    bytes.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    bytes.replace(36, 4, "data");
    put32(40, data);
    return bytes;
}

// Mappings add up over the process's life, so the order matters: each step shows what the call
// before it brought in. The small digest must precede the large one, which is expected to map
// libcrypto.
void maps()
{
    QLabel window(u"Hollowquay"_s);
    window.show();
    QCoreApplication::processEvents();
    step("start");
    sha256Hex("bench-cookie");
    step("small-digest");
    sha256Hex(QByteArray(1024 * 1024, 'x'));
    step("large-digest");
    // The answer is dropped; asking is what counts as the first use.
    AudioDevices::hasOutput();
    step("devices");
}

void alone()
{
    say("devices input=" + QByteArray::number(int(AudioDevices::hasInput()))
        + " output=" + QByteArray::number(int(AudioDevices::hasOutput())));

    Capture capture(24000);
    // Holds the word for success until an exception replaces it, so a start that wrongly goes
    // through shows up in the output.
    QByteArray refusal = "started";
    try {
        capture.start([](QByteArray) {});
    } catch (const Capture::Trouble &trouble) {
        refusal = trouble.kind == Capture::Trouble::Kind::NoInput ? "no-input" : "failed";
    }
    say("capture " + refusal);

    PcmPlayer player(24000);
    QByteArray playing = "started";
    try {
        player.start();
    } catch (const PcmPlayer::Trouble &) {
        playing = "refused";
    }
    say("player " + playing);

    ClipPlayer clip;
    std::optional<bool> loaded;
    QCoro::connect(clip.load(wav()), &clip, [&loaded](bool result) { loaded = result; });
    waitFor([&] { return loaded.has_value(); });
    // Prints "none" if the load gave no answer in time, apart from 0 for a refusal. Playing is
    // tried even after a failed load.
    say("clip loaded=" + QByteArray(loaded ? QByteArray::number(int(*loaded)) : "none")
        + " played=" + QByteArray::number(int(clip.play())));

    Speaker speaker;
    QByteArray heard = "nothing";
    QObject::connect(&speaker, &Speaker::finished, &speaker, [&heard] { heard = "finished"; });
    QObject::connect(&speaker, &Speaker::cancelled, &speaker, [&heard] { heard = "cancelled"; });
    // Both signals are connected first, so an answer given during this call is heard too.
    speaker.speak(u"Hello"_s, u"en"_s);
    waitFor([&] { return heard != "nothing"; });
    say("speech " + heard);
}

} // namespace

// An unknown or absent mode ends with 2, which runChild reports as a failure since it expects 0.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    if (mode == u"maps"_s)
        maps();
    else if (mode == u"alone"_s)
        alone();
    else
        return 2;
    return 0;
}
