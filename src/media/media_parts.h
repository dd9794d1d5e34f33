#pragma once

#include "platform/media_backend.h"

// The module's pieces behind its Backend, one file each.
namespace media::parts {

std::optional<InputDevice> defaultInput(const PcmFormat &wanted);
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
