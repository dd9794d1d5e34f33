/*
 * Drives the call's audio engine with a fake microphone and a fake speaker, on a clock that can be
 * shifted and whose waits are shortened. Speech given to play() is held for a cushion, then
 * scheduled on the speaker; the tests advance the speaker to finish it and shift the clock to make
 * gaps, stutters and stalls. They follow the cushion's growth, the underrun count, flushes, the
 * limiter, and the watchdog that restarts a silent engine. The fakes and the clock are
 * process-wide, so the fixture installs them before a test and restores them after it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtEndian>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "call/call_audio.h"
#include "core/clock.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// Wire-format speech: `frames` samples of one value.
QByteArray speech(int frames, qint16 value = 8000)
{
    // Two bytes a sample, and the loop writes all of them, so the buffer can start uninitialised.
    // At 24000 Hz, 2400 samples are 4800 bytes and last 100 ms.
    QByteArray bytes(qsizetype(frames) * 2, Qt::Uninitialized);
    for (int at = 0; at < frames; ++at)
        qToLittleEndian(value, bytes.data() + qsizetype(at) * 2);
    return bytes;
}

QAudioFormat inputFormat(int rate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

class CallAudioTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fakes are in place before a test creates its engine. The engine is a local of the
        // test body, so it is destroyed before TearDown takes them away.
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
        // Waits pass a thousand times faster, while the watch still reports the seconds asked for:
        // the first cushion is recorded as 0.36.
        Clock::shared().setScale(0.001);
        m_clockWatch.emplace([this](double seconds) { m_waits.push_back(seconds); });
    }
    void TearDown() override
    {
        m_clockWatch.reset();
        Clock::shared().setScale(1.0);
        // Undoes the sum of all shifts, so the next test starts from an unshifted clock.
        Clock::shared().shift(-m_shifted);
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
    }

    // Moves the clock without waiting, and without advancing the speaker: what is scheduled there
    // stays unfinished until advance() is called.
    void later(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }

    // Waits for the running cushion to let its speech go.
    bool released(const CallAudio &audio)
    {
        return waitUntil([&] { return !audio.playback().holding; });
    }

    // One utterance of 100 ms that plays to its end; `gap` seconds later the next one comes.
    void utterance(CallAudio &audio)
    {
        audio.play(speech(2400));
        ASSERT_TRUE(released(audio));
        // 2400 samples last 0.1 s, so this plays the whole chunk and its completion empties the
        // queue. The player is dry from here on.
        m_speaker.advance(0.1);
        ASSERT_EQ(audio.playback().queued, 0);
    }

    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
    // The length of each wait begun on the clock, in order; the last entry tells how long the
    // latest cushion was asked to hold.
    std::vector<double> m_waits;
    double m_shifted = 0;
    std::optional<ClockWatch> m_clockWatch;
};

TEST_F(CallAudioTest, FirstSpeechWaitsTheWholeCushionAndCountsNoUnderrun)
{
    CallAudio audio;
    audio.start([](QByteArray) {});
    audio.play(speech(2400));
    EXPECT_TRUE(audio.playback().holding);
    EXPECT_TRUE(m_speaker.scheduled.empty());
    ASSERT_EQ(m_waits.size(), 1U);
    EXPECT_DOUBLE_EQ(m_waits.front(), 0.36);
    ASSERT_TRUE(released(audio));
    EXPECT_EQ(m_speaker.scheduled.size(), 1U);
    const CallAudio::Playback playback = audio.playback();
    EXPECT_EQ(playback.queued, 1);
    EXPECT_EQ(playback.underruns, 0);
    EXPECT_DOUBLE_EQ(playback.cushion, 0.36);
}

struct CushionCase
{
    const char *name;
    std::vector<double> gaps; // from running dry to the next utterance
    std::vector<double> cushions; // after each of them
    double lastWait; // the release delay of the last one
    int underruns;
};
using rows::PrintTo; // a failing row prints as its name
class Cushion : public CallAudioTest, public testing::WithParamInterface<CushionCase>
{
};

TEST_P(Cushion, GrowsWithStuttersAndShrinksWithNewUtterances)
{
    CallAudio audio;
    audio.start([](QByteArray) {});
    // The opening utterance has no gap before it and is no stutter, so a row without gaps checks
    // the starting cushion of 0.36.
    utterance(audio);
    for (size_t at = 0; at < GetParam().gaps.size(); ++at) {
        SCOPED_TRACE(at);
        later(GetParam().gaps[at]);
        utterance(audio);
        EXPECT_NEAR(audio.playback().cushion, GetParam().cushions[at], 1e-9);
    }
    // After a stutter the release waits a short 0.15 s, however large the cushion has grown; after
    // a pause it waits the whole cushion.
    EXPECT_NEAR(m_waits.back(), GetParam().lastWait, 1e-9);
    EXPECT_EQ(audio.playback().underruns, GetParam().underruns);
}

// A gap of 0.1 s is a stutter: it counts an underrun and adds 0.08, so 0.36 becomes 0.44, 0.52,
// 0.60 and 0.68, and the next step, 0.76, is capped at 0.7. A gap of 0.5 s begins a new utterance:
// it counts nothing and takes off 0.02, as from 0.52 to 0.50, but not below 0.36.
INSTANTIATE_TEST_SUITE_P(Rows, Cushion,
    testing::Values(CushionCase {"firstSpeech", {}, {}, 0.36, 0},
        CushionCase {"oneStutterRebuffersBriefly", {0.1}, {0.44}, 0.15, 1},
        CushionCase {
            "fiveStuttersReachTheCap", {0.1, 0.1, 0.1, 0.1, 0.1}, {0.44, 0.52, 0.60, 0.68, 0.7}, 0.15, 5},
        CushionCase {"capHolds", {0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {0.44, 0.52, 0.60, 0.68, 0.7, 0.7}, 0.15, 6},
        CushionCase {"pauseWaitsTheWholeCushion", {0.1, 0.1, 0.5}, {0.44, 0.52, 0.50}, 0.50, 2},
        CushionCase {"neverBelowTheFloor", {0.5, 0.5}, {0.36, 0.36}, 0.36, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct PacedCase
{
    const char *name;
    bool paced;
    int underruns;
};
class Underruns : public CallAudioTest, public testing::WithParamInterface<PacedCase>
{
};

// The playout was due to end, yet its completion has not come: the player ran dry meanwhile.
TEST_P(Underruns, CountedOnlyWhenPaced)
{
    CallAudio audio;
    audio.setPaced(GetParam().paced);
    audio.start([](QByteArray) {});
    audio.play(speech(2400));
    ASSERT_TRUE(released(audio));
    // The chunk lasts 0.1 s and the clock moves 0.15 s, while the fake speaker has not been
    // advanced. The next chunk must count the first underrun from the time alone.
    later(0.15);
    audio.play(speech(2400));
    m_speaker.advance(0.2);
    // This gap gives the second underrun of the paced row. Unpaced, the same run counts none.
    later(0.1); // dry a moment, then more speech
    audio.play(speech(2400));
    ASSERT_TRUE(released(audio));
    EXPECT_EQ(audio.playback().underruns, GetParam().underruns);
    if (!GetParam().paced) {
        EXPECT_TRUE(m_waits.empty()); // every chunk went out at once
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Underruns,
    testing::Values(PacedCase {"paced", true, 2}, PacedCase {"notPaced", false, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CallAudioTest, ChunksHeldDuringACushionGoOutTogetherInOrder)
{
    CallAudio audio;
    audio.start([](QByteArray) {});
    // Each chunk is 240 samples, 10 ms, and has a level of its own, so the order can be read from
    // the first sample of each buffer.
    for (const qint16 value : {1000, 2000, 3000})
        audio.play(speech(240, value));
    EXPECT_TRUE(m_speaker.scheduled.empty());
    ASSERT_TRUE(released(audio));
    ASSERT_EQ(m_speaker.scheduled.size(), 3U);
    for (size_t at = 0; at < 3; ++at)
        EXPECT_NEAR(m_speaker.scheduled[at].front(), 1000.0 * double(at + 1) / 32767, 1e-6);
    EXPECT_EQ(audio.playback().queued, 3);
    // 15 ms finish the first chunk and half of the second. A chunk leaves the queue when it is
    // done, so two remain.
    m_speaker.advance(0.015);
    EXPECT_EQ(audio.playback().queued, 2);
}

TEST_F(CallAudioTest, FlushDuringACushionDropsTheHeldSpeech)
{
    CallAudio audio;
    audio.start([](QByteArray) {});
    audio.play(speech(2400));
    // Stops the test if no wait was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(m_waits.empty()) << "the cushion's wait";
    audio.flush();
    EXPECT_FALSE(audio.playback().holding);
    // The pending release belongs to the old generation and schedules nothing: a wait as long as
    // the cushion's, begun after it, has ended.
    run(Clock::shared().sleep(m_waits.back()));
    EXPECT_TRUE(m_speaker.scheduled.empty());
    // Speech after a flush starts a new cushion of its own and counts as no stutter.
    audio.play(speech(2400));
    EXPECT_TRUE(audio.playback().holding);
    ASSERT_TRUE(released(audio));
    EXPECT_EQ(m_speaker.scheduled.size(), 1U);
    EXPECT_EQ(audio.playback().underruns, 0);
}

// A flush makes the player tell its dropped buffers done: they must not count as this
// generation's, neither lowering the queue nor marking the player dry.
TEST_F(CallAudioTest, CompletionsOfAnOldGenerationAreIgnored)
{
    CallAudio audio;
    // Unpaced, both chunks reach the speaker at once, so the flush has two scheduled buffers to
    // drop. Pacing is turned on later, with the engine running, to see how the next chunk is held.
    audio.setPaced(false);
    audio.start([](QByteArray) {});
    audio.play(speech(2400));
    audio.play(speech(2400));
    EXPECT_EQ(audio.playback().queued, 2);
    audio.flush(); // the player tells both done now
    EXPECT_EQ(audio.playback().queued, 0);
    audio.setPaced(true);
    audio.play(speech(2400));
    ASSERT_TRUE(released(audio));
    EXPECT_EQ(audio.playback().underruns, 0); // a new utterance, not a stutter
    // The whole cushion, not the 0.15 s that would follow a stutter.
    EXPECT_DOUBLE_EQ(m_waits.back(), 0.36);
}

struct LimiterCase
{
    const char *name;
    float gain;
    std::vector<qint16> pattern; // repeated over 2400 samples
    // At gain 3 a full-scale input would peak near 3.0 and is brought down to 0.95. The quiet row
    // peaks at 16384 / 32767, about 0.5, and has to come out unchanged.
    double settledPeak; // of the last 1000 samples
};
class Limiter : public CallAudioTest, public testing::WithParamInterface<LimiterCase>
{
};

TEST_P(Limiter, KeepsEverySampleInsideFullScale)
{
    CallAudio audio;
    audio.setPaced(false);
    audio.setSpeakerGain(GetParam().gain);
    audio.start([](QByteArray) {});
    QByteArray chunk;
    for (int at = 0; at < 2400; ++at)
        chunk += speech(1, GetParam().pattern[size_t(at) % GetParam().pattern.size()]);
    audio.play(chunk);
    ASSERT_EQ(m_speaker.scheduled.size(), 1U);
    const std::vector<float> &out = m_speaker.scheduled.front();
    ASSERT_EQ(out.size(), 2400U);
    double settled = 0;
    for (size_t at = 0; at < out.size(); ++at) {
        ASSERT_LE(std::abs(out[at]), 1.0F) << "sample " << at;
        // The bound above holds from the first sample, but the level is read from the last 1000 of
        // 2400, about 58 ms in, when the limiter has settled.
        if (at >= out.size() - 1000)
            settled = std::max(settled, double(std::abs(out[at])));
    }
    EXPECT_NEAR(settled, GetParam().settledPeak, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Rows, Limiter,
    testing::Values(LimiterCase {"fullScaleAtGain3", 3.0F, {32767}, 0.95},
        LimiterCase {"alternatingFullScaleAtGain3", 3.0F, {32767, -32768}, 0.95},
        LimiterCase {"quietSpeechUntouched", 1.0F, {16384, -16384}, 16384.0 / 32767}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CallAudioTest, LimiterClipsOnlyUntilItsEnvelopeCatchesUp)
{
    CallAudio audio;
    audio.setPaced(false);
    audio.setSpeakerGain(3.0F);
    audio.start([](QByteArray) {});
    audio.play(speech(2400, 32767));
    const std::vector<float> &out = m_speaker.scheduled.front();
    EXPECT_FLOAT_EQ(out.front(), 1.0F); // clipped: the envelope is still far below
    // The bound of 96 samples is 4 ms at 24000 Hz, which leaves some room above the expected 3 ms.
    int clipped = 0;
    for (const float sample : out)
        clipped += sample == 1.0F ? 1 : 0;
    // Clipped only while the envelope climbs to within 5 % of the peak: about 3 ms.
    EXPECT_LT(clipped, 96);
}

struct SizeCase
{
    const char *name;
    qsizetype bytes;
    // A sample takes two bytes, so five bytes give two samples and the odd byte is not played. One
    // byte holds no whole sample, and the chunk is dropped without entering the queue.
    size_t samples; // 0: dropped
};
class ChunkSize : public CallAudioTest, public testing::WithParamInterface<SizeCase>
{
};

TEST_P(ChunkSize, PlaysWholeSamplesOnly)
{
    CallAudio audio;
    audio.setPaced(false);
    audio.start([](QByteArray) {});
    audio.play(QByteArray(GetParam().bytes, '\x10'));
    if (GetParam().samples == 0) {
        EXPECT_TRUE(m_speaker.scheduled.empty());
        EXPECT_EQ(audio.playback().queued, 0);
    } else {
        ASSERT_EQ(m_speaker.scheduled.size(), 1U);
        EXPECT_EQ(m_speaker.scheduled.front().size(), GetParam().samples);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ChunkSize,
    testing::Values(SizeCase {"empty", 0, 0}, SizeCase {"oneByte", 1, 0}, SizeCase {"fiveBytes", 5, 2},
        SizeCase {"tenSeconds", 480000, 240000}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CallAudioTest, StoppedEngineDropsSpeech)
{
    CallAudio audio;
    // Speech is refused both before the first start and after a halt. The engine is paced here, so
    // an accepted chunk would show up as a cushion wait even before it reached the speaker; hence
    // both checks at the end.
    audio.play(speech(2400));
    audio.start([](QByteArray) {});
    audio.halt();
    audio.play(speech(2400));
    EXPECT_TRUE(m_waits.empty());
    EXPECT_TRUE(m_speaker.scheduled.empty());
}

// Quiet covers two cases that recoverIfNeeded() reports alike with false: no restart was due, or
// an attempt failed and its error was swallowed.
enum class Outcome { Quiet, Restarted, Throws };

struct WatchStep
{
    double later; // seconds since the step before
    bool chunk; // the microphone delivers one first
    bool deviceMissing; // a start fails from this step on, until a step says otherwise
    Outcome outcome;
};
struct WatchdogCase
{
    const char *name;
    std::vector<WatchStep> steps;
};
class Watchdog : public CallAudioTest, public testing::WithParamInterface<WatchdogCase>
{
};

TEST_P(Watchdog, RestartsAStalledEngine)
{
    CallAudio audio;
    int chunks = 0;
    audio.start([&](QByteArray) { ++chunks; });
    for (size_t at = 0; at < GetParam().steps.size(); ++at) {
        SCOPED_TRACE(at);
        const WatchStep &step = GetParam().steps[at];
        // The clock moves before the chunk is fed, so the chunk counts as arriving at the end of
        // the step and the silence starts anew from there.
        later(step.later);
        if (step.chunk)
            m_microphone.feed(speech(2400));
        // Decides what a restart in this step would meet. The failure is set or cleared before the
        // engine is asked, and has no effect if no start is tried.
        if (step.deviceMissing)
            m_microphone.failure
                = std::make_unique<Capture::Trouble>(Capture::Trouble::Kind::NoInput, u"gone"_s);
        else
            m_microphone.failure.reset();
        Outcome outcome = Outcome::Quiet;
        try {
            outcome = audio.recoverIfNeeded() ? Outcome::Restarted : Outcome::Quiet;
        } catch (const Capture::Trouble &) {
            outcome = Outcome::Throws;
        }
        EXPECT_EQ(outcome, step.outcome);
    }
    // Rows that end with the device missing leave the engine stopped, and there is nothing to feed
    // then.
    if (audio.running()) {
        // The restarted engine hands chunks to the receiver it had.
        const int before = chunks;
        m_microphone.feed(speech(2400));
        EXPECT_EQ(chunks, before + 1);
    }
}

// Steps of 0.7 s with the device missing, after the outage is first seen at 1.6 s.
std::vector<WatchStep> missingFor(int steps, Outcome last)
{
    std::vector<WatchStep> script {{1.6, false, true, Outcome::Quiet}};
    // The loop adds one step fewer than asked and the line after it adds the last, which alone
    // carries the given outcome. With 17 the script ends 17 x 0.7 = 11.9 s into the outage, with
    // 18 at 12.6 s.
    for (int at = 1; at < steps; ++at)
        script.push_back({0.7, false, true, Outcome::Quiet});
    script.push_back({0.7, false, true, last});
    return script;
}

// Silence is tolerated for 1.5 s: quiet at 1.4, restarted at 1.6, and quiet again 0.1 s later
// because the restart begins a new count. Failed attempts are spaced half a second apart: after
// the one at 1.6 s the device is back, yet 0.3 and 0.4 s later nothing happens, and at 0.55 s the
// engine restarts.
INSTANTIATE_TEST_SUITE_P(Rows, Watchdog,
    testing::Values(WatchdogCase {"chunksKeepItAlive",
                        {{1.0, true, false, Outcome::Quiet}, {1.0, true, false, Outcome::Quiet},
                            {1.0, true, false, Outcome::Quiet}}},
        WatchdogCase {"stallRestartsAfterOneAndAHalfSeconds",
            {{1.4, false, false, Outcome::Quiet}, {0.2, false, false, Outcome::Restarted},
                {0.1, false, false, Outcome::Quiet}}},
        WatchdogCase {"atMostEveryHalfSecond",
            {{1.6, false, true, Outcome::Quiet}, {0.3, false, false, Outcome::Quiet},
                {0.1, false, false, Outcome::Quiet}, {0.15, false, false, Outcome::Restarted}}},
        // The attempt 11.9 s into the outage is swallowed, the one at 12.6 s passes its error on.
        WatchdogCase {"missingDeviceSwallowedForTwelveSeconds", missingFor(17, Outcome::Quiet)},
        WatchdogCase {"missingDeviceFailsAfterTwelveSeconds", missingFor(18, Outcome::Throws)},
        WatchdogCase {"deviceBackWithinTheOutage",
            {{1.6, false, true, Outcome::Quiet}, {6.0, false, true, Outcome::Quiet},
                {6.0, false, false, Outcome::Restarted}, {0.1, false, false, Outcome::Quiet}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CallAudioTest, LostDeviceRestartsAtTheNextStep)
{
    CallAudio audio;
    audio.start([](QByteArray) {});
    m_microphone.interrupt();
    bool restarted = false;
    // The loss is noticed some time after the interruption, so the engine is asked repeatedly. The
    // flag keeps the first true answer, because a later call on the restarted engine would return
    // false.
    ASSERT_TRUE(waitUntil([&] { return restarted = restarted || audio.recoverIfNeeded(); }));
    EXPECT_TRUE(audio.running());
    EXPECT_FALSE(audio.recoverIfNeeded());
}

TEST_F(CallAudioTest, NoRestartAfterTheReceiverIsForgotten)
{
    CallAudio audio;
    audio.start([](QByteArray) {});
    // Forgetting the receiver is what keeps the watchdog still: 5 s is far beyond the stall limit,
    // and an engine that still has a receiver would be restarted.
    audio.forgetReceiver();
    audio.halt();
    later(5);
    EXPECT_FALSE(audio.recoverIfNeeded());
    EXPECT_FALSE(audio.running());
}

TEST_F(CallAudioTest, StartOnARunningEngineChangesNothing)
{
    CallAudio audio;
    int first = 0;
    int second = 0;
    audio.start([&](QByteArray) { ++first; });
    utterance(audio);
    later(0.1);
    utterance(audio); // a stutter: the cushion has grown
    // The second start is ignored as a whole: its receiver gets no chunk, and the underrun and the
    // cushion of 0.44 learnt so far are kept.
    audio.start([&](QByteArray) { ++second; });
    m_microphone.feed(speech(2400));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(audio.playback().underruns, 1);
    EXPECT_NEAR(audio.playback().cushion, 0.44, 1e-9);
}

TEST_F(CallAudioTest, RestartKeepsTheLearntCushionAndAFirstStartClearsIt)
{
    CallAudio audio;
    audio.start([](QByteArray) {});
    utterance(audio);
    later(0.1);
    utterance(audio);
    // No chunk has come from the microphone, so 1.6 s more passes the stall limit of 1.5 s and
    // forces a restart.
    later(1.6);
    ASSERT_TRUE(audio.recoverIfNeeded());
    EXPECT_EQ(audio.playback().underruns, 1);
    EXPECT_NEAR(audio.playback().cushion, 0.44, 1e-9);
    // A halt followed by a start begins a new call, with the cushion back at 0.36 and no
    // underruns, unlike the watchdog's restart above.
    audio.halt();
    audio.start([](QByteArray) {});
    EXPECT_EQ(audio.playback().underruns, 0);
    EXPECT_DOUBLE_EQ(audio.playback().cushion, 0.36);
}

struct InputCase
{
    const char *name;
    QAudioFormat input;
};
class UnusableInput : public CallAudioTest, public testing::WithParamInterface<InputCase>
{
};

TEST_P(UnusableInput, IsNoInputAndLeavesNothingRunning)
{
    m_microphone.format = GetParam().input;
    CallAudio audio;
    // Caught by hand rather than with EXPECT_THROW, because the kind of trouble matters as well as
    // its type.
    try {
        audio.start([](QByteArray) {});
        ADD_FAILURE() << "the start went through";
    } catch (const Capture::Trouble &trouble) {
        EXPECT_EQ(trouble.kind, Capture::Trouble::Kind::NoInput);
    }
    EXPECT_FALSE(audio.running());
    // A failed start must not leave one half on: both fakes have to report nothing running.
    EXPECT_EQ(m_microphone.running(), 0);
    EXPECT_EQ(m_speaker.running(), 0);
    // The receiver stays wanted, so the watchdog tries again.
    m_microphone.format.reset();
    // Just over the half second that has to pass between two attempts; with a usable format again,
    // this one succeeds.
    later(0.6);
    EXPECT_TRUE(audio.recoverIfNeeded());
}

INSTANTIATE_TEST_SUITE_P(Rows, UnusableInput,
    testing::Values(
        InputCase {"zeroHertz", inputFormat(0, 2)}, InputCase {"noChannels", inputFormat(48000, 0)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CallAudioTest, NoOutputDeviceLeavesNothingRunning)
{
    m_speaker.noOutput = true;
    CallAudio audio;
    // Here the player's own error comes through, not the microphone's, and the microphone must not
    // stay open behind it.
    EXPECT_THROW(audio.start([](QByteArray) {}), PcmPlayer::Trouble);
    EXPECT_FALSE(audio.running());
    EXPECT_EQ(m_microphone.running(), 0);
    EXPECT_EQ(m_speaker.running(), 0);
}

TEST_F(CallAudioTest, CapturesTheWireFormatFromAStereoMicrophone)
{
    m_microphone.format = inputFormat(48000, 2);
    CallAudio audio;
    std::vector<QByteArray> chunks;
    // Only the start is captured, so the comparison sees the engine's single line and no output
    // from later steps.
    testing::internal::CaptureStdout();
    audio.start([&](QByteArray chunk) { chunks.push_back(chunk); });
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
        "[call] call audio up, one engine, mic 48000Hz 2ch interleaved -> 24000Hz 1ch, input channel 0 "
        "selected\n");
    // 4800 stereo frames at 48000 Hz are 0.1 s, left at 0.25 and right at -1.0. Averaging the
    // channels would give -0.375, so a level of 0.25 shows that the left one alone was taken.
    std::vector<float> frames;
    for (int at = 0; at < 4800; ++at) {
        frames.push_back(0.25F);
        frames.push_back(-1.0F);
    }
    const QByteArray tenth(reinterpret_cast<const char *>(frames.data()), qsizetype(frames.size() * 4));
    m_microphone.feed(tenth);
    ASSERT_EQ(chunks.size(), 1U);
    // 0.1 s at 24000 Hz is 2400 samples of two bytes, 4800 bytes in all.
    EXPECT_NEAR(double(chunks.front().size()), 4800.0, 50.0); // the first holds back the filter's lookahead
    // The second, past the filter's ringing at the start from silence, carries the left's level.
    m_microphone.feed(tenth);
    ASSERT_EQ(chunks.size(), 2U);
    EXPECT_EQ(chunks.back().size(), 4800);
    EXPECT_NEAR(audio.level(), 0.25F, 0.001F);
    // The level must drop to zero with the engine and not keep its last reading.
    audio.halt();
    EXPECT_EQ(audio.level(), 0.0F);
}

} // namespace
