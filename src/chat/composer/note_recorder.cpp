#include "chat/composer/note_recorder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "core/app_paths.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "chat/pilot/music_in_ears.h"
#include "chat/pilot/voice_pilot.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

namespace {

// Coroutines log through qWarning(lcNote) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcNote, "qv.chat.note")

constexpr int noteSampleRate = 16000;
constexpr qint64 headerBytes = 44;
constexpr qint64 shortest = 4000; // a file of this many bytes or fewer holds no note worth sending
constexpr int meterEveryMs = 80;
constexpr size_t meterSamples = noteSampleRate * meterEveryMs / 1000;
// The RIFF size (data + 36) has to fit its 32 bits; audio beyond that is not kept.
constexpr qint64 mostData = qint64(std::numeric_limits<quint32>::max()) - 36;

bool pilotOff()
{
    const VoicePilot *pilot = VoicePilot::ifMade();
    return !pilot || pilot->phase().kind == VoicePilot::Phase::Kind::Off;
}

void closeSession()
{
    try {
        AudioSession::shared().setActive(false, true);
    } catch (const AudioSession::Failed &failure) {
        qCInfo(lcNote) << "the audio session stays active:" << failure.reason;
    }
}

// The canonical 44-byte header of 16 kHz mono 16-bit PCM holding `data` bytes of samples.
QByteArray header(quint32 data)
{
    QByteArray bytes(headerBytes, '\0');
    char *at = bytes.data();
    const auto put = [&at](const char *text) {
        std::memcpy(at, text, 4);
        at += 4;
    };
    const auto put32 = [&at](quint32 value) {
        qToLittleEndian(value, at);
        at += 4;
    };
    const auto put16 = [&at](quint16 value) {
        qToLittleEndian(value, at);
        at += 2;
    };
    put("RIFF");
    put32(data + 36);
    put("WAVE");
    put("fmt ");
    put32(16); // size of the format block
    put16(1); // integer PCM
    put16(1); // mono
    put32(noteSampleRate);
    put32(noteSampleRate * 2); // bytes per second
    put16(2); // bytes per frame
    put16(16); // bits per sample
    put("data");
    put32(data);
    return bytes;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool writeAt(int fd, qint64 offset, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written
            = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += written;
    }
    return true;
}

// The first `size` bytes of the file, or nothing when it holds fewer or cannot be read.
std::optional<QByteArray> readHead(int fd, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t read = ::pread(fd, bytes.data() + done, size_t(size - done), done);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return std::nullopt;
        done += read;
    }
    return bytes;
}

// Average power of the samples, from −50 dB (and below) as 0 to full scale as 1.
float levelOf(const std::deque<qint16> &samples)
{
    if (samples.empty())
        return 0;
    double power = 0;
    for (const qint16 sample : samples)
        power += double(sample) * double(sample);
    power /= double(samples.size());
    if (power <= 0)
        return 0;
    const double decibels = 10 * std::log10(power / (32768.0 * 32768.0));
    return float(std::clamp((decibels + 50) / 50, 0.0, 1.0));
}

} // namespace

// What the capture thread hands over and the main thread reads: the note's file and the latest
// samples for the meter. The lock keeps the file from being written by both threads at once.
struct NoteRecorder::Sink
{
    std::mutex lock;
    int fd = -1;
    qint64 data = 0; // bytes of samples in the file after the header
    bool failed = false; // a write failed: the note is incomplete
    QByteArray early; // heard before the file was ready
    std::deque<qint16> recent; // the last 80 ms, for the meter
    std::optional<char> halfSample; // a chunk may end inside a sample

    // Capture thread.
    void take(const QByteArray &chunk)
    {
        std::lock_guard hold(lock);
        hear(chunk);
        if (fd < 0)
            early += chunk;
        else
            append(chunk);
    }

    // Under the lock.
    void append(const QByteArray &bytes)
    {
        if (failed || bytes.isEmpty())
            return;
        const qint64 size = std::min<qint64>(bytes.size(), mostData - data);
        if (!writeAll(fd, bytes.constData(), size)) {
            failed = true;
            return;
        }
        data += size;
    }

    // Under the lock.
    void hear(const QByteArray &chunk)
    {
        QByteArray bytes = chunk;
        if (halfSample) {
            bytes.prepend(*halfSample);
            halfSample.reset();
        }
        if (bytes.size() % 2)
            halfSample = bytes.back();
        const qsizetype samples = bytes.size() / 2;
        for (qsizetype index = std::max<qsizetype>(0, samples - qsizetype(meterSamples)); index < samples;
             ++index)
            recent.push_back(qFromLittleEndian<qint16>(bytes.constData() + index * 2));
        while (recent.size() > meterSamples)
            recent.pop_front();
    }
};

NoteRecorder::NoteRecorder()
    : m_meter(new QTimer(this))
{
    m_meter->setInterval(meterEveryMs);
    connect(m_meter, &QTimer::timeout, this, &NoteRecorder::meter);
}

NoteRecorder::~NoteRecorder()
{
    if (!m_sink)
        return;
    // Our watchers may be going away with us: they hear nothing more, the pilot still does.
    blockSignals(true);
    cancel();
}

void NoteRecorder::install()
{
    Recorder::setMaker([] { return std::make_unique<NoteRecorder>(); });
}

QCoro::Task<bool> NoteRecorder::start()
{
    if (m_sink)
        co_return true; // callers toggle on `recording`; a second start keeps the note going

    // On this desktop permission to record means there is a microphone. Opening it first leaves
    // the player and the audio session alone when there is none, and whatever it hears before
    // the file is ready waits in the sink.
    auto sink = std::make_shared<Sink>();
    auto capture = std::make_unique<Capture>(noteSampleRate);
    try {
        capture->start([sink](QByteArray chunk) { sink->take(chunk); });
    } catch (const Capture::Trouble &trouble) {
        qInfo(lcNote) << "no note recorded:" << trouble.reason;
        co_return false;
    }

    VoicePlayer::shared().holdForRecording();
    const bool ownSession = pilotOff(); // while on, the pilot's session stays as the pilot set it
    if (ownSession) {
        try {
            MusicInEars::open(AudioSession::Mode::SpokenAudio,
                AudioSession::Option::AllowBluetooth | AudioSession::Option::DefaultToSpeaker, u"note"_s);
        } catch (const AudioSession::Failed &) {
            // MusicInEars has said why; a refused session still lets the microphone record.
        }
    }

    const QString folder = AppPaths::scratch();
    const QString path = folder.isEmpty()
        ? QString()
        : QDir(folder).filePath(
            u"note-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".wav"_s);
    // Made here and nowhere else: a name already taken, even by a link, is refused, not followed.
    const int fd = path.isEmpty() ? -1
                                  : ::open(QFile::encodeName(path).constData(),
                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const QByteArray empty = header(0);
    if (fd < 0 || !writeAll(fd, empty.constData(), empty.size())) {
        qWarning(lcNote) << "the note file could not be made in" << folder;
        capture->stop();
        if (fd >= 0) {
            ::close(fd);
            QFile::remove(path);
        }
        VoicePlayer::shared().releaseHold();
        if (ownSession)
            closeSession(); // begun above, so ended here too
        co_return false;
    }
    {
        std::lock_guard hold(sink->lock);
        sink->fd = fd;
        sink->append(sink->early);
        sink->early.clear();
    }

    m_sink = std::move(sink);
    m_capture = std::move(capture);
    m_file = path;
    m_peak = 0;
    connect(m_capture.get(), &Capture::interrupted, this, [this] {
        qCInfo(lcNote) << "the microphone went away; the note is dropped";
        brokeOffByItself();
    });
    setNoteRecording(true);
    m_meter->start();
    co_return true;
}

std::optional<Recorder::Take> NoteRecorder::stop()
{
    end();
    std::optional<Take> take;
    if (m_sink) {
        std::lock_guard hold(m_sink->lock);
        const auto data = quint32(m_sink->data);
        if (!m_sink->failed && writeAt(m_sink->fd, 0, header(data))) {
            std::optional<QByteArray> bytes = readHead(m_sink->fd, headerBytes + data);
            if (bytes && bytes->size() > shortest)
                take = Take {std::move(*bytes), m_peak};
        }
    }
    discard();
    return take;
}

void NoteRecorder::cancel()
{
    end();
    discard();
}

void NoteRecorder::end()
{
    m_meter->stop();
    if (m_capture)
        m_capture->stop(); // waits for a chunk being written: none is written after this
    setNoteRecording(false);
    setLevel(0);
    if (pilotOff())
        closeSession();
    VoicePlayer::shared().releaseHold();
}

void NoteRecorder::discard()
{
    if (m_sink) {
        std::lock_guard hold(m_sink->lock);
        if (m_sink->fd >= 0)
            ::close(m_sink->fd);
        m_sink->fd = -1;
    }
    if (!m_file.isEmpty())
        QFile::remove(m_file);
    m_file.clear();
    m_sink.reset();
    // We may be inside its own interrupted(): it goes once that has returned.
    if (m_capture)
        m_capture.release()->deleteLater();
}

void NoteRecorder::setNoteRecording(bool on)
{
    if (recording() == on)
        return;
    setRecording(on);
    VoicePilot::shared().standBy(on);
}

void NoteRecorder::meter()
{
    if (!m_sink)
        return;
    float level = 0;
    bool failed = false;
    {
        std::lock_guard hold(m_sink->lock);
        level = levelOf(m_sink->recent);
        failed = m_sink->failed;
    }
    if (failed) {
        qCWarning(lcNote) << "the note file could not be written; the note is dropped";
        brokeOffByItself();
        return;
    }
    m_peak = std::max(m_peak, level);
    setLevel(level);
}

void NoteRecorder::brokeOffByItself()
{
    if (!recording())
        return;
    cancel();
    Q_EMIT brokeOff();
}
