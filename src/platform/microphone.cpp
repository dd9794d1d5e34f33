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
#include "core/lang.h"
#include "platform/audio_session.h"
#include "platform/media_module.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMicrophone, "qv.platform.microphone")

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
        , m_converter(Resample::converter(format, targetRate))
        , m_chunkBytes(std::max<qsizetype>(1, qRound64(targetRate / 10)) * 2)
    { }

    // On the worker's thread. Empty when the device is being read, else why not.
    QString open(media::Backend &backend)
    {
        if (!m_converter)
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
        const double arrived = Clock::shared().uptime();
        m_pending += m_converter->run(m_input->readAll());
        // Whole 100 ms chunks, whatever size the device's buffers come in.
        qsizetype used = 0;
        while (m_pending.size() - used >= m_chunkBytes) {
            m_capture->take(m_pending.mid(used, m_chunkBytes));
            used += m_chunkBytes;
        }
        m_pending.remove(0, used);
        if (used > 0)
            m_capture->m_handOver = Clock::shared().uptime() - arrived;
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
    std::optional<Resample> m_converter;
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
            startFake(std::move(handler), run);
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

// Under fakeLock.
void Capture::startFake(Handler handler, int run)
{
    const Fake &fake = *installedCaptureFake;
    if (fake.failure)
        throw Trouble(*fake.failure);
    QAudioFormat format;
    format.setSampleRate(int(qRound64(m_sampleRate)));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (fake.format) {
        format = *fake.format;
        if (format.sampleRate() <= 0 || format.channelCount() <= 0)
            throw Trouble(Trouble::Kind::NoInput,
                u"the input reports %1 Hz, %2 channels"_s.arg(format.sampleRate())
                    .arg(format.channelCount()));
    }
    {
        std::lock_guard handing(m_handlerLock);
        m_handler = std::move(handler);
        m_fakeConverter.reset();
        if (fake.format)
            m_fakeConverter = Resample::converter(format, m_sampleRate);
    }
    m_inputFormat = format;
    m_fake = installedCaptureFake;
    listeners.push_back({this, m_fake, run});
    m_heardAt = Clock::shared().now();
    m_running = true;
}

void Capture::startDevice()
{
    media::Backend *backend = media::backend();
    if (!backend)
        throw Trouble(Trouble::Kind::NoInput, u"no input device: no media module"_s);
    const media::PcmFormat target {int(qRound64(m_sampleRate)), 1, int(QAudioFormat::Int16)};
    const std::optional<media::InputDevice> device
        = m_inputDevice.isEmpty() ? backend->defaultInput(target) : backend->input(m_inputDevice, target);
    if (!device)
        throw Trouble(Trouble::Kind::NoInput,
            m_inputDevice.isEmpty() ? u"no input device"_s : u"the chosen input is gone"_s);
    QAudioFormat format;
    format.setSampleRate(device->format.sampleRate);
    format.setChannelCount(device->format.channels);
    format.setSampleFormat(QAudioFormat::SampleFormat(device->format.sampleFormat));
    if (format.sampleRate() <= 0 || format.channelCount() <= 0)
        throw Trouble(Trouble::Kind::NoInput,
            u"the input reports %1 Hz, %2 channels: %3"_s.arg(format.sampleRate())
                .arg(format.channelCount())
                .arg(device->description));
    m_inputFormat = format;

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
        m_fakeConverter.reset();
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
    m_heardAt = Clock::shared().now();
    if (m_fakeConverter) {
        chunk = m_fakeConverter->run(chunk);
        if (chunk.isEmpty())
            return;
    }
    int peak = 0;
    for (qsizetype at = 0; at + 1 < chunk.size(); at += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(chunk.constData() + at))));
    m_level = std::min(float(peak) / 32767.0F, 1.0F);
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

bool Capture::permitted()
{
    {
        std::lock_guard hold(fakeLock);
        if (installedCaptureFake)
            return !(installedCaptureFake->failure
                && installedCaptureFake->failure->kind == Trouble::Kind::Failed);
    }
    return !AudioSession::shared().availableInputs().isEmpty();
}

bool Capture::present()
{
    {
        std::lock_guard hold(fakeLock);
        if (installedCaptureFake)
            return !(installedCaptureFake->failure
                && installedCaptureFake->failure->kind == Trouble::Kind::NoInput);
    }
    return !AudioSession::shared().availableInputs().isEmpty();
}

QString Capture::noneFound()
{
    return L::t(u"לא נמצא מיקרופון."_s, u"No microphone was found."_s, u"Микрофон не найден."_s);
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
