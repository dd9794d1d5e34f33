/*
 * Provides speech recognition only through a fake that a test installs; without one, make() yields
 * a null recogniser. Each recognize() call creates a record shared by the fake's list and the
 * returned request: the request writes what it is fed, and the test reads it by index and sends
 * results back with answer(). One mutex guards the installed fake's pointer, one the list and one
 * each record; where the first two are held together, the pointer's is taken first.
 */
#include "platform/speech_recognizer.h"

#include <QCoreApplication>

#include <mutex>
#include <utility>
#include <vector>

#include "core/clock.h"

namespace speech_recognizer {

// What the fake knows of one request; shared with the request, which the audio thread feeds.
struct FakeRecord
{
    // Guards the fields below. The handler is stored before the record is shared, so recognize()
    // sets it without locking.
    mutable std::mutex lock;
    SpeechRecognizer::Handler handler;
    // `appended` counts bytes and `appends` calls: chunks of 3200 and 1600 bytes give 4800 and 2.
    qint64 appended = 0;
    int appends = 0;
    bool ended = false;
    bool cancelled = false;
};

} // namespace speech_recognizer

struct SpeechRecognizer::Fake::Record : speech_recognizer::FakeRecord
{
};

struct SpeechRecognizer::Fake::State
{
    mutable std::mutex lock;
    // In the order of the recognize() calls and only ever added to, so an index keeps meaning the
    // same request.
    std::vector<std::shared_ptr<Record>> records;
};

namespace {

std::mutex recognizerFakeLock;
SpeechRecognizer::Fake *installedRecognizerFake = nullptr;

// Shares ownership of its record, so the audio thread can go on feeding it after the fake is
// destroyed.
class FakeRequest final : public SpeechRecognizer::Request
{
public:
    explicit FakeRequest(std::shared_ptr<SpeechRecognizer::Fake::Record> record)
        : m_record(std::move(record))
    { }
    void append(const QByteArray &pcm) override
    {
        std::lock_guard hold(m_record->lock);
        m_record->appended += pcm.size();
        ++m_record->appends;
    }
    void endAudio() override
    {
        std::lock_guard hold(m_record->lock);
        m_record->ended = true;
    }
    void cancel() override
    {
        std::lock_guard hold(m_record->lock);
        m_record->cancelled = true;
    }

private:
    std::shared_ptr<SpeechRecognizer::Fake::Record> m_record;
};

// A request of a recogniser whose fake was taken away: it hears and answers nothing.
class DeafRequest final : public SpeechRecognizer::Request
{
public:
    void append(const QByteArray &) override { }
    void endAudio() override { }
    void cancel() override { }
};

} // namespace

// Keeps no pointer to the fake but looks it up on each recognize(), so it can outlive the fake's
// removal.
class FakeRecognizer final : public SpeechRecognizer
{
public:
    explicit FakeRecognizer(QString locale)
        : m_locale(std::move(locale))
    { }
    QString locale() const override { return m_locale; }
    std::shared_ptr<Request> recognize(Handler handler) override
    {
        std::lock_guard hold(recognizerFakeLock);
        if (!installedRecognizerFake)
            return std::make_shared<DeafRequest>();
        auto record = std::make_shared<Fake::Record>();
        record->handler = std::move(handler);
        std::lock_guard holdState(installedRecognizerFake->m_state->lock);
        installedRecognizerFake->m_state->records.push_back(record);
        return std::make_shared<FakeRequest>(record);
    }

private:
    QString m_locale;
};

QCoro::Task<std::unique_ptr<SpeechRecognizer>> SpeechRecognizer::make(QString locale)
{
    double askFor = 0;
    {
        std::lock_guard hold(recognizerFakeLock);
        // This desktop has no offline recogniser of the app's languages.
        if (!installedRecognizerFake)
            co_return std::unique_ptr<SpeechRecognizer>();
        // Noted before the check, so a test sees refused locales too.
        installedRecognizerFake->asked.append(locale);
        if (!installedRecognizerFake->locales.contains(locale))
            co_return std::unique_ptr<SpeechRecognizer>();
        askFor = installedRecognizerFake->askFor;
    }
    // The lock was released above because a mutex must not stay held while the coroutine is
    // suspended: setFakeForTesting() would block on it. The fake may change during the wait, so it
    // is looked up again, and `allowed` is read only now.
    if (askFor > 0)
        co_await Clock::shared().sleep(askFor);
    std::lock_guard hold(recognizerFakeLock);
    if (!installedRecognizerFake || !installedRecognizerFake->allowed)
        co_return std::unique_ptr<SpeechRecognizer>();
    co_return std::unique_ptr<SpeechRecognizer>(std::make_unique<FakeRecognizer>(std::move(locale)));
}

void SpeechRecognizer::setFakeForTesting(Fake *fake)
{
    std::lock_guard hold(recognizerFakeLock);
    installedRecognizerFake = fake;
}

SpeechRecognizer::Fake::Fake()
    : m_state(std::make_unique<State>())
{ }

SpeechRecognizer::Fake::~Fake() = default;

// Returns a shared copy, so the list's lock is released before a caller takes the record's. After
// two requests, 0 and 1 are valid; 2 or -1 gives null, which the readers below report as 0 or
// false.
std::shared_ptr<SpeechRecognizer::Fake::Record> SpeechRecognizer::Fake::record(int index) const
{
    std::lock_guard hold(m_state->lock);
    if (index < 0 || size_t(index) >= m_state->records.size())
        return nullptr;
    return m_state->records[size_t(index)];
}

int SpeechRecognizer::Fake::requests() const
{
    std::lock_guard hold(m_state->lock);
    return int(m_state->records.size());
}

qint64 SpeechRecognizer::Fake::appended(int index) const
{
    const std::shared_ptr<Record> found = record(index);
    if (!found)
        return 0;
    std::lock_guard hold(found->lock);
    return found->appended;
}

int SpeechRecognizer::Fake::appends(int index) const
{
    const std::shared_ptr<Record> found = record(index);
    if (!found)
        return 0;
    std::lock_guard hold(found->lock);
    return found->appends;
}

bool SpeechRecognizer::Fake::ended(int index) const
{
    const std::shared_ptr<Record> found = record(index);
    if (!found)
        return false;
    std::lock_guard hold(found->lock);
    return found->ended;
}

bool SpeechRecognizer::Fake::cancelled(int index) const
{
    const std::shared_ptr<Record> found = record(index);
    if (!found)
        return false;
    std::lock_guard hold(found->lock);
    return found->cancelled;
}

void SpeechRecognizer::Fake::answer(int index, const QString &text, bool final, bool error, double delay)
{
    const std::shared_ptr<Record> found = record(index);
    if (!found)
        return;
    const Result result {text, final, error};
    if (delay <= 0) {
        // The handler is copied under the lock and called after it is released, because it may
        // call back into the same request, whose methods take this non-recursive mutex. It stays
        // in the record, so one request can be answered several times, even after cancel().
        Handler handler;
        {
            std::lock_guard hold(found->lock);
            handler = found->handler;
        }
        if (handler)
            handler(result);
        return;
    }
    // The callback holds the record, not the fake, so a delayed answer still arrives if the fake
    // is destroyed first. The application object as context drops it once the application is gone.
    QCoro::connect(Clock::shared().sleep(delay), QCoreApplication::instance(), [found, result] {
        Handler handler;
        {
            std::lock_guard hold(found->lock);
            handler = found->handler;
        }
        if (handler)
            handler(result);
    });
}
