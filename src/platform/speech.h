#pragma once

#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <memory>

// Speaks texts one after another through the desktop's speech synthesizer (the offline flite
// engine). The synthesizer speaks one text at a time, so the queue is kept here, and each
// utterance reports that it started and then that it finished or was cancelled. Main thread.
class Speaker final : public QObject
{
    Q_OBJECT
public:
    explicit Speaker(QObject *parent = nullptr);
    ~Speaker() override;

    // Queues `text` and gives the utterance's number (from 1, per speaker). `language` ("he",
    // "en", "ru") picks a voice of that language when the engine has one, else its default voice.
    // An empty text is queued too and ends at once.
    int speak(const QString &text, const QString &language);
    // The same at `volume` from 0 to 1. The desktop synthesizer has no volume of its own, so a
    // silent utterance (volume 0, a warm-up) is not handed to it: it starts and finishes at once.
    int speak(const QString &text, const QString &language, double volume);
    // Whether the synthesizer has a voice of that language of its own ("he", "he-IL", "en-US" …);
    // the default voice that speak() falls back to does not count.
    bool hasVoice(const QString &language) const;
    // Cuts off the utterance being spoken and drops the ones waiting: each reports cancelled.
    void stopNow();
    // An utterance is being spoken or waits.
    bool speaking() const;

    // Tests: a voice without sound. While one is installed new speakers speak through it: every
    // text started is appended to `spoken`, and an utterance lasts until finish() or fail().
    class Fake
    {
    public:
        QStringList spoken;
        // The volume of each utterance, beside `spoken`; silent ones are kept too.
        QList<double> volumes;
        // The languages ("en", "he", "ru") the fake has voices of.
        QStringList voices {QStringLiteral("en")};
        // The utterance being spoken by every speaker ends as heard to the end.
        void finish();
        // The engine breaks down on the utterance being spoken: it is cancelled and the next goes on.
        void fail();
    };
    static void setFakeForTesting(Fake *fake);

Q_SIGNALS:
    // Emitted from the event loop, never inside speak() or stopNow().
    void started(int utterance);
    void finished(int utterance);
    void cancelled(int utterance);

private:
    // The queue, the synthesizer (or the fake) and what it is saying. Without a usable
    // synthesizer (none installed, or one without a voice) every utterance is cancelled at once,
    // as one that failed to play is: nothing was heard, and no caller waits for an end.
    struct Engine;
    std::unique_ptr<Engine> m_engine;
};
