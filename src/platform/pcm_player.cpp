/*
 * Turns float mono buffers into the output device's own format and plays them in order, writing
 * from a worker thread. schedule() posts a buffer to the worker, whose enqueue() converts and
 * queues it; pump() hands it to the device piece by piece, then keeps its Done in a second queue
 * until the device's count of played audio passes its end. start() waits for the worker to open
 * the device, and stop() and flush() wait for it to empty both queues. With a Fake installed there
 * is no thread or device, and Fake::advance() moves the time.
 */
#include "platform/pcm_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

#include <QAudioFormat>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include "core/clock.h"
#include "platform/media_module.h"
#include "platform/resample.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPcmPlayer, "qv.platform.pcm")

namespace {

// The device's own buffer: long enough that a write every few milliseconds never lets it run
// dry, short enough to add little to what the listener waits.
constexpr double deviceBufferFor = 0.1;
// How often the device is topped up and asked how far it has played.
constexpr int pumpEveryMs = 5;
// Audio waiting for a device that has stopped taking it is dropped beyond this, oldest first, so
// memory stays bounded.
constexpr double mostWaiting = 20.0;

// Not owned. Read when a player starts or is destroyed; a running player goes by its own m_fake,
// so changing this one does not touch a run in progress.
PcmPlayer::Fake *installedPlayerFake = nullptr;

// Players running on a fake: start() adds them, stop() takes them out. The list is shared by all
// fakes, so code that walks it must compare m_fake first.
std::vector<PcmPlayer *> &fakePlayers()
{
    static std::vector<PcmPlayer *> players;
    return players;
}

} // namespace

// Owns the audio output on the player's own thread.
class PcmPlayerWorker final : public QObject
{
public:
    PcmPlayerWorker(PcmPlayer *player, int run, media::OutputDevice device)
        : m_player(player)
        , m_run(run)
        , m_device(std::move(device))
    {
        m_format.setSampleRate(m_device.format.sampleRate);
        m_format.setChannelCount(m_device.format.channels);
        m_format.setSampleFormat(QAudioFormat::SampleFormat(m_device.format.sampleFormat));
    }

    // On the worker's thread. Empty when the device is being written, else why not.
    QString open(media::Backend &backend)
    {
        const int rate = m_player->sampleRate();
        // A zero in any of these would end up as a divisor in pump() and usecsOf(), so such a
        // format is refused before anything is opened.
        if (m_format.sampleRate() <= 0 || m_format.channelCount() <= 0 || m_format.bytesPerSample() <= 0)
            return u"unusable output format: %1 Hz, %2 channels, sample format %3"_s
                .arg(m_format.sampleRate())
                .arg(m_format.channelCount())
                .arg(int(m_format.sampleFormat()));
        // Only the rate is changed here, mono in and mono out; deviceBytes() spreads the result
        // over the device's channels afterwards.
        if (m_format.sampleRate() != rate) {
            QAudioFormat ours;
            ours.setSampleRate(rate);
            ours.setChannelCount(1);
            ours.setSampleFormat(QAudioFormat::Float);
            m_rateChange = Resample::converter(ours, m_format.sampleRate());
        }
        media::AudioOutput::Events events;
        events.lost = [this] { lose(); };
        // At 48000 Hz in stereo float a frame is 8 bytes, so this asks for 4800 frames, 38400
        // bytes. The max keeps it at one frame or more when the rate is tiny.
        const int bufferBytes
            = m_format.bytesPerFrame() * std::max(1, int(m_format.sampleRate() * deviceBufferFor));
        QString failure;
        m_output = backend.openOutput(m_device, bufferBytes, std::move(events), &failure);
        if (!m_output)
            return failure.isEmpty() ? u"the output did not start"_s : failure;
        // Reckoned from the size the output reports, which need not be the size asked for.
        m_player->m_deviceBuffer = double(m_output->bufferBytes()) / bytesPerSecond();
        m_pump.setTimerType(Qt::PreciseTimer);
        m_pump.setInterval(pumpEveryMs);
        // The timer is only wired up here; pump() starts it once there is something to play.
        QObject::connect(&m_pump, &QTimer::timeout, this, [this] { pump(); });
        return {};
    }

    // On the worker's thread; every buffer still held is told done.
    void close()
    {
        // Runs on the worker's thread because the timer must be stopped, and the output released,
        // on the thread that uses them.
        drop();
        m_pump.stop();
        m_output.reset();
    }

    void enqueue(std::vector<float> samples, PcmPlayer::Done done, double scheduledAt)
    {
        // Without an output nothing would ever play the buffer, so it is told done at once instead
        // of being held.
        if (!m_output) {
            if (done)
                done();
            return;
        }
        Waiting waiting {deviceBytes(samples), 0, std::move(done), scheduledAt};
        m_waitingBytes += waiting.bytes.size();
        m_waiting.push_back(std::move(waiting));
        // A device that has stopped taking audio must not make us hold the whole call.
        while (m_waitingBytes > mostWaiting * bytesPerSecond() && m_waiting.size() > 1) {
            // At 384000 bytes a second the limit is 7680000 bytes. The newest buffer stays even if
            // it alone is longer, and only the unwritten part is subtracted, since pump() has
            // already taken off what it wrote.
            Waiting oldest = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_waitingBytes -= oldest.bytes.size() - oldest.offset;
            // Only the front buffer can be partly written, so the total written so far is exactly
            // where its audio stops.
            if (oldest.offset > 0) // partly written: it plays out, and ends where it was cut
                m_written.push_back({usecsOf(m_writtenBytes), std::move(oldest.done)});
            else if (oldest.done)
                oldest.done();
        }
        pump();
    }

    // Every buffer held, written or not, is told done; the device drops what it holds.
    void flush()
    {
        drop();
        if (m_output)
            m_output->discard();
        // End positions count from zero again; drop() has emptied m_written, so none measured
        // against the old total is left.
        m_writtenBytes = 0;
    }

private:
    struct Waiting
    {
        QByteArray bytes;
        qsizetype offset; // written so far
        PcmPlayer::Done done;
        double scheduledAt;
    };
    struct Written
    {
        qint64 endUSecs; // where the device's count of played audio passes its end
        PcmPlayer::Done done;
    };

    double bytesPerSecond() const { return double(m_format.bytesPerFrame()) * m_format.sampleRate(); }
    // At 384000 bytes a second, 192000 bytes give 500000 microseconds.
    qint64 usecsOf(qint64 bytes) const { return qint64(double(bytes) * 1e6 / bytesPerSecond()); }

    // Both queues are moved out before the first Done runs, so the members are already empty and
    // consistent while callbacks execute. Written buffers go first, which keeps the order of
    // scheduling.
    void drop()
    {
        std::deque<Waiting> waiting = std::exchange(m_waiting, {});
        std::deque<Written> written = std::exchange(m_written, {});
        m_waitingBytes = 0;
        for (Written &buffer : written) {
            if (buffer.done)
                buffer.done();
        }
        for (Waiting &buffer : waiting) {
            if (buffer.done)
                buffer.done();
        }
    }

    // Our float mono at our rate in the device's own layout.
    QByteArray deviceBytes(const std::vector<float> &samples)
    {
        const int channels = m_format.channelCount();
        // The samples already have the device's layout, so they are copied as they are, without
        // the clamping done below.
        if (m_format.sampleFormat() == QAudioFormat::Float && channels == 1 && !m_rateChange)
            return QByteArray(
                reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(float)));
        std::vector<float> atRate;
        if (m_rateChange) {
            const QByteArray converted = m_rateChange->run(samples);
            // The converter delivers little-endian 16-bit samples; 16384 becomes 0.5. The bound
            // leaves out a lone last byte, which would be half a sample.
            for (qsizetype at = 0; at + 1 < converted.size(); at += 2)
                atRate.push_back(float(qFromLittleEndian<qint16>(converted.constData() + at)) / 32768.0F);
        }
        const std::vector<float> &values = m_rateChange ? atRate : samples;
        const int width = m_format.bytesPerSample();
        QByteArray bytes(qsizetype(values.size()) * channels * width, Qt::Uninitialized);
        char *out = bytes.data();
        for (const float value : values) {
            // Clamped before scaling: a value beyond full scale would otherwise wrap round in the
            // narrower integer types and be heard as a loud click.
            const double clamped = std::clamp(double(value), -1.0, 1.0);
            for (int channel = 0; channel < channels; ++channel, out += width) {
                switch (m_format.sampleFormat()) {
                // Unsigned samples have their silence at 128: -1 becomes 1, 0 becomes 128 and 1
                // becomes 255.
                case QAudioFormat::UInt8:
                    *out = char(quint8(std::lround(clamped * 127.0 + 128.0)));
                    break;
                case QAudioFormat::Int16: {
                    const auto sample = qint16(std::lround(clamped * 32767.0));
                    // Copied bytewise, since the output position is a plain char pointer with no
                    // promise of alignment for the sample type.
                    std::memcpy(out, &sample, sizeof sample);
                    break;
                }
                case QAudioFormat::Int32: {
                    // Scaled in double, because a float cannot hold 2147483647 exactly and would
                    // round it up past the type's range.
                    const auto sample = qint32(std::lround(clamped * 2147483647.0));
                    std::memcpy(out, &sample, sizeof sample);
                    break;
                }
                default: {
                    const auto sample = float(clamped);
                    std::memcpy(out, &sample, sizeof sample);
                    break;
                }
                }
            }
        }
        return bytes;
    }

    // Runs from enqueue() and from the timer, on the worker's thread. First it writes as much as
    // the device has room for, then it tells done what has been played, then it decides whether
    // the timer is still needed.
    void pump()
    {
        if (!m_output)
            return;
        while (!m_waiting.empty()) {
            Waiting &front = m_waiting.front();
            const qint64 room = m_output->bytesFree();
            if (room <= 0)
                break;
            // Whole frames only, so the channels never slip.
            const qint64 frame = m_format.bytesPerFrame();
            // With 8-byte frames, room for 1003 bytes becomes a write of 1000.
            const qint64 size = std::min<qint64>(room, front.bytes.size() - front.offset) / frame * frame;
            if (size <= 0)
                break;
            const qint64 taken
                = m_output->write(front.bytes.constData() + front.offset, size) / frame * frame;
            if (taken <= 0)
                break;
            // Offset zero means this was the buffer's first piece, so the delay is measured once
            // per buffer and includes the wait in the worker's event queue.
            if (front.offset == 0)
                m_player->m_handOver = Clock::shared().uptime() - front.scheduledAt;
            front.offset += taken;
            m_writtenBytes += taken;
            m_waitingBytes -= taken;
            // The device took only part of the buffer; the rest stays at the front for the next
            // tick.
            if (front.offset < front.bytes.size())
                break;
            // The end is a position in everything written, not a length: two one-second buffers
            // end at 1000000 and 2000000, so a played count of 1500000 finishes only the first.
            m_written.push_back({usecsOf(m_writtenBytes), std::move(front.done)});
            m_waiting.pop_front();
        }
        const qint64 played = m_output->processedUSecs();
        // A device that has played everything it was given is done with all of it, whatever
        // its count says.
        const bool drained = m_waiting.empty() && m_output->drained();
        while (!m_written.empty() && (drained || m_written.front().endUSecs <= played)) {
            // Taken out of the queue before it is called, so the callback never runs with its own
            // entry still listed.
            PcmPlayer::Done done = std::move(m_written.front().done);
            m_written.pop_front();
            if (done)
                done();
        }
        // The timer ticks only while something is held, so an idle player causes no wakeups; the
        // next enqueue() calls pump() and starts it again.
        const bool busy = !m_waiting.empty() || !m_written.empty();
        if (busy && !m_pump.isActive())
            m_pump.start();
        else if (!busy)
            m_pump.stop();
    }

    // Reports a loss at most once per run. The signal is queued to the player's thread, and by the
    // time it arrives the player may have been stopped or started anew: a loss from run 1 is
    // ignored when m_run is already 2.
    void lose()
    {
        if (m_lost)
            return;
        m_lost = true;
        qCInfo(lcPcmPlayer) << "output lost:" << m_device.description;
        QMetaObject::invokeMethod(
            m_player,
            [player = m_player, run = m_run] {
                if (player->m_running && player->m_run == run)
                    Q_EMIT player->interrupted();
            },
            Qt::QueuedConnection);
    }

    PcmPlayer *m_player; // outlives us: stop() ends this thread before the player goes
    int m_run;
    media::OutputDevice m_device;
    QAudioFormat m_format;
    std::optional<Resample> m_rateChange; // when the device plays at another rate
    // Made in open() and released in close(), both on the worker's thread.
    std::unique_ptr<media::AudioOutput> m_output;
    QTimer m_pump {this}; // a child, so it moves to the player's thread with us
    std::deque<Waiting> m_waiting;
    qint64 m_waitingBytes = 0;
    std::deque<Written> m_written;
    qint64 m_writtenBytes = 0; // since the open or the last discard
    // Never cleared: a worker serves one run, and the next start() makes a new one.
    bool m_lost = false;
};

// The parameter has been moved from when m_what is filled, so the text is read from the member
// through this->. That relies on reason being declared before m_what. The stored string keeps the
// pointer from what() valid as long as the exception lives.
PcmPlayer::Trouble::Trouble(QString reason)
    : reason(std::move(reason))
    , m_what(this->reason.toStdString())
{ }

PcmPlayer::PcmPlayer(int sampleRate, QObject *parent)
    : QObject(parent)
    , m_sampleRate(sampleRate)
{ }

PcmPlayer::~PcmPlayer()
{
    stop();
    // Takes this player off the installed fake's list, so that a later player at the same address
    // is not mistaken for one refused before.
    if (installedPlayerFake)
        std::erase(installedPlayerFake->refused, this);
}

void PcmPlayer::start()
{
    if (m_running)
        return;
    // Raised even when the start then fails, so no two attempts share a number.
    const int run = ++m_run;
    if (installedPlayerFake) {
        if (installedPlayerFake->noOutput)
            throw Trouble(u"no output device"_s);
        std::vector<const PcmPlayer *> &refused = installedPlayerFake->refused;
        // With refusals at 1 and refusedStayRefused set, player A's first start uses up the count
        // and lists A. A's next start fails although the count is 0, while a new player B starts.
        const bool stuck = installedPlayerFake->refusedStayRefused
            && std::find(refused.begin(), refused.end(), this) != refused.end();
        if (stuck || installedPlayerFake->refusals > 0) {
            if (!stuck) {
                --installedPlayerFake->refusals;
                refused.push_back(this);
            }
            throw Trouble(u"the output did not start"_s);
        }
        m_fake = installedPlayerFake;
        fakePlayers().push_back(this);
        m_running = true;
        return;
    }
    media::Backend *backend = media::backend();
    if (!backend)
        throw Trouble(u"no output device: no media module"_s);
    // The format asked for; the device found carries the format it will be opened with, and the
    // worker converts when the two differ.
    const media::PcmFormat wanted {m_sampleRate, 1, int(QAudioFormat::Float)};
    const std::optional<media::OutputDevice> device
        = m_outputDevice.isEmpty() ? backend->defaultOutput(wanted) : backend->output(m_outputDevice, wanted);
    if (!device)
        throw Trouble(m_outputDevice.isEmpty() ? u"no output device"_s : u"the chosen output is gone"_s);

    auto thread = std::make_unique<QThread>();
    thread->setObjectName(u"pcm player"_s);
    // Made without a parent, since Qt does not move an object that has one to another thread.
    auto worker = std::make_unique<PcmPlayerWorker>(this, run, *device);
    worker->moveToThread(thread.get());
    thread->start();
    // The sink must be made on the thread that writes it; waiting for that short call lets a
    // refusal reach the caller as an exception.
    QString failure;
    QMetaObject::invokeMethod(
        worker.get(), [&failure, backend, writer = worker.get()] { failure = writer->open(*backend); },
        Qt::BlockingQueuedConnection);
    if (!failure.isEmpty()) {
        // The thread must have ended before the locals are destroyed by the throw: destroying a
        // running QThread aborts the program, and the worker may be deleted from here only once
        // its thread is over. The members were not set yet, so the player stays stopped.
        thread->quit();
        thread->wait();
        qCWarning(lcPcmPlayer) << "playback did not start:" << failure;
        throw Trouble(failure);
    }
    m_thread = std::move(thread);
    m_worker = std::move(worker);
    m_running = true;
}

void PcmPlayer::stop()
{
    if (!m_running)
        return;
    // Cleared first, so a loss report still in the queue is ignored and a schedule() made by a
    // fake's Done is dropped.
    m_running = false;
    if (m_fake) {
        std::erase(fakePlayers(), this);
        m_fake = nullptr;
        dropFakeQueue();
        return;
    }
    // Buffers posted earlier are handled before this call, so they are told done too. The caller
    // is blocked while the worker runs those callbacks: a Done that waits for a lock the caller
    // holds, or that calls stop() itself from the worker's thread, would deadlock.
    QMetaObject::invokeMethod(
        m_worker.get(), [writer = m_worker.get()] { writer->close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // Only after the wait, when no thread runs the worker's events any more.
    m_worker.reset();
    m_thread.reset();
    m_deviceBuffer = 0.0;
}

void PcmPlayer::dropFakeQueue()
{
    // Moved out first because a Done may schedule again: during a flush() that new buffer lands in
    // the fresh queue and is kept.
    std::vector<Queued> dropped = std::exchange(m_fakeQueue, {});
    m_fakePlayed = 0;
    for (Queued &buffer : dropped) {
        if (buffer.done)
            buffer.done();
    }
}

void PcmPlayer::flush()
{
    if (!m_running)
        return;
    if (m_fake) {
        dropFakeQueue();
        return;
    }
    // Waits for the worker, so buffers scheduled before this call are gone when it returns, and
    // those scheduled after it play.
    QMetaObject::invokeMethod(
        m_worker.get(), [writer = m_worker.get()] { writer->flush(); }, Qt::BlockingQueuedConnection);
}

void PcmPlayer::schedule(std::vector<float> samples, Done done)
{
    if (!m_running)
        return;
    if (m_fake) {
        // Copied for the test's record before the next line moves the samples away.
        m_fake->scheduled.push_back(samples);
        m_fakeQueue.push_back({std::move(samples), std::move(done)});
        return;
    }
    // The time is taken here, on the caller's thread. The lambda is mutable so that the samples
    // and the Done can be moved on instead of copied.
    QMetaObject::invokeMethod(
        m_worker.get(),
        [writer = m_worker.get(), samples = std::move(samples), done = std::move(done),
            at = Clock::shared().uptime()]() mutable {
            writer->enqueue(std::move(samples), std::move(done), at);
        },
        Qt::QueuedConnection);
}

void PcmPlayer::setFakeForTesting(Fake *fake)
{
    installedPlayerFake = fake;
}

// Every player on this fake gets the full time. At 1000 Hz with buffers of 500 and 300 samples,
// advance(0.6) finishes the first and leaves the second about 0.1 s in; a further advance(0.25)
// finishes it.
void PcmPlayer::Fake::advance(double seconds)
{
    // A copy: a Done may stop a player.
    const std::vector<PcmPlayer *> players = fakePlayers();
    for (PcmPlayer *player : players) {
        if (player->m_fake != this)
            continue;
        double left = seconds;
        // m_fake is compared again on each round, since a Done may have stopped this player.
        while (player->m_fake == this && !player->m_fakeQueue.empty()) {
            const double length = double(player->m_fakeQueue.front().samples.size()) / player->m_sampleRate;
            const double rest = length - player->m_fakePlayed;
            if (left < rest) {
                player->m_fakePlayed += left;
                break;
            }
            left -= rest;
            player->m_fakePlayed = 0;
            Done done = std::move(player->m_fakeQueue.front().done);
            player->m_fakeQueue.erase(player->m_fakeQueue.begin());
            if (done)
                done();
        }
    }
}

void PcmPlayer::Fake::interrupt()
{
    for (PcmPlayer *player : fakePlayers()) {
        if (player->m_fake != this)
            continue;
        // Queued like a real loss, so no handler runs, and none can change the list, while it is
        // being walked.
        QMetaObject::invokeMethod(
            player,
            [player, run = player->m_run] {
                if (player->m_running && player->m_run == run)
                    Q_EMIT player->interrupted();
            },
            Qt::QueuedConnection);
    }
}

// A buffer that is partly played still counts.
int PcmPlayer::Fake::pending() const
{
    int count = 0;
    for (const PcmPlayer *player : fakePlayers()) {
        if (player->m_fake == this)
            count += int(player->m_fakeQueue.size());
    }
    return count;
}

int PcmPlayer::Fake::running() const
{
    return int(std::count_if(fakePlayers().begin(), fakePlayers().end(),
        [this](const PcmPlayer *player) { return player->m_fake == this; }));
}
