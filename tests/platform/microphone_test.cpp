#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/microphone.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

QAudioFormat format(int rate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat result;
    result.setSampleRate(rate);
    result.setChannelCount(channels);
    result.setSampleFormat(sampleFormat);
    return result;
}

// Samples as the device gives them: the machine's own byte order.
template <typename T> QByteArray raw(const std::vector<T> &samples)
{
    return QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(T)));
}

// What a capture hands out: little-endian 16-bit samples.
QList<qint16> samplesOf(const QByteArray &pcm)
{
    QList<qint16> samples;
    for (qsizetype at = 0; at + 1 < pcm.size(); at += 2)
        samples.append(qFromLittleEndian<qint16>(pcm.constData() + at));
    return samples;
}

QByteArray pcm(const QList<qint16> &samples)
{
    QByteArray bytes(samples.size() * 2, Qt::Uninitialized);
    for (qsizetype at = 0; at < samples.size(); ++at)
        qToLittleEndian(samples[at], bytes.data() + at * 2);
    return bytes;
}

// A 1 kHz tone at half of full scale, in the given format (every channel the same).
QByteArray tone(const QAudioFormat &of, double seconds)
{
    const int frames = int(of.sampleRate() * seconds);
    std::vector<double> values;
    for (int frame = 0; frame < frames; ++frame) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * frame / of.sampleRate());
        for (int channel = 0; channel < of.channelCount(); ++channel)
            values.push_back(value);
    }
    switch (of.sampleFormat()) {
    case QAudioFormat::Float:
        return raw(std::vector<float>(values.begin(), values.end()));
    case QAudioFormat::Int32: {
        std::vector<qint32> samples;
        for (const double value : values)
            samples.push_back(qint32(std::lround(value * 2147483647.0)));
        return raw(samples);
    }
    default: {
        std::vector<qint16> samples;
        for (const double value : values)
            samples.push_back(qint16(std::lround(value * 32767.0)));
        return raw(samples);
    }
    }
}

// Noise, the same every run, so a cut that changes the output shows.
QByteArray noise(const QAudioFormat &of, double seconds)
{
    const int count = int(of.sampleRate() * seconds) * of.channelCount();
    quint32 state = 12345;
    std::vector<double> values;
    for (int at = 0; at < count; ++at) {
        state = state * 1664525U + 1013904223U;
        values.push_back(double(state >> 8) / double(1 << 24) * 2.0 - 1.0);
    }
    switch (of.sampleFormat()) {
    case QAudioFormat::Float:
        return raw(std::vector<float>(values.begin(), values.end()));
    case QAudioFormat::Int32: {
        std::vector<qint32> samples;
        for (const double value : values)
            samples.push_back(qint32(value * 2147483647.0));
        return raw(samples);
    }
    default: {
        std::vector<qint16> samples;
        for (const double value : values)
            samples.push_back(qint16(value * 32767.0));
        return raw(samples);
    }
    }
}

struct ConversionCase
{
    const char *name;
    QAudioFormat from;
    double toRate;
    QByteArray input;
    QList<qint16> expected;
};
void PrintTo(const ConversionCase &row, std::ostream *out)
{
    *out << row.name;
}
class Conversion : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(Conversion, GivesMono16BitAtTheRateAsked)
{
    EXPECT_EQ(
        samplesOf(convertPcm(GetParam().from, GetParam().toRate, {GetParam().input})), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Conversion,
    testing::Values(
        // Every second frame is dropped exactly where it falls, so the odd frames leave no trace.
        ConversionCase {"stereoFloat48kTo24kHalvedAndAveraged", format(48000, 2, QAudioFormat::Float), 24000,
            raw(std::vector<float> {0.5F, 0.25F, 0.9F, 0.9F, -0.5F, -0.25F, 0.1F, 0.1F, 1.0F, 0.0F, 0.3F,
                0.3F, 0.25F, -0.75F, 0.0F, 0.0F}),
            {12288, -12288, 16384, -8192}},
        ConversionCase {"mono16kUnchanged", format(16000, 1, QAudioFormat::Int16), 16000,
            raw(std::vector<qint16> {0, 1, -1, 32767, -32768, 1234, -4321}),
            {0, 1, -1, 32767, -32768, 1234, -4321}},
        ConversionCase {"sixChannelsAveraged", format(16000, 6, QAudioFormat::Int16), 16000,
            raw(std::vector<qint16> {600, 0, 0, 0, 0, 0, -60, -60, -60, -60, -60, -60}), {100, -60}},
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

TEST(ConversionLength, RateChangeKeepsTheDurationWithinAFrame)
{
    const QAudioFormat from = format(44100, 1, QAudioFormat::Int32);
    for (const int frames : {44100, 16317, 441, 1}) {
        SCOPED_TRACE(frames);
        const QByteArray input = raw(std::vector<qint32>(size_t(frames), 1 << 20));
        const double expected = frames * 16000.0 / 44100.0;
        EXPECT_NEAR(double(samplesOf(convertPcm(from, 16000, {input})).size()), expected, 1.0);
    }
}

struct ToneCase
{
    const char *name;
    QAudioFormat from;
    double toRate;
};
void PrintTo(const ToneCase &row, std::ostream *out)
{
    *out << row.name;
}
class ToneAfterResampling : public testing::TestWithParam<ToneCase>
{
};

TEST_P(ToneAfterResampling, KeepsItsLoudness)
{
    const QList<qint16> out
        = samplesOf(convertPcm(GetParam().from, GetParam().toRate, {tone(GetParam().from, 0.5)}));
    ASSERT_FALSE(out.isEmpty());
    int peak = 0;
    double energy = 0;
    for (const qint16 sample : out) {
        peak = std::max(peak, std::abs(int(sample)));
        energy += double(sample) * sample;
    }
    const double rms = std::sqrt(energy / double(out.size()));
    EXPECT_NEAR(peak / 16384.0, 1.0, 0.03);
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
    const int sizes[] = {1, 3, 7, 250, 333, 4097, 2};
    for (qsizetype at = 0, turn = 0; at < input.size(); ++turn) {
        const qsizetype size = sizes[turn % std::size(sizes)];
        pieces.append(input.mid(at, size));
        at += size;
    }
    const QByteArray whole = convertPcm(GetParam().from, GetParam().toRate, {input});
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_TRUE(convertPcm(GetParam().from, GetParam().toRate, pieces) == whole);
}

INSTANTIATE_TEST_SUITE_P(Rows, CutAnywhere,
    testing::Values(ToneCase {"floatStereo48kTo24k", format(48000, 2, QAudioFormat::Float), 24000},
        ToneCase {"int16Mono44k1To16k", format(44100, 1, QAudioFormat::Int16), 16000},
        ToneCase {"int32Stereo16kTo24k", format(16000, 2, QAudioFormat::Int32), 24000},
        ToneCase {"int16Mono16kTo16k", format(16000, 1, QAudioFormat::Int16), 16000}),
    [](const auto &row) { return std::string(row.param.name); });

class FakeMicrophone : public testing::Test
{
protected:
    void SetUp() override { Capture::setFakeForTesting(&m_fake); }
    void TearDown() override { Capture::setFakeForTesting(nullptr); }

    Capture::Fake m_fake;
};

struct LevelCase
{
    const char *name;
    QList<qint16> samples;
    float level;
};
void PrintTo(const LevelCase &row, std::ostream *out)
{
    *out << row.name;
}
class ChunkLevel : public FakeMicrophone, public testing::WithParamInterface<LevelCase>
{
};

TEST_P(ChunkLevel, IsThePeakOfTheChunkBeforeTheHandlerSeesIt)
{
    Capture capture(24000);
    std::optional<float> levelSeen;
    QByteArray handed;
    capture.start([&](QByteArray chunk) {
        levelSeen = capture.level();
        handed = chunk;
    });
    const double startedAt = capture.heardAt();
    m_fake.feed(pcm({20000})); // a loud chunk first: the level is the last chunk's, not the loudest
    m_fake.feed(pcm(GetParam().samples));
    ASSERT_TRUE(levelSeen);
    EXPECT_FLOAT_EQ(*levelSeen, GetParam().level);
    EXPECT_EQ(handed, pcm(GetParam().samples));
    EXPECT_GE(capture.heardAt(), startedAt);
    EXPECT_GT(startedAt, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChunkLevel,
    testing::Values(LevelCase {"silence", {0, 0, 0, 0}, 0.0F},
        LevelCase {"fullScalePeak", {0, -32768, 5, 31000}, 1.0F},
        LevelCase {"halfScalePeak", {100, 16384, -16000}, 0.5F}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FakeMicrophone, FailedStartLeavesNothingRunning)
{
    m_fake.failure = std::make_unique<Capture::Trouble>(Capture::Trouble::Kind::NoInput, u"no input"_s);
    Capture capture(24000);
    int chunks = 0;
    try {
        capture.start([&](QByteArray) { ++chunks; });
        ADD_FAILURE() << "the start went through";
    } catch (const Capture::Trouble &trouble) {
        EXPECT_EQ(trouble.kind, Capture::Trouble::Kind::NoInput);
    }
    EXPECT_FALSE(capture.running());
    EXPECT_EQ(m_fake.running(), 0);
    m_fake.feed(pcm({1, 2}));
    EXPECT_EQ(chunks, 0);

    m_fake.failure.reset();
    capture.start([&](QByteArray) { ++chunks; });
    EXPECT_TRUE(capture.running());
    m_fake.feed(pcm({1, 2}));
    EXPECT_EQ(chunks, 1);
}

TEST_F(FakeMicrophone, NothingReachesTheHandlerAfterStop)
{
    auto capture = std::make_unique<Capture>(24000);
    int chunks = 0;
    capture->start([&](QByteArray) { ++chunks; });
    // A second start while running keeps the first handler.
    capture->start([&](QByteArray) { chunks += 100; });
    m_fake.feed(pcm({16384}));
    EXPECT_EQ(chunks, 1);
    capture->stop();
    EXPECT_FALSE(capture->running());
    EXPECT_EQ(capture->level(), 0.0F);
    EXPECT_EQ(m_fake.running(), 0);
    m_fake.feed(pcm({16384}));
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(capture->level(), 0.0F);

    // A capture that goes away while running stops as it goes.
    capture->start([&](QByteArray) { ++chunks; });
    capture.reset();
    EXPECT_EQ(m_fake.running(), 0);
    m_fake.feed(pcm({16384}));
    EXPECT_EQ(chunks, 1);
}

TEST_F(FakeMicrophone, RunningCaptureKeepsItsFakeWhenItIsRemoved)
{
    Capture capture(24000);
    int chunks = 0;
    capture.start([&](QByteArray) { ++chunks; });
    Capture::setFakeForTesting(nullptr);
    m_fake.feed(pcm({1}));
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(m_fake.running(), 1);
}

TEST_F(FakeMicrophone, ChunksFedFromAnotherThreadRunThere)
{
    Capture capture(24000);
    std::mutex lock;
    std::vector<std::thread::id> threads;
    capture.start([&](QByteArray) {
        std::lock_guard hold(lock);
        threads.push_back(std::this_thread::get_id());
    });
    std::thread::id feeder;
    std::thread audio([&] {
        feeder = std::this_thread::get_id();
        for (int chunk = 0; chunk < 50; ++chunk)
            m_fake.feed(pcm({16384, -8192}));
    });
    audio.join();
    ASSERT_EQ(threads.size(), 50U);
    EXPECT_EQ(threads.front(), feeder);
    EXPECT_FLOAT_EQ(capture.level(), 0.5F);
}

// stop() must not return while the handler still works on a chunk from the audio thread.
TEST_F(FakeMicrophone, StopWaitsForAChunkBeingHandedOver)
{
    Capture capture(24000);
    std::atomic<bool> inside = false;
    std::atomic<bool> stopping = false;
    std::atomic<bool> done = false;
    capture.start([&](QByteArray) {
        inside = true;
        while (!stopping)
            std::this_thread::yield();
        // Gives a stop() that does not wait the time to return first.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = true;
    });
    std::thread audio([&] { m_fake.feed(pcm({1})); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load(); }, 2000));
    stopping = true;
    capture.stop();
    EXPECT_TRUE(done);
    audio.join();
}

TEST_F(FakeMicrophone, LostInputIsToldOnTheCapturesThread)
{
    Capture capture(24000);
    capture.start([](QByteArray) {});
    QThread *heardOn = nullptr;
    QObject::connect(&capture, &Capture::interrupted, &capture, [&] { heardOn = QThread::currentThread(); });
    QSignalSpy interrupted(&capture, &Capture::interrupted);
    std::thread audio([&] { m_fake.interrupt(); });
    audio.join();
    EXPECT_EQ(interrupted.count(), 0); // queued, not told from the audio thread
    ASSERT_TRUE(QTest::qWaitFor([&] { return interrupted.count() == 1; }, 2000));
    EXPECT_EQ(heardOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(capture.running()); // until its owner stops it
}

// A loss told just before stop() must not reach the owner after it: it has dropped the capture.
TEST_F(FakeMicrophone, LossOfAnEarlierRunIsNotToldAfterStop)
{
    Capture capture(24000);
    QSignalSpy interrupted(&capture, &Capture::interrupted);
    capture.start([](QByteArray) {});
    m_fake.interrupt();
    capture.stop();
    capture.start([](QByteArray) {}); // a new run, not the one that lost its input
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(interrupted.count(), 0);
    m_fake.interrupt();
    ASSERT_TRUE(QTest::qWaitFor([&] { return interrupted.count() == 1; }, 2000));
}

TEST(RealMicrophone, HandsOutTenthsOfASecond)
{
    if (QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this machine has no audio input";
    Capture capture(24000);
    std::mutex lock;
    QList<qsizetype> sizes;
    try {
        capture.start([&](QByteArray chunk) {
            std::lock_guard hold(lock);
            sizes.append(chunk.size());
        });
    } catch (const Capture::Trouble &trouble) {
        GTEST_SKIP() << "the input did not start: " << trouble.what();
    }
    EXPECT_TRUE(capture.running());
    const bool heard = QTest::qWaitFor(
        [&] {
            std::lock_guard hold(lock);
            return sizes.size() >= 2;
        },
        2000);
    capture.stop();
    ASSERT_TRUE(heard);
    std::lock_guard hold(lock);
    EXPECT_EQ(sizes.front(), 4800); // 2,400 frames of two bytes
}

} // namespace
