#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "platform/clip_player.h"
#include "standin/sample_files.h"
#include "standin/chat/voice_play_routes.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace clip_player_test {

namespace {

// The backend is chosen once per process, by its first media object.
[[maybe_unused]] const bool backendChosen = [] {
    ClipPlayer::chooseBackend();
    return true;
}();

void putLittle(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A real WAV whose header then says what the row wants.
QByteArray wav(double seconds, std::optional<quint32> dataSize = {}, std::optional<quint32> byteRate = {})
{
    QByteArray bytes = standin::voiceWav(seconds);
    if (dataSize)
        putLittle(bytes, 40, *dataSize);
    if (byteRate)
        putLittle(bytes, 28, *byteRate);
    return bytes;
}

struct DurationCase
{
    const char *name;
    QByteArray bytes;
    std::optional<double> seconds;
};

class ClipPlayerDuration : public testing::TestWithParam<DurationCase>
{
};

TEST_P(ClipPlayerDuration, FakeReadsTheLengthTheBytesGive)
{
    const auto seconds = ClipPlayer::Fake::readDuration(GetParam().bytes);
    ASSERT_EQ(seconds.has_value(), GetParam().seconds.has_value());
    if (seconds) {
        EXPECT_NEAR(*seconds, *GetParam().seconds, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(ClipPlayer, ClipPlayerDuration,
    testing::Values(DurationCase {"wav", wav(1.5), 1.5},
        // The header is believed: the player shows what it claims until the bytes run out.
        DurationCase {"wavClaimingMore", wav(1, 32000 * 10), 10.0},
        DurationCase {"wavClaimingForever", wav(1, 0xFFFFFFFFu), 24 * 3600.0},
        DurationCase {"wavWithoutRate", wav(1, std::nullopt, 0u), std::nullopt},
        DurationCase {"wavWithoutSamples", wav(0), std::nullopt},
        DurationCase {"wavCutInTheHeader", wav(1).left(30), std::nullopt},
        DurationCase {"oggOpus", standin::voiceOgg(), 1.6},
        DurationCase {"oggCutShort", standin::voiceOgg().left(60), std::nullopt},
        DurationCase {"noise", QByteArray(5000, 'x'), std::nullopt},
        DurationCase {"empty", {}, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

class ClipPlayerFake : public testing::Test
{
protected:
    void SetUp() override { ClipPlayer::setFakeForTesting(&m_fake); }
    void TearDown() override { ClipPlayer::setFakeForTesting(nullptr); }

    ClipPlayer::Fake m_fake;
};

TEST_F(ClipPlayerFake, PlaysAtItsRateAndReportsTheEndOnce)
{
    ClipPlayer clip;
    ASSERT_TRUE(run(clip.load(wav(4))));
    EXPECT_DOUBLE_EQ(clip.duration(), 4);
    QSignalSpy started(&clip, &ClipPlayer::started);
    QSignalSpy finished(&clip, &ClipPlayer::finished);
    clip.setRate(2);
    ASSERT_TRUE(clip.play());
    EXPECT_EQ(started.count(), 1);
    m_fake.advance(1);
    EXPECT_DOUBLE_EQ(clip.position(), 2);
    clip.pause();
    m_fake.advance(5); // a paused clip does not move
    EXPECT_DOUBLE_EQ(clip.position(), 2);
    ASSERT_TRUE(clip.play());
    m_fake.advance(5);
    EXPECT_FALSE(clip.playing());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    m_fake.advance(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(ClipPlayerFake, BytesThatDoNotDecodeDoNotLoadOrPlay)
{
    ClipPlayer clip;
    EXPECT_FALSE(run(clip.load(QByteArray(64, '\0'))));
    EXPECT_FALSE(clip.play());
}

TEST_F(ClipPlayerFake, ALaterLoadOvertakesAnEarlierOne)
{
    ClipPlayer clip;
    auto first = std::make_shared<std::optional<bool>>();
    QCoro::connect(clip.load(wav(1)), &clip, [first](bool loaded) { *first = loaded; });
    EXPECT_TRUE(run(clip.load(wav(3))));
    ASSERT_TRUE(waitUntil([&] { return first->has_value(); }));
    EXPECT_FALSE(first->value());
    EXPECT_DOUBLE_EQ(clip.duration(), 3);
}

// Pins a load that never ended when its player went away, leaving its caller waiting for good.
TEST_F(ClipPlayerFake, APlayerGoneDuringALoadAnswersFalse)
{
    auto clip = std::make_unique<ClipPlayer>();
    auto loaded = std::make_shared<std::optional<bool>>();
    auto task = [](ClipPlayer *player, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        *out = co_await player->load(wav(1));
    };
    task(clip.get(), loaded);
    clip.reset();
    ASSERT_TRUE(waitUntil([&] { return loaded->has_value(); }));
    EXPECT_FALSE(loaded->value());
}

TEST_F(ClipPlayerFake, AnInterruptionReachesEveryClip)
{
    ClipPlayer one;
    ClipPlayer two;
    QSignalSpy first(&one, &ClipPlayer::interrupted);
    QSignalSpy second(&two, &ClipPlayer::interrupted);
    m_fake.interrupt();
    ASSERT_TRUE(waitUntil([&] { return first.count() == 1 && second.count() == 1; }));
}

// The desktop's own backend, when this machine has it: clips decode from memory without a sound
// device, and playing without one is refused rather than started. One player at a time: this
// backend release has been seen to crash tearing down a player while two others were alive.
TEST(ClipPlayerBackend, DecodesWavAndOggFromMemory)
{
    {
        ClipPlayer clip;
        const bool loaded = run(clip.load(standin::voiceWav(1.6)), std::chrono::milliseconds(20000));
        if (!loaded)
            GTEST_SKIP() << "no media backend here that reads a WAV from memory";
        EXPECT_NEAR(clip.duration(), 1.6, 0.05);
        if (QMediaDevices::audioOutputs().isEmpty()) {
            // Starting without a device brings the backend down; it must be refused.
            EXPECT_FALSE(clip.play());
        }
    }
    {
        ClipPlayer ogg;
        ASSERT_TRUE(run(ogg.load(standin::voiceOgg()), std::chrono::milliseconds(20000)));
        EXPECT_NEAR(ogg.duration(), 1.6, 0.1);
    }
    {
        ClipPlayer noise;
        EXPECT_FALSE(run(noise.load(QByteArray(5000, 'x')), std::chrono::milliseconds(20000)));
    }
}

// A gallery's silent video from a file: it plays without a sound device, its pictures come out,
// and they are opaque (a fourth byte read as alpha once made every picture clear).
TEST(ClipPlayerBackend, PlaysASilentVideoFromAFileIntoPictures)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"clip.avi"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(standin::SampleFiles::avi(48, 84, 12, 6, [](int, int, int) {
        return standin::SampleFiles::Rgb {200, 40, 90};
    }));
    file.close();
    ClipPlayer clip;
    QImage picture;
    QObject::connect(&clip, &ClipPlayer::frame, [&](const QImage &frame) { picture = frame; });
    clip.setVideoOutput(true);
    if (!run(clip.loadFile(path), std::chrono::milliseconds(20000)))
        GTEST_SKIP() << "no media backend here that reads this video";
    EXPECT_NEAR(clip.duration(), 2.0, 0.05);
    ASSERT_TRUE(clip.play());
    ASSERT_TRUE(waitUntil([&] { return !picture.isNull(); }, 2 * patientMs));
    EXPECT_EQ(picture.size(), QSize(48, 84));
    const QColor middle = picture.pixelColor(24, 42);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 40, 8);
    EXPECT_NEAR(middle.blue(), 90, 8);
}

} // namespace

} // namespace clip_player_test
