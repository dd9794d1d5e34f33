#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>

#include "media/media_parts.h"

using namespace Qt::StringLiterals;

namespace media::parts {

namespace {

class Sink final : public AudioOutput
{
public:
    Sink(const QAudioDevice &device, const QAudioFormat &format, Events events)
        : m_id(device.id())
        , m_events(std::move(events))
        , m_sink(device, format)
    { }

    ~Sink() override
    {
        m_context.reset(); // nothing more is told while this goes
        m_sink.stop();
    }

    // Empty when the device takes writes, else why not.
    QString start(int bufferBytes)
    {
        m_sink.setBufferSize(bufferBytes);
        m_output = m_sink.start();
        if (!m_output || m_sink.error() != QAudio::NoError || m_sink.state() == QAudio::StoppedState)
            return u"the output did not start (error %1)"_s.arg(int(m_sink.error()));
        QObject::connect(&m_sink, &QAudioSink::stateChanged, m_context.get(), [this](QAudio::State state) {
            // An idle sink reports UnderrunError too: that is running dry, not a lost device.
            if (state == QAudio::StoppedState && m_sink.error() != QAudio::NoError
                && m_sink.error() != QAudio::UnderrunError)
                lose();
        });
        QObject::connect(&m_devices, &QMediaDevices::audioOutputsChanged, m_context.get(), [this] {
            const auto outputs = QMediaDevices::audioOutputs();
            const bool present = std::any_of(outputs.begin(), outputs.end(),
                [this](const QAudioDevice &output) { return output.id() == m_id; });
            if (!present)
                lose();
        });
        return {};
    }

    qint64 bytesFree() const override { return m_output ? m_sink.bytesFree() : 0; }
    qint64 write(const char *data, qint64 size) override
    {
        const qint64 taken = m_output ? m_output->write(data, size) : 0;
        return std::max<qint64>(taken, 0);
    }
    qint64 processedUSecs() const override { return m_sink.processedUSecs(); }
    bool drained() const override { return m_sink.state() == QAudio::IdleState; }
    qint64 bufferBytes() const override { return m_sink.bufferSize(); }

    void discard() override
    {
        // A push-mode sink cannot take back what it holds: a new start drops it and counts again
        // from nothing.
        m_sink.stop();
        m_output = m_sink.start();
        if (!m_output || m_sink.error() != QAudio::NoError)
            lose();
    }

private:
    void lose()
    {
        if (m_events.lost)
            m_events.lost();
    }

    QByteArray m_id;
    Events m_events;
    // The context of every connection.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    QAudioSink m_sink;
    QIODevice *m_output = nullptr; // the sink's
    QMediaDevices m_devices;
};

OutputDevice describedOutput(const QAudioDevice &device, const PcmFormat &wanted)
{
    return OutputDevice {device.id(), device.description(), openedFormat(device, wanted)};
}

} // namespace

std::optional<OutputDevice> output(const QByteArray &id, const PcmFormat &wanted)
{
    const auto outputs = QMediaDevices::audioOutputs();
    const auto found = std::find_if(
        outputs.begin(), outputs.end(), [&id](const QAudioDevice &output) { return output.id() == id; });
    if (found == outputs.end())
        return std::nullopt;
    return describedOutput(*found, wanted);
}

std::optional<OutputDevice> defaultOutput(const PcmFormat &wanted)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return std::nullopt;
    return describedOutput(device, wanted);
}

std::unique_ptr<AudioOutput> openOutput(
    const OutputDevice &device, int bufferBytes, AudioOutput::Events events, QString *failure)
{
    const auto outputs = QMediaDevices::audioOutputs();
    const auto found = std::find_if(outputs.begin(), outputs.end(),
        [&device](const QAudioDevice &output) { return output.id() == device.id; });
    if (found == outputs.end()) {
        *failure = u"the output went away: %1"_s.arg(device.description);
        return nullptr;
    }
    auto sink = std::make_unique<Sink>(*found, audioFormat(device.format), std::move(events));
    *failure = sink->start(bufferBytes);
    if (!failure->isEmpty())
        return nullptr;
    return sink;
}

} // namespace media::parts
