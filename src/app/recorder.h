#pragma once

#include <QByteArray>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The voice-note recorder that a composer, or any page taking a spoken note, owns: it starts
// (asking for the microphone), reports its loudness while it records, and stops with the recorded
// WAV bytes or is cancelled. Main thread. Until a real recorder is installed, a new one cannot start.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // A finished recording: its WAV bytes and the loudest level heard.
    struct Take
    {
        QByteArray bytes;
        float peak = 0;
    };

    ~Recorder() override = default;

    // True once recording has begun; false when the microphone was refused or cannot start.
    virtual QCoro::Task<bool> start() = 0;
    // Stops; the recording when it holds more than 4,000 bytes, else nothing. Its file is gone
    // either way.
    virtual std::optional<Take> stop() = 0;
    // Stops and throws the recording away.
    virtual void cancel() = 0;

    bool recording() const { return m_recording; }
    // Loudness from 0 (silence) to 1.
    float level() const { return m_level; }

    // The recorder a new composer gets.
    static std::unique_ptr<Recorder> make();
    using Maker = std::function<std::unique_ptr<Recorder>()>;
    // Installed by the voice notes feature, and by tests; empty brings back the one that
    // cannot start.
    static void setMaker(Maker maker);

Q_SIGNALS:
    // `recording` or `level` changed.
    void changed();
    // The recording ended by itself (the microphone went away) and was thrown away.
    void brokeOff();

protected:
    void setRecording(bool recording);
    void setLevel(float level);

private:
    bool m_recording = false;
    float m_level = 0;
};
