/*
 * Picks a locale from the letters of a text, speaks it through a Speaker made on demand and
 * follows one utterance at a time. say() stores the utterance's number, its completion and a
 * deadline; ended() hears how each utterance closed and acts only on the stored number, so warm-up
 * and replaced utterances end unnoticed.
 */
#include "coach/coach_local_voice.h"

#include <utility>

#include "core/clock.h"
#include "core/graphemes.h"
#include "platform/speech.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double voiceSecondsPerCharacter = 0.125;
constexpr double voiceGraceSeconds = 5.0;

} // namespace

CoachLocalVoice::CoachLocalVoice(QObject *parent)
    : QObject(parent)
{ }

CoachLocalVoice::~CoachLocalVoice() = default;

QString CoachLocalVoice::code(const QString &text)
{
    // Cyrillic is only remembered, because a Hebrew letter further on still decides the locale.
    bool cyrillic = false;
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar >= 0x0590 && scalar <= 0x05FF)
            return u"he-IL"_s;
        if (scalar >= 0x0400 && scalar <= 0x04FF)
            cyrillic = true;
    }
    return cyrillic ? u"ru-RU"_s : u"en-US"_s;
}

Speaker &CoachLocalVoice::speaker()
{
    if (!m_speaker) {
        m_speaker = std::make_unique<Speaker>();
        connect(m_speaker.get(), &Speaker::finished, this, &CoachLocalVoice::ended);
        connect(m_speaker.get(), &Speaker::cancelled, this, &CoachLocalVoice::ended);
    }
    return *m_speaker;
}

bool CoachLocalVoice::hasVoice(const QString &text)
{
    const QString locale = code(text);
    const auto known = m_voices.constFind(locale);
    if (known != m_voices.cend())
        return *known;
    const bool has = speaker().hasVoice(locale);
    m_voices.insert(locale, has);
    return has;
}

void CoachLocalVoice::warm(const QStringList &texts)
{
    if (m_current)
        return;
    for (const QString &text : texts) {
        if (hasVoice(text))
            speaker().speak(text, code(text), 0.0);
    }
}

bool CoachLocalVoice::say(const QString &text, std::function<void()> done)
{
    if (!hasVoice(text))
        return false;
    // Forgotten before stopNow(), so a cancellation reported from inside that call finds no
    // current utterance and cannot run the old completion.
    m_current.reset();
    m_done = nullptr;
    speaker().stopNow();
    m_current = speaker().speak(text, code(text));
    m_done = std::move(done);
    // For example, 40 characters give 0.125 * 40 + 5 = 10 s from now.
    m_deadline = Clock::shared().now() + voiceSecondsPerCharacter * double(Graphemes::count(text))
        + voiceGraceSeconds;
    return true;
}

void CoachLocalVoice::stop()
{
    m_current.reset();
    m_done = nullptr;
    if (m_speaker)
        m_speaker->stopNow();
}

void CoachLocalVoice::ended(int utterance)
{
    if (!m_current || *m_current != utterance)
        return;
    // The state is cleared before the completion runs, so a completion that calls say() keeps the
    // new utterance it started.
    m_current.reset();
    std::function<void()> done = std::exchange(m_done, nullptr);
    if (done)
        done();
}
