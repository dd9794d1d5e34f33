#include "platform/speech.h"

#include <functional>
#include <optional>
#include <utility>

#include <QLocale>
#include <QLoggingCategory>
#include <QTimer>

#include "platform/media_module.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSpeech, "qv.platform.speech")

namespace {

// A synthesizer that has said nothing this long after being handed a text has lost it; the
// utterance is cancelled so that no caller waits for its end forever.
constexpr int startWithinMs = 10000;
// After a stop the synthesizer still reports the end of what it was saying; the next text waits
// for that report (or this long), so the report is not taken for the next text's.
constexpr int settleWithinMs = 1000;

Speaker::Fake *installedSpeakerFake = nullptr;

} // namespace

struct Speaker::Engine
{
    struct Utterance
    {
        int number;
        QString text;
        QString language;
        double volume = 1.0;
    };
    using Signal = void (Speaker::*)(int);

    explicit Engine(Speaker *owner);
    ~Engine();

    // The speakers that speak through a fake, for its finish() and fail().
    static QList<Engine *> &onFakes();

    void schedule();
    void pump();
    void pickVoice(const QString &language);
    void engineState(media::Synthesizer::State state);
    void engineFailed(const QString &reason);
    void settled();
    void end(Signal signal);
    void post(Signal signal, int number);
    void stopNow();

    Speaker *owner;
    Fake *fake = nullptr;
    std::unique_ptr<media::Synthesizer> tts;
    QList<QLocale> locales;
    QLocale defaultLocale;
    QQueue<Utterance> waiting;
    std::optional<int> current; // handed to the synthesizer, not ended yet
    bool heard = false; // the synthesizer began the current one
    bool settling = false; // stopped; the synthesizer has not yet reported the end of it
    bool scheduled = false;
    int last = 0;
    QTimer watchdog;
};

Speaker::Engine::Engine(Speaker *owner)
    : owner(owner)
{
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &watchdog, [this] {
        if (settling) {
            settled();
        } else if (current && !heard) {
            qCWarning(lcSpeech) << "the synthesizer never began an utterance; it is cancelled";
            end(&Speaker::cancelled);
        }
    });

    if (installedSpeakerFake) {
        fake = installedSpeakerFake;
        onFakes().append(this);
        return;
    }
    media::Backend *backend = media::backend();
    if (!backend)
        return; // said once, by the module's loader
    const QStringList engines = backend->speechEngines();
    if (engines.isEmpty()) {
        qCWarning(lcSpeech) << "no speech synthesizer is installed";
        return;
    }
    // flite speaks offline, with no daemon to be running.
    tts = backend->synthesizer(engines.contains(u"flite"_s) ? u"flite"_s : QString());
    if (!tts->canSpeak()) {
        qCWarning(lcSpeech) << "the speech synthesizer cannot speak:" << tts->engine() << tts->errorString();
        tts.reset();
        return;
    }
    locales = tts->locales();
    defaultLocale = tts->locale();
    media::Synthesizer::Events events;
    events.state = [this](media::Synthesizer::State state) { engineState(state); };
    // A synthesizer that stays broken reports each further failure here only: its state does not
    // change again.
    events.failed = [this](const QString &reason) { engineFailed(reason); };
    tts->setEvents(std::move(events));
}

Speaker::Engine::~Engine()
{
    onFakes().removeAll(this);
    if (tts) {
        tts->setEvents({});
        if (current)
            tts->stop();
    }
}

QList<Speaker::Engine *> &Speaker::Engine::onFakes()
{
    static QList<Engine *> engines;
    return engines;
}

void Speaker::Engine::schedule()
{
    if (scheduled)
        return;
    scheduled = true;
    // The owner's own posted events go with it, so this never runs for a speaker that is gone.
    QMetaObject::invokeMethod(
        owner,
        [this] {
            scheduled = false;
            pump();
        },
        Qt::QueuedConnection);
}

void Speaker::Engine::pump()
{
    while (!current && !settling && !waiting.isEmpty()) {
        const Utterance next = waiting.dequeue();
        if (next.text.trimmed().isEmpty()) {
            post(&Speaker::started, next.number);
            post(&Speaker::finished, next.number);
            continue;
        }
        if (!fake && !tts) {
            post(&Speaker::cancelled, next.number);
            continue;
        }
        current = next.number;
        heard = false;
        if (next.volume <= 0 && !fake) {
            post(&Speaker::started, next.number);
            post(&Speaker::finished, next.number);
            current.reset();
            continue;
        }
        if (fake) {
            fake->spoken.append(next.text);
            fake->volumes.append(next.volume);
            heard = true;
            post(&Speaker::started, next.number);
            return;
        }
        pickVoice(next.language);
        watchdog.start(startWithinMs);
        tts->say(next.text);
    }
}

void Speaker::Engine::pickVoice(const QString &language)
{
    const QLocale::Language wanted = QLocale(language).language();
    QLocale locale = defaultLocale;
    if (wanted != QLocale::C && wanted != QLocale::AnyLanguage && defaultLocale.language() != wanted) {
        for (const QLocale &candidate : std::as_const(locales)) {
            if (candidate.language() == wanted) {
                locale = candidate;
                break;
            }
        }
    }
    if (tts->locale() != locale)
        tts->setLocale(locale);
    // Choosing a locale chooses its first voice; ours is the one the synthesizer started with.
    if (locale == defaultLocale && !tts->speaksInFirstVoice())
        tts->takeFirstVoice();
}

void Speaker::Engine::engineState(media::Synthesizer::State state)
{
    switch (state) {
    case media::Synthesizer::State::Speaking:
        // While settling this is the stopped text starting late; it ends right after.
        if (!settling && current && !heard) {
            heard = true;
            watchdog.stop();
            post(&Speaker::started, *current);
        }
        break;
    case media::Synthesizer::State::Ready:
        if (settling)
            settled();
        // Only after it began: a synthesizer that resets its output for a new text reports
        // Ready for the reset first.
        else if (current && heard)
            end(&Speaker::finished);
        break;
    case media::Synthesizer::State::Error:
        engineFailed(tts->errorString());
        break;
    case media::Synthesizer::State::Paused:
        break;
    }
}

void Speaker::Engine::engineFailed(const QString &reason)
{
    if (settling) {
        settled();
        return;
    }
    if (!current)
        return; // the same failure told twice
    qCWarning(lcSpeech) << "an utterance could not be spoken:" << reason;
    end(&Speaker::cancelled);
}

void Speaker::Engine::settled()
{
    settling = false;
    watchdog.stop();
    schedule();
}

void Speaker::Engine::end(Signal signal)
{
    if (!current)
        return;
    watchdog.stop();
    post(signal, *current);
    current.reset();
    heard = false;
    schedule();
}

void Speaker::Engine::post(Signal signal, int number)
{
    // Callers keep their own count of what is under way and update it after speak() or stopNow()
    // returns, so every report waits for the event loop.
    const auto report = [speaker = owner, signal, number] { Q_EMIT std::invoke(signal, speaker, number); };
    QMetaObject::invokeMethod(owner, report, Qt::QueuedConnection);
}

void Speaker::Engine::stopNow()
{
    QList<int> numbers;
    if (current) {
        numbers.append(*current);
        if (tts) {
            tts->stop();
            settling = true;
            watchdog.start(settleWithinMs);
        }
    }
    for (const Utterance &utterance : std::as_const(waiting))
        numbers.append(utterance.number);
    waiting.clear();
    current.reset();
    heard = false;
    for (const int number : std::as_const(numbers))
        post(&Speaker::cancelled, number);
}

Speaker::Speaker(QObject *parent)
    : QObject(parent)
    , m_engine(std::make_unique<Engine>(this))
{ }

Speaker::~Speaker() = default;

int Speaker::speak(const QString &text, const QString &language)
{
    return speak(text, language, 1.0);
}

int Speaker::speak(const QString &text, const QString &language, double volume)
{
    const int number = ++m_engine->last;
    m_engine->waiting.enqueue({number, text, language, volume});
    m_engine->schedule();
    return number;
}

bool Speaker::hasVoice(const QString &language) const
{
    const QLocale::Language wanted = QLocale(language).language();
    if (wanted == QLocale::C || wanted == QLocale::AnyLanguage)
        return false;
    if (m_engine->fake) {
        for (const QString &voice : std::as_const(m_engine->fake->voices))
            if (QLocale(voice).language() == wanted)
                return true;
        return false;
    }
    if (!m_engine->tts)
        return false;
    for (const QLocale &locale : std::as_const(m_engine->locales))
        if (locale.language() == wanted)
            return true;
    return m_engine->defaultLocale.language() == wanted;
}

void Speaker::stopNow()
{
    m_engine->stopNow();
}

bool Speaker::speaking() const
{
    return m_engine->current || !m_engine->waiting.isEmpty();
}

void Speaker::setFakeForTesting(Fake *fake)
{
    installedSpeakerFake = fake;
}

void Speaker::Fake::finish()
{
    for (Engine *engine : Engine::onFakes()) {
        if (engine->fake == this)
            engine->end(&Speaker::finished);
    }
}

void Speaker::Fake::fail()
{
    for (Engine *engine : Engine::onFakes()) {
        if (engine->fake == this)
            engine->end(&Speaker::cancelled);
    }
}
