/*
 * Converts between PcmFormat and QAudioFormat, settles the format a device is opened in, and
 * declares the functions through which the backend reaches its parts.
 */
#pragma once

#include <QAudioDevice>
#include <QAudioFormat>

#include "platform/media_backend.h"

// The module's pieces behind its Backend, one file each.
namespace media::parts {

inline QAudioFormat audioFormat(const PcmFormat &format)
{
    QAudioFormat result;
    result.setSampleRate(format.sampleRate);
    result.setChannelCount(format.channels);
    // PcmFormat carries the sample format as an int holding Qt's enum value; the cast does not
    // check it.
    result.setSampleFormat(QAudioFormat::SampleFormat(format.sampleFormat));
    return result;
}

inline PcmFormat pcmFormat(const QAudioFormat &format)
{
    return {format.sampleRate(), format.channelCount(), int(format.sampleFormat())};
}

// The format a device is opened in: the one wanted where it takes it, else its own.
inline PcmFormat openedFormat(const QAudioDevice &device, const PcmFormat &wanted)
{
    // All or nothing: if 16000 Hz mono is wanted and the device refuses it but prefers 48000 Hz
    // stereo, the answer is 48000 Hz stereo. Callers have to work with the returned format, not
    // the wanted one.
    const QAudioFormat target = audioFormat(wanted);
    return pcmFormat(device.isFormatSupported(target) ? target : device.preferredFormat());
}

std::optional<InputDevice> defaultInput(const PcmFormat &wanted);
// failure must point to a string: it is written on success too, and is then empty.
std::unique_ptr<AudioInput> openInput(
    const InputDevice &device, int bufferBytes, AudioInput::Events events, QString *failure);
std::optional<InputDevice> input(const QByteArray &id, const PcmFormat &wanted);
std::optional<OutputDevice> defaultOutput(const PcmFormat &wanted);
std::optional<OutputDevice> output(const QByteArray &id, const PcmFormat &wanted);
std::unique_ptr<AudioOutput> openOutput(
    const OutputDevice &device, int bufferBytes, AudioOutput::Events events, QString *failure);
std::unique_ptr<Player> player(Player::Events events);
std::unique_ptr<Synthesizer> synthesizer(const QString &engine);
std::unique_ptr<Camera> camera(Camera::Events events);

} // namespace media::parts
