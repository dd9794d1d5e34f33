/*
 * Hands microphone chunks to the call's receiver and turns incoming speech into limited float
 * samples that reach the player at once or after a short hold. play() either queues behind speech
 * still playing or starts a hold that a timed release() ends. Reports of finished buffers count
 * the queue down, and the moment it empties tells the next play() whether the gap was a stutter. A
 * generation number ties timers and reports to their playback, so those from before a flush or
 * halt change nothing. halt() keeps the wanted receiver, so ending for good also needs
 * forgetReceiver().
 */
#include "call/call_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QLoggingCategory>
#include <QPointer>
#include <QtEndian>

#include "core/clock.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcCallAudio, "qv.call.audio")

namespace {

// Seconds. Stutters take the cushion from 0.36 through 0.44, 0.52, 0.60 and 0.68 to the 0.70 cap;
// each calm utterance takes 0.02 back, never below 0.36.
constexpr double firstCushion = 0.36;
constexpr double longestCushion = 0.7;
constexpr double cushionGrowth = 0.08;
constexpr double cushionDecay = 0.02;
// A gap shorter than this between running dry and the next speech is a stutter, not a pause.
constexpr double stutterGap = 0.3;
constexpr double stutterRefill = 0.15;
constexpr float limiterCeiling = 0.95F;
// The watchdog: the microphone counts as stalled after this long without a chunk, a restart is
// tried at most this often, and the start's error reaches the call after this long an outage.
constexpr double stallAfter = 1.5;
constexpr double retryEvery = 0.5;
constexpr double giveUpAfter = 12.0;

// Outside the coroutine: the logging category's local statics must not sit in its frame.
void noteCushionFailure(const char *what)
{
    qCWarning(lcCallAudio) << "cushion wait failed:" << what;
}

} // namespace

// Per sample, the envelope closes about 4 % of its distance to a louder level (1 - exp(-1/24)),
// but only about 0.02 % to a quieter one.
const float CallAudio::attackCoefficient = 1.0F - std::exp(-1.0F / (24000.0F * 0.001F));
const float CallAudio::releaseCoefficient = 1.0F - std::exp(-1.0F / (24000.0F * 0.2F));

CallAudio::CallAudio(QObject *parent)
    : QObject(parent)
{
    // Only a flag is set here; the restart waits for the next recoverIfNeeded().
    connect(&m_capture, &Capture::interrupted, this, [this] { m_deviceLost = true; });
    connect(&m_player, &PcmPlayer::interrupted, this, [this] { m_deviceLost = true; });
}

CallAudio::~CallAudio()
{
    // Requested first, so a cushion wait that resumes from here on leaves without releasing
    // anything.
    m_going.request_stop();
    halt();
}

QString CallAudio::upLine(const QAudioFormat &input)
{
    // Qt's sources always deliver interleaved frames.
    return u"[call] call audio up, one engine, mic %1Hz %2ch interleaved -> 24000Hz 1ch, input channel 0 selected"_s
        .arg(input.sampleRate())
        .arg(input.channelCount());
}

void CallAudio::start(Receiver receiver, bool recovering)
{
    if (m_running)
        return;
    // A recovery skips this: keeping m_lastRecovery preserves the pause between attempts, and the
    // learnt cushion survives the restart.
    if (!recovering) {
        m_lastRecovery = -std::numeric_limits<double>::infinity();
        std::lock_guard hold(m_lock);
        m_underruns = 0;
        m_cushion = firstCushion;
    }
    // Set before the capture starts, because absorb() reads it on the capture's thread without the
    // lock.
    m_onChunk = receiver;
    m_wanted = std::move(receiver);
    {
        // A fresh start has the watchdog's whole stall time to deliver its first chunk.
        std::lock_guard hold(m_lock);
        m_lastTapAt = Clock::shared().uptime();
    }
    m_deviceLost = false;
    try {
        m_player.start();
        m_capture.start([this](QByteArray chunk) { absorb(std::move(chunk)); });
    } catch (...) {
        m_player.stop();
        m_onChunk = nullptr; // the wanted receiver stays, so the watchdog can try again
        throw;
    }
    m_running = true;
    const QByteArray line = upLine(m_capture.inputFormat()).toUtf8() + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

void CallAudio::absorb(QByteArray chunk)
{
    {
        std::lock_guard hold(m_lock);
        // Stamped before the size check, so even an empty chunk counts as a sign of life for the
        // watchdog.
        m_lastTapAt = Clock::shared().uptime();
    }
    if (!m_onChunk || chunk.size() < 2)
        return;
    int peak = 0;
    for (qsizetype at = 0; at + 1 < chunk.size(); at += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(chunk.constData() + at))));
    // A sample of -32768 gives a peak just above 1, hence the cap.
    m_level = std::min(float(peak) / 32767.0F, 1.0F);
    m_onChunk(std::move(chunk));
}

void CallAudio::setSpeakerGain(float gain)
{
    std::lock_guard hold(m_lock);
    m_speakerGain = gain;
}

float CallAudio::speakerGain() const
{
    std::lock_guard hold(m_lock);
    return m_speakerGain;
}

CallAudio::Playback CallAudio::playback() const
{
    std::lock_guard hold(m_lock);
    return {m_queued, m_holding, m_underruns, m_cushion};
}

void CallAudio::play(const QByteArray &chunk)
{
    if (!m_running)
        return;
    const qsizetype count = chunk.size() / 2; // a trailing odd byte is no sample
    if (count < 1)
        return;
    float gain;
    {
        std::lock_guard hold(m_lock);
        gain = m_speakerGain;
    }
    std::vector<float> samples(static_cast<size_t>(count));
    const char *data = chunk.constData();
    for (qsizetype at = 0; at < count; ++at) {
        const float s = float(qFromLittleEndian<qint16>(data + at * 2)) / 32767.0F * gain;
        const float a = std::abs(s);
        // The envelope carries over between chunks, so the gain does not jump at their borders.
        // Once it has settled at 2.4, a sample of 2.4 leaves as 2.4 * 0.95 / 2.4 = 0.95. A sudden
        // peak outruns the attack, and the clamp below catches it.
        const float coefficient = a > m_limiterEnvelope ? attackCoefficient : releaseCoefficient;
        m_limiterEnvelope += (a - m_limiterEnvelope) * coefficient;
        const float out = m_limiterEnvelope > limiterCeiling ? s * limiterCeiling / m_limiterEnvelope : s;
        samples[size_t(at)] = std::clamp(out, -1.0F, 1.0F);
    }

    std::lock_guard hold(m_lock);
    const double now = Clock::shared().uptime();
    if (m_holding) {
        m_held.push_back(std::move(samples));
        return;
    }
    // Speech is still queued, so the chunk joins it without a hold. A dry spell noticed here
    // counts as an underrun but leaves the cushion alone.
    if (m_queued > 0) {
        // The estimated playout has ended though its completion has not come: the player ran dry.
        if (m_paced && m_playoutEnd > 0 && now > m_playoutEnd && now - m_playoutEnd < stutterGap)
            ++m_underruns;
        schedule(std::move(samples));
        return;
    }
    if (!m_paced) {
        schedule(std::move(samples));
        return;
    }
    // After a flush or a fresh start m_dryAt is minus infinity, so the gap is infinite and the
    // chunk counts as a new utterance.
    const double gap = now - m_dryAt;
    if (gap < stutterGap) {
        ++m_underruns;
        // The growth pays off later: a first stutter raises 0.36 to 0.44 yet waits only 0.15 s,
        // and the next utterance waits 0.42 s.
        m_cushion = std::min(m_cushion + cushionGrowth, longestCushion);
    } else {
        m_cushion = std::max(m_cushion - cushionDecay, firstCushion);
    }
    m_holding = true;
    m_held.clear();
    m_held.push_back(std::move(samples));
    // A stutter re-buffers briefly; a new utterance waits the whole cushion.
    const double delay = gap < stutterGap && m_cushion > stutterRefill ? stutterRefill : m_cushion;
    releaseAfter(delay, m_generation);
}

QCoro::Task<> CallAudio::releaseAfter(double delay, int generation)
{
    // The object may be destroyed during the wait, so this is checked before any member is
    // touched. A failed wait still releases, or the held speech would stay stuck.
    QPointer self(this);
    try {
        co_await Clock::shared().sleep(delay, m_going.get_token());
    } catch (const std::exception &e) {
        noteCushionFailure(e.what());
    }
    if (!self || m_going.stop_requested())
        co_return;
    release(generation);
}

void CallAudio::release(int generation)
{
    std::lock_guard hold(m_lock);
    // If a flush came during the wait and new speech is already held, the old timer stops here and
    // the new cushion runs its full time.
    if (generation != m_generation || !m_holding)
        return;
    m_holding = false;
    std::vector<std::vector<float>> taken = std::exchange(m_held, {});
    if (!m_running)
        return;
    for (std::vector<float> &samples : taken)
        schedule(std::move(samples));
}

void CallAudio::schedule(std::vector<float> samples)
{
    const double now = Clock::shared().uptime();
    // Buffers play back to back: two of 2400 samples scheduled at 10.0 s end at 10.1 and 10.2.
    // After a pause the estimate restarts from now.
    const double start = std::max(now, m_playoutEnd);
    m_playoutEnd = start + double(samples.size()) / wireRate;
    ++m_queued;
    // The player is a member: its stop() returns only once no report of it can come any more.
    m_player.schedule(std::move(samples), [this, generation = m_generation] {
        // schedule() runs with this mutex held, so the report must not be made from inside that
        // call.
        std::lock_guard hold(m_lock);
        if (generation != m_generation)
            return;
        if (m_queued >= 2) {
            --m_queued;
        } else {
            m_queued = 0;
            m_dryAt = Clock::shared().uptime();
        }
    });
}

void CallAudio::resetPlayback()
{
    // Outstanding reports no longer count down, which is why m_queued is zeroed here. Underruns
    // and the cushion are kept.
    ++m_generation;
    m_queued = 0;
    m_held.clear();
    m_holding = false;
    m_dryAt = -std::numeric_limits<double>::infinity();
    m_playoutEnd = 0;
}

void CallAudio::flush()
{
    {
        // The lock covers only the reset: reports of dropped buffers take it too.
        std::lock_guard hold(m_lock);
        resetPlayback();
    }
    // What it drops is told done with the old generation, and so ignored.
    m_player.flush();
    m_limiterEnvelope = 0.0F;
}

void CallAudio::halt()
{
    if (!m_running)
        return;
    {
        std::lock_guard hold(m_lock);
        resetPlayback();
    }
    // The capture stops before m_onChunk is cleared, since its thread may still be calling it.
    m_capture.stop();
    m_player.stop();
    m_onChunk = nullptr;
    m_running = false;
    m_level = 0.0F;
}

void CallAudio::forgetReceiver()
{
    m_wanted = nullptr;
    m_downSince.reset();
}

bool CallAudio::engineReportsDown() const
{
    return m_deviceLost || !m_capture.running() || !m_player.running();
}

bool CallAudio::recoverIfNeeded()
{
    if (!m_wanted)
        return false;
    const double now = Clock::shared().uptime();
    double lastTapAt;
    {
        std::lock_guard hold(m_lock);
        lastTapAt = m_lastTapAt;
    }
    const bool down = !m_running || engineReportsDown() || now - lastTapAt > stallAfter;
    if (!down) {
        m_downSince.reset();
        return false;
    }
    // Kept across failed attempts, so the limit measures the whole outage; a later step that finds
    // the audio up clears it.
    if (!m_downSince)
        m_downSince = now;
    if (now - m_lastRecovery < retryEvery)
        return false;
    // Stamped before the attempt, so failures are spaced by 0.5 s as well.
    m_lastRecovery = now;
    halt();
    try {
        start(m_wanted, true);
        return true;
    } catch (const std::exception &e) {
        // For an outage first seen at 100 s, a failure at 111 s is logged and one at 112.5 s
        // reaches the caller.
        if (now - *m_downSince > giveUpAfter)
            throw;
        qCInfo(lcCallAudio) << "audio restart failed, trying again:" << e.what();
        return false;
    }
}

void CallAudio::useDevices(const QByteArray &input, const QByteArray &output)
{
    if (input == m_inputDevice && output == m_outputDevice)
        return;
    m_inputDevice = input;
    m_outputDevice = output;
    m_capture.setInputDevice(input);
    m_player.setOutputDevice(output);
    // Without running audio the ids are just stored for the next start.
    if (!m_running || !m_wanted)
        return;
    halt();
    try {
        start(m_wanted, true);
    } catch (const std::exception &e) {
        qCInfo(lcCallAudio) << "audio did not reopen on the new route, the watchdog tries again:" << e.what();
    }
}

void CallAudio::allowImmediateRecovery()
{
    // This also begins the 12 s count anew.
    m_downSince.reset();
    m_lastRecovery = -std::numeric_limits<double>::infinity();
}
