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
#include "platform/pcm_samples.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

using namespace pcmtest;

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
using rows::PrintTo; // a failing row prints as its name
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
        LevelCase {"halfScalePeak", {100, 16384, -16000}, 16384.0F / 32767.0F}),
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
    EXPECT_FLOAT_EQ(capture.level(), 16384.0F / 32767.0F);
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
    // The audio thread is joined on every path: a handler that never started is let go too.
    const bool entered = QTest::qWaitFor([&] { return inside.load(); }, 5000);
    stopping = true;
    capture.stop();
    audio.join();
    ASSERT_TRUE(entered);
    EXPECT_TRUE(done);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return interrupted.count() == 1; }, 5000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return interrupted.count() == 1; }, 5000));
}

struct InputCase
{
    const char *name;
    QAudioFormat input;
};
class UnusableInput : public FakeMicrophone, public testing::WithParamInterface<InputCase>
{
};

TEST_P(UnusableInput, IsNoInput)
{
    m_fake.format = GetParam().input;
    Capture capture(24000);
    try {
        capture.start([](QByteArray) {});
        ADD_FAILURE() << "the start went through";
    } catch (const Capture::Trouble &trouble) {
        EXPECT_EQ(trouble.kind, Capture::Trouble::Kind::NoInput);
    }
    EXPECT_FALSE(capture.running());
    EXPECT_EQ(m_fake.running(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnusableInput,
    testing::Values(InputCase {"zeroHertz", format(0, 2, QAudioFormat::Float)},
        InputCase {"noChannels", format(48000, 0, QAudioFormat::Float)}),
    [](const auto &row) { return std::string(row.param.name); });

// A stereo device whose channels differ: the chunks hold the left one alone, never a mix.
TEST_F(FakeMicrophone, StereoInputGivesChannel0)
{
    const QAudioFormat stereo = format(48000, 2, QAudioFormat::Int16);
    m_fake.format = stereo;
    Capture capture(24000);
    QByteArray heard;
    capture.start([&](QByteArray chunk) { heard += chunk; });
    EXPECT_EQ(capture.inputFormat(), stereo);
    std::vector<qint16> frames;
    for (int at = 0; at < 4800; ++at) {
        frames.push_back(8192); // a quarter of full scale on the left
        frames.push_back(at % 2 ? 32767 : -32768); // the loudest noise on the right
    }
    m_fake.feed(raw(frames));
    m_fake.feed(raw(frames)); // past the filter's ringing at the start from silence
    const QList<qint16> samples = samplesOf(heard);
    ASSERT_GT(samples.size(), 4700);
    for (qsizetype at = 50; at < samples.size(); ++at)
        ASSERT_EQ(samples[at], 8192) << "frame " << at;
    EXPECT_FLOAT_EQ(capture.level(), 8192.0F / 32767.0F);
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

namespace capture_permission_test {

// A fake's refusal to start stands for a refused permission; no input is no refusal.
TEST(CapturePermission, AFakesRefusalIsARefusedPermission)
{
    Capture::Fake fake;
    Capture::setFakeForTesting(&fake);
    EXPECT_TRUE(Capture::permitted());
    fake.failure
        = std::make_unique<Capture::Trouble>(Capture::Trouble::Kind::NoInput, QStringLiteral("none"));
    EXPECT_TRUE(Capture::permitted());
    fake.failure = std::make_unique<Capture::Trouble>(Capture::Trouble::Kind::Failed, QStringLiteral("no"));
    EXPECT_FALSE(Capture::permitted());
    Capture::setFakeForTesting(nullptr);
}

} // namespace capture_permission_test
