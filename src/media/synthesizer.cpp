/*
 * Wraps Qt's text-to-speech engine behind the Synthesizer interface, so callers get one only
 * through the factory at the end. Calls go straight to the engine, while its state changes and
 * errors come back through the callbacks given to setEvents. The voice found at construction is
 * remembered, so it can be compared with and restored later.
 */
#include <QTextToSpeech>
#include <QVoice>

#include "media/media_parts.h"

namespace media::parts {

namespace {

Synthesizer::State stateOf(QTextToSpeech::State state)
{
    switch (state) {
    case QTextToSpeech::Ready:
        return Synthesizer::State::Ready;
    case QTextToSpeech::Speaking:
        return Synthesizer::State::Speaking;
    case QTextToSpeech::Paused:
        return Synthesizer::State::Paused;
    case QTextToSpeech::Error:
        break;
    }
    // Reached by Error and by a state that has no case above.
    return Synthesizer::State::Error;
}

class Speech final : public Synthesizer
{
public:
    // An empty name leaves the choice of engine to Qt.
    explicit Speech(const QString &engine)
        : m_tts(
            engine.isEmpty() ? std::make_unique<QTextToSpeech>() : std::make_unique<QTextToSpeech>(engine))
        , m_firstVoice(m_tts->voice())
    {
        QObject::connect(
            m_tts.get(), &QTextToSpeech::stateChanged, m_tts.get(), [this](QTextToSpeech::State state) {
                if (m_events.state)
                    m_events.state(stateOf(state));
            });
        // A synthesizer that stays broken reports each further failure here only: its state does
        // not change again.
        QObject::connect(m_tts.get(), &QTextToSpeech::errorOccurred, m_tts.get(),
            [this](QTextToSpeech::ErrorReason, const QString &reason) {
                if (m_events.failed)
                    m_events.failed(reason);
            });
    }

    // m_events is destroyed before m_tts, so a signal sent while the engine shuts down would call
    // a dead callback.
    ~Speech() override { m_tts->disconnect(); }

    void setEvents(Events events) override { m_events = std::move(events); }
    bool canSpeak() const override
    {
        // Voices are those of the current locale, so the answer can change after setLocale.
        return m_tts->state() != QTextToSpeech::Error && !m_tts->availableVoices().isEmpty();
    }
    QString engine() const override { return m_tts->engine(); }
    QString errorString() const override { return m_tts->errorString(); }
    QList<QLocale> locales() const override { return m_tts->availableLocales(); }
    QLocale locale() const override { return m_tts->locale(); }
    void setLocale(const QLocale &locale) override { m_tts->setLocale(locale); }
    bool speaksInFirstVoice() const override { return m_tts->voice() == m_firstVoice; }
    void takeFirstVoice() override { m_tts->setVoice(m_firstVoice); }
    void say(const QString &text) override { m_tts->say(text); }
    void stop() override { m_tts->stop(QTextToSpeech::BoundaryHint::Immediate); }

private:
    // Must stay ahead of m_firstVoice, whose initializer reads the engine.
    std::unique_ptr<QTextToSpeech> m_tts;
    QVoice m_firstVoice;
    Events m_events;
};

} // namespace

std::unique_ptr<Synthesizer> synthesizer(const QString &engine)
{
    return std::make_unique<Speech>(engine);
}

} // namespace media::parts
