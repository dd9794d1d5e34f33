/*
 * Looks a device up by id in Qt's current list for one direction, and turns the loss of a device
 * into a call. A DeviceWatch stays quiet until watch() connects it; from then on a change of the
 * list repeats the lookup, and a miss ends in lose().
 */
#include "media/audio_device.h"

#include <algorithm>

namespace media::parts {

namespace {

QList<QAudioDevice> devices(Direction direction)
{
    return direction == Direction::input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
}

} // namespace

std::optional<QAudioDevice> currentDevice(Direction direction, const QByteArray &id)
{
    // Kept in a local, since begin, end and the iterator found must all belong to one list.
    const auto all = devices(direction);
    const auto found = std::find_if(
        all.begin(), all.end(), [&id](const QAudioDevice &device) { return device.id() == id; });
    if (found == all.end())
        return std::nullopt;
    return *found;
}

DeviceWatch::DeviceWatch(Direction direction, QByteArray id, std::function<void()> lost)
    : m_direction(direction)
    , m_id(std::move(id))
    , m_lost(std::move(lost))
{ }

DeviceWatch::~DeviceWatch() = default;

void DeviceWatch::watch()
{
    const auto changed = [this] {
        if (!currentDevice(m_direction, m_id))
            lose();
    };
    if (m_direction == Direction::input)
        QObject::connect(&m_devices, &QMediaDevices::audioInputsChanged, m_context.get(), changed);
    else
        QObject::connect(&m_devices, &QMediaDevices::audioOutputsChanged, m_context.get(), changed);
}

void DeviceWatch::lose() const
{
    // The context doubles as the switch: after silence() it is null, so even a direct call tells
    // nothing.
    if (m_context && m_lost)
        m_lost();
}

} // namespace media::parts
