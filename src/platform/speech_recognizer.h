#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>

// On-device speech recognition of one locale. A request is fed 16 kHz mono s16le audio and
// answers with the whole text of its audio so far each time it grows, then with one final text
// or an error; nothing of the audio leaves the device. This desktop has no offline recogniser for
// the app's languages, so make() answers none unless a test has installed a fake.
class SpeechRecognizer
{
public:
    struct Result
    {
        QString text; // the request's whole text so far; may be empty
        bool final = false;
        bool error = false;
    };
    // Called on any thread, for a request until its result that is final or an error.
    using Handler = std::function<void(const Result &result)>;

    class Request
    {
    public:
        virtual ~Request() = default;
        // Any thread.
        virtual void append(const QByteArray &pcm) = 0;
        // No more audio comes: the recogniser answers with the final text.
        virtual void endAudio() = 0;
        // The result is no longer wanted; a platform may still deliver one that was on its way.
        virtual void cancel() = 0;
    };

    virtual ~SpeechRecognizer() = default;
    virtual QString locale() const = 0;
    virtual std::shared_ptr<Request> recognize(Handler handler) = 0;

    // A recogniser of `locale` ("en-US", "he-IL", "ru-RU"), or none when on-device recognition
    // cannot be used: no recogniser of that locale, none that runs on the device, none available
    // now, or the user has not allowed speech recognition (asked here when never asked).
    static QCoro::Task<std::unique_ptr<SpeechRecognizer>> make(QString locale);

    // Tests: a recogniser without a model. While one is installed make() gives fakes, and each
    // request they start is recorded here; results are handed to a request by answer().
    class Fake
    {
    public:
        Fake();
        ~Fake();
        Fake(const Fake &) = delete;
        Fake &operator=(const Fake &) = delete;

        // The locales it recognises; make() gives none for another.
        QStringList locales {QStringLiteral("en-US"), QStringLiteral("he-IL"), QStringLiteral("ru-RU")};
        // Whether the user allows recognition, and the app seconds the question takes.
        bool allowed = true;
        double askFor = 0;
        // The locales make() was asked for, in order.
        QStringList asked;

        int requests() const;
        // Bytes appended to request `index` (from 0, in the order started), and how often.
        qint64 appended(int index) const;
        int appends(int index) const;
        bool ended(int index) const;
        bool cancelled(int index) const;
        // Hands a result to request `index`: at once on the calling thread, or after `delay` app
        // seconds from the main thread's event loop. A cancelled request still gets it, as late
        // results of a platform's recogniser do.
        void answer(int index, const QString &text, bool final = false, bool error = false, double delay = 0);

        struct Record;

    private:
        friend class FakeRecognizer;
        std::shared_ptr<Record> record(int index) const;
        struct State;
        std::unique_ptr<State> m_state;
    };
    static void setFakeForTesting(Fake *fake);
};
