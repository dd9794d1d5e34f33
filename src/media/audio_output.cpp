/*
 * Opens a sound output and pushes audio into it. Like the inputs, a device is described first and
 * found again by id when it is opened. Sink runs in push mode: start() gets a QIODevice from the
 * QAudioSink, write() feeds it, and bytesFree(), processedUSecs() and drained() show how far
 * playing has come. Failures at opening come back as text, while later ones go through m_watch to
 * the lost handler.
 */
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>

#include <algorithm>

#include "media/audio_device.h"
#include "media/media_parts.h"

using namespace Qt::StringLiterals;

namespace media::parts {

namespace {

class Sink final : public AudioOutput
{
public:
    Sink(const QAudioDevice &device, const QAudioFormat &format, Events events)
        : m_watch(Direction::output, device.id(), std::move(events.lost))
        , m_sink(device, format)
    { }

    ~Sink() override
    {
        m_watch.silence(); // nothing more is told while this goes
        m_sink.stop();
    }

    // Empty when the device takes writes, else why not.
    QString start(int bufferBytes)
    {
        // Has to come before start(): Qt ignores a buffer size set on a running sink.
        m_sink.setBufferSize(bufferBytes);
        m_output = m_sink.start();
        if (!m_output || m_sink.error() != QAudio::NoError || m_sink.state() == QAudio::StoppedState)
            return u"the output did not start (error %1)"_s.arg(int(m_sink.error()));
        QObject::connect(&m_sink, &QAudioSink::stateChanged, m_watch.context(), [this](QAudio::State state) {
            // An idle sink reports UnderrunError too: that is running dry, not a lost device.
            if (state == QAudio::StoppedState && m_sink.error() != QAudio::NoError
                && m_sink.error() != QAudio::UnderrunError)
                m_watch.lose();
        });
        m_watch.watch();
        return {};
    }

    qint64 bytesFree() const override { return m_output ? m_sink.bytesFree() : 0; }
    qint64 write(const char *data, qint64 size) override
    {
        // The device may take less than size, so the caller has to go on from the count returned.
        // An error answers -1, which becomes 0 below and so never moves a caller's offset
        // backwards.
        const qint64 taken = m_output ? m_output->write(data, size) : 0;
        return std::max<qint64>(taken, 0);
    }
    qint64 processedUSecs() const override { return m_sink.processedUSecs(); }
    // Idle means nothing is left to play, which also holds right after a start, before the first
    // write.
    bool drained() const override { return m_sink.state() == QAudio::IdleState; }
    // Read back from the sink, as the size it settles on may differ from the one asked for in
    // start().
    qint64 bufferBytes() const override { return m_sink.bufferSize(); }

    void discard() override
    {
        // A push-mode sink cannot take back what it holds: a new start drops it and counts again
        // from nothing.
        m_sink.stop();
        // The pointer from the earlier start is no longer valid after the stop, so it is replaced
        // at once.
        m_output = m_sink.start();
        // There is no text to return here, so a failed restart is told as a lost device. With
        // m_output null, bytesFree() and write() answer 0 from then on.
        if (!m_output || m_sink.error() != QAudio::NoError)
            m_watch.lose();
    }

private:
    DeviceWatch m_watch;
    QAudioSink m_sink;
    QIODevice *m_output = nullptr; // the sink's
};

} // namespace

std::optional<OutputDevice> output(const QByteArray &id, const PcmFormat &wanted)
{
    const auto found = currentDevice(Direction::output, id);
    if (!found)
        return std::nullopt;
    return describedDevice<OutputDevice>(*found, wanted);
}

std::optional<OutputDevice> defaultOutput(const PcmFormat &wanted)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return std::nullopt;
    return describedDevice<OutputDevice>(device, wanted);
}

std::unique_ptr<AudioOutput> openOutput(
    const OutputDevice &device, int bufferBytes, AudioOutput::Events events, QString *failure)
{
    return openDevice<Sink>(
        Direction::output, device, bufferBytes, std::move(events), u"the output went away: %1"_s, failure);
}

} // namespace media::parts
