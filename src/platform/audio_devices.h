#pragma once

#include <QObject>

#include <memory>

namespace media {
class DeviceWatch;
}

// The machine's sound devices, as the media backend sees them: none without one. Main thread.
class AudioDevices final : public QObject
{
    Q_OBJECT
public:
    // Watches from now on: the watch connects to the sound server.
    explicit AudioDevices(QObject *parent = nullptr);
    ~AudioDevices() override;

    static bool hasInput();
    static bool hasOutput();

Q_SIGNALS:
    void inputsChanged();
    void outputsChanged();

private:
    std::unique_ptr<media::DeviceWatch> m_watch;
};
