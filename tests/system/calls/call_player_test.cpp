#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"
#include "standin/system/calls_routes.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "system/calls/call_player.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace call_player_test {

namespace {

// Requests are counted by whole path, so this has to name the same id the tests pass to toggle().
const QString audioPath = u"webapi/calls/rec-101/audio"_s;

class CallPlayerTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the signed-in session outlasts the
        // player.
        SignedInTest::SetUp();
        AudioSession::shared().resetForTesting();
        ClipPlayer::setFakeForTesting(&fake);
    }
    void TearDown() override
    {
        // The player is destroyed while the fake is still installed, so it never outlives the clip
        // player it was made with.
        player.reset();
        ClipPlayer::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        SignedInTest::TearDown();
    }
    // Called by the tests rather than by SetUp, so a test can first set a delay, a refusal or an
    // empty cookie. A second call destroys the earlier player, and references to it dangle.
    CallPlayer &make()
    {
        player = std::make_unique<CallPlayer>();
        return *player;
    }
    // Waits for both flags, so a true result means the download is over and the clip has started.
    // It dereferences the player, so make() has to come first.
    bool playingSoon()
    {
        return waitUntil([&] { return player->playing() && !player->loading(); });
    }

    // Declared before the player: members are destroyed in reverse order, so the fake is still
    // there when the player goes.
    ClipPlayer::Fake fake;
    std::unique_ptr<CallPlayer> player;
};

TEST_F(CallPlayerTest, FirstPressDownloadsAndPlaysLaterPressesPauseAndResume)
{
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    // At once: loading, nothing failed.
    EXPECT_TRUE(p.loading());
    EXPECT_FALSE(p.failed());
    EXPECT_FALSE(p.playing());
    ASSERT_TRUE(playingSoon());
    EXPECT_EQ(standin().count(audioPath), 1);
    // More than 0.9 seconds of audio leaves room for the 0.5 second advance below without reaching
    // the end.
    EXPECT_GT(p.duration(), 0.9);
    EXPECT_EQ(AudioSession::shared().configuration().category, AudioSession::Category::Playback);
    EXPECT_EQ(AudioSession::shared().configuration().mode, AudioSession::Mode::SpokenAudio);
    EXPECT_TRUE(AudioSession::shared().active());

    // Moving the fake does not change elapsed() by itself; the player takes the new position at a
    // tick, hence the wait.
    fake.advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return p.elapsed() >= 0.5; }));
    p.toggle(u"rec-101"_s);
    EXPECT_FALSE(p.playing());
    // Read after the pause and compared exactly, since resuming must neither rewind nor skip.
    const double paused = p.elapsed();
    p.toggle(u"rec-101"_s);
    EXPECT_TRUE(p.playing());
    EXPECT_EQ(p.elapsed(), paused);
    EXPECT_EQ(standin().count(audioPath), 1); // resumed without a new download
    // The player never ends the session it activated.
    p.toggle(u"rec-101"_s);
    EXPECT_TRUE(AudioSession::shared().active());
}

TEST_F(CallPlayerTest, TheEndLeavesTheBarFullAndTheNextPressStartsOver)
{
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    ASSERT_TRUE(playingSoon());
    fake.finish();
    ASSERT_TRUE(waitUntil([&] { return !p.playing(); }));
    EXPECT_EQ(p.elapsed(), p.duration());
    EXPECT_EQ(p.progress(), 1.0);
    // The ticks stopped: the bar stays full. Two pauses as long as a tick, one after the other,
    // begun after the end: a ticker going on would have asked for its next in between.
    Clock::shared().setScale(0.001);
    {
        // The watch counts sleeps of exactly tickSeconds, the test's own included: a stopped
        // ticker gives 2, one still running at least 3.
        const ClockWatch waits;
        run(Clock::shared().sleep(CallPlayer::tickSeconds));
        run(Clock::shared().sleep(CallPlayer::tickSeconds));
        EXPECT_EQ(waits.of(CallPlayer::tickSeconds), 2) << "the test's own pauses only";
    }
    EXPECT_EQ(p.progress(), 1.0);
    p.toggle(u"rec-101"_s);
    EXPECT_TRUE(p.playing());
    // The position falls from the full duration back to the start, and the count below shows the
    // kept audio was used.
    ASSERT_TRUE(waitUntil([&] { return p.elapsed() < 0.01; }));
    EXPECT_EQ(standin().count(audioPath), 1);
}

TEST_F(CallPlayerTest, PositionIsSampledEveryQuarterSecondWhilePlaying)
{
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    ASSERT_TRUE(playingSoon());
    QSignalSpy changes(&p, &CallPlayer::changed);
    // The limits sit just under the true positions, 0.29 for 0.3 and 0.49 for 0.3 + 0.2, to allow
    // for rounding.
    fake.advance(0.3);
    ASSERT_TRUE(waitUntil([&] { return p.elapsed() > 0.29; }));
    // Between ticks the position moves but nothing is published.
    const double shown = p.elapsed();
    fake.advance(0.2);
    EXPECT_EQ(p.elapsed(), shown);
    ASSERT_TRUE(waitUntil([&] { return p.elapsed() > 0.49; }));
}

struct FailureCase
{
    // Becomes the suffix of the test's name, so it must be unique in its table and hold only
    // letters, digits or underscores.
    const char *name;
    int status; // 0: the route answers
    QByteArray body;
    bool decodes;
};

class CallPlayerFailure : public CallPlayerTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(CallPlayerFailure, FailsAndThePressAfterDownloadsAgain)
{
    const FailureCase &row = GetParam();
    // The last argument limits the canned answer to one request, so the second press gets the real
    // route and can play.
    if (row.status != 0)
        standin().answer(audioPath, row.status, row.body, "application/json", 1);
    if (!row.decodes)
        fake.decode = [](const QByteArray &) { return std::optional<double>(); };
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    ASSERT_TRUE(waitUntil([&] { return !p.loading(); }));
    EXPECT_TRUE(p.failed());
    EXPECT_FALSE(p.playing());
    EXPECT_FALSE(p.holdsAudio());
    // An empty function gives decoding back to the fake; otherwise the second press would fail too
    // in the row that does not decode.
    fake.decode = {};
    p.toggle(u"rec-101"_s);
    // The press itself clears the failure, before the new download has ended.
    EXPECT_FALSE(p.failed());
    ASSERT_TRUE(playingSoon());
    EXPECT_EQ(standin().count(audioPath), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, CallPlayerFailure,
    testing::Values(FailureCase {"notFound", 404, R"({"error":"not_found"})", true},
        FailureCase {"serverError", 500, R"({"error":"boom"})", true},
        FailureCase {"notAudio", 200, "<html>not audio</html>", false}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(CallPlayerTest, AnUnknownRecordingFailsLikeAFailedDownload)
{
    CallPlayer &p = make();
    p.toggle(u"rec-none"_s);
    ASSERT_TRUE(waitUntil([&] { return !p.loading(); }));
    EXPECT_TRUE(p.failed());
}

// A server id holding "/" or ".." must not send the cookie-bearing request to another path.
TEST_F(CallPlayerTest, AnIdThatIsNotOneSegmentIsEncodedOrRefused)
{
    CallPlayer &p = make();
    p.toggle(u".."_s);
    ASSERT_TRUE(waitUntil([&] { return !p.loading(); }));
    EXPECT_TRUE(p.failed());
    EXPECT_EQ(standin().count(u"webapi/calls"_s), 0);
    EXPECT_EQ(standin().count(u"webapi/calls/../audio"_s), 0);

    // A fresh player, so its failed() cannot be left over from the press above.
    CallPlayer second;
    // A slash can be escaped as %2F, which keeps the id in one segment, so this request goes out
    // and fails as an unknown recording. Escaping cannot help a bare "..", because dots are
    // unreserved in URLs, so that id is refused with no request.
    second.toggle(u"../../me"_s);
    ASSERT_TRUE(waitUntil([&] { return !second.loading(); }));
    EXPECT_TRUE(second.failed());
    EXPECT_EQ(standin().count(u"webapi/me"_s), 0);
    EXPECT_EQ(standin().count(u"webapi/calls/..%2F..%2Fme/audio"_s), 1);
}

TEST_F(CallPlayerTest, WithoutACookieItFailsAndSendsNothing)
{
    session().cookie.clear();
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    ASSERT_TRUE(waitUntil([&] { return !p.loading(); }));
    EXPECT_TRUE(p.failed());
    EXPECT_EQ(standin().count(audioPath), 0);
}

// Left open: a press while the download runs is ignored, so one request goes out.
TEST_F(CallPlayerTest, APressDuringTheDownloadIsIgnored)
{
    // Holds the first request open while the other two presses arrive. Had either counted as a
    // pause, the clip would not be playing afterwards.
    standin().delay(audioPath, 300, 1);
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    p.toggle(u"rec-101"_s);
    p.toggle(u"rec-101"_s);
    ASSERT_TRUE(playingSoon());
    EXPECT_EQ(standin().count(audioPath), 1);
}

TEST_F(CallPlayerTest, StopSilencesAndKeepsTheAudio)
{
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    ASSERT_TRUE(playingSoon());
    EXPECT_EQ(fake.playing(), 1);
    p.stop();
    EXPECT_FALSE(p.playing());
    EXPECT_EQ(fake.playing(), 0);
    p.toggle(u"rec-101"_s);
    EXPECT_TRUE(p.playing());
    EXPECT_EQ(standin().count(audioPath), 1);
}

TEST_F(CallPlayerTest, StoppedDuringTheDownloadItStaysSilent)
{
    standin().delay(audioPath, 200, 1);
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    // Stopping cancels only the start: the download still completes and its audio is kept for a
    // later press.
    p.stop();
    ASSERT_TRUE(waitUntil([&] { return !p.loading(); }));
    EXPECT_FALSE(p.playing());
    EXPECT_EQ(fake.playing(), 0);
    EXPECT_TRUE(p.holdsAudio());
}

TEST_F(CallPlayerTest, APlatformThatRefusesToPlayLeavesItNotPlaying)
{
    fake.refusePlay = true;
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    ASSERT_TRUE(waitUntil([&] { return !p.loading(); }));
    EXPECT_FALSE(p.playing());
    // The audio arrived and decoded, so a refusal to start is not reported as a failure.
    EXPECT_FALSE(p.failed());
}

TEST_F(CallPlayerTest, AudioSessionRefusalsAreIgnored)
{
    AudioSession::shared().failForTesting(AudioSession::Call::SetCategory, u"busy"_s);
    AudioSession::shared().failForTesting(AudioSession::Call::SetActive, u"busy"_s);
    CallPlayer &p = make();
    p.toggle(u"rec-101"_s);
    ASSERT_TRUE(playingSoon());
}

} // namespace

} // namespace call_player_test
