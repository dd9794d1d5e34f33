#include "platform/audio_session.h"

#include <utility>

AudioSession::Failed::Failed(QString reason)
    : reason(std::move(reason))
    , m_what(this->reason.toStdString())
{ }

AudioSession &AudioSession::shared()
{
    static AudioSession *session = new AudioSession; // lives to the end of the process
    return *session;
}

QList<AudioSession::Port> AudioSession::outputs() const
{
    std::lock_guard hold(m_lock);
    if (m_outputs)
        return *m_outputs;
    // The desktop's sound server names devices, not what they reach: a USB headset and a USB
    // speaker, or a jack with headphones and one with a stereo, look alike. Reading the route as
    // a speaker errs on the side of never keeping other audio playing into a room while the
    // microphone listens.
    return {Port::Speaker};
}

AudioSession::Configuration AudioSession::configuration() const
{
    std::lock_guard hold(m_lock);
    return m_configuration;
}

bool AudioSession::active() const
{
    std::lock_guard hold(m_lock);
    return m_active;
}

void AudioSession::setCategory(Category category, Mode mode, Options options)
{
    std::lock_guard hold(m_lock);
    if (m_categoryRefusal)
        throw Failed(*m_categoryRefusal);
    // The sound server mixes every client on its own, so there is nothing to hand it: the
    // configuration is kept for those who ask what the app last chose.
    m_configuration = {category, mode, options};
}

void AudioSession::setActive(bool active, bool notifyOthers)
{
    // Other clients of the sound server never lose their audio to us, so there is no one to
    // tell that they may resume.
    Q_UNUSED(notifyOthers);
    std::lock_guard hold(m_lock);
    if (m_activationRefusal)
        throw Failed(*m_activationRefusal);
    m_active = active;
}

bool AudioSession::voiceHeld() const
{
    std::lock_guard hold(m_lock);
    return m_voiceHeld;
}

void AudioSession::setVoiceHeld(bool held)
{
    std::lock_guard hold(m_lock);
    m_voiceHeld = held;
}

void AudioSession::setOutputsForTesting(QList<Port> outputs)
{
    std::lock_guard hold(m_lock);
    m_outputs = std::move(outputs);
}

void AudioSession::failForTesting(Call call, QString reason)
{
    std::lock_guard hold(m_lock);
    (call == Call::SetCategory ? m_categoryRefusal : m_activationRefusal) = std::move(reason);
}

void AudioSession::resetForTesting()
{
    std::lock_guard hold(m_lock);
    m_outputs.reset();
    m_configuration = {};
    m_active = false;
    m_voiceHeld = false;
    m_categoryRefusal.reset();
    m_activationRefusal.reset();
}
