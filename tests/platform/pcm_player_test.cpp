/*
 * Checks when a PcmPlayer reports its buffers done, using a fake speaker whose playing time the
 * tests move by hand with advance. Buffers go in through schedule with a callback, and counting or
 * ordering those callbacks shows what the player told and when. The fixture installs the fake
 * before a player exists and removes it afterwards; the last test uses no fixture and plays
 * through a real output if the machine has one. Each buffer is 2400 frames at 24000 Hz, so 100 ms.
 */
#include <gtest/gtest.h>

#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/pcm_player.h"
#include "support/printers.h"

namespace {

class FakeSpeaker : public testing::Test
{
protected:
    void SetUp() override { PcmPlayer::setFakeForTesting(&m_fake); }
    // The players are locals of the test bodies, so they are gone by now and none outlives the
    // fake it was given.
    void TearDown() override { PcmPlayer::setFakeForTesting(nullptr); }

    PcmPlayer::Fake m_fake;
};

std::vector<float> silence(int frames)
{
    return std::vector<float>(size_t(frames), 0.0F);
}

struct AdvanceCase
{
    const char *name;
    std::vector<double> steps; // seconds played, one advance each
    int done; // of three 100 ms buffers
};
using rows::PrintTo; // a failing row prints as its name
class PlayedBack : public FakeSpeaker, public testing::WithParamInterface<AdvanceCase>
{
};

TEST_P(PlayedBack, TellsEachBufferDoneOnceItsEndIsPassed)
{
    // Before the player: stopping it as it goes tells what is still pending.
    std::vector<int> order;
    PcmPlayer player(24000);
    player.start();
    // The callback copies at, since the loop variable is gone by the time a buffer ends.
    for (int at = 0; at < 3; ++at)
        player.schedule(silence(2400), [&order, at] { order.push_back(at); });
    for (const double step : GetParam().steps)
        m_fake.advance(step);
    ASSERT_EQ(int(order.size()), GetParam().done);
    for (int at = 0; at < GetParam().done; ++at)
        EXPECT_EQ(order[size_t(at)], at);
    EXPECT_EQ(m_fake.pending(), 3 - GetParam().done);
}

// The buffers end at 0.1, 0.2 and 0.3 s: 0.099 finishes none, four steps of 0.05 add up to 0.2 and
// finish two, and 1.0 finishes all three.
INSTANTIATE_TEST_SUITE_P(Rows, PlayedBack,
    testing::Values(AdvanceCase {"nothingYet", {0.099}, 0}, AdvanceCase {"firstEnd", {0.1}, 1},
        AdvanceCase {"inSmallSteps", {0.05, 0.05, 0.05, 0.05}, 2}, AdvanceCase {"allAtOnce", {1.0}, 3},
        AdvanceCase {"idleTimeIsNotBanked", {1.0, 0.0}, 3}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FakeSpeaker, FlushAndStopTellEveryBufferDone)
{
    PcmPlayer player(24000);
    player.start();
    int done = 0;
    player.schedule(silence(2400), [&] { ++done; });
    player.schedule(silence(2400), [&] { ++done; });
    player.flush();
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(player.running());
    player.schedule(silence(2400), [&] { ++done; });
    // Half of the third buffer has played, so stop must also report a buffer that is under way.
    m_fake.advance(0.05);
    player.stop();
    EXPECT_EQ(done, 3);
    EXPECT_FALSE(player.running());
    EXPECT_EQ(m_fake.running(), 0);
    // Dropped untold when not running: a caller may hold a lock its Done takes.
    player.schedule(silence(2400), [&] { ++done; });
    m_fake.advance(1.0);
    EXPECT_EQ(done, 3);
    // Four buffers were offered in all, but the one after stop never reached the speaker.
    EXPECT_EQ(m_fake.scheduled.size(), 3U);
}

TEST_F(FakeSpeaker, RefusesToStartWithoutAnOutputDevice)
{
    m_fake.noOutput = true;
    PcmPlayer player(24000);
    EXPECT_THROW(player.start(), PcmPlayer::Trouble);
    EXPECT_FALSE(player.running());
    EXPECT_EQ(m_fake.running(), 0);
}

TEST_F(FakeSpeaker, LostOutputIsToldFromTheEventLoop)
{
    PcmPlayer player(24000);
    player.start();
    QSignalSpy interrupted(&player, &PcmPlayer::interrupted);
    m_fake.interrupt();
    // Still zero right after the loss: the signal comes once the event loop runs, not from inside
    // interrupt.
    EXPECT_EQ(interrupted.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return interrupted.count() == 1; }, 5000));
    EXPECT_TRUE(player.running());
}

TEST(RealSpeaker, PlaysABufferBack)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this machine has no audio output";
    PcmPlayer player(24000);
    try {
        player.start();
    } catch (const PcmPlayer::Trouble &trouble) {
        GTEST_SKIP() << "the output did not start: " << trouble.what();
    }
    std::vector<float> quiet;
    // 440 Hz makes 44 whole cycles in 2400 frames, so the second buffer continues the wave without
    // a jump.
    for (int at = 0; at < 2400; ++at)
        quiet.push_back(0.01F * float(std::sin(2 * std::numbers::pi * 440 * at / 24000)));
    std::atomic<int> done = 0;
    player.schedule(quiet, [&] { ++done; });
    player.schedule(quiet, [&] { ++done; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load() == 2; }, 5000));
    player.stop();
    EXPECT_EQ(done.load(), 2);
}

} // namespace
