#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class Speaker;

// The device's own voice for the coach's cues: one utterance at a time with one completion, and
// a deadline by which it should have ended, so the cue speech can tell a stuck utterance. A
// language the device has no voice of is declined, and the cue goes to the service's speech.
class CoachLocalVoice : public QObject
{
    Q_OBJECT
public:
    explicit CoachLocalVoice(QObject *parent = nullptr);
    ~CoachLocalVoice() override;

    // The locale a text is said in: Hebrew letters anywhere give "he-IL", else Cyrillic ones
    // "ru-RU", else "en-US".
    static QString code(const QString &text);
    // Whether there is a voice for the text's locale; the first answer per locale is kept for the
    // life of the object, even when the voices change later.
    bool hasVoice(const QString &text);
    // Speaks each text silently to load its voice, unless a cue is being said.
    void warm(const QStringList &texts);
    // Starts saying `text` in place of whatever was said before, whose completion is dropped.
    // False, changing nothing, when there is no voice for its locale. `done` runs once, when this
    // utterance ends or is cancelled by the synthesizer.
    bool say(const QString &text, std::function<void()> done);
    // Silences at once; the completion is dropped without being called.
    void stop();

    bool speaking() const { return m_current.has_value(); }
    // When the utterance under way should have ended: 0.125 s per user-perceived character + 5 s.
    double deadline() const { return m_deadline; }

private:
    Speaker &speaker();
    void ended(int utterance);

    std::unique_ptr<Speaker> m_speaker; // made at first use: the synthesizer loads slowly
    QHash<QString, bool> m_voices;
    std::optional<int> m_current;
    std::function<void()> m_done;
    double m_deadline = std::numeric_limits<double>::lowest();
};
