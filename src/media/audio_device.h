#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QMediaDevices>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "media/media_parts.h"

// What an opened sound device and the lookups around it share, inputs and outputs alike.
namespace media::parts {

enum class Direction { input, output };

// The device of that id among the sound server's current ones.
std::optional<QAudioDevice> currentDevice(Direction direction, const QByteArray &id);

// A device as the backend describes it, in the format it will be opened in.
template <typename Described> Described describedDevice(const QAudioDevice &device, const PcmFormat &wanted)
{
    return Described {device.id(), device.description(), openedFormat(device, wanted)};
}

// Opens `Opened` (a source or a sink) on the current device that carries `device`'s id, with
// `goneText` ("the input went away: %1") filled with the device's name when there is none; any
// failure leaves its text in `failure` and answers null.
template <typename Opened, typename Device, typename Events>
std::unique_ptr<Opened> openDevice(Direction direction, const Device &device, int bufferBytes, Events events,
    const QString &goneText, QString *failure)
{
    const std::optional<QAudioDevice> found = currentDevice(direction, device.id);
    if (!found) {
        *failure = goneText.arg(device.description);
        return nullptr;
    }
    auto opened = std::make_unique<Opened>(*found, audioFormat(device.format), std::move(events));
    *failure = opened->start(bufferBytes);
    if (!failure->isEmpty())
        return nullptr;
    return opened;
}

// Tells `lost` once the device of that id leaves the sound server's list. Nothing is told once
// this has gone, nor from a connection made through context() after it.
class DeviceWatch
{
public:
    DeviceWatch(Direction direction, QByteArray id, std::function<void()> lost);
    ~DeviceWatch();

    // Starts listening for the list to change.
    void watch();
    // The context of the device's own connections, gone with the watch.
    QObject *context() const { return m_context.get(); }
    void lose() const;
    // Stops every call of `lost`, before the device itself stops.
    void silence() { m_context.reset(); }

private:
    Direction m_direction;
    QByteArray m_id;
    std::function<void()> m_lost;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    QMediaDevices m_devices;
};

} // namespace media::parts
