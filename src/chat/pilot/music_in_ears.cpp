#include "chat/pilot/music_in_ears.h"

#include <QLoggingCategory>

#include <algorithm>

#include "core/defaults.h"

using namespace Qt::StringLiterals;

namespace {

// A line per opening helps only when chasing a route problem, so it is off unless asked for.
Q_LOGGING_CATEGORY(lcAudio, "qv.chat.audio", QtInfoMsg)

using Port = AudioSession::Port;
using Option = AudioSession::Option;

// Wired or wireless, these reach only the listener's ears. On this desktop the session never
// reports any of them (it cannot tell headphones from speakers), so music is never kept.
bool earsOn()
{
    const QList<Port> outputs = AudioSession::shared().outputs();
    return std::any_of(outputs.begin(), outputs.end(), [](Port port) {
        return port == Port::Headphones || port == Port::BluetoothA2dp || port == Port::BluetoothLe
            || port == Port::BluetoothHfp;
    });
}

} // namespace

void MusicInEars::open(AudioSession::Mode mode, AudioSession::Options otherwise, const QString &by)
{
    AudioSession &session = AudioSession::shared();
    // Read at every opening, so a change in the settings counts for the next recording; the
    // route matters only to someone who asked to keep their music.
    const bool keepMusic = Defaults::flag(u"qv.voice.keepMusic"_s) && earsOn();
    try {
        if (keepMusic) {
            // Mixing is what keeps the music going; the caller's own mode and options would
            // interrupt it, so they give way.
            session.setCategory(AudioSession::Category::PlayAndRecord, AudioSession::Mode::Default,
                Option::MixWithOthers | Option::AllowBluetoothA2dp);
        } else {
            session.setCategory(AudioSession::Category::PlayAndRecord, mode, otherwise);
        }
        session.setActive(true);
    } catch (const AudioSession::Failed &failure) {
        qCWarning(lcAudio) << "audio session for" << by << "refused:" << failure.reason;
        throw;
    }
    qCDebug(lcAudio) << "audio session for" << by << (keepMusic ? "mixes with other audio" : "records alone");
}
