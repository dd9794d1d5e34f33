#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

#include "platform/speech_recognizer.h"

namespace coach_dictation {

// A run that was cut and waits for its final text.
struct Closing
{
    qint64 run = 0;
    QString text;
    double since = 0; // when it was cut; the distant past once its final text came
};

} // namespace coach_dictation

// The coach's ears on the device while its audio line is down: cuts what the recogniser hears
// into sentences by pauses, length and time, shows the line being heard, restarts recognition
// that hears sound but no words, and gives up after five failures in a row. It knows nothing of
// the engine beyond its three callbacks. Main thread, except hear() and the function of ears().
class CoachDictation : public QObject
{
    Q_OBJECT
public:
    using Closing = coach_dictation::Closing;
    using Ears = std::function<void(const QByteArray &chunk)>;

    static constexpr double tickEvery = 0.1;
    static constexpr double quietCut = 0.55;
    static constexpr double stillCut = 2.0;
    static constexpr qsizetype longCut = 320;
    static constexpr double restartAfter = 20.0;
    static constexpr double soundRecent = 5.0;
    static constexpr double finalWait = 1.2;
    static constexpr double quickError = 2.0;
    static constexpr int givesUpAt = 5;

    // A recogniser for the coach language ("he", "ru", anything else English), or none when the
    // device cannot recognise it by itself. Made stopped.
    static QCoro::Task<std::unique_ptr<CoachDictation>> make(QString language);
    static QString localeOf(const QString &language);

    explicit CoachDictation(std::unique_ptr<SpeechRecognizer> recognizer, QObject *parent = nullptr);
    ~CoachDictation() override;

    void start();
    // Discards whatever was heard.
    void stop();
    // Stops and hands every text heard so far to `sentence`, in order.
    void handBack();
    // Ends the current run at once and begins the next; only while running.
    void finish();
    // The 0.1 s clock; the running dictation calls it by itself.
    void tick();

    // Audio thread: one chunk of 16 kHz mono s16le, running or not.
    void hear(const QByteArray &chunk);
    // The same for the audio thread to keep: harmless once this object is gone.
    Ears ears() const;
    // Mean of |sample| ÷ 32,768 over every fourth frame; 0 for no frames.
    static float level(const QByteArray &chunk);

    std::function<void(const QString &text)> partial = [](const QString &) {};
    std::function<void(const QString &text)> sentence = [](const QString &) {};
    std::function<void()> failed = [] {};

    // What it holds, for tests and the figures.
    bool running() const { return m_ticker.has_value(); }
    qint64 run() const { return m_run; }
    const QString &text() const { return m_text; }
    int failures() const { return m_failures; }
    const QList<Closing> &closing() const { return m_closing; }
    int tasks() const { return int(m_tasks.size()); }
    float floor() const;
    double loudAt() const;
    QString locale() const;

    struct Shared;

private:
    void begin();
    void heard(qint64 run, const QString &text, bool over, bool broke);
    void give(const QString &text);
    void drain();
    void handOn(const QString &text);
    QCoro::Task<> ticking(std::stop_token stop);

    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::shared_ptr<Shared> m_shared;
    std::map<qint64, std::shared_ptr<SpeechRecognizer::Request>> m_tasks;
    QList<Closing> m_closing;
    qint64 m_run = 0;
    QString m_text;
    double m_movedAt = 0;
    double m_beganAt = 0;
    int m_failures = 0;
    std::optional<std::stop_source> m_ticker;
};
