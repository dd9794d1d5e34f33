#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/microphone.h"
#include "platform/pcm_player.h"

// The full-duplex audio of one live call: the microphone in the wire format (signed 16-bit
// little-endian mono at 24 kHz, chunks of about 100 ms) handed on as it comes, and the agent's
// speech in the same format played through a peak limiter and a jitter cushion that grows with
// every stutter. One Capture reads the microphone and one PcmPlayer writes the speaker; the
// call's 80 ms loop runs recoverIfNeeded(), which restarts both when the microphone stops
// delivering. Main thread, apart from the chunk receiver (the capture's thread) and the
// player's reports (its thread), whose shared state `m_lock` guards.
//
// The desktop's audio has no voice processing of its own (no echo cancellation, no automatic gain
// control): the microphone is taken as the sound server gives it, so an echo-cancelled source
// set up there is used like any other input.
class CallAudio final : public QObject
{
    Q_OBJECT
public:
    using Receiver = std::function<void(QByteArray chunk)>;

    static constexpr int wireRate = 24000;

    explicit CallAudio(QObject *parent = nullptr);
    ~CallAudio() override; // halts

    // Starts capture and playback, unless running (then the receiver is not replaced either).
    // A first start (not `recovering`) clears the underruns and the learnt cushion. Throws
    // Capture::Trouble (no usable input: Kind::NoInput) or PcmPlayer::Trouble; nothing runs then.
    void start(Receiver receiver, bool recovering = false);
    // One watchdog step: true when the engine was restarted. Throws the start's error once the
    // outage has lasted 12 s.
    bool recoverIfNeeded();
    // Plays one chunk of wire-format speech.
    void play(const QByteArray &chunk);
    // Drops all speech held or scheduled (the agent was interrupted).
    void flush();
    // Stops capture and playback.
    void halt();
    // The call's teardown: no restart follows.
    void forgetReceiver();
    // Opens these devices (by id; empty is the default) from now on. While running, restarts
    // capture and playback on them as the watchdog does, keeping underruns and cushion; a restart
    // that fails is left to the watchdog.
    void useDevices(const QByteArray &input, const QByteArray &output);
    const QByteArray &inputDevice() const { return m_inputDevice; }
    const QByteArray &outputDevice() const { return m_outputDevice; }
    // Lets the next watchdog step restart at once, as after an outage it did not see begin.
    void allowImmediateRecovery();

    bool running() const { return m_running; }
    // Peak of the latest microphone chunk, 0…1; 0 after halt().
    float level() const { return m_level.load(); }
    // Speech goes through the cushion (the speech service streams in bursts).
    void setPaced(bool paced) { m_paced = paced; }
    // Linear playback gain, 0…3.
    void setSpeakerGain(float gain);
    float speakerGain() const;

    // What the call reads of playback.
    struct Playback
    {
        int queued = 0; // buffers scheduled and not yet played back
        bool holding = false; // a cushion runs
        int underruns = 0;
        double cushion = 0; // seconds
    };
    Playback playback() const;

    // The microphone's format as opened, for the diagnostic line; invalid before a start.
    QAudioFormat inputFormat() const { return m_capture.inputFormat(); }
    // The one line printed when the audio comes up.
    static QString upLine(const QAudioFormat &input);

    // The limiter's one-pole coefficients at 24 kHz: a 1 ms attack and a 200 ms release.
    static const float attackCoefficient;
    static const float releaseCoefficient;

    // For the figures of a developer's run.
    const Capture &capture() const { return m_capture; }
    const PcmPlayer &player() const { return m_player; }

private:
    // Capture thread: one chunk of the wire format.
    void absorb(QByteArray chunk);
    // Under m_lock.
    void schedule(std::vector<float> samples);
    void release(int generation);
    QCoro::Task<> releaseAfter(double delay, int generation);
    // Under m_lock.
    void resetPlayback();
    bool engineReportsDown() const;

    Capture m_capture {wireRate};
    PcmPlayer m_player {wireRate};
    Receiver m_onChunk; // written only while the capture is stopped
    Receiver m_wanted;
    QByteArray m_inputDevice;
    QByteArray m_outputDevice;
    std::optional<double> m_downSince;
    double m_lastRecovery = -std::numeric_limits<double>::infinity();
    bool m_running = false;
    bool m_deviceLost = false; // the capture or the player said its device went
    std::atomic<float> m_level = 0.0F;
    bool m_paced = true;
    float m_limiterEnvelope = 0.0F;

    mutable std::mutex m_lock;
    // Ends a cushion's wait when the engine goes, so no release is left waiting on the clock.
    std::stop_source m_going;
    // Under m_lock.
    double m_lastTapAt = 0;
    int m_queued = 0;
    int m_generation = 0;
    std::vector<std::vector<float>> m_held;
    bool m_holding = false;
    double m_dryAt = -std::numeric_limits<double>::infinity();
    double m_cushion = 0.36;
    int m_underruns = 0;
    double m_playoutEnd = 0;
    float m_speakerGain = 1.0F;
};
