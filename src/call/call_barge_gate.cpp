#include "call/call_barge_gate.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 bytesPerSecond = 48000; // 24 kHz of 16-bit samples
constexpr double defaultThreshold = -33;
constexpr double lowestThreshold = -50;
constexpr double highestThreshold = -20;
constexpr double loudestEchoFloor = -15;
// How far above the echo floor the user must speak to open, and how far above it speech must
// stay to hold the gate open, while the agent is audible.
constexpr double openAboveEcho = 9;
constexpr double holdAboveEcho = 5;
constexpr double holdBelowThreshold = 6;
// A barge must stay loud this long (180 ms): long enough that a click stays out, short enough
// that the first words reach the service in one piece.
constexpr qint64 candidateBytes = bytesPerSecond * 18 / 100;
// Quiet this long (0.5 s with the agent audible, 0.8 s without) closes an open gate.
constexpr qint64 closeBytesWhilePlaying = bytesPerSecond / 2;
constexpr qint64 closeBytesQuiet = bytesPerSecond * 8 / 10;
// The agent's speech still rings in the room this long after the last chunk heard with it.
constexpr double echoTail = 0.25;

double clampedEcho(double level)
{
    return std::clamp(level, CallBargeGate::quietest, loudestEchoFloor);
}

} // namespace

double CallBargeGate::levelOf(const QByteArray &chunk)
{
    const qsizetype count = chunk.size() / 2;
    if (count == 0)
        return quietest;
    double sum = 0;
    const char *data = chunk.constData();
    for (qsizetype at = 0; at < count; ++at) {
        const double sample = double(qFromLittleEndian<qint16>(data + at * 2)) / 32768.0;
        sum += sample * sample;
    }
    const double rms = std::sqrt(sum / double(count));
    return std::max(20.0 * std::log10(std::max(rms, 0.0001)), quietest);
}

QByteArray CallBargeGate::process(const QByteArray &chunk, bool playing, double now)
{
    if (chunk.isEmpty() || chunk.size() % 2 != 0)
        return {};
    if (playing)
        m_lastPlayback = now;
    const double level = levelOf(chunk);
    const double seconds = double(chunk.size()) / double(bytesPerSecond);
    m_inputLevelDB = level;
    m_suppressed = false;
    // A threshold that is no number would keep the gate shut for good: it counts as the default.
    const double threshold = std::isnan(m_thresholdDB)
        ? defaultThreshold
        : std::clamp(m_thresholdDB, lowestThreshold, highestThreshold);
    const double echo = m_echoFloor.value_or(quietest);

    if (m_admitted) {
        double hold = threshold - holdBelowThreshold;
        if (playing)
            hold = std::max(hold, echo + holdAboveEcho);
        if (level >= hold) {
            m_silenceBytes = 0;
        } else {
            m_silenceBytes += chunk.size();
            if (m_silenceBytes >= (playing ? closeBytesWhilePlaying : closeBytesQuiet)) {
                m_admitted = false;
                m_silenceBytes = 0;
            }
        }
        return chunk;
    }

    if (playing) {
        if (!m_echoFloor)
            m_echoFloor = clampedEcho(level);
        const double opening = std::max(threshold, *m_echoFloor + openAboveEcho);
        if (level >= opening)
            return candidateStep(chunk, playing);
        // A one-second time constant: the floor follows the echo, not a single loud word.
        m_echoFloor = clampedEcho(*m_echoFloor + (level - *m_echoFloor) * (1.0 - std::exp(-seconds)));
        return silenceStep(chunk);
    }

    if (now - m_lastPlayback < echoTail) {
        const double opening = std::max(threshold, echo + openAboveEcho);
        if (level >= opening)
            return candidateStep(chunk, playing);
        return silenceStep(chunk);
    }

    // The agent is quiet: everything flows, the gate stays formally closed.
    QByteArray out = std::exchange(m_candidate, {});
    out.append(chunk);
    return out;
}

double CallBargeGate::candidateSeconds() const
{
    return double(m_candidate.size()) / double(bytesPerSecond);
}

double CallBargeGate::silenceSeconds() const
{
    return double(m_silenceBytes) / double(bytesPerSecond);
}

QByteArray CallBargeGate::candidateStep(const QByteArray &chunk, bool playing)
{
    m_candidate.append(chunk);
    if (m_candidate.size() < candidateBytes) {
        m_suppressed = true;
        ++m_suppressedFrames;
        return {};
    }
    m_admitted = true;
    m_silenceBytes = 0;
    ++m_opened;
    if (playing)
        ++m_openedWhilePlaying;
    return std::exchange(m_candidate, {});
}

QByteArray CallBargeGate::silenceStep(const QByteArray &chunk)
{
    const qsizetype size = m_candidate.size() + chunk.size();
    m_candidate.clear();
    m_suppressed = true;
    ++m_suppressedFrames;
    return QByteArray(size, '\0');
}

void CallBargeGate::reset()
{
    m_candidate.clear();
    m_silenceBytes = 0;
    m_admitted = false;
    m_lastPlayback = -std::numeric_limits<double>::infinity();
    m_inputLevelDB = quietest;
    m_suppressed = false;
}

void CallBargeGate::setThresholdDB(double threshold)
{
    // NaN never equals itself: setting it twice still drops the candidate, as any change does.
    if (threshold == m_thresholdDB)
        return;
    m_thresholdDB = threshold;
    m_candidate.clear();
    m_silenceBytes = 0;
    m_admitted = false;
}
