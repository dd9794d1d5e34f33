#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>

#include "media/media_parts.h"

using namespace Qt::StringLiterals;

namespace media::parts {

namespace {

class Source final : public AudioInput
{
public:
    Source(const QAudioDevice &device, const QAudioFormat &format, Events events)
        : m_id(device.id())
        , m_events(std::move(events))
        , m_source(device, format)
    { }

    ~Source() override
    {
        m_context.reset(); // nothing more is told while this goes
        m_source.stop();
    }

    // Empty when the device is being read, else why not.
    QString start(int bufferBytes)
    {
        m_source.setBufferSize(bufferBytes);
        m_input = m_source.start();
        if (!m_input || m_source.error() != QAudio::NoError || m_source.state() == QAudio::StoppedState)
            return u"the input did not start (error %1)"_s.arg(int(m_source.error()));
        QObject::connect(m_input, &QIODevice::readyRead, m_context.get(), [this] {
            if (m_events.readable)
                m_events.readable();
        });
        QObject::connect(
            &m_source, &QAudioSource::stateChanged, m_context.get(), [this](QAudio::State state) {
                if (state == QAudio::StoppedState && m_source.error() != QAudio::NoError)
                    lose();
            });
        QObject::connect(&m_devices, &QMediaDevices::audioInputsChanged, m_context.get(), [this] {
            const auto inputs = QMediaDevices::audioInputs();
            const bool present = std::any_of(inputs.begin(), inputs.end(),
                [this](const QAudioDevice &input) { return input.id() == m_id; });
            if (!present)
                lose();
        });
        return {};
    }

    QByteArray readAll() override { return m_input ? m_input->readAll() : QByteArray(); }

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
    QAudioSource m_source;
    QIODevice *m_input = nullptr; // the source's
    QMediaDevices m_devices;
};

} // namespace

namespace {

InputDevice described(const QAudioDevice &device, const PcmFormat &wanted)
{
    return InputDevice {device.id(), device.description(), openedFormat(device, wanted)};
}

} // namespace

std::optional<InputDevice> defaultInput(const PcmFormat &wanted)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return std::nullopt;
    return described(device, wanted);
}

std::optional<InputDevice> input(const QByteArray &id, const PcmFormat &wanted)
{
    const auto inputs = QMediaDevices::audioInputs();
    const auto found = std::find_if(
        inputs.begin(), inputs.end(), [&id](const QAudioDevice &input) { return input.id() == id; });
    if (found == inputs.end())
        return std::nullopt;
    return described(*found, wanted);
}

std::unique_ptr<AudioInput> openInput(
    const InputDevice &device, int bufferBytes, AudioInput::Events events, QString *failure)
{
    const auto inputs = QMediaDevices::audioInputs();
    const auto found = std::find_if(inputs.begin(), inputs.end(),
        [&device](const QAudioDevice &input) { return input.id() == device.id; });
    if (found == inputs.end()) {
        *failure = u"the input went away: %1"_s.arg(device.description);
        return nullptr;
    }
    auto source = std::make_unique<Source>(*found, audioFormat(device.format), std::move(events));
    *failure = source->start(bufferBytes);
    if (!failure->isEmpty())
        return nullptr;
    return source;
}

} // namespace media::parts
