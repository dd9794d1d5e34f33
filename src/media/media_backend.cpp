/*
 * Implements the media Backend on Qt and exports it through one C function. Desktop keeps no
 * state: presence checks and device lists ask Qt anew at each call, and the opening of devices,
 * players, voices and cameras is passed on to the functions of media::parts. Objects returned as
 * unique_ptr belong to the caller, while the backend itself is one shared static.
 */
#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QObject>
#include <QTextToSpeech>

#include "media/media_parts.h"

namespace media {

namespace {

// Tells of any change in the input or output list, unlike the DeviceWatch of media::parts, which
// follows a single device by id. The handlers get no arguments, so a receiver has to read the
// lists again to learn what changed.
class Watch final : public DeviceWatch
{
public:
    Watch(std::function<void()> inputsChanged, std::function<void()> outputsChanged)
    {
        // m_devices is both sender and context, so the connections end with this object. The
        // handlers are connected as they come, with no test for an empty one, so both have to be
        // callable.
        QObject::connect(
            &m_devices, &QMediaDevices::audioInputsChanged, &m_devices, std::move(inputsChanged));
        QObject::connect(
            &m_devices, &QMediaDevices::audioOutputsChanged, &m_devices, std::move(outputsChanged));
    }

private:
    QMediaDevices m_devices;
};

class Desktop final : public Backend
{
public:
    bool hasAudioInput() const override { return !QMediaDevices::audioInputs().isEmpty(); }
    bool hasAudioOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    std::unique_ptr<DeviceWatch> watchDevices(
        std::function<void()> inputsChanged, std::function<void()> outputsChanged) override
    {
        return std::make_unique<Watch>(std::move(inputsChanged), std::move(outputsChanged));
    }

    std::optional<InputDevice> defaultInput(const PcmFormat &wanted) const override
    {
        // The parts:: qualifier is needed here and in the methods like it: the plain name would
        // find this member first and call itself.
        return parts::defaultInput(wanted);
    }

    std::unique_ptr<AudioInput> openInput(
        const InputDevice &device, int bufferBytes, AudioInput::Events events, QString *failure) override
    {
        return parts::openInput(device, bufferBytes, std::move(events), failure);
    }

    std::unique_ptr<Player> player(Player::Events events) override
    {
        return parts::player(std::move(events));
    }

    std::optional<InputDevice> input(const QByteArray &id, const PcmFormat &wanted) const override
    {
        return parts::input(id, wanted);
    }

    std::optional<OutputDevice> defaultOutput(const PcmFormat &wanted) const override
    {
        return parts::defaultOutput(wanted);
    }

    std::unique_ptr<AudioOutput> openOutput(
        const OutputDevice &device, int bufferBytes, AudioOutput::Events events, QString *failure) override
    {
        return parts::openOutput(device, bufferBytes, std::move(events), failure);
    }

    QStringList speechEngines() const override { return QTextToSpeech::availableEngines(); }

    std::unique_ptr<Synthesizer> synthesizer(const QString &engine) override
    {
        return parts::synthesizer(engine);
    }

    std::unique_ptr<Camera> camera(Camera::Events events) override
    {
        return parts::camera(std::move(events));
    }

    QList<DeviceName> audioInputs() const override
    {
        return named(QMediaDevices::audioInputs(), QMediaDevices::defaultAudioInput());
    }

    QList<DeviceName> audioOutputs() const override
    {
        return named(QMediaDevices::audioOutputs(), QMediaDevices::defaultAudioOutput());
    }

    std::optional<OutputDevice> output(const QByteArray &id, const PcmFormat &wanted) const override
    {
        return parts::output(id, wanted);
    }

private:
    // Puts the preferred device first and leaves the others in Qt's order. With devices A, B, C
    // and B preferred, A is appended, B prepended and C appended, which gives B, A, C. When no
    // device carries the preferred id, the order stays as it was.
    static QList<DeviceName> named(const QList<QAudioDevice> &devices, const QAudioDevice &preferred)
    {
        QList<DeviceName> names;
        names.reserve(devices.size());
        for (const QAudioDevice &device : devices) {
            const DeviceName name {device.id(), device.description()};
            // Compared by id, since two devices may have the same description.
            if (device.id() == preferred.id())
                names.prepend(name);
            else
                names.append(name);
        }
        return names;
    }
};

} // namespace

} // namespace media

// C linkage keeps the symbol's plain name, so that it can be looked up by that name in the built
// library. The pointer is only lent: the caller must not delete it.
extern "C" Q_DECL_EXPORT media::Backend *hollowquay_media_backend()
{
    // Built on the first call and returned again on later ones.
    static media::Desktop desktop;
    return &desktop;
}
