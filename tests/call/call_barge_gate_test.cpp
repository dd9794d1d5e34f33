/*
 * Feeds CallBargeGate square-wave chunks of known level and checks which bytes it lets out, when
 * it opens and closes, and what its counters and learnt echo floor hold. GateCases runs
 * hand-written step tables in which time is passed in as a number, so nothing waits or reads a
 * clock. Plain tests cover a very long chunk, chunks of unusable length and reset. GateStreams
 * sends seeded random chunks and compares the joined output with the joined input. The gate
 * carries state from one process call to the next, so the order of steps and their times is part
 * of what is expected.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "call/call_barge_gate.h"
#include "support/printers.h"

namespace {

// A frame here is one two-byte sample, so this is 24000 frames a second, and the usual 0.1 s chunk
// has 2400 frames or 4800 bytes.
constexpr qsizetype bytesPerSecond = 48000;

// Wire audio at a level of `dB`: a square wave, whose RMS is its height.
QByteArray tone(double dB, double seconds = 0.1)
{
    // At −25 dB this gives 32768 × 0.0562, about 1843. The level has to stay clearly below 0,
    // since a height of 32768 does not fit in qint16; the tests stop at −5.
    const auto height = qint16(std::lround(32768.0 * std::pow(10.0, dB / 20.0)));
    // Whole frames are counted first and doubled afterwards, so the byte count is even for
    // whatever length is asked.
    const auto frames = qsizetype(std::lround(seconds * bytesPerSecond / 2));
    QByteArray bytes(frames * 2, Qt::Uninitialized);
    for (qsizetype at = 0; at < frames; ++at)
        qToLittleEndian(qint16(at % 2 ? -height : height), bytes.data() + at * 2);
    return bytes;
}

// True for an empty array as well, so the size has to be compared too.
bool allZero(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; });
}

// What a step must let out.
enum class Out { Nothing, Audio, Silence };

struct Step
{
    double dB;
    bool playing;
    double at; // uptime
    Out out;
    // Length of all that comes out of this one call: 0.2 on a 0.1 s chunk means that the held
    // chunk leaves together with it.
    double outSeconds = 0;
    std::optional<bool> admittedAfter = {};
    std::optional<double> thresholdBefore = {};
};

struct GateCase
{
    const char *name;
    std::vector<Step> steps;
    int opened;
    int openedWhilePlaying;
    std::optional<double> echoFloor; // within a decibel
};

using rows::PrintTo; // a failing row prints as its name

class GateCases : public testing::TestWithParam<GateCase>
{
};

TEST_P(GateCases, LetsOutWhatTheRulesSay)
{
    // One gate lives through all steps of a row, so floor, candidate and quiet time build up from
    // step to step.
    CallBargeGate gate;
    int index = 0;
    for (const Step &step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        // Set ahead of process, so that this step's chunk is already judged by the new value.
        if (step.thresholdBefore)
            gate.setThresholdDB(*step.thresholdBefore);
        const QByteArray out = gate.process(tone(step.dB), step.playing, step.at);
        switch (step.out) {
        // suppressed() is also true while a chunk is merely held, though its audio may still go
        // out with the next one.
        case Out::Nothing:
            EXPECT_TRUE(out.isEmpty());
            EXPECT_TRUE(gate.suppressed());
            break;
        case Out::Silence:
            EXPECT_EQ(out.size(), qsizetype(std::lround(step.outSeconds * bytesPerSecond)));
            EXPECT_TRUE(allZero(out));
            EXPECT_TRUE(gate.suppressed());
            break;
        case Out::Audio:
            EXPECT_EQ(out.size(), qsizetype(std::lround(step.outSeconds * bytesPerSecond)));
            EXPECT_FALSE(allZero(out));
            EXPECT_FALSE(gate.suppressed());
            break;
        }
        if (step.admittedAfter) {
            EXPECT_EQ(gate.admitted(), *step.admittedAfter);
        }
    }
    EXPECT_EQ(gate.opened(), GetParam().opened);
    EXPECT_EQ(gate.openedWhilePlaying(), GetParam().openedWhilePlaying);
    if (GetParam().echoFloor) {
        // Reading an empty optional is undefined, so the test stops here if no floor was learnt.
        ASSERT_TRUE(gate.echoFloor());
        EXPECT_NEAR(*gate.echoFloor(), *GetParam().echoFloor, 1.0);
    }
}

// Copies one step count times and overwrites its time, which is why the rows write 0 there. Times
// are worked out from the start, as in 0.3 + 3 × 0.1, and not summed up, so rounding errors do not
// pile up.
std::vector<Step> repeated(int count, Step step, double from, double every = 0.1)
{
    std::vector<Step> steps;
    for (int at = 0; at < count; ++at) {
        step.at = from + at * every;
        steps.push_back(step);
    }
    return steps;
}

std::vector<Step> joined(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> steps;
    for (const auto &part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

// An echo floor learnt at −50, then a two-chunk barge that opens the gate at 0.3 s.
const std::vector<Step> bargeIn {
    {-50, true, 0.0, Out::Silence, 0.1},
    {-25, true, 0.1, Out::Nothing},
    {-25, true, 0.2, Out::Audio, 0.2, true},
};

INSTANTIATE_TEST_SUITE_P(Values, GateCases,
    testing::Values(GateCase {"echoAtMinus45AgainstMinus33IsSentAsSilence",
                        joined({repeated(30, {-45, true, 0, Out::Silence, 0.1}, 0.0),
                            {{-40, true, 3.0, Out::Silence, 0.1, false}}}),
                        0, 0, -45},
        GateCase {"anEchoFloorNeverRisesAboveMinus15",
            joined({repeated(20, {-10, true, 0, Out::Silence, 0.1}, 0.0),
                // The opening limit is then −6: −7 is still echo, −5 a candidate.
                {{-7, true, 2.0, Out::Silence, 0.1}, {-5, true, 2.1, Out::Nothing}}}),
            0, 0, -15},
        GateCase {"aTwoChunkBargeGoesOutInOnePiece", bargeIn, 1, 1, -50},
        GateCase {"aClickIsSentAsSilenceWithTheChunkAfterIt",
            {{-50, true, 0.0, Out::Silence, 0.1}, {-25, true, 0.1, Out::Nothing},
                {-50, true, 0.2, Out::Silence, 0.2, false}},
            0, 0, -50},
        GateCase {"anOpenGateClosesAfterHalfASecondOfQuietWhileTheAgentSpeaks",
            joined({bargeIn, repeated(4, {-60, true, 0, Out::Audio, 0.1, true}, 0.3),
                {{-60, true, 0.7, Out::Audio, 0.1, false}, {-60, true, 0.8, Out::Silence, 0.1}}}),
            1, 1, {}},
        GateCase {"anOpenGateClosesAfterEightTenthsOfQuietWithoutTheAgent",
            joined({bargeIn, repeated(7, {-60, false, 0, Out::Audio, 0.1, true}, 0.3),
                // A loud enough chunk starts the count again.
                {{-35, false, 1.0, Out::Audio, 0.1, true}},
                repeated(7, {-60, false, 0, Out::Audio, 0.1, true}, 1.1),
                {{-60, false, 1.8, Out::Audio, 0.1, false}}}),
            1, 1, {}},
        GateCase {"theEchoLimitsHoldForAQuarterSecondAfterTheAgent",
            {{-50, true, 0.0, Out::Silence, 0.1}, {-40, false, 0.1, Out::Silence, 0.1},
                {-40, false, 0.24, Out::Silence, 0.1}, {-40, false, 0.25, Out::Audio, 0.1, false}},
            0, 0, -50},
        GateCase {"aCandidateInTheTailOpensWithoutThePlayingCount",
            {{-50, true, 0.0, Out::Silence, 0.1}, {-25, false, 0.1, Out::Nothing},
                {-25, false, 0.2, Out::Audio, 0.2, true}},
            1, 0, -50},
        GateCase {"aFloorStartsAtTheUsersOwnVoice",
            {{-25, true, 0.0, Out::Silence, 0.1}, {-25, true, 0.1, Out::Silence, 0.1},
                {-15, true, 0.2, Out::Nothing}},
            0, 0, -25},
        GateCase {"aThresholdChangeDropsTheCandidate",
            {{-50, true, 0.0, Out::Silence, 0.1}, {-25, true, 0.1, Out::Nothing},
                {-25, true, 0.2, Out::Nothing, 0, false, -30}, {-25, true, 0.3, Out::Audio, 0.2, true}},
            1, 1, -50},
        GateCase {"theSameThresholdAgainKeepsTheCandidate",
            {{-50, true, 0.0, Out::Silence, 0.1}, {-25, true, 0.1, Out::Nothing},
                {-25, true, 0.2, Out::Audio, 0.2, true, -33}},
            1, 1, -50},
        GateCase {"anOpenGateClosesOnAThresholdChange",
            joined({bargeIn, {{-60, false, 0.3, Out::Silence, 0.1, false, -40}}}), 1, 1, {}},
        GateCase {"anInfiniteThresholdCountsAsMinus20",
            {{-50, true, 0.0, Out::Silence, 0.1, false, HUGE_VAL}, {-25, true, 0.1, Out::Silence, 0.1},
                {-19, true, 0.2, Out::Nothing}},
            0, 0, {}},
        GateCase {"aThresholdThatIsNoNumberCountsAsMinus33",
            {{-50, true, 0.0, Out::Silence, 0.1, false, std::nan("")}, {-34, true, 0.1, Out::Silence, 0.1},
                {-32, true, 0.2, Out::Nothing}, {-32, true, 0.3, Out::Audio, 0.2, true}},
            1, 1, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Ten seconds at −25 dB are enough on their own to open the gate, so nothing waits for a second
// chunk and all 480000 bytes come back unchanged.
TEST(CallBargeGate, AVeryLongChunkPassesWholeOnceItOpens)
{
    CallBargeGate gate;
    gate.process(tone(-50), true, 0);
    const QByteArray speech = tone(-25, 10.0);
    const QByteArray out = gate.process(speech, true, 0.1);
    EXPECT_EQ(out, speech);
    EXPECT_TRUE(gate.admitted());
    EXPECT_EQ(gate.opened(), 1);
}

// Empty and odd chunks never reach the service and leave the gate as it was.
TEST(CallBargeGate, EmptyAndOddChunksAreDroppedAndChangeNothing)
{
    CallBargeGate gate;
    gate.process(tone(-50), true, 0);
    gate.process(tone(-25), true, 0.1);
    // By now one 0.1 s candidate is held, which gives the rejected chunks something they could
    // disturb.
    const double level = gate.inputLevelDB();
    const int suppressed = gate.suppressedFrames();
    for (const QByteArray &chunk : {QByteArray(), QByteArray(3, '\x7f'), tone(-10).left(4799)}) {
        // The call also brings a much later time, 5.0, and that must not touch the candidate
        // either.
        EXPECT_TRUE(gate.process(chunk, false, 5.0).isEmpty());
        EXPECT_EQ(gate.inputLevelDB(), level);
        EXPECT_EQ(gate.suppressedFrames(), suppressed);
        EXPECT_DOUBLE_EQ(gate.candidateSeconds(), 0.1);
        EXPECT_DOUBLE_EQ(gate.lastPlayback(), 0.1);
    }
}

TEST(CallBargeGate, ResetClearsTheDecisionAndKeepsFloorThresholdAndCounters)
{
    CallBargeGate gate;
    gate.setThresholdDB(-40);
    gate.process(tone(-50), true, 0);
    gate.process(tone(-25), true, 0.1);
    gate.process(tone(-25), true, 0.2);
    gate.process(tone(-25), true, 0.3); // open, with a candidate-free state
    gate.process(tone(-50), true, 0.4);
    ASSERT_TRUE(gate.admitted());
    gate.reset();
    EXPECT_FALSE(gate.admitted());
    EXPECT_TRUE(gate.candidate().isEmpty());
    EXPECT_EQ(gate.silenceSeconds(), 0);
    EXPECT_EQ(gate.inputLevelDB(), -80);
    EXPECT_FALSE(gate.suppressed());
    // Minus infinity puts the last playback endlessly far back. Had 0.4 been kept, the chunk at
    // 0.5 below would still fall into the quarter-second tail.
    EXPECT_TRUE(std::isinf(gate.lastPlayback()) && gate.lastPlayback() < 0);
    EXPECT_EQ(gate.thresholdDB(), -40);
    ASSERT_TRUE(gate.echoFloor());
    EXPECT_NEAR(*gate.echoFloor(), -50, 1.0);
    EXPECT_EQ(gate.opened(), 1);
    EXPECT_EQ(gate.openedWhilePlaying(), 1);
    // Chunks are counted, not samples: the one silenced at 0 and the one held at 0.1, even though
    // the held audio went out at 0.2.
    EXPECT_EQ(gate.suppressedFrames(), 2);
    // Right after a reset the agent counts as long quiet: everything flows.
    EXPECT_EQ(gate.process(tone(-60), false, 0.5), tone(-60));
}

struct StreamCase
{
    const char *name;
    unsigned seed;
    double playingShare; // how often the agent is audible
    int oddEvery; // one chunk in this many has an odd length (0: none)
};

class GateStreams : public testing::TestWithParam<StreamCase>
{
};

// Without a reset or a threshold change nothing is lost, doubled, reordered or made up: the
// bytes out are the even chunks' bytes in order, each as it was or zero, and what has not come
// out yet is the candidate.
TEST_P(GateStreams, EveryByteLeavesOnceInOrderAsItWasOrAsZero)
{
    const StreamCase &row = GetParam();
    // The fixed seed makes a failing row repeatable. The draws share this engine, so adding or
    // moving one changes the stream from there on.
    std::mt19937 random(row.seed);
    std::uniform_real_distribution<double> level(-85, -5);
    std::uniform_real_distribution<double> share(0, 1);
    std::uniform_int_distribution<int> frames(1, 4800);
    // Gaps reach 0.3 s, past the 0.25 s tail, so a single step can leave it. Time never runs
    // backwards.
    std::uniform_real_distribution<double> step(0.0, 0.3);
    CallBargeGate gate;
    QByteArray in;
    QByteArray out;
    double now = 0;
    for (int index = 0; index < 3000; ++index) {
        now += step(random);
        // tone turns the seconds back into the drawn count: 4800 frames are 0.2 s and give 9600
        // bytes.
        QByteArray chunk = tone(level(random), frames(random) * 2.0 / bytesPerSecond);
        // Testing oddEvery first keeps the modulo from dividing by 0.
        if (row.oddEvery && index % row.oddEvery == 0)
            chunk.chop(1);
        if (chunk.size() % 2 == 0)
            in.append(chunk);
        out.append(gate.process(chunk, share(random) < row.playingShare, now));
        ASSERT_LE(gate.opened(), index + 1);
        ASSERT_LE(gate.openedWhilePlaying(), gate.opened());
        ASSERT_LE(gate.suppressedFrames(), index + 1);
    }
    // Must hold before the loop, which reads the input at the indexes of the output.
    ASSERT_EQ(out.size() + gate.candidate().size(), in.size());
    qsizetype changed = 0;
    for (qsizetype at = 0; at < out.size(); ++at) {
        ASSERT_TRUE(out[at] == in[at] || out[at] == 0) << "byte " << at;
        // Counts only non-zero bytes that were silenced, since a zero in the input looks the same
        // either way.
        changed += out[at] != in[at];
    }
    EXPECT_EQ(in.mid(out.size()), gate.candidate());
    // With a share of 0 the agent is never heard, so no tail begins and no silence is demanded.
    if (row.playingShare > 0) {
        EXPECT_GT(changed, 0); // the stream did reach the silence step
    }
}

INSTANTIATE_TEST_SUITE_P(Values, GateStreams,
    testing::Values(StreamCase {"agentAlwaysAudible", 1, 1.0, 0}, StreamCase {"agentNeverAudible", 2, 0.0, 0},
        StreamCase {"agentNowAndThen", 3, 0.5, 0}, StreamCase {"mostlyAudibleWithOddChunks", 4, 0.8, 7},
        StreamCase {"rarelyAudibleWithOddChunks", 5, 0.2, 3}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
