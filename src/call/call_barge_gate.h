#pragma once

#include <QByteArray>

#include <limits>
#include <optional>

// Keeps the agent's echo, and any sound below the user's threshold, away from the service while
// still letting the user talk over the agent. Every microphone chunk (wire format: signed 16-bit
// little-endian mono at 24 kHz) passes through process(), which answers what to send: the chunk
// unchanged, the same length of silence, nothing yet (held while deciding whether the user really
// speaks), or what was held followed by the chunk. Levels are dB of full scale, −80 at the
// quietest. A plain value of the call, used on the main thread only.
class CallBargeGate
{
public:
    static constexpr double quietest = -80;

    QByteArray process(const QByteArray &chunk, bool playing, double now);
    // Clears the decision; keeps the threshold, the echo floor and the counters.
    void reset();

    double thresholdDB() const { return m_thresholdDB; }
    // A different value drops the pending decision and closes the gate.
    void setThresholdDB(double threshold);

    double inputLevelDB() const { return m_inputLevelDB; }
    bool suppressed() const { return m_suppressed; }
    int opened() const { return m_opened; }
    int openedWhilePlaying() const { return m_openedWhilePlaying; }
    int suppressedFrames() const { return m_suppressedFrames; }
    const QByteArray &candidate() const { return m_candidate; }
    double candidateSeconds() const;
    double silenceSeconds() const;
    bool admitted() const { return m_admitted; }
    double lastPlayback() const { return m_lastPlayback; }
    std::optional<double> echoFloor() const { return m_echoFloor; }

    // The loudness of a chunk of even length, as the gate measures it.
    static double levelOf(const QByteArray &chunk);

private:
    QByteArray candidateStep(const QByteArray &chunk, bool playing);
    QByteArray silenceStep(const QByteArray &chunk);

    double m_thresholdDB = -33;
    double m_inputLevelDB = quietest;
    bool m_suppressed = false;
    int m_opened = 0;
    int m_openedWhilePlaying = 0;
    int m_suppressedFrames = 0;
    // Durations are kept as bytes: a sum of 100 ms steps in seconds falls short of 0.8 by a hair
    // and would hold the gate open a chunk too long.
    QByteArray m_candidate;
    qint64 m_silenceBytes = 0;
    bool m_admitted = false;
    double m_lastPlayback = -std::numeric_limits<double>::infinity();
    std::optional<double> m_echoFloor;
};
