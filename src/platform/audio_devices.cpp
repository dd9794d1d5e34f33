/*
 * Passes the media backend's device changes on as signals and puts each question to it afresh;
 * without a backend nothing is watched and both answers are no.
 */
#include "platform/audio_devices.h"

#include "platform/media_module.h"

AudioDevices::AudioDevices(QObject *parent)
    : QObject(parent)
{
    if (media::Backend *backend = media::backend())
        m_watch
            = backend->watchDevices([this] { Q_EMIT inputsChanged(); }, [this] { Q_EMIT outputsChanged(); });
}

AudioDevices::~AudioDevices() = default;

bool AudioDevices::hasInput()
{
    media::Backend *backend = media::backend();
    return backend && backend->hasAudioInput();
}

bool AudioDevices::hasOutput()
{
    media::Backend *backend = media::backend();
    return backend && backend->hasAudioOutput();
}
