/*
 * Opens a sound input and tells its owner when there is something to read. The lookups describe a
 * device together with the format it will be opened in; openInput() takes such a description,
 * finds the device again by its id and starts a Source on it. Audio arrives by signal: readyRead
 * calls the readable handler, and readAll() then takes what has gathered. A loss is noticed in two
 * ways, by the device list and by the source's own state, and both end in m_watch.
 */
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>

#include "media/audio_device.h"
#include "media/media_parts.h"

using namespace Qt::StringLiterals;

namespace media::parts {

namespace {

class Source final : public AudioInput
{
public:
    Source(const QAudioDevice &device, const QAudioFormat &format, Events events)
        : m_readable(std::move(events.readable))
        , m_watch(Direction::input, device.id(), std::move(events.lost))
        , m_source(device, format)
    { }

    ~Source() override
    {
        m_watch.silence(); // nothing more is told while this goes
        m_source.stop();
    }

    // Empty when the device is being read, else why not.
    QString start(int bufferBytes)
    {
        m_source.setBufferSize(bufferBytes);
        m_input = m_source.start();
        // Connections are made after this check, so a failed start is told by the returned text
        // alone and not by a lost call as well.
        if (!m_input || m_source.error() != QAudio::NoError || m_source.state() == QAudio::StoppedState)
            return u"the input did not start (error %1)"_s.arg(int(m_source.error()));
        QObject::connect(m_input, &QIODevice::readyRead, m_watch.context(), [this] {
            if (m_readable)
                m_readable();
        });
        QObject::connect(
            &m_source, &QAudioSource::stateChanged, m_watch.context(), [this](QAudio::State state) {
                // A plain stop reaches StoppedState too, but with NoError; the error is what makes
                // it a loss.
                if (state == QAudio::StoppedState && m_source.error() != QAudio::NoError)
                    m_watch.lose();
            });
        m_watch.watch();
        return {};
    }

    // m_input is null until start() has run, and then the answer is an empty array.
    QByteArray readAll() override { return m_input ? m_input->readAll() : QByteArray(); }

private:
    std::function<void()> m_readable;
    DeviceWatch m_watch;
    QAudioSource m_source;
    QIODevice *m_input = nullptr; // the source's
};

} // namespace

std::optional<InputDevice> defaultInput(const PcmFormat &wanted)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return std::nullopt;
    return describedDevice<InputDevice>(device, wanted);
}

std::optional<InputDevice> input(const QByteArray &id, const PcmFormat &wanted)
{
    const auto found = currentDevice(Direction::input, id);
    if (!found)
        return std::nullopt;
    return describedDevice<InputDevice>(*found, wanted);
}

std::unique_ptr<AudioInput> openInput(
    const InputDevice &device, int bufferBytes, AudioInput::Events events, QString *failure)
{
    return openDevice<Source>(
        Direction::input, device, bufferBytes, std::move(events), u"the input went away: %1"_s, failure);
}

} // namespace media::parts
