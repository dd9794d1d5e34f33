#pragma once

#include <QString>

#include "platform/audio_session.h"

// Readies the shared audio session to record: a voice note, or the voice pilot's microphone. The
// caller's configuration normally stops other apps' audio; a user who asked to keep their music
// and listens through headphones gets one that mixes with it instead, so the music goes on in
// their ears while the microphone records.
namespace MusicInEars {

// Throws AudioSession::Failed when the session refuses the configuration or the activation;
// nothing is retried, and a configuration already set stays. `by` names the caller in the log.
void open(AudioSession::Mode mode, AudioSession::Options otherwise, const QString &by);

} // namespace MusicInEars
