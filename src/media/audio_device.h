#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QMediaDevices>
#include <QObject>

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
