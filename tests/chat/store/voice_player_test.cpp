#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

#include "core/clock.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_store.h"
#include "chat/store/voice_player.h"
#include "standin/chat/voice_play_routes.h"
#include "support/clock_watch.h"
#include "support/due_now.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

// Sits outside the test namespace because gtest looks for PrintTo in the namespace of the printed
// type, and VoicePlayer is a global class.
void PrintTo(VoicePlayer::Phase phase, std::ostream *out)
{
    // Indexed by the phase's integer value with no range check: the names must follow the order of
    // the enumerators, and a new phase needs a name here.
    static const char *const names[] = {"idle", "loading", "playing", "paused", "failed"};
    *out << names[int(phase)];
}

namespace voice_player_test_file {

namespace {

using Phase = VoicePlayer::Phase;

// A test that needs two messages side by side passes another seq for the second, such as 6 beside
// the default 5.
ChatMessage note(const QString &voiceFile, qint64 seq = 5)
{
    ChatMessage message;
    message.seq = seq;
    message.role = u"user"_s;
    message.voiceFile = voiceFile;
    return message;
}

// Whole seconds of real WAV audio, as the service would keep it.
QByteArray seconds(double length)
{
    return standin::voiceWav(length);
}

class VoicePlayerTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        ClipPlayer::setFakeForTesting(&m_clips);
        AudioSession::shared().resetForTesting();
        player().resetForTesting();
        // Four seconds long; the duration, seek and end checks below count on that length.
        files().setFile(u"reply.ogg"_s, seconds(4));
    }
    void TearDown() override
    {
        player().resetForTesting();
        // Destroys whatever was handed to deleteLater() now, while the fake is still installed.
        // Left to a later turn of the event loop, such objects could outlive m_clips.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClipPlayer::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        StandinTest::TearDown();
    }

    static VoicePlayer &player() { return VoicePlayer::shared(); }
    standin::VoicePlay &files() { return standin().state<standin::VoicePlay>(); }
    bool reaches(Phase phase, int ms = 2000)
    {
        return waitUntil([&] { return player().phase() == phase; }, ms);
    }
    // Starts the note and waits until it plays.
    void play(const ChatMessage &message, const ChatScope &scope = {})
    {
        // A failed ASSERT in a helper returns from the helper alone, so the calling test runs on
        // after a note that did not play.
        player().start(message, scope, [](QString) {});
        ASSERT_TRUE(reaches(Phase::Playing)) << int(player().phase());
    }

    // SetUp installs it by address, so TearDown has to take it out before the fixture is
    // destroyed.
    ClipPlayer::Fake m_clips;
};

// ---- the verdict on a failed fetch

struct VerdictCase
{
    // Becomes part of the gtest name, so it may hold only letters, digits and underscores and must
    // be unique within its table.
    const char *name;
    int status;
    QString code;
    // True ends the load with this answer; false lets the fetch be tried again.
    bool final;
};

// Needs no fixture: verdict() is static and is called here without a service or a session.
class VoicePlayerVerdict : public testing::TestWithParam<VerdictCase>
{
};

TEST_P(VoicePlayerVerdict, OnlyAGatewayStatusWithoutACodeIsTriedAgain)
{
    EXPECT_EQ(VoicePlayer::verdict(API::Failed(GetParam().status, {}, GetParam().code)), GetParam().final);
}

// Without a code, 502 to 504 and 520 to 530 are retried. 519 and 531 pin both edges of the upper
// range, and 500 shows that not every server error counts as passing. 503 and 530 come back with a
// code, which alone turns the same status final.
INSTANTIATE_TEST_SUITE_P(VoicePlayer, VoicePlayerVerdict,
    testing::Values(VerdictCase {"badGateway", 502, {}, false}, VerdictCase {"unavailable", 503, {}, false},
        VerdictCase {"gatewayTimeout", 504, {}, false}, VerdictCase {"edgeFirst", 520, {}, false},
        VerdictCase {"edgeLast", 530, {}, false},
        VerdictCase {"unavailableWithCode", 503, u"tts_down"_s, true},
        VerdictCase {"edgeWithCode", 530, u"origin_gone"_s, true}, VerdictCase {"notFound", 404, {}, true},
        VerdictCase {"pastTheEdge", 531, {}, true}, VerdictCase {"serverError", 500, {}, true},
        VerdictCase {"beforeTheEdge", 519, {}, true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- where a note is fetched from and kept

struct SourceCase
{
    const char *name;
    QString voiceFile;
    // No value means the fetch carries no project parameters.
    std::optional<qint64> project;
    QString path; // what is fetched
    QString query; // with what query
    QString cached; // the attachment cache's entry
};

class VoicePlayerSource : public VoicePlayerTest, public testing::WithParamInterface<SourceCase>
{
};

TEST_P(VoicePlayerSource, FetchesFromTheServiceAndKeepsItUnderItsCacheName)
{
    const SourceCase &row = GetParam();
    // Set for every row but fetched only by the attachment rows; the others get reply.ogg from the
    // fixture.
    standin().setDownload(u"webapi/files/f9"_s, seconds(3), {});
    const ChatScope scope {row.project};
    play(note(row.voiceFile), scope);
    EXPECT_EQ(standin().count(row.path), 1);
    EXPECT_EQ(standin().last(row.path).query, row.query);
    // Looked up under the key the scope makes for the signed-in user, so a project's note is
    // sought under that project's key.
    EXPECT_TRUE(AttachmentCache::cached(row.cached, scope.storageKey(u"demo"_s)).has_value());
}

INSTANTIATE_TEST_SUITE_P(VoicePlayer, VoicePlayerSource,
    testing::Values(
        SourceCase {"voiceFile", u"reply.ogg"_s, {}, u"webapi/voice-file/reply.ogg"_s, {}, u"reply.m4a"_s},
        SourceCase {"voiceFileAddress", u"https://cdn.example/v/reply.ogg?sig=1#t"_s, {},
            u"webapi/voice-file/reply.ogg"_s, {}, u"reply.m4a"_s},
        SourceCase {"attachment", u"attachment:f9"_s, {}, u"webapi/files/f9"_s, u"playback=1"_s,
            u"attachment-f9.m4a"_s},
        SourceCase {"projectVoiceFile", u"reply.ogg"_s, 12, u"webapi/voice-file/reply.ogg"_s,
            u"conversation_id=project:12&project_id=12"_s, u"reply.m4a"_s},
        SourceCase {"projectAttachment", u"attachment:f9"_s, 12, u"webapi/files/f9"_s,
            u"playback=1&conversation_id=project:12&project_id=12"_s, u"attachment-f9.m4a"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VoicePlayerTest, ASecondPlayComesFromMemoryAndAfterARestartFromDisk)
{
    const QString path = u"webapi/voice-file/reply.ogg"_s;
    play(note(u"reply.ogg"_s));
    player().stop();
    play(note(u"reply.ogg"_s));
    // Still one request: stop() ends the playing but keeps the fetched audio.
    EXPECT_EQ(standin().count(path), 1);

    // Drops what the player holds in memory but not the cache on disk, so a count that stays at
    // one afterwards shows the third play was read from there.
    player().resetForTesting(); // what a restart forgets
    play(note(u"reply.ogg"_s));
    EXPECT_EQ(standin().count(path), 1);
    EXPECT_DOUBLE_EQ(player().progress().duration(), 4);
}

// ---- patient fetch

TEST_F(VoicePlayerTest, GatewayFailuresAreRetriedWithGrowingWaitsAndWaitingFromTheSecond)
{
    const QString path = u"webapi/voice-file/reply.ogg"_s;
    // Only the first three requests get the 503; the fourth gets the real file.
    standin().answer(path, 503, "{}", "application/json", 3);
    QList<double> waits;
    const ClockWatch clockWatch([&](double wait) { waits.append(wait); });
    // Takes a value only when it differs from the last, so repeated signals with the same flag
    // leave one entry. {true, false} thus means the flag went up once and came down once.
    QList<bool> waiting;
    QObject::connect(&player().progress(), &VoiceProgress::changed, &player(), [&] {
        if (waiting.isEmpty() || waiting.last() != player().progress().waiting())
            waiting.append(player().progress().waiting());
    });
    play(note(u"reply.ogg"_s));
    // The slot holds references to the local list and is tied to the shared player, which outlives
    // this test; left connected, it would write to a list that is gone.
    QObject::disconnect(&player().progress(), nullptr, &player(), nullptr);
    // Each wait is 1.5 seconds times the failures so far: 1.5, then 3, then 4.5.
    EXPECT_EQ(waits, (QList<double> {1.5, 3, 4.5}));
    EXPECT_EQ(waiting, (QList<bool> {true, false}));
    EXPECT_EQ(standin().count(path), 4);
}

struct FinalCase
{
    const char *name;
    int status;
    QByteArray body;
};

class VoicePlayerFinal : public VoicePlayerTest, public testing::WithParamInterface<FinalCase>
{
};

// One request and no waiting flag: a final answer must not pass through the retry path at all.
TEST_P(VoicePlayerFinal, EndsTheLoadAtOnce)
{
    const QString path = u"webapi/voice-file/reply.ogg"_s;
    standin().answer(path, GetParam().status, GetParam().body);
    player().start(note(u"reply.ogg"_s), {}, [](QString) {});
    ASSERT_TRUE(reaches(Phase::Failed));
    EXPECT_EQ(standin().count(path), 1);
    EXPECT_FALSE(player().progress().waiting());
}

INSTANTIATE_TEST_SUITE_P(VoicePlayer, VoicePlayerFinal,
    testing::Values(FinalCase {"unavailableWithCode", 503, R"({"error":"tts_down"})"},
        FinalCase {"notFound", 404, R"({"error":"not_found"})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VoicePlayerTest, GivesUpAfterTwentyMinutesOfFailures)
{
    const QString path = u"webapi/voice-file/reply.ogg"_s;
    standin().answer(path, 502, "{}");
    player().start(note(u"reply.ogg"_s), {}, [](QString) {});
    // A second request proves the load is in its retry loop before the clock moves.
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) >= 2; }));
    EXPECT_EQ(player().phase(), Phase::Loading);
    // Twenty minutes are 1200 seconds; one more puts the load past its limit without a real wait.
    Clock::shared().shift(1201);
    ASSERT_TRUE(reaches(Phase::Failed));
    EXPECT_FALSE(player().progress().waiting());
}

TEST_F(VoicePlayerTest, MessageWithoutVoiceOrNumberFailsAtOnce)
{
    // No voice file and seq 0 together leave the player nothing to fetch by.
    ChatMessage unsent;
    unsent.seq = 0;
    player().start(unsent, {}, [](QString) {});
    EXPECT_TRUE(reaches(Phase::Failed));
}

TEST_F(VoicePlayerTest, BytesThatDoNotDecodeFailAndATapFailsAgainFromMemory)
{
    const QString path = u"webapi/voice-file/broken.ogg"_s;
    // The fetch itself succeeds; it is the decoding that fails. The second start fails on the kept
    // bytes, so the count stays at one.
    files().setFile(u"broken.ogg"_s, QByteArray(4000, 'x'));
    player().start(note(u"broken.ogg"_s), {}, [](QString) {});
    ASSERT_TRUE(reaches(Phase::Failed));
    player().start(note(u"broken.ogg"_s), {}, [](QString) {});
    ASSERT_TRUE(reaches(Phase::Failed));
    EXPECT_EQ(standin().count(path), 1);
}

// A 401 ends the session: the player lets the message go with it rather than showing a failure.
TEST_F(VoicePlayerTest, ASignOutDuringALoadLetsTheMessageGo)
{
    standin().answer(u"webapi/voice-file/reply.ogg"_s, 401, "{}");
    player().start(note(u"reply.ogg"_s), {}, [](QString) {});
    ASSERT_TRUE(reaches(Phase::Idle));
    // The 401 is reported to the session exactly once.
    EXPECT_EQ(session().expired, 1);
}

// Pins a load that outlived a change of user: it left the bar loading until the next start.
TEST_F(VoicePlayerTest, AChangeOfUserDuringALoadLetsTheMessageGo)
{
    const QString path = u"webapi/voice-file/reply.ogg"_s;
    standin().delay(path, 300, 1);
    player().start(note(u"reply.ogg"_s), {}, [](QString) {});
    // The request has to be under way as the old user before the user changes; otherwise no answer
    // would arrive for someone who has left.
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    session().user = u"member"_s;
    session().cookie = standin().sessionFor(u"member"_s);
    ASSERT_TRUE(reaches(Phase::Idle));
    EXPECT_TRUE(player().active().isEmpty());
    EXPECT_EQ(m_clips.playing(), 0);
    // The late audio must not be stored under the old user's key either.
    EXPECT_FALSE(AttachmentCache::cached(u"reply.m4a"_s, u"demo"_s).has_value());
    // A tap starts afresh for the new user.
    play(note(u"reply.ogg"_s));
}

TEST_F(VoicePlayerTest, ASecondMessageStopsTheFirstAndItsLateAnswerChangesNothing)
{
    files().setFile(u"other.ogg"_s, seconds(6));
    // Created before the first request so that no reply can slip by unseen.
    const RepliesReceived replies;
    // Held for an hour, in effect until releaseHeld(), so the first answer cannot arrive before
    // the second note plays.
    standin().delay(u"webapi/voice-file/reply.ogg"_s, 3'600'000, 1);
    const ChatMessage first = note(u"reply.ogg"_s, 5);
    const ChatMessage second = note(u"other.ogg"_s, 6);
    player().start(first, {}, [](QString) {});
    play(second);
    // The first request must have reached the service before the release, or there would be
    // nothing held to let go.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/voice-file/reply.ogg"_s) == 1; }));
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(u"webapi/voice-file/reply.ogg"_s));
    // Lets whatever the late reply set off run to its end; without this the checks could pass
    // merely by looking too early.
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_TRUE(player().isActive(second, {}));
    EXPECT_EQ(player().phase(), Phase::Playing);
    // Six seconds is the second note's length; four would mean the late answer had replaced it.
    EXPECT_DOUBLE_EQ(player().progress().duration(), 6);
    EXPECT_EQ(m_clips.playing(), 1);
}

// ---- playing

TEST_F(VoicePlayerTest, SeeksStayInsideTheFile)
{
    play(note(u"reply.ogg"_s));
    // The upper limit lies 0.05 seconds before the end: 100 in a file of 4 seconds becomes 3.95.
    // Below zero, -3 becomes 0.
    player().seek(100);
    EXPECT_NEAR(player().progress().time(), 3.95, 1e-9);
    player().seek(-3);
    EXPECT_DOUBLE_EQ(player().progress().time(), 0);
    player().seek(2.5);
    EXPECT_DOUBLE_EQ(player().progress().time(), 2.5);
    EXPECT_EQ(player().phase(), Phase::Playing);
}

TEST_F(VoicePlayerTest, TheEndRewindsAndPausesThenResumeStartsOver)
{
    play(note(u"reply.ogg"_s));
    EXPECT_TRUE(AudioSession::shared().active());
    // The whole length of the note, so the clip runs to its end.
    m_clips.advance(4);
    ASSERT_TRUE(reaches(Phase::Paused));
    EXPECT_DOUBLE_EQ(player().progress().time(), 0);
    EXPECT_FALSE(AudioSession::shared().active());
    player().resume();
    EXPECT_EQ(player().phase(), Phase::Playing);
    // Played from the rewound start, one second on gives a time of 1.
    m_clips.advance(1);
    ASSERT_TRUE(waitUntil([&] { return player().progress().time() == 1; }));
}

TEST_F(VoicePlayerTest, ASeekAfterTheEndIsWhereResumePlaysFrom)
{
    play(note(u"reply.ogg"_s));
    m_clips.finish();
    ASSERT_TRUE(reaches(Phase::Paused));
    // Seeking moves the position but does not start the sound; after resume(), 3 plus 0.5 gives
    // 3.5.
    player().seek(3);
    EXPECT_EQ(player().phase(), Phase::Paused);
    player().resume();
    EXPECT_EQ(player().phase(), Phase::Playing);
    m_clips.advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return player().progress().time() == 3.5; }));
}

TEST_F(VoicePlayerTest, TheSpeedCyclesAndCarriesOverToTheNextMessage)
{
    play(note(u"reply.ogg"_s));
    QList<float> rates;
    for (int i = 0; i < 3; ++i) {
        player().cycleRate();
        rates.append(player().rate());
    }
    EXPECT_EQ(rates, (QList<float> {1.5F, 2.0F, 1.0F}));
    // A fourth step takes the speed from 1 back to 1.5. Two seconds of the clock then move the
    // next note by 2 × 1.5 = 3 seconds.
    player().cycleRate();
    files().setFile(u"other.ogg"_s, seconds(6));
    play(note(u"other.ogg"_s, 6));
    m_clips.advance(2);
    ASSERT_TRUE(waitUntil([&] { return player().progress().time() == 3; }));
}

TEST_F(VoicePlayerTest, AnInterruptionPausesForGood)
{
    play(note(u"reply.ogg"_s));
    m_clips.interrupt();
    ASSERT_TRUE(reaches(Phase::Paused));
    // Gives an automatic resume the chance to happen, so the second check shows that none does.
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_EQ(player().phase(), Phase::Paused);
    EXPECT_EQ(m_clips.playing(), 0);
}

TEST_F(VoicePlayerTest, APlayerThatWillNotStartFails)
{
    // The file loads as usual; the failure comes only when the clip is told to play.
    m_clips.refusePlay = true;
    player().start(note(u"reply.ogg"_s), {}, [](QString) {});
    EXPECT_TRUE(reaches(Phase::Failed));
}

TEST_F(VoicePlayerTest, TheResetOfTheChatsStopsThePlayer)
{
    play(note(u"reply.ogg"_s));
    ChatStore::resetAll();
    // Read without waiting: the player has to be stopped by the time resetAll() returns.
    EXPECT_EQ(player().phase(), Phase::Idle);
    EXPECT_EQ(m_clips.playing(), 0);
    ChatStore::resetForTesting();
}

// ---- recordings hold the player

struct HoldCase
{
    const char *name;
    Phase before; // when the recording starts
    Phase during;
    Phase after; // once it ends
};

class VoicePlayerHold : public VoicePlayerTest, public testing::WithParamInterface<HoldCase>
{
};

// Each row brings the player to one phase, holds it, lets any outstanding answer in and then
// releases it. The hold must remember whether there was something to go on with, since both kinds
// of pause look the same from outside.
TEST_P(VoicePlayerHold, ARecordingPausesAndResumesOnlyWhatPlayed)
{
    const HoldCase &row = GetParam();
    const QString path = u"webapi/voice-file/reply.ogg"_s;
    const RepliesReceived replies;
    // Keeps the file from arriving until after the hold, so that the load ends while the player is
    // held.
    if (row.before == Phase::Loading)
        standin().delay(path, 3'600'000, 1);
    player().start(note(u"reply.ogg"_s), {}, [](QString) {});
    if (row.before != Phase::Loading) {
        ASSERT_TRUE(reaches(Phase::Playing));
    }
    if (row.before == Phase::Paused)
        player().pause();
    ASSERT_EQ(player().phase(), row.before);

    player().holdForRecording();
    // The file's answer reaches the held player (one still loading gets it only now).
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    // Only the loading row has an answer held back. For the others the reply came before they
    // played, and the watcher, created before start(), has already seen it.
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(path));
    ASSERT_TRUE(waitUntil([&] { return player().phase() == row.during; }));
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_EQ(player().phase(), row.during);
    // A file that arrives during the hold must not sound, even for a moment after the phase has
    // settled.
    EXPECT_EQ(m_clips.playing(), 0);
    player().releaseHold();
    EXPECT_EQ(player().phase(), row.after);
}

// A loading note turns to paused when its file arrives and plays on release, as if the recording
// had only delayed it. A note the user paused stays paused, because releasing the hold must not
// undo the user's choice.
INSTANTIATE_TEST_SUITE_P(VoicePlayer, VoicePlayerHold,
    testing::Values(HoldCase {"playing", Phase::Playing, Phase::Paused, Phase::Playing},
        HoldCase {"loading", Phase::Loading, Phase::Paused, Phase::Playing},
        HoldCase {"pausedByTheUser", Phase::Paused, Phase::Paused, Phase::Paused}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the audio session

TEST_F(VoicePlayerTest, StopReleasesOnlyAPlaybackSession)
{
    play(note(u"reply.ogg"_s));
    EXPECT_EQ(AudioSession::shared().configuration().category, AudioSession::Category::Playback);
    player().stop();
    EXPECT_FALSE(AudioSession::shared().active());

    play(note(u"reply.ogg"_s));
    // A recording took the session meanwhile: it is the recording's to end.
    AudioSession::shared().setCategory(
        AudioSession::Category::PlayAndRecord, AudioSession::Mode::SpokenAudio, {});
    // The session is now in PlayAndRecord, so stop() ends the note but leaves the session active.
    player().stop();
    EXPECT_TRUE(AudioSession::shared().active());
}

struct HeldCase
{
    const char *name;
    bool voiceHeld;
    // Whether playing is expected to set the session up for playback.
    bool changesTheSession;
};
// Without this gtest would print a row as its raw bytes.
void PrintTo(const HeldCase &row, std::ostream *out)
{
    *out << row.name;
}

class VoicePlayerHeldSession : public VoicePlayerTest, public testing::WithParamInterface<HeldCase>
{
};

// A player that took a session held by a voice conversation would switch its microphone off
// under it.
TEST_P(VoicePlayerHeldSession, PlaysAndTakesTheSessionOnlyWhenNoVoiceConversationHoldsIt)
{
    AudioSession &session = AudioSession::shared();
    // Differs from the playback setup in category, mode and options, so any change the player
    // makes shows in the comparison.
    const AudioSession::Configuration conversation {AudioSession::Category::PlayAndRecord,
        AudioSession::Mode::VoiceChat, AudioSession::Option::AllowBluetooth};
    session.setCategory(conversation.category, conversation.mode, conversation.options);
    session.setVoiceHeld(GetParam().voiceHeld);
    // The note has to play in both rows; a held session stops the player from setting it up, not
    // from playing.
    play(note(u"reply.ogg"_s));
    if (GetParam().changesTheSession) {
        EXPECT_EQ(session.configuration(),
            (AudioSession::Configuration {
                AudioSession::Category::Playback, AudioSession::Mode::SpokenAudio, {}}));
        EXPECT_TRUE(session.active());
    } else {
        EXPECT_EQ(session.configuration(), conversation);
        // Nothing in this test activates the session, so it stays inactive unless the player does
        // so, and with the voice hold on it must not.
        EXPECT_FALSE(session.active());
    }
}

INSTANTIATE_TEST_SUITE_P(VoicePlayer, VoicePlayerHeldSession,
    testing::Values(HeldCase {"free", false, true}, HeldCase {"heldByAVoiceConversation", true, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace voice_player_test_file
