#include "platform/microphone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <QLoggingCategory>
#include <QThread>
#include <QtEndian>

#include "core/clock.h"
#include "platform/media_module.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMicrophone, "qv.platform.microphone")

// In a namespace of this file's rather than an anonymous one: CaptureWorker, which has linkage,
// holds one, and g++ warns of an anonymous type inside it once a unity batch includes this file.
namespace microphone {

// One stream of device samples in, 16-bit mono at our rate out. Keeps what a buffer boundary
// cuts off (part of a frame, the last sample for the interpolation, where the next output falls),
// so a stream read in pieces sounds the same as read whole: no click at every chunk edge.
class PcmConverter
{
public:
    PcmConverter(const QAudioFormat &from, double toRate)
        : m_format(from.sampleFormat())
        , m_channels(from.channelCount())
        , m_bytesPerSample(from.bytesPerSample())
        , m_inRate(from.sampleRate())
        , m_outRate(std::isfinite(toRate) ? qRound64(toRate) : 0)
    { }

    bool valid() const
    {
        return m_format != QAudioFormat::Unknown && m_channels > 0 && m_bytesPerSample > 0 && m_inRate > 0
            && m_outRate > 0;
    }

    QByteArray push(const QByteArray &bytes)
    {
        if (!valid())
            return {};
        m_partial += bytes;
        const qsizetype frameBytes = qsizetype(m_channels) * m_bytesPerSample;
        const qsizetype frames = m_partial.size() / frameBytes;
        std::vector<double> mono(size_t(frames), 0.0);
        const char *data = m_partial.constData();
        for (qsizetype frame = 0; frame < frames; ++frame) {
            double sum = 0;
            for (int channel = 0; channel < m_channels; ++channel)
                sum += sample(data + frame * frameBytes + qsizetype(channel) * m_bytesPerSample);
            mono[size_t(frame)] = sum / m_channels;
        }
        m_partial.remove(0, frames * frameBytes);
        return m_inRate == m_outRate ? encode(mono) : encode(resample(mono));
    }

private:
    // One sample as a fraction of full scale.
    double sample(const char *at) const
    {
        switch (m_format) {
        case QAudioFormat::UInt8:
            return (double(quint8(*at)) - 128.0) / 128.0;
        case QAudioFormat::Int16: {
            qint16 value;
            std::memcpy(&value, at, sizeof value);
            return value / 32768.0;
        }
        case QAudioFormat::Int32: {
            qint32 value;
            std::memcpy(&value, at, sizeof value);
            return value / 2147483648.0;
        }
        case QAudioFormat::Float: {
            float value;
            std::memcpy(&value, at, sizeof value);
            return std::isfinite(value) ? double(value) : 0.0;
        }
        default:
            return 0;
        }
    }

    // Output k lies at input frame k * in / out. Counting in whole numbers (and not adding up a
    // fractional step) keeps every output where it belongs however the input is cut.
    std::vector<double> resample(const std::vector<double> &input)
    {
        std::vector<double> output;
        const qint64 last = m_consumed + qint64(input.size()) - 1; // index of the newest frame
        // Frame `index` of the stream: the one kept from the buffer before, or one of this buffer.
        const auto at = [&](qint64 index) {
            return index < m_consumed ? m_previous : input[size_t(index - m_consumed)];
        };
        while (true) {
            const qint64 position = m_produced * m_inRate;
            const qint64 index = position / m_outRate;
            const qint64 remainder = position % m_outRate;
            if (remainder == 0 ? index > last : index + 1 > last)
                break;
            const double here = at(index);
            output.push_back(remainder == 0
                    ? here
                    : here + (at(index + 1) - here) * double(remainder) / double(m_outRate));
            ++m_produced;
        }
        if (!input.empty())
            m_previous = input.back();
        m_consumed += qint64(input.size());
        // Both counters move by a whole second together, so they stay small over a long call.
        while (m_produced >= m_outRate && m_consumed >= m_inRate) {
            m_produced -= m_outRate;
            m_consumed -= m_inRate;
        }
        return output;
    }

    static QByteArray encode(const std::vector<double> &samples)
    {
        QByteArray bytes(qsizetype(samples.size()) * 2, Qt::Uninitialized);
        char *out = bytes.data();
        for (const double value : samples) {
            const auto scaled = std::clamp(std::lround(value * 32768.0), -32768L, 32767L);
            qToLittleEndian(qint16(scaled), out);
            out += 2;
        }
        return bytes;
    }

    QAudioFormat::SampleFormat m_format;
    int m_channels;
    int m_bytesPerSample;
    qint64 m_inRate;
    qint64 m_outRate;
    QByteArray m_partial;
    double m_previous = 0;
    qint64 m_consumed = 0; // stream index of the first frame of the next buffer
    qint64 m_produced = 0; // outputs made so far
};

} // namespace microphone

using microphone::PcmConverter;

namespace {

// The captures reading from a fake, with the run each started.
struct Listener
{
    Capture *capture;
    const Capture::Fake *fake;
    int run;
};

// Guards the installed fake and the listeners; Fake::feed holds it while handing chunks over, so
// a capture cannot be stopped and freed under a feed on another thread.
std::mutex fakeLock;
Capture::Fake *installedCaptureFake = nullptr;
std::vector<Listener> listeners;

} // namespace

QByteArray convertPcm(const QAudioFormat &from, double toRate, const QList<QByteArray> &pieces)
{
    PcmConverter converter(from, toRate);
    QByteArray output;
    for (const QByteArray &piece : pieces)
        output += converter.push(piece);
    return output;
}

// Owns the audio input on the capture's own thread: the device is read there, so a busy main
// thread never makes the input overflow.
class CaptureWorker final : public QObject
{
public:
    CaptureWorker(
        Capture *capture, int run, media::InputDevice device, QAudioFormat format, double targetRate)
        : m_capture(capture)
        , m_run(run)
        , m_device(std::move(device))
        , m_format(format)
        , m_converter(format, targetRate)
        , m_chunkBytes(std::max<qsizetype>(1, qRound64(targetRate / 10)) * 2)
    { }

    // On the worker's thread. Empty when the device is being read, else why not.
    QString open(media::Backend &backend)
    {
        if (!m_converter.valid())
            return u"unreadable input format: %1 Hz, %2 channels, sample format %3"_s
                .arg(m_format.sampleRate())
                .arg(m_format.channelCount())
                .arg(int(m_format.sampleFormat()));
        media::AudioInput::Events events;
        events.readable = [this] { read(); };
        events.lost = [this] { lose(); };
        // A tenth of a second of the device's frames at a time.
        const int bufferBytes = m_format.bytesPerFrame() * std::max(1, m_format.sampleRate() / 10);
        QString failure;
        m_input = backend.openInput(m_device, bufferBytes, std::move(events), &failure);
        if (!m_input)
            return failure.isEmpty() ? u"the input did not start"_s : failure;
        return {};
    }

    // On the worker's thread.
    void close() { m_input.reset(); }

private:
    void read()
    {
        if (!m_input)
            return;
        m_pending += m_converter.push(m_input->readAll());
        // Whole 100 ms chunks, whatever size the device's buffers come in.
        qsizetype used = 0;
        while (m_pending.size() - used >= m_chunkBytes) {
            m_capture->take(m_pending.mid(used, m_chunkBytes));
            used += m_chunkBytes;
        }
        m_pending.remove(0, used);
    }

    void lose()
    {
        if (m_lost)
            return;
        m_lost = true;
        qCInfo(lcMicrophone) << "input lost:" << m_device.description;
        Capture::reportLost(m_capture, m_run);
    }

    Capture *m_capture; // outlives us: stop() ends this thread before the capture goes
    int m_run;
    media::InputDevice m_device;
    QAudioFormat m_format;
    PcmConverter m_converter;
    qsizetype m_chunkBytes;
    QByteArray m_pending;
    std::unique_ptr<media::AudioInput> m_input;
    bool m_lost = false;
};

Capture::Trouble::Trouble(Kind kind, QString reason)
    : kind(kind)
    , reason(std::move(reason))
    , m_what(this->reason.toStdString())
{ }

Capture::Capture(double sampleRate, QObject *parent)
    : QObject(parent)
    , m_sampleRate(sampleRate)
{ }

Capture::~Capture()
{
    stop();
}

void Capture::start(Handler handler)
{
    if (m_running)
        return;
    const int run = ++m_run;
    {
        std::lock_guard hold(fakeLock);
        if (installedCaptureFake) {
            if (installedCaptureFake->failure)
                throw Trouble(*installedCaptureFake->failure);
            {
                std::lock_guard handing(m_handlerLock);
                m_handler = std::move(handler);
            }
            m_fake = installedCaptureFake;
            listeners.push_back({this, m_fake, run});
            m_heardAt = Clock::shared().now();
            m_running = true;
            return;
        }
    }
    {
        std::lock_guard handing(m_handlerLock);
        m_handler = std::move(handler);
    }
    try {
        startDevice();
    } catch (...) {
        std::lock_guard handing(m_handlerLock);
        m_handler = nullptr;
        throw;
    }
    m_heardAt = Clock::shared().now();
    m_running = true;
}

void Capture::startDevice()
{
    media::Backend *backend = media::backend();
    if (!backend)
        throw Trouble(Trouble::Kind::NoInput, u"no input device: no media module"_s);
    const media::PcmFormat target {int(qRound64(m_sampleRate)), 1, int(QAudioFormat::Int16)};
    const std::optional<media::InputDevice> device = backend->defaultInput(target);
    if (!device)
        throw Trouble(Trouble::Kind::NoInput, u"no input device"_s);
    QAudioFormat format;
    format.setSampleRate(device->format.sampleRate);
    format.setChannelCount(device->format.channels);
    format.setSampleFormat(QAudioFormat::SampleFormat(device->format.sampleFormat));
    if (format.sampleRate() <= 0)
        throw Trouble(
            Trouble::Kind::NoInput, u"the input reports no sample rate: %1"_s.arg(device->description));

    auto thread = std::make_unique<QThread>();
    thread->setObjectName(u"capture"_s);
    auto worker = std::make_unique<CaptureWorker>(this, m_run, *device, format, m_sampleRate);
    worker->moveToThread(thread.get());
    thread->start();
    // The audio source must be made on the thread that reads it; waiting for that short call
    // lets a refusal reach the caller as an exception.
    QString failure;
    QMetaObject::invokeMethod(
        worker.get(), [&failure, backend, reader = worker.get()] { failure = reader->open(*backend); },
        Qt::BlockingQueuedConnection);
    if (!failure.isEmpty()) {
        thread->quit();
        thread->wait();
        qCWarning(lcMicrophone) << "capture did not start:" << failure;
        throw Trouble(Trouble::Kind::Failed, failure);
    }
    m_thread = std::move(thread);
    m_worker = std::move(worker);
}

void Capture::stop()
{
    if (!m_running)
        return;
    if (m_fake) {
        std::lock_guard hold(fakeLock);
        std::erase_if(listeners, [this](const Listener &listener) { return listener.capture == this; });
        m_fake = nullptr;
    }
    Handler dropped;
    {
        // Waits for a chunk being handed over; after this no chunk reaches the handler.
        std::lock_guard handing(m_handlerLock);
        std::swap(dropped, m_handler);
    }
    stopDevice();
    m_running = false;
    m_level = 0.0F;
}

void Capture::stopDevice()
{
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(
        m_worker.get(), [reader = m_worker.get()] { reader->close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // The thread has ended, so the worker (which holds nothing more) can go from here.
    m_worker.reset();
    m_thread.reset();
}

void Capture::take(QByteArray chunk)
{
    std::lock_guard handing(m_handlerLock);
    if (!m_handler)
        return;
    int peak = 0;
    for (qsizetype at = 0; at + 1 < chunk.size(); at += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(chunk.constData() + at))));
    m_level = float(peak) / 32768.0F;
    m_heardAt = Clock::shared().now();
    m_handler(std::move(chunk));
}

void Capture::reportLost(Capture *capture, int run)
{
    // Queued even from the capture's own thread: whoever reported it finishes first.
    QMetaObject::invokeMethod(
        capture,
        [capture, run] {
            if (capture->m_running && capture->m_run == run)
                Q_EMIT capture->interrupted();
        },
        Qt::QueuedConnection);
}

void Capture::setFakeForTesting(Fake *fake)
{
    std::lock_guard hold(fakeLock);
    installedCaptureFake = fake;
}

void Capture::Fake::feed(const QByteArray &chunk)
{
    std::lock_guard hold(fakeLock);
    for (const Listener &listener : listeners) {
        if (listener.fake == this)
            listener.capture->take(chunk);
    }
}

void Capture::Fake::interrupt()
{
    std::lock_guard hold(fakeLock);
    for (const Listener &listener : listeners) {
        if (listener.fake == this)
            reportLost(listener.capture, listener.run);
    }
}

int Capture::Fake::running() const
{
    std::lock_guard hold(fakeLock);
    return int(std::count_if(listeners.begin(), listeners.end(),
        [this](const Listener &listener) { return listener.fake == this; }));
}
