#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "net/api.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"
#include "chat/store/voice_player.h"
#include "standin/chat/voice_play_routes.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace spoken_reply_test_file {

namespace {

using Phase = VoicePlayer::Phase;
using Script = standin::VoicePlay::Script;

// The 7 is also written out in the poll path, the part path and the file name, so it cannot be
// changed here alone: the script would then belong to one message and the watched routes to
// another.
constexpr qint64 seq = 7;
const QString pollPath = u"webapi/messages/7/voice"_s;
const QString wholePath = u"webapi/voice-file/spoken-7.wav"_s;

// Parts count from 0, as in the answers' "index".
QString partPath(int index)
{
    return u"webapi/messages/7/voice-part/"_s + QString::number(index);
}

// Builds a changed Script inside an expression, which the parameter tables need. The argument is a
// plain function pointer, so only lambdas without captures fit; fields the lambda leaves alone
// keep their defaults.
Script scripted(void (*tweak)(Script &))
{
    Script script;
    tweak(script);
    return script;
}

ChatMessage reply()
{
    ChatMessage message;
    message.seq = seq;
    message.role = u"assistant"_s;
    message.text = u"Three quotes came in; the metal roof is the dearest."_s;
    return message;
}

class SpokenReplyTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        // The player side gets a pointer to a member of this fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        ClipPlayer::setFakeForTesting(&m_clips);
        AudioSession::shared().resetForTesting();
        player().resetForTesting();
    }
    // The order matters: the player lets go of its clips while the fake is still installed, and
    // only then is the fake removed.
    void TearDown() override
    {
        player().resetForTesting();
        // Objects handed to deleteLater() go only when this event is delivered. Sending it here
        // destroys them while the fake they may still refer to is in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClipPlayer::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        StandinTest::TearDown();
        // A load of this test whose fetch has already landed still writes the reply's file into
        // the cache from a worker thread. Left running, it writes into the next test's data
        // folder, and that test then plays this test's file instead of fetching its own.
        for (int turn = 0; turn < 5; ++turn) {
            // Events and workers alternate because one can cause the other: a handled event may
            // start a worker, and a finished worker may post an event. A single pass could leave
            // the second half of such a chain for the next test.
            QCoreApplication::processEvents();
            QThreadPool::globalInstance()->waitForDone();
        }
    }

    static VoicePlayer &player() { return VoicePlayer::shared(); }
    void script(const Script &script) { standin().state<standin::VoicePlay>().script(seq, script); }
    // Looks at the present phase, not at a change of phase. To prove a change, a test must first
    // have seen another phase, as the ones that go from Playing to Loading and back do.
    bool reaches(Phase phase, int ms = 2000)
    {
        return waitUntil([&] { return player().phase() == phase; }, ms);
    }
    // The callback adds to a list instead of setting a value, so comparing m_named with a list of
    // one name also shows that the file was named just once.
    void start(const ChatScope &scope = {})
    {
        player().start(reply(), scope, [this](QString name) { m_named.append(name); });
    }
    // The queries in the order the polls arrived. Polls that got an error count too, so an index
    // here is the number of the request, not of the useful answer.
    QStringList queries()
    {
        QStringList out;
        const auto seen = standin().seen(pollPath);
        for (const auto &poll : seen)
            out.append(poll.query);
        return out;
    }

    ClipPlayer::Fake m_clips;
    QStringList m_named;
};

// ---- the polls

struct PollCase
{
    const char *name;
    Script script;
    int failures; // 503 answers without a code before the first reply
    int poll; // which poll, from 0
    // Compared as a whole string, so the order of the parameters matters and an extra one fails
    // the row.
    QString query;
};

class SpokenReplyPoll : public SpokenReplyTest, public testing::WithParamInterface<PollCase>
{
};

TEST_P(SpokenReplyPoll, AsksForWhatItLacks)
{
    const PollCase &row = GetParam();
    script(row.script);
    // Queued before start(), so that the very first poll already meets the error.
    if (row.failures > 0)
        standin().answer(pollPath, 503, "{}", "application/json", row.failures);
    start();
    // `poll` counts from 0, hence the strict comparison: row.poll == 2 needs three requests before
    // at(2) exists.
    ASSERT_TRUE(waitUntil([&] { return standin().count(pollPath) > row.poll; }));
    EXPECT_EQ(queries().at(row.poll), row.query);
}

// Until the first useful answer the query is have=0 with retry=1, and errors do not change that:
// with 2 failures, poll 2 is the first after them and still asks the same. Later polls say how
// many parts are held, one more per answer here. Once the list has a gap or a part has no length,
// `have` is left out altogether.
INSTANTIATE_TEST_SUITE_P(SpokenReply, SpokenReplyPoll,
    testing::Values(PollCase {"first", Script {}, 0, 0, u"wait=8&have=0&retry=1"_s},
        PollCase {"repeatedAfterAnError", Script {}, 2, 2, u"wait=8&have=0&retry=1"_s},
        PollCase {"afterAnAnswer", Script {}, 0, 1, u"wait=8&have=1"_s},
        PollCase {"afterTwoParts", Script {}, 0, 2, u"wait=8&have=2"_s},
        PollCase {"partMissing", scripted([](Script &s) { s.missingIndex = 0; }), 0, 2, u"wait=8"_s},
        PollCase {"partWithoutSeconds", scripted([](Script &s) { s.noSeconds = 0; }), 0, 1, u"wait=8"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SpokenReplyTest, ProjectPollsCarryTheProjectInQueryAndBody)
{
    // One part is enough to reach Playing, which shows that both a poll and a part fetch have gone
    // out before they are examined.
    script(scripted([](Script &s) { s.parts = 1; }));
    start(ChatScope {12});
    ASSERT_TRUE(reaches(Phase::Playing));
    const auto poll = standin().seen(pollPath).first();
    // Only the first poll carries have=0&retry=1, so the test takes first() and not the latest
    // one.
    EXPECT_EQ(poll.query, u"wait=8&have=0&retry=1&conversation_id=project:12&project_id=12"_s);
    // The conversation is a string and the project a number; "12" as a string would not compare
    // equal.
    EXPECT_EQ(QJsonDocument::fromJson(poll.body).object(),
        (QJsonObject {{u"conversation_id"_s, u"project:12"_s}, {u"project_id"_s, 12}}));
    // Fetching a part names the project as well, but without the polling parameters.
    EXPECT_EQ(standin().last(partPath(0)).query, u"conversation_id=project:12&project_id=12"_s);
    EXPECT_EQ(QJsonDocument::fromJson(standin().seen(pollPath).first().body).object().size(), 2);
}

TEST_F(SpokenReplyTest, TheMainChatPollsWithAnEmptyBody)
{
    script(scripted([](Script &s) { s.parts = 1; }));
    start();
    ASSERT_TRUE(reaches(Phase::Playing));
    EXPECT_EQ(QJsonDocument::fromJson(standin().seen(pollPath).first().body).object(), QJsonObject());
}

// ---- parts and the complete file

TEST_F(SpokenReplyTest, PartsPlayAndTheCompleteFileTakesOverWhereTheyEnd)
{
    script(scripted([](Script &s) {
        s.parts = 3;
        s.seconds = 2;
    }));
    start();
    ASSERT_TRUE(reaches(Phase::Playing));
    EXPECT_DOUBLE_EQ(player().progress().time(), 0);
    // The file is named, fetched and handed over while part 0 still plays; the stage goes.
    ASSERT_TRUE(waitUntil([&] { return !player().progress().stage().has_value(); }));
    EXPECT_EQ(m_named, QStringList {u"spoken-7.wav"_s});
    EXPECT_EQ(standin().count(wholePath), 1);
    EXPECT_EQ(player().phase(), Phase::Playing);
    EXPECT_DOUBLE_EQ(player().progress().time(), 0);
    // Exactly the length of part 0. The file is already loaded or loading, and it has to go on
    // from 2 rather than start again at 0.
    m_clips.advance(2);
    // The time reads 2 as soon as part 0 ends; the file plays only once its clip has loaded.
    ASSERT_TRUE(waitUntil([&] { return player().progress().time() == 2 && m_clips.playing() == 1; }));
    // Three parts of 2 s make 6, so the 4 s advanced below are what is left after the first 2.
    EXPECT_DOUBLE_EQ(player().progress().duration(), 6);
    EXPECT_EQ(player().phase(), Phase::Playing);
    // From here it is a voice note: its end rewinds it.
    m_clips.advance(4);
    ASSERT_TRUE(reaches(Phase::Paused));
    EXPECT_DOUBLE_EQ(player().progress().time(), 0);
}

TEST_F(SpokenReplyTest, AFileNamedAtOnceIsPlayedWithoutParts)
{
    script(scripted([](Script &s) {
        s.parts = 2;
        s.seconds = 3;
        s.fileAtOnce = true;
    }));
    start();
    ASSERT_TRUE(reaches(Phase::Playing));
    // With the file named in the answer, fetching parts would be wasted; the duration below is
    // still the full 2 × 3 s.
    EXPECT_EQ(standin().count(partPath(0)), 0);
    EXPECT_DOUBLE_EQ(player().progress().duration(), 6);
    EXPECT_DOUBLE_EQ(player().progress().time(), 0);
}

TEST_F(SpokenReplyTest, APartMissingFromTheListBreaksThePartsButTheFileStillComes)
{
    script(scripted([](Script &s) {
        s.parts = 3;
        s.seconds = 2;
        s.missingIndex = 1;
    }));
    start();
    ASSERT_TRUE(waitUntil([&] { return standin().count(wholePath) == 1; }));
    // Part 0 comes before the gap and is fetched. Part 2 is listed too, but with part 1 absent it
    // cannot follow on, so it is never asked for.
    EXPECT_EQ(standin().count(partPath(0)), 1);
    EXPECT_EQ(standin().count(partPath(2)), 0);
    m_clips.advance(2);
    ASSERT_TRUE(waitUntil([&] { return player().progress().duration() == 6; }));
    // Playback carries on from the end of part 0, so the gap costs the listener nothing once the
    // file is there.
    EXPECT_DOUBLE_EQ(player().progress().time(), 2);
    EXPECT_EQ(player().phase(), Phase::Playing);
}

TEST_F(SpokenReplyTest, APartEndingBeforeTheNextLandsWaitsAtItsEnd)
{
    script(scripted([](Script &s) {
        s.parts = 3;
        s.seconds = 2;
        // Keeps the complete file from being named; otherwise it could take over at 2 and hide the
        // wait for part 1.
        s.stayPending = true;
    }));
    // Given without a count, this answer stands until clearScripts() below.
    standin().answer(partPath(1), 503, "{}"); // part 1 is slow to come
    start();
    ASSERT_TRUE(reaches(Phase::Playing));
    m_clips.advance(2);
    ASSERT_TRUE(reaches(Phase::Loading));
    EXPECT_DOUBLE_EQ(player().progress().time(), 2);
    // Drops the canned 503, so the next attempt at part 1 gets its audio and playback resumes
    // without another start().
    standin().clearScripts();
    ASSERT_TRUE(reaches(Phase::Playing));
    EXPECT_DOUBLE_EQ(player().progress().time(), 2);
    // Half a second into part 1 reads 2 + 0.5: the time runs over the whole reply, not over the
    // current part.
    m_clips.advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return player().progress().time() == 2.5; }));
}

TEST_F(SpokenReplyTest, SeeksMoveAcrossTheParts)
{
    script(scripted([](Script &s) {
        s.parts = 3;
        s.seconds = 2;
        s.stayPending = true;
    }));
    start();
    // All three lengths must be known before seeking. With only part 0 in, the end would be at 2
    // and a seek to 4.5 would land elsewhere.
    ASSERT_TRUE(waitUntil([&] { return player().progress().duration() == 6; }));
    ASSERT_TRUE(reaches(Phase::Playing));
    struct Step
    {
        double to;
        double lands;
    };
    // The parts start at 0, 2 and 4. So 4.5 lands 0.5 into part 2, 1.0 goes back to part 0, and
    // 2.0 is the exact border between parts 0 and 1. Targets outside the reply are clamped: 100 to
    // 5.95, just short of the end so that the seek does not finish the reply, and -4 to 0.
    for (const Step step :
        {Step {4.5, 4.5}, Step {1.0, 1.0}, Step {2.0, 2.0}, Step {100, 5.95}, Step {-4, 0}}) {
        player().seek(step.to);
        ASSERT_TRUE(waitUntil([&] { return std::abs(player().progress().time() - step.lands) < 1e-9; }))
            << step.to << " landed at " << player().progress().time();
        EXPECT_EQ(player().phase(), Phase::Playing);
    }
    // A paused reply stays paused at its new place.
    player().pause();
    // Goes from 0 in part 0 to 1 s into part 1, so the player has to change parts without starting
    // to play.
    player().seek(3);
    ASSERT_TRUE(waitUntil([&] { return player().progress().time() == 3; }));
    EXPECT_EQ(player().phase(), Phase::Paused);
}

TEST_F(SpokenReplyTest, TheStageFollowsTheService)
{
    script(scripted([](Script &s) {
        s.parts = 5;
        s.seconds = 1;
    }));
    standin().answer(partPath(1), 503, "{}"); // the reply stops at the second poll's part
    start();
    ASSERT_TRUE(waitUntil([&] { return standin().count(partPath(1)) >= 1; }));
    // Parts done, then parts in total: the second poll's answer reports 2 of 5.
    EXPECT_EQ(player().progress().stage(), (std::optional<std::pair<int, int>>(std::pair(2, 5))));
    // Three requests for the same part show that a failed part fetch is repeated rather than
    // ending the reply.
    ASSERT_TRUE(waitUntil([&] { return standin().count(partPath(1)) >= 3; }));
    EXPECT_TRUE(player().progress().waiting());
}

// Pins a reply that ended without its file while a part went on playing under "failed".
TEST_F(SpokenReplyTest, NoFileAfterPartsStopsWhatPlaysAndFails)
{
    script(scripted([](Script &s) {
        s.parts = 2;
        s.seconds = 2;
        s.noFile = true;
    }));
    start();
    // Nothing has been advanced, so part 0 is still in the middle when the failure arrives. That
    // is why the count of playing clips is checked next.
    ASSERT_TRUE(reaches(Phase::Failed));
    EXPECT_EQ(m_clips.playing(), 0);
    EXPECT_TRUE(m_named.isEmpty());
    // A tap tries again.
    script(scripted([](Script &s) {
        s.parts = 2;
        s.seconds = 2;
    }));
    // Starts the same message again straight from Failed; no reset is needed in between.
    start();
    EXPECT_TRUE(reaches(Phase::Playing));
}

// Pins a part that would not play after the one before ended: the bar stayed "playing" with
// nothing playing, and the complete file never took over.
TEST_F(SpokenReplyTest, APartThatWillNotPlayWaitsForTheCompleteFile)
{
    script(scripted([](Script &s) {
        s.parts = 3;
        s.seconds = 2;
        s.emptyPart = 1;
    }));
    // Holds the file back once, so that there is a stretch with neither part 1 nor the file to
    // play. Without it the Loading phase could pass unseen.
    standin().delay(wholePath, 300, 1);
    start();
    ASSERT_TRUE(reaches(Phase::Playing));
    ASSERT_TRUE(waitUntil([&] { return standin().count(partPath(2)) == 1; }));
    m_clips.advance(2);
    ASSERT_TRUE(reaches(Phase::Loading));
    EXPECT_DOUBLE_EQ(player().progress().time(), 2);
    ASSERT_TRUE(reaches(Phase::Playing));
    // The file picks up at 2, where part 0 ended, so what part 1 should have said is not skipped.
    EXPECT_DOUBLE_EQ(player().progress().time(), 2);
    EXPECT_DOUBLE_EQ(player().progress().duration(), 6);
}

// Pins a complete file that would not play after the parts ran out: the bar kept loading for good.
TEST_F(SpokenReplyTest, ACompleteFileThatWillNotPlayLetsThePartsFinishThenFails)
{
    script(scripted([](Script &s) {
        s.parts = 2;
        s.seconds = 2;
        // Bytes that are no audio: the fetch succeeds and the failure shows only when the clip is
        // loaded.
        s.whole = QByteArray(6000, 'x');
    }));
    start();
    ASSERT_TRUE(reaches(Phase::Playing));
    ASSERT_TRUE(waitUntil([&] { return !player().progress().stage().has_value(); }));
    m_clips.advance(2);
    // Part 1 follows part 0 as if no file had come. Only its end, at 4 s with nothing left to take
    // over, turns the reply to Failed.
    ASSERT_TRUE(waitUntil([&] { return player().progress().time() == 2 && m_clips.playing() == 1; }));
    EXPECT_EQ(player().phase(), Phase::Playing);
    m_clips.advance(2);
    EXPECT_TRUE(reaches(Phase::Failed));
}

TEST_F(SpokenReplyTest, AReplyPendingForTwentyMinutesFails)
{
    script(scripted([](Script &s) {
        s.parts = 0;
        s.stayPending = true;
    }));
    start();
    // Several polls without an answer of substance must leave the player loading; only age ends
    // it.
    ASSERT_TRUE(waitUntil([&] { return standin().count(pollPath) >= 3; }));
    EXPECT_EQ(player().phase(), Phase::Loading);
    // Twenty minutes are 1200 s, so this is one second past the limit, reached by moving the clock
    // instead of waiting.
    Clock::shared().shift(1201);
    EXPECT_TRUE(reaches(Phase::Failed));
}

// The waits between polls: none while parts keep arriving, 0.7 s after a poll that brought
// nothing new, and after failures 1.5 s more each time up to 6 s.
struct WaitCase
{
    const char *name;
    Script script;
    int failures; // 503 answers without a code before the first reply
    int polls; // polls to wait for
    QList<double> waits; // the first waits the clock is asked for
    bool named; // the complete file comes, and no other wait is asked for before it
};

class SpokenReplyWaits : public SpokenReplyTest, public testing::WithParamInterface<WaitCase>
{
};

TEST_P(SpokenReplyWaits, PauseOnlyWhenNothingNewCame)
{
    const WaitCase &row = GetParam();
    // Must exist before start(), or the first waits would go unrecorded.
    const ClockWatch watch;
    const QList<double> &waits = watch.seconds();
    script(row.script);
    if (row.failures > 0)
        standin().answer(pollPath, 503, "{}", "application/json", row.failures);
    start();
    ASSERT_TRUE(waitUntil([&] { return standin().count(pollPath) >= row.polls; }, patientMs));
    // When the file comes, polling ends and the list of waits is complete, so it is compared
    // whole; for the row with no waits this is what proves there were none. Otherwise polling goes
    // on and further waits may already have been added, so only the beginning is compared.
    if (row.named) {
        ASSERT_TRUE(waitUntil([&] { return !m_named.isEmpty(); }, patientMs));
        EXPECT_EQ(waits, row.waits);
    } else {
        EXPECT_EQ(waits.mid(0, row.waits.size()), row.waits);
    }
}

// In "nothingNew" the first poll brings the only part and is followed by no wait; the second and
// third bring nothing, which gives two waits of 0.7 before the fourth. With six failures the wait
// grows as 1.5 × n: 1.5, 3, 4.5, 6, and then stays at 6 where 7.5 and 9 would come. Ten polls are
// those six and four useful ones.
INSTANTIATE_TEST_SUITE_P(SpokenReply, SpokenReplyWaits,
    testing::Values(WaitCase {"partsKeepArriving", Script {}, 0, 4, {}, true},
        WaitCase {"nothingNew", scripted([](Script &s) {
                      s.parts = 1;
                      s.stayPending = true;
                  }),
            0, 4, {0.7, 0.7}, false},
        WaitCase {"failuresBackOffToSixSeconds", Script {}, 6, 10, {1.5, 3, 4.5, 6, 6, 6}, true}),
    [](const auto &row) { return std::string(row.param.name); });

struct EndCase
{
    const char *name;
    int status;
    QByteArray body;
};

class SpokenReplyEnd : public SpokenReplyTest, public testing::WithParamInterface<EndCase>
{
};

TEST_P(SpokenReplyEnd, AFinalAnswerFailsTheMessage)
{
    standin().answer(pollPath, GetParam().status, GetParam().body);
    start();
    ASSERT_TRUE(reaches(Phase::Failed));
    // The canned answer has no count, so a second poll would get it too; a count of 1 shows that
    // the player gave up at once.
    EXPECT_EQ(standin().count(pollPath), 1);
}

// The error code makes the difference for a 503: with one it is final, while the bare 503 of the
// poll and wait tables is tried again. A 200 can be final as well, through its status.
INSTANTIATE_TEST_SUITE_P(SpokenReply, SpokenReplyEnd,
    testing::Values(EndCase {"unavailableWithCode", 503, R"({"error":"tts_down"})"},
        EndCase {"notFound", 404, R"({"error":"not_found"})"},
        EndCase {"failedStatus", 200, R"({"status":"failed"})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SpokenReplyTest, ASignOutDuringThePollsLetsTheMessageGo)
{
    standin().answer(pollPath, 401, "{}");
    start();
    // Idle and not Failed: the message is dropped, with nothing offered for another try, and the
    // session hears of the expiry once.
    ASSERT_TRUE(reaches(Phase::Idle));
    EXPECT_EQ(session().expired, 1);
}

TEST_F(SpokenReplyTest, AnAnswerThatSaysNothingIsRetried)
{
    script(scripted([](Script &s) { s.parts = 1; }));
    // Two answers for one request each: first JSON that is no object, then an object without a
    // status. The third poll reaches the script, and all three must ask as if nothing had been
    // received.
    standin().answer(pollPath, 200, "[1,2]", "application/json", 1);
    standin().answer(pollPath, 200, "{}", "application/json", 1);
    start();
    ASSERT_TRUE(reaches(Phase::Playing));
    EXPECT_EQ(queries().mid(0, 3),
        (QStringList {u"wait=8&have=0&retry=1"_s, u"wait=8&have=0&retry=1"_s, u"wait=8&have=0&retry=1"_s}));
}

// ---- the stand-in's routes

class VoiceRoutesPlay : public SpokenReplyTest
{
};

TEST_F(VoiceRoutesPlay, AnswerRealAudio)
{
    const QByteArray ogg = run(API::fetch(u"webapi/voice-file/demo-note.ogg"_s));
    EXPECT_TRUE(ogg.startsWith("OggS"));
    // An unreadable file gives no duration; value_or(0) turns that into a plain failed comparison.
    EXPECT_NEAR(ClipPlayer::Fake::readDuration(ogg).value_or(0), 1.6, 0.05);
    const QByteArray chime = run(API::fetch(u"webapi/files/demo-chime-ogg?playback=1"_s));
    EXPECT_NEAR(ClipPlayer::Fake::readDuration(chime).value_or(0), 1.0, 0.01);
    const QByteArray wav = run(API::fetch(u"webapi/voice-file/demo-note.wav"_s));
    EXPECT_DOUBLE_EQ(ClipPlayer::Fake::readDuration(wav).value_or(0), 3);
    EXPECT_THROW(run(API::fetch(u"webapi/voice-file/nothing.ogg"_s)), API::Failed);
}

TEST_F(VoiceRoutesPlay, ProduceOnePartPerPollThenTheFile)
{
    script(scripted([](Script &s) {
        s.parts = 2;
        s.seconds = 1.5;
    }));
    EXPECT_THROW(run(API::fetch(partPath(0))), API::Failed); // nothing produced yet
    // Each call moves production on by one step, so the number and order of the calls below are
    // part of the test.
    const auto poll = [&] { return run(API::raw(pollPath + u"?wait=8"_s, "POST", 20, QJsonObject())); };
    const QJsonObject first = poll();
    EXPECT_EQ(first.value(u"status"_s), u"pending"_s);
    EXPECT_EQ(first.value(u"done"_s), 1);
    EXPECT_EQ(first.value(u"total"_s), 2);
    EXPECT_EQ(
        first.value(u"parts"_s).toArray(), (QJsonArray {QJsonObject {{u"index"_s, 0}, {u"seconds"_s, 1.5}}}));
    EXPECT_DOUBLE_EQ(ClipPlayer::Fake::readDuration(run(API::fetch(partPath(0)))).value_or(0), 1.5);
    // The list is cumulative: the second answer repeats part 0 beside part 1. The third poll, just
    // below, is the one that names the file.
    EXPECT_EQ(poll().value(u"parts"_s).toArray().size(), 2);
    const QString url = poll().value(u"voice_url"_s).toString();
    EXPECT_EQ(VoicePlayer::recordingName(url), u"spoken-7.wav"_s);
    // Both parts together, 2 × 1.5 s.
    EXPECT_DOUBLE_EQ(ClipPlayer::Fake::readDuration(run(API::fetch(wholePath))).value_or(0), 3);
}

} // namespace

} // namespace spoken_reply_test_file
