/*
 * Turns microphone chunks into finished sentences with an on-device recogniser. Chunks enter on
 * the audio thread and touch just the locked shared part; results are queued to the main thread,
 * where a 0.1 s tick decides when a line is cut. A cut moves the line to a closing queue and
 * starts a new run at once, so no pause in hearing is needed while the old run settles its final
 * text. Run numbers tie late results to their line.
 */
#include "coach/coach_dictation.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

#include "core/clock.h"

using namespace Qt::StringLiterals;

namespace {

// Stands for "long ago": now minus this exceeds every limit here, so sound counts as not recent
// and a closing entry as due.
constexpr double dictationDistantPast = std::numeric_limits<double>::lowest();
// The noise floor drops at once to a quieter chunk but climbs 1% a chunk, so it takes about 70
// chunks to double.
constexpr float dictationFloorRise = 1.01F;
constexpr float dictationLoudTimes = 3.0F;
// Keeps near silence from counting as sound: with a floor of 0.0005, three times it is 0.0015, and
// 0.003 applies instead.
constexpr float dictationLoudLeast = 0.003F;

} // namespace

// What the audio thread shares with the main thread, under its one lock.
struct CoachDictation::Shared
{
    std::mutex lock;
    std::shared_ptr<SpeechRecognizer::Request> request;
    // The top of the level scale, so the first ordinary chunk sets the real floor.
    float floor = 1.0F;
    double loudAt = dictationDistantPast;

    void hear(const QByteArray &chunk)
    {
        const float level = CoachDictation::level(chunk);
        const double now = Clock::shared().now();
        std::shared_ptr<SpeechRecognizer::Request> current;
        {
            std::lock_guard hold(lock);
            floor = level < floor ? level : floor * dictationFloorRise;
            if (level > std::max(dictationLoudTimes * floor, dictationLoudLeast))
                loudAt = now;
            // Copied under the lock and used outside it: the copy keeps the request alive if the
            // main thread swaps it meanwhile.
            current = request;
        }
        if (current && !chunk.isEmpty())
            current->append(chunk);
    }
    // Hands back the previous request so that the caller can end its audio without holding the
    // lock.
    std::shared_ptr<SpeechRecognizer::Request> swap(std::shared_ptr<SpeechRecognizer::Request> next)
    {
        std::lock_guard hold(lock);
        return std::exchange(request, std::move(next));
    }
    double loud()
    {
        std::lock_guard hold(lock);
        return loudAt;
    }
};

QString CoachDictation::localeOf(const QString &language)
{
    if (language == u"he")
        return u"he-IL"_s;
    if (language == u"ru")
        return u"ru-RU"_s;
    return u"en-US"_s;
}

QCoro::Task<std::unique_ptr<CoachDictation>> CoachDictation::make(QString language)
{
    std::unique_ptr<SpeechRecognizer> recognizer = co_await SpeechRecognizer::make(localeOf(language));
    if (!recognizer)
        co_return std::unique_ptr<CoachDictation>();
    co_return std::make_unique<CoachDictation>(std::move(recognizer));
}

CoachDictation::CoachDictation(std::unique_ptr<SpeechRecognizer> recognizer, QObject *parent)
    : QObject(parent)
    , m_recognizer(std::move(recognizer))
    , m_shared(std::make_shared<Shared>())
    , m_movedAt(Clock::shared().now())
    , m_beganAt(m_movedAt)
{ }

CoachDictation::~CoachDictation()
{
    stop();
}

QString CoachDictation::locale() const
{
    return m_recognizer->locale();
}

float CoachDictation::level(const QByteArray &chunk)
{
    const qsizetype frames = chunk.size() / 2;
    if (frames <= 0)
        return 0.0F;
    const char *data = chunk.constData();
    double sum = 0;
    for (qsizetype frame = 0; frame < frames; frame += 4) {
        qint16 sample = 0;
        // Copied bytewise because the chunk's data need not be aligned for a 16-bit read.
        std::memcpy(&sample, data + frame * 2, sizeof sample);
        sum += std::abs(double(sample)) / 32768.0;
    }
    // Rounded up to match the loop: 5 frames are sampled at 0 and 4, and (5 + 3) / 4 is 2.
    const qsizetype sampled = (frames + 3) / 4;
    return float(sum / double(sampled));
}

void CoachDictation::hear(const QByteArray &chunk)
{
    m_shared->hear(chunk);
}

CoachDictation::Ears CoachDictation::ears() const
{
    // Captures the shared part and not `this`, so a chunk arriving after destruction still has
    // something valid to write to.
    return [shared = m_shared](const QByteArray &chunk) { shared->hear(chunk); };
}

float CoachDictation::floor() const
{
    std::lock_guard hold(m_shared->lock);
    return m_shared->floor;
}

double CoachDictation::loudAt() const
{
    return m_shared->loud();
}

void CoachDictation::start()
{
    if (m_ticker)
        return;
    m_failures = 0;
    begin();
    m_ticker = std::stop_source();
    ticking(m_ticker->get_token());
}

QCoro::Task<> CoachDictation::ticking(std::stop_token stop)
{
    QPointer self(this);
    try {
        while (!stop.stop_requested()) {
            co_await Clock::shared().sleep(tickEvery, stop);
            if (!self || stop.stop_requested())
                co_return;
            tick();
        }
    } catch (...) {
        // the clock's wait does not fail; a tick that threw leaves the next one to try again
    }
}

void CoachDictation::begin()
{
    const qint64 run = ++m_run;
    QPointer self(this);
    // Results come on the recogniser's thread; they are taken on ours, in the order they came.
    std::shared_ptr<SpeechRecognizer::Request> request
        = m_recognizer->recognize([self, run](const SpeechRecognizer::Result &result) {
              const bool over = result.final || result.error;
              QMetaObject::invokeMethod(
                  QCoreApplication::instance(),
                  [self, run, text = result.text, over, broke = result.error] {
                      if (self)
                          self->heard(run, text, over, broke);
                  },
                  Qt::QueuedConnection);
          });
    // New audio goes to the new run from this swap on, so the old one can be told that its audio
    // is complete.
    if (std::shared_ptr<SpeechRecognizer::Request> previous = m_shared->swap(request))
        previous->endAudio(); // the previous run answers with its final text
    m_text.clear();
    m_beganAt = Clock::shared().now();
    m_tasks[run] = std::move(request);
}

void CoachDictation::tick()
{
    if (!m_ticker)
        return;
    const double now = Clock::shared().now();
    drain();
    if (!m_text.isEmpty()) {
        // Quiet needs both signs: no new words and no loud chunk for 0.55 s. In steady noise the 2
        // s limit on unchanged text makes the cut instead.
        const bool quiet = now - m_movedAt >= quietCut && now - m_shared->loud() >= quietCut;
        if (quiet || now - m_movedAt >= stillCut || m_text.size() >= longCut)
            finish();
        return;
    }
    if (now - m_beganAt <= restartAfter || now - m_shared->loud() >= soundRecent)
        return;
    // Sound for a while and not one word: the recogniser has stalled.
    if (++m_failures < givesUpAt) {
        if (auto found = m_tasks.find(m_run); found != m_tasks.end()) {
            found->second->cancel();
            m_tasks.erase(found);
        }
        begin();
        return;
    }
    stop();
    failed();
}

void CoachDictation::finish()
{
    if (!m_ticker)
        return;
    // Must come before begin(), which clears the text and takes a new run number.
    m_closing.append({m_run, m_text, Clock::shared().now()});
    begin();
}

void CoachDictation::heard(qint64 run, const QString &text, bool over, bool broke)
{
    if (!m_ticker)
        return;
    for (Closing &entry : m_closing) {
        if (entry.run != run)
            continue;
        if (!text.isEmpty())
            entry.text = text;
        if (over) {
            // Marks the entry as due, yet it still waits behind older entries, so sentences keep
            // their order. drain() may remove the entry, so it is not touched afterwards.
            entry.since = dictationDistantPast;
            drain();
        }
        return;
    }
    if (run != m_run)
        return;
    const double now = Clock::shared().now();
    if (!text.isEmpty() && text != m_text) {
        m_text = text;
        m_movedAt = now;
        partial(m_text);
    }
    if (!over)
        return;
    // The count rises just when the tests before it hold: an error without words within 2 s of the
    // run's start. Other endings simply begin a new run.
    if (broke && m_text.isEmpty() && now - m_beganAt < quickError && ++m_failures >= givesUpAt) {
        stop();
        failed();
        return;
    }
    m_tasks.erase(run);
    // Copied because begin() clears the text. The new run starts first, so a callback that stops
    // dictation also stops that run.
    const QString kept = m_text;
    begin();
    give(kept);
}

void CoachDictation::handOn(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Puts the line now being heard back on show before the finished sentence leaves.
    partial(m_text);
    if (trimmed.isEmpty())
        return;
    m_failures = 0;
    sentence(trimmed);
}

void CoachDictation::give(const QString &text)
{
    handOn(text);
}

void CoachDictation::drain()
{
    const double now = Clock::shared().now();
    while (!m_closing.isEmpty()) {
        if (now - m_closing.first().since < finalWait)
            return;
        // Taken out before the callback runs, which may clear the queue.
        const Closing entry = m_closing.takeFirst();
        if (auto found = m_tasks.find(entry.run); found != m_tasks.end()) {
            found->second->cancel();
            m_tasks.erase(found);
        }
        handOn(entry.text);
        // A callback may have stopped dictation; what was queued went with it.
        if (!m_ticker)
            return;
    }
}

void CoachDictation::stop()
{
    if (m_ticker) {
        // Moved out first, so that the woken ticking task finds dictation already stopped.
        std::stop_source ticker = std::move(*m_ticker);
        m_ticker.reset();
        ticker.request_stop();
    }
    ++m_run; // late results of every earlier run are ignored
    if (std::shared_ptr<SpeechRecognizer::Request> previous = m_shared->swap(nullptr))
        previous->endAudio();
    for (const auto &task : m_tasks)
        task.second->cancel();
    m_tasks.clear();
    m_closing.clear();
    m_text.clear();
}

void CoachDictation::handBack()
{
    // Gathered before stop() wipes them, oldest cut first and the open line last.
    QStringList texts;
    for (const Closing &entry : std::as_const(m_closing))
        texts.append(entry.text);
    texts.append(m_text);
    stop();
    for (const QString &text : std::as_const(texts))
        handOn(text);
}
