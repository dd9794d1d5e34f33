/*
 * Feeds synthetic PCM through Resample and checks the mono 16-bit output for exact values, length,
 * loudness, channel choice and aliasing. Most tests go through converted, which makes one
 * converter and appends what each piece yields; the others call run themselves to see the size of
 * each buffer's output. A converter carries state from one run to the next: bytes of an unfinished
 * frame and the lookahead of the low-pass filter. So the pieces of a stream must pass in order
 * through the same converter, and a drop in rate comes out about 24 frames short at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/pcm_samples.h"
#include "platform/resample.h"
#include "support/printers.h"

namespace {

using namespace pcmtest;

// One converter over the pieces of one stream.
QByteArray converted(const QAudioFormat &from, double toRate, const QList<QByteArray> &pieces)
{
    // An unusable format gives no converter, and the empty output then stands for that.
    std::optional<Resample> converter = Resample::converter(from, toRate);
    QByteArray output;
    if (!converter)
        return output;
    for (const QByteArray &piece : pieces)
        output += converter->run(piece);
    return output;
}

// Interleaves two channels of a format's samples, the left first.
QByteArray interleaved(const QAudioFormat &of, const QByteArray &left, const QByteArray &right)
{
    // The width of a sample does not depend on the channel count, so a stereo format can describe
    // the two mono buffers. With 16-bit samples, L0 L1 and R0 R1 become L0 R0 L1 R1; what one side
    // has beyond the other is dropped.
    const int width = of.bytesPerSample();
    QByteArray out;
    for (qsizetype at = 0; at + width <= std::min(left.size(), right.size()); at += width)
        out += left.mid(at, width) + right.mid(at, width);
    return out;
}

QAudioFormat monoOf(QAudioFormat of)
{
    // The format was passed by value, so the caller's stays as it was.
    of.setChannelCount(1);
    return of;
}

double rmsOf(const QList<qint16> &samples, qsizetype from)
{
    double energy = 0;
    for (qsizetype at = from; at < samples.size(); ++at)
        energy += double(samples[at]) * samples[at];
    // The 1 keeps the division defined when from is at or past the end; the result is then 0, so
    // callers check the length first.
    return std::sqrt(energy / double(std::max<qsizetype>(1, samples.size() - from)));
}

struct ConversionCase
{
    const char *name;
    QAudioFormat from;
    double toRate;
    QByteArray input;
    QList<qint16> expected;
};
using rows::PrintTo; // a failing row prints as its name
class Conversion : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(Conversion, GivesMono16BitAtTheRateAsked)
{
    EXPECT_EQ(
        samplesOf(converted(GetParam().from, GetParam().toRate, {GetParam().input})), GetParam().expected);
}

// Full scale is 32768: float 0.9 gives 29491, and 1.0 would give 32768, so it is clamped to 32767.
// 32-bit samples are divided by 65536, so 1 << 30 becomes 16384; 8-bit ones are centred on 128, so
// 255 becomes 127 * 256 = 32512. Doubling the rate turns four samples into seven, since a midpoint
// needs a neighbour on both sides and the last sample has none after it yet: between 2000 and
// -2000 lies 0.
INSTANTIATE_TEST_SUITE_P(Rows, Conversion,
    testing::Values(
        // Input channel 0 alone, never a mix: the right channel leaves no trace.
        ConversionCase {"stereoFloat24kTakesTheLeftChannel", format(24000, 2, QAudioFormat::Float), 24000,
            raw(std::vector<float> {0.5F, 0.25F, 0.9F, 0.9F, -0.5F, -0.25F, 0.1F, 0.1F, 1.0F, 0.0F, 0.3F,
                0.3F, 0.25F, -0.75F, 0.0F, 0.0F}),
            {16384, 29491, -16384, 3277, 32767, 9830, 8192, 0}},
        ConversionCase {"mono16kUnchanged", format(16000, 1, QAudioFormat::Int16), 16000,
            raw(std::vector<qint16> {0, 1, -1, 32767, -32768, 1234, -4321}),
            {0, 1, -1, 32767, -32768, 1234, -4321}},
        ConversionCase {"sixChannelsTakeChannel0", format(16000, 6, QAudioFormat::Int16), 16000,
            raw(std::vector<qint16> {600, 0, 0, 0, 0, 0, -60, -60, -60, -60, -60, -60}), {600, -60}},
        ConversionCase {"int32Scaled", format(16000, 1, QAudioFormat::Int32), 16000,
            raw(std::vector<qint32> {
                1 << 30, -(1 << 30), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}),
            {16384, -16384, -32768, 32767}},
        ConversionCase {"upsampledBetweenNeighbours", format(8000, 1, QAudioFormat::Int16), 16000,
            raw(std::vector<qint16> {0, 1000, 2000, -2000}), {0, 500, 1000, 1500, 2000, 0, -2000}},
        // Some servers hand out floats past full scale, and a broken one NaN: neither may wrap.
        ConversionCase {"floatPastFullScaleClamped", format(16000, 1, QAudioFormat::Float), 16000,
            raw(std::vector<float> {1.5F, -2.0F, std::numeric_limits<float>::quiet_NaN()}),
            {32767, -32768, 0}},
        ConversionCase {"unsigned8Bit", format(16000, 1, QAudioFormat::UInt8), 16000,
            raw(std::vector<quint8> {128, 255, 0}), {0, 32512, -32768}},
        ConversionCase {"unknownFormatGivesNothing", format(16000, 1, QAudioFormat::Unknown), 16000,
            raw(std::vector<qint16> {1, 2, 3}), {}}),
    [](const auto &row) { return std::string(row.param.name); });

// A drop holds back the low-pass filter's lookahead, 24 output frames, until more input comes.
TEST(ConversionLength, RateChangeKeepsTheDurationWithinAFrame)
{
    const QAudioFormat from = format(44100, 1, QAudioFormat::Int32);
    const double ratio = 16000.0 / 44100.0;
    // Lookahead in input frames: 24 / 0.3628 is 66.15, so 67. For 441 frames that leaves 374 *
    // 0.3628, about 135.7 output frames instead of 160; a single frame is all lookahead and gives
    // about none.
    const double lookahead = std::ceil(24 / ratio);
    for (const int frames : {44100, 16317, 441, 1}) {
        SCOPED_TRACE(frames);
        const QByteArray input = raw(std::vector<qint32>(size_t(frames), 1 << 20));
        const double expected = std::max(0.0, (frames - lookahead) * ratio);
        EXPECT_NEAR(double(samplesOf(converted(from, 16000, {input})).size()), expected, 1.0);
    }
}

struct ToneCase
{
    const char *name;
    QAudioFormat from;
    double toRate;
};
class ToneAfterResampling : public testing::TestWithParam<ToneCase>
{
};

TEST_P(ToneAfterResampling, KeepsItsLoudness)
{
    const QList<qint16> out
        = samplesOf(converted(GetParam().from, GetParam().toRate, {tone(GetParam().from, 0.5)}));
    ASSERT_FALSE(out.isEmpty());
    int peak = 0;
    double energy = 0;
    for (const qint16 sample : out) {
        peak = std::max(peak, std::abs(int(sample)));
        energy += double(sample) * sample;
    }
    const double rms = std::sqrt(energy / double(out.size()));
    // A tone at half of full scale peaks at 16384. At 16 samples per cycle the crest may lie half
    // a sample, 11.25 degrees, from the nearest one, which costs up to 1.9 %, within the 3 %
    // allowed.
    EXPECT_NEAR(peak / 16384.0, 1.0, 0.03);
    // The root mean square of a sine is its peak divided by the square root of two. Gaps or
    // damping would lower it even where a single peak still looks right.
    EXPECT_NEAR(rms / (16384.0 / std::sqrt(2.0)), 1.0, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Rows, ToneAfterResampling,
    testing::Values(ToneCase {"float44k1To16k", format(44100, 1, QAudioFormat::Float), 16000},
        ToneCase {"int32Stereo48kTo24k", format(48000, 2, QAudioFormat::Int32), 24000},
        ToneCase {"int16At16kTo24k", format(16000, 1, QAudioFormat::Int16), 24000}),
    [](const auto &row) { return std::string(row.param.name); });

class CutAnywhere : public testing::TestWithParam<ToneCase>
{
};

// A device hands out buffers of any size, even ending inside a frame: a cut must not click.
TEST_P(CutAnywhere, GivesTheSameOutputAsOneBuffer)
{
    const QByteArray input = noise(GetParam().from, 0.25);
    QList<QByteArray> pieces;
    // The odd sizes cut inside samples as well as inside frames. With 8-byte stereo float frames
    // the first two pieces make 4 bytes, half a frame, and the third brings 11: one frame and 3
    // bytes to carry over.
    const int sizes[] = {1, 3, 7, 250, 333, 4097, 2};
    // The last piece may be shorter than its size, as mid stops at the end; at then passes the end
    // and the loop is over.
    for (qsizetype at = 0, turn = 0; at < input.size(); ++turn) {
        const qsizetype size = sizes[turn % std::size(sizes)];
        pieces.append(input.mid(at, size));
        at += size;
    }
    const QByteArray whole = converted(GetParam().from, GetParam().toRate, {input});
    ASSERT_FALSE(whole.isEmpty());
    // Bytes are compared exactly, so the position between input frames must also carry over a cut
    // without rounding differently.
    EXPECT_TRUE(converted(GetParam().from, GetParam().toRate, pieces) == whole);
}

INSTANTIATE_TEST_SUITE_P(Rows, CutAnywhere,
    testing::Values(ToneCase {"floatStereo48kTo24k", format(48000, 2, QAudioFormat::Float), 24000},
        ToneCase {"int16Mono44k1To16k", format(44100, 1, QAudioFormat::Int16), 16000},
        ToneCase {"int32Stereo16kTo24k", format(16000, 2, QAudioFormat::Int32), 24000},
        ToneCase {"int16Mono16kTo16k", format(16000, 1, QAudioFormat::Int16), 16000}),
    [](const auto &row) { return std::string(row.param.name); });

struct StereoCase
{
    const char *name;
    QAudioFormat from; // two channels
    double toRate;
};
class LeftAndRightDiffer : public testing::TestWithParam<StereoCase>
{
};

// The right channel holds another tone: what comes out is the left channel converted alone.
TEST_P(LeftAndRightDiffer, GivesChannel0Alone)
{
    const QAudioFormat mono = monoOf(GetParam().from);
    const QByteArray left = tone(mono, 0.3, 440);
    // The right channel is noise, so even a small share of it mixed into the output would break
    // the equality below.
    const QByteArray right = noise(mono, 0.3);
    const QByteArray stereo = interleaved(GetParam().from, left, right);
    const QByteArray out = converted(GetParam().from, GetParam().toRate, {stereo});
    ASSERT_FALSE(out.isEmpty());
    EXPECT_TRUE(out == converted(mono, GetParam().toRate, {left}));
    // Shows that the comparison can tell the channels apart; otherwise the check above would prove
    // little.
    EXPECT_FALSE(out == converted(mono, GetParam().toRate, {right}));
}

// A 100 ms buffer after the first gives 100 ms at the new rate, within a frame or two where the
// rates do not divide; the first is short by the filter's lookahead alone.
TEST_P(LeftAndRightDiffer, GivesATenthOfASecondPerTenthOfASecond)
{
    const QAudioFormat &from = GetParam().from;
    std::optional<Resample> converter = Resample::converter(from, GetParam().toRate);
    ASSERT_TRUE(converter);
    const QByteArray stream = interleaved(from, tone(monoOf(from), 1.0), noise(monoOf(from), 1.0));
    // In bytes, and a whole number of frames for these rates: 44100 Hz stereo at 16 bits gives
    // 17640 bytes, which is 4410 frames.
    const qsizetype tap = stream.size() / 10;
    const double perTap = GetParam().toRate / 10;
    qsizetype total = 0;
    std::vector<qsizetype> sizes;
    for (int at = 0; at < 10; ++at) {
        // Output frames are one 16-bit sample, hence the division by 2.
        const qsizetype frames = converter->run(stream.mid(at * tap, tap)).size() / 2;
        sizes.push_back(frames);
        total += frames;
    }
    EXPECT_LE(sizes.front(), qsizetype(perTap));
    // The 24 frames of lookahead plus one for rounding: at 24000 Hz the first buffer gives between
    // 2375 and 2400 frames.
    EXPECT_GE(sizes.front(), qsizetype(perTap) - 25);
    // Later buffers must come out full, because each one releases what the one before held back.
    for (size_t at = 1; at < sizes.size(); ++at)
        EXPECT_NEAR(double(sizes[at]), perTap, 2.0) << "buffer " << at;
    EXPECT_NEAR(double(total), GetParam().toRate, 25.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, LeftAndRightDiffer,
    testing::Values(StereoCase {"float48kTo24k", format(48000, 2, QAudioFormat::Float), 24000},
        StereoCase {"int16At44k1To24k", format(44100, 2, QAudioFormat::Int16), 24000},
        StereoCase {"int32At48kTo16k", format(48000, 2, QAudioFormat::Int32), 16000}),
    [](const auto &row) { return std::string(row.param.name); });

struct AliasCase
{
    const char *name;
    QAudioFormat from;
    double toRate;
    // For example, 18 kHz sampled at 24 kHz would turn up at 24 - 18 = 6 kHz.
    double hertz; // above the new Nyquist frequency: folded back, it would land in speech
};
class RateDrop : public testing::TestWithParam<AliasCase>
{
};

// Interpolating without a filter would fold these tones back at nearly their full loudness.
TEST_P(RateDrop, FiltersWhatWouldAlias)
{
    const QList<qint16> out = samplesOf(
        converted(GetParam().from, GetParam().toRate, {tone(GetParam().from, 0.5, GetParam().hertz)}));
    // Without this check an empty output would have a level of 0 and pass as perfectly filtered.
    ASSERT_GT(out.size(), 100);
    // Past the filter's start from silence.
    EXPECT_LT(rmsOf(out, 100), 16384 / std::sqrt(2.0) / 1000); // 60 dB down
}

INSTANTIATE_TEST_SUITE_P(Rows, RateDrop,
    testing::Values(AliasCase {"tone18kAt48kTo24k", format(48000, 1, QAudioFormat::Float), 24000, 18000},
        AliasCase {"tone14kAt44k1To24k", format(44100, 2, QAudioFormat::Int16), 24000, 14000},
        AliasCase {"tone10kAt48kTo16k", format(48000, 1, QAudioFormat::Int16), 16000, 10000}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RateDropLevel, SettlesOnTheLevelOfChannel0)
{
    // Channel 0 is a steady 0.5, so 16384 is exact. An average with the right channel's -0.9 would
    // settle at -0.2 instead, far off and of the other sign.
    const QAudioFormat from = format(48000, 2, QAudioFormat::Float);
    std::vector<float> frames;
    for (int at = 0; at < 4800; ++at) {
        frames.push_back(0.5F);
        frames.push_back(-0.9F);
    }
    const QList<qint16> out = samplesOf(converted(from, 24000, {raw(frames)}));
    // 4800 frames at half the rate make 2400, less the 24 held back.
    ASSERT_GT(out.size(), 2300);
    // The first frames still mix in the silence before the stream, so the level is compared once
    // the filter has nothing but real input in its window. The fatal check stops at the first
    // wrong frame.
    for (qsizetype at = 50; at < out.size(); ++at)
        ASSERT_EQ(out[at], 16384) << "frame " << at;
}

struct UnusableCase
{
    const char *name;
    QAudioFormat from;
    double toRate;
};
class NoConverter : public testing::TestWithParam<UnusableCase>
{
};

TEST_P(NoConverter, IsMadeForAnUnusableFormat)
{
    EXPECT_FALSE(Resample::converter(GetParam().from, GetParam().toRate));
}

// Zero as a source or target rate would end in a division by zero or no output at all. NaN needs
// its own row: its comparisons are false, so a check written as toRate <= 0 would let it through.
INSTANTIATE_TEST_SUITE_P(Rows, NoConverter,
    testing::Values(UnusableCase {"zeroHertz", format(0, 1, QAudioFormat::Int16), 24000},
        UnusableCase {"noChannels", format(48000, 0, QAudioFormat::Int16), 24000},
        UnusableCase {"unknownSamples", format(48000, 1, QAudioFormat::Unknown), 24000},
        UnusableCase {"zeroTarget", format(48000, 1, QAudioFormat::Int16), 0},
        UnusableCase {"notANumberTarget", format(48000, 1, QAudioFormat::Int16),
            std::numeric_limits<double>::quiet_NaN()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ConversionEdges, EmptyOrPartialInputGivesNothing)
{
    std::optional<Resample> converter = Resample::converter(format(48000, 2, QAudioFormat::Int16), 24000);
    ASSERT_TRUE(converter);
    EXPECT_TRUE(converter->run(QByteArray()).isEmpty());
    // A stereo 16-bit frame takes 4 bytes, so these 3 wait for more input.
    EXPECT_TRUE(converter->run(QByteArray(3, 'x')).isEmpty()); // less than a frame
    // Equal rates need no resampling, and empty input must give nothing there too.
    std::optional<Resample> same = Resample::converter(format(24000, 1, QAudioFormat::Int16), 24000);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->run(QByteArray()).isEmpty());
}

// A ten-second buffer is converted whole, and what is kept between buffers stays small.
TEST(ConversionEdges, TenSecondsInOneBuffer)
{
    const QAudioFormat from = format(48000, 2, QAudioFormat::Float);
    std::optional<Resample> converter = Resample::converter(from, 24000);
    ASSERT_TRUE(converter);
    const qsizetype frames = converter->run(tone(from, 10.0)).size() / 2;
    // 480000 input frames give 240000 less the lookahead of 24, so the margin of 25 leaves one
    // frame for rounding.
    EXPECT_NEAR(double(frames), 240000.0, 25.0);
    // The same converter goes on with the next buffer: the lookahead is missing once, at the start
    // of the stream, so 0.1 s now gives its full 2400 frames.
    EXPECT_NEAR(double(converter->run(tone(from, 0.1)).size() / 2), 2400.0, 1.0);
}

} // namespace
