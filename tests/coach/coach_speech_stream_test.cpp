#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

#include "coach/coach_engine.h"
#include "coach/coach_reply_records.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "net/session_link.h"
#include "platform/audio_session.h"
#include "platform/pcm_player.h"
#include "platform/speech.h"
#include "standin/coach/coach_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace coach_speech_stream_test {

namespace {

// The size is that of the decoded audio, not of the line: 10 bytes become 16 base64 characters.
QString audioLine(qsizetype bytes)
{
    return u"{\"type\":\"audio\",\"data\":\""_s + QString::fromLatin1(QByteArray(bytes, '\x01').toBase64())
        + u"\"}"_s;
}

} // namespace

// Invalid means that the line broke a rule of the stream, Undecodable that it could not be read as
// a frame at all.
enum class Outcome { Audio, Done, Invalid, Undecodable };

namespace {

// Turns the result or the exception into a value a table can hold. An exception of another type is
// not caught and fails the test.
Outcome outcomeOf(CoachSpeechStream &stream, const QString &line)
{
    try {
        // What accept returns tests true for audio and false for the closing line.
        return stream.accept(line) ? Outcome::Audio : Outcome::Done;
    } catch (const CoachSpeechStream::Invalid &) {
        return Outcome::Invalid;
    } catch (const Decode::Error &) {
        return Outcome::Undecodable;
    }
}

} // namespace

// One line of the stream after `before` lines were accepted.
struct FrameCase
{
    const char *name;
    QStringList before;
    QString line;
    Outcome outcome;
};

class Frames : public testing::TestWithParam<FrameCase>
{
};

TEST_P(Frames, FollowTheStreamRules)
{
    CoachSpeechStream stream;
    // Each earlier line must be accepted, or the outcome of the last one would say nothing about
    // its own rule.
    for (const QString &line : GetParam().before)
        ASSERT_NO_THROW(stream.accept(line));
    EXPECT_EQ(outcomeOf(stream, GetParam().line), GetParam().outcome);
}

// 1440000 bytes are 30 s, so two such lines reach exactly 60 s and pass, and one more sample is
// refused. The \n inside the base64 is a JSON escape that decodes to a real line break, which the
// strict base64 reading rejects. A line of the longest length gets as far as the JSON decoder and
// fails there, while one character more is refused for its length. The type is matched with its
// case, so "Audio" is unknown.
INSTANTIATE_TEST_SUITE_P(Lines, Frames,
    testing::Values(FrameCase {"audio", {}, audioLine(10), Outcome::Audio},
        FrameCase {"empty_data", {}, uR"({"type":"audio","data":""})"_s, Outcome::Invalid},
        FrameCase {"no_data", {}, uR"({"type":"audio"})"_s, Outcome::Invalid},
        FrameCase {"bad_base64", {}, uR"({"type":"audio","data":"@@"})"_s, Outcome::Invalid},
        FrameCase {
            "line_break_in_base64", {}, uR"({"type":"audio","data":"AQEB\nAQ=="})"_s, Outcome::Invalid},
        FrameCase {"done_first", {}, uR"({"type":"done"})"_s, Outcome::Invalid},
        FrameCase {
            "done_after_audio", {audioLine(10)}, uR"({"type":"done","data":5})"_s, Outcome::Undecodable},
        FrameCase {"done_after_audio_plain", {audioLine(10)}, uR"({"type":"done"})"_s, Outcome::Done},
        FrameCase {"after_done", {audioLine(10), uR"({"type":"done"})"_s}, audioLine(10), Outcome::Invalid},
        FrameCase {"other_type", {audioLine(10)}, uR"({"type":"Audio","data":"AQ=="})"_s, Outcome::Invalid},
        FrameCase {"not_json", {}, u"hello"_s, Outcome::Undecodable},
        FrameCase {"empty_line", {}, QString(), Outcome::Undecodable},
        FrameCase {"array", {}, u"[1]"_s, Outcome::Undecodable},
        FrameCase {"nul_bytes", {}, QString(4, QChar(0)), Outcome::Undecodable},
        FrameCase {"sixty_seconds", {audioLine(1440000)}, audioLine(1440000), Outcome::Audio},
        FrameCase {
            "one_sample_more", {audioLine(1440000), audioLine(1440000)}, audioLine(2), Outcome::Invalid},
        FrameCase {"longest_line", {}, QString(CoachSpeechStream::longestLine, u'x'), Outcome::Undecodable},
        FrameCase {"line_too_long", {}, QString(CoachSpeechStream::longestLine + 1, u'x'), Outcome::Invalid}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SpeechLines, KeepTheLongestLineAndRefuseOneByteMore)
{
    CoachSpeechLines lines;
    // Without a line feed nothing is returned and all the bytes are held. At exactly the limit
    // this is still allowed.
    EXPECT_TRUE(lines.feed(QByteArray(CoachSpeechStream::longestKept, 'a')).isEmpty());
    EXPECT_EQ(lines.held(), CoachSpeechStream::longestKept);
    EXPECT_THROW(lines.feed("b"), CoachSpeechStream::Invalid);

    CoachSpeechLines fresh;
    // "one" is complete and "tw" is held. The next bytes finish "two", the second line feed yields
    // an empty line, and the 5 bytes of "three" remain.
    EXPECT_EQ(fresh.feed("one\ntw"), QList<QString> {u"one"_s});
    EXPECT_EQ(fresh.feed("o\n\nthree"), (QList<QString> {u"two"_s, QString()}));
    EXPECT_EQ(fresh.held(), 5);
}

TEST(SpeechLines, HundredMegabytesWithoutALineFeedAreRefusedAtTheLimit)
{
    CoachSpeechLines lines;
    const QByteArray megabyte(1 << 20, 'z');
    int fed = 0;
    try {
        // The count rises only after a feed that did not throw, so it holds the number of accepted
        // chunks.
        for (; fed < 100; ++fed)
            lines.feed(megabyte);
    } catch (const CoachSpeechStream::Invalid &) { }
    // Three chunks of 1048576 bytes fit and the fourth is refused, which puts the limit between 3
    // and 4 of them. The refused chunk must not be held either.
    EXPECT_EQ(fed, 3);
    EXPECT_LE(lines.held(), CoachSpeechStream::longestKept);
}

// What pour hands to the player, buffer by buffer.
struct PourCase
{
    const char *name;
    // Bytes of audio received so far, including those already scheduled.
    qsizetype received;
    // Bytes already handed to the player; pour goes on from here.
    qsizetype scheduled;
    bool started;
    // The stream is complete, so pour may hand over a rest it would otherwise hold back.
    bool ended;
    QList<qsizetype> buffers;
};

class Pour : public testing::TestWithParam<PourCase>
{
};

TEST_P(Pour, FollowsTheBufferingRule)
{
    const PourCase &row = GetParam();
    CoachCueAudio voice;
    voice.pcm = QByteArray(row.received, '\0');
    voice.scheduled = row.scheduled;
    voice.started = row.started;
    voice.ended = row.ended;
    QList<qsizetype> sizes;
    for (const QByteArray &buffer : voice.pour(100.0))
        sizes.append(buffer.size());
    EXPECT_EQ(sizes, row.buffers);
    // The time given to pour is recorded only when this call starts the playing. Rows that had
    // already started or give no buffer are left out.
    if (!row.buffers.isEmpty() && !row.started) {
        EXPECT_EQ(voice.startedAt, 100.0);
    }
}

// Playing starts once 48000 bytes are there, and goes on in buffers of 24000. With 71999 received
// and 48000 scheduled, 23999 are left, one byte short of a buffer, so nothing is handed over.
// After the end the rest goes out whole: 100000 gives three buffers of 24000 and a last one of
// 28000, not a tiny one of 4000. A cue of 43200 bytes never reaches the starting amount and plays
// only because the stream has ended.
INSTANTIATE_TEST_SUITE_P(Cases, Pour,
    testing::Values(PourCase {"under_a_second", 47999, 0, false, false, {}},
        PourCase {"one_second", 48000, 0, false, false, {24000, 24000}},
        PourCase {"then_half_seconds", 96000, 48000, true, false, {24000, 24000}},
        PourCase {"under_half_a_second", 71999, 48000, true, false, {}},
        PourCase {"short_cue_at_done", 43200, 0, false, true, {43200}},
        PourCase {"flush_at_the_end", 100000, 0, false, true, {24000, 24000, 24000, 28000}},
        PourCase {"odd_rest", 24001, 0, true, true, {24001}}),
    [](const auto &row) { return std::string(row.param.name); });

class SpeechStreamTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Speaker::setFakeForTesting(&voice);
        PcmPlayer::setFakeForTesting(&output);
        AudioSession::shared().resetForTesting();
        signIn();
        // The session's own hook closes the engine it serves.
        SessionLink::shared().closeCoach = [this] {
            ++session().coachClosed;
            engine->close();
        };
        service().speechEvery = 1;
        // Real time: the 15 s freshness and 75 s limit must not run out on a busy machine.
        Clock::shared().setScale(1.0);
    }
    void TearDown() override
    {
        // The engine is destroyed while its player, speaker and devices are still the fakes.
        engine.reset();
        Clock::shared().shift(-m_shifted);
        AudioSession::shared().resetForTesting();
        PcmPlayer::setFakeForTesting(nullptr);
        Speaker::setFakeForTesting(nullptr);
        StandinTest::TearDown();
    }
    standin::CoachService &service() { return standin().state<standin::CoachService>(); }
    void shift(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }
    // A running session of the demo's live one, into earbuds.
    void open()
    {
        AudioSession::shared().setDevicesForTesting(
            {}, {{AudioSession::Port::BluetoothA2dp, u"Earbuds"_s, "bluez_output.A0"}});
        CoachSession session;
        session.id = u"cs-3"_s;
        session.status = u"live"_s;
        CoachEngine::Shown shown;
        shown.session = session;
        engine->showForTesting(shown);
        engine->watchRoute();
    }
    // Hands the engine a reply as if it had just arrived, with a new sequence number each time.
    void cue(const QString &text)
    {
        CoachSegmentReply reply;
        reply.seq = ++m_seq;
        reply.type = u"response"_s;
        // The stamp comes from the shared clock and not from the system's, so a later shift ages
        // the cue.
        reply.at = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000), Qt::UTC)
                       .toString(Qt::ISODateWithMs);
        CoachCue made;
        made.text = text;
        reply.cue = made;
        engine->take(reply, true);
    }
    // The fake player keeps samples, and each of them is two bytes.
    qsizetype scheduledBytes() const
    {
        qsizetype samples = 0;
        for (const auto &buffer : output.scheduled)
            samples += qsizetype(buffer.size());
        return samples * 2;
    }
    // Plays on until nothing is pending, a quarter second at a time.
    void playOut()
    {
        // At most 400 steps of 0.25 s, which is 100 s of audio and more than a stream may hold. A
        // speech that never ends thus fails a check instead of hanging the test.
        for (int i = 0; i < 400 && (engine->speaking() || engine->fetching()); ++i) {
            output.advance(0.25);
            // The condition is never true, so this only lets the event loop run briefly and
            // deliver the buffer reports to the engine.
            waitUntil([] { return false; }, 2);
        }
    }

    Speaker::Fake voice;
    PcmPlayer::Fake output;
    std::unique_ptr<CoachEngine> engine = std::make_unique<CoachEngine>();

private:
    double m_shifted = 0;
    qint64 m_seq = 0;
};

const QString hebrewCue = u"שאל מה הכי חשוב להם"_s;

TEST_F(SpeechStreamTest, AHebrewCuePlaysTheStreamedSpeech)
{
    open();
    cue(hebrewCue);
    ASSERT_TRUE(waitUntil([&] { return engine->speaking(); }));
    // Nothing went to the device's own voice: the speech came from the server.
    EXPECT_TRUE(voice.spoken.isEmpty());
    EXPECT_EQ(service().spokenTexts, QList<QString> {hebrewCue});
    ASSERT_TRUE(waitUntil([&] { return !engine->fetching(); }));
    playOut();
    EXPECT_FALSE(engine->speaking());
    EXPECT_EQ(scheduledBytes(), 72000); // 1.5 s of 24 kHz s16
    EXPECT_TRUE(engine->failure().isEmpty());
    EXPECT_EQ(engine->cue()->text, hebrewCue);
}

// How each scripted answer ends the speech.
struct StreamCase
{
    const char *name;
    standin::CoachService::Speech speech;
    double seconds;
    bool failureShown;
    // Bytes scheduled in all, also when the speech ends in a failure.
    qsizetype played;
};

class StreamAnswers : public SpeechStreamTest, public testing::WithParamInterface<StreamCase>
{
};

TEST_P(StreamAnswers, EndTheSpeechCleanly)
{
    const StreamCase &row = GetParam();
    service().speech = row.speech;
    service().speechSeconds = row.seconds;
    open();
    cue(hebrewCue);
    // Both conditions are needed: before the request is made the engine is not fetching either.
    ASSERT_TRUE(waitUntil([&] { return service().spokenTexts.size() == 1 && !engine->fetching(); }));
    playOut();
    EXPECT_FALSE(engine->speaking());
    EXPECT_EQ(engine->failure(),
        row.failureShown ? u"Could not play the response. Check your connection and headphones."_s
                         : QString());
    EXPECT_EQ(scheduledBytes(), row.played);
    // The cue stays on screen whatever became of its speech.
    EXPECT_EQ(engine->cue()->text, hebrewCue);
}

using Speech = standin::CoachService::Speech;

// Audio that arrived before a failure is still played: without a closing line all 3 s, 144000
// bytes, are heard before the failure shows. Too much audio stops at 2880000 bytes, the 60 s
// limit. A conflict is the one answer here that ends without sound and without a failure text.
INSTANTIATE_TEST_SUITE_P(Scripts, StreamAnswers,
    testing::Values(StreamCase {"plays", Speech::Plays, 1.5, false, 72000},
        StreamCase {"no_done_after_3s", Speech::NoDone, 3.0, true, 144000},
        StreamCase {"done_first", Speech::DoneFirst, 1.5, true, 0},
        StreamCase {"bad_base64", Speech::BadBase64, 1.5, true, 0},
        StreamCase {"line_break", Speech::LineBreakInBase64, 1.5, true, 0},
        StreamCase {"long_line", Speech::LongLine, 1.5, true, 0},
        StreamCase {"too_much", Speech::TooMuch, 1.5, true, 2880000},
        StreamCase {"wrong_type", Speech::WrongType, 1.5, true, 0},
        StreamCase {"conflict", Speech::Conflict, 1.5, false, 0},
        // The last pour fails once the stream has: its hush used to hide the failure text.
        StreamCase {"odd_tail_fails_the_last_pour", Speech::OddTail, 2.5, true, 120000}),
    [](const auto &row) { return std::string(row.param.name); });

// An output that refuses to start is made anew and started once more; only a second refusal fails.
// A refused player that refuses again shows that the second start went to it, not to a new one.
struct RefusalCase
{
    const char *name;
    // How many starts the fake output refuses before it accepts one.
    int refusals;
    bool refusedStayRefused;
    bool failureShown;
    qsizetype played;
};

class OutputRefusals : public SpeechStreamTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(OutputRefusals, FailOnlyTheSecondStart)
{
    output.refusals = GetParam().refusals;
    output.refusedStayRefused = GetParam().refusedStayRefused;
    open();
    cue(hebrewCue);
    ASSERT_TRUE(waitUntil([&] { return service().spokenTexts.size() == 1 && !engine->fetching(); }));
    playOut();
    // The fake counts its refusals down, so zero shows that every planned refusal was met by a
    // start.
    EXPECT_EQ(output.refusals, 0);
    EXPECT_EQ(engine->failure().isEmpty(), !GetParam().failureShown);
    EXPECT_EQ(scheduledBytes(), GetParam().played);
    EXPECT_FALSE(engine->speaking());
}

// After one refusal the whole 1.5 s, 72000 bytes, still plays. After two nothing is scheduled and
// the failure is shown.
INSTANTIATE_TEST_SUITE_P(Starts, OutputRefusals,
    testing::Values(RefusalCase {"first_refused", 1, false, false, 72000},
        RefusalCase {"refused_player_made_anew", 1, true, false, 72000},
        RefusalCase {"both_refused", 2, false, true, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// Speech whose first line comes after its cue is 15 s old is dropped: nothing plays, nothing fails.
struct LateCase
{
    const char *name;
    double late;
    qsizetype played;
};

class LateSpeech : public SpeechStreamTest, public testing::WithParamInterface<LateCase>
{
};

TEST_P(LateSpeech, IsSaidOnlyWhileTheCueIsFresh)
{
    const QString path = u"webapi/coach/sessions/cs-3/speech"_s;
    // The clock moves on as the request arrives, before the first line is written.
    QObject::connect(&standin(), &Standin::requestSeen, engine.get(), [&](const QString &seen) {
        // Only the speech request moves the clock. Other requests would age the cue again.
        if (seen == path)
            shift(GetParam().late);
    });
    open();
    cue(hebrewCue);
    ASSERT_TRUE(waitUntil([&] { return service().spokenTexts.size() == 1 && !engine->fetching(); }));
    playOut();
    EXPECT_EQ(scheduledBytes(), GetParam().played);
    EXPECT_TRUE(engine->failure().isEmpty());
    EXPECT_FALSE(engine->speaking());
}

// The two ages lie on either side of 15 s, and 13 leaves room for the real time that passes during
// the test.
INSTANTIATE_TEST_SUITE_P(Ages, LateSpeech,
    testing::Values(LateCase {"fresh", 13.0, 72000}, LateCase {"past_15_s", 16.0, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SpeechStreamTest, A401WithTheCurrentCookieClosesTheCoachAndSignsOut)
{
    service().speech = Speech::Unauthorized;
    open();
    cue(hebrewCue);
    // Signing out is the last effect waited for; the checks after it then find the coach closed
    // once, no session, and no failure text shown.
    ASSERT_TRUE(waitUntil([&] { return session().expired == 1; }));
    EXPECT_EQ(session().coachClosed, 1);
    EXPECT_FALSE(engine->session());
    EXPECT_TRUE(engine->failure().isEmpty());
}

TEST_F(SpeechStreamTest, AnOutputChangeResumesFromTheLastConfirmedByteAndTheFourthGivesUp)
{
    // 4 s are 192000 bytes, so plenty is left to play after the first half second.
    service().speechSeconds = 4.0;
    service().speechEvery = 1;
    open();
    cue(hebrewCue);
    ASSERT_TRUE(waitUntil([&] { return !engine->fetching(); }));
    output.advance(0.5);
    // Half a second is one buffer of 24000 bytes. The player's report comes through the event
    // loop, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return engine->voice().played == 24000; }));
    for (int change = 1; change <= 3; ++change) {
        engine->playerChanged();
        EXPECT_EQ(engine->voice().restarts, change);
        // A restart goes back to the 24000 confirmed bytes and schedules everything after them
        // again. As the stream is complete, the schedule reaches the end at once.
        EXPECT_EQ(engine->voice().scheduled, engine->voice().pcm.size()); // all again from `played`
        EXPECT_TRUE(engine->speaking());
    }
    cue(u"עצור ותן להם לסיים"_s); // waits: the speech is alive
    EXPECT_TRUE(engine->queuedCue());
    engine->playerChanged(); // the fourth: gives up, goes on to the waiting cue
    // The second request proves that giving up on the first speech released the waiting cue.
    ASSERT_TRUE(waitUntil([&] { return service().spokenTexts.size() == 2; }));
    EXPECT_EQ(service().spokenTexts.last(), u"עצור ותן להם לסיים"_s);
}

TEST_F(SpeechStreamTest, HushMakesLateBufferReportsDoNothing)
{
    open();
    cue(hebrewCue);
    ASSERT_TRUE(waitUntil([&] { return !engine->fetching() && engine->speaking(); }));
    // Hush has to raise this number, which tells reports of the old speech from those of a later
    // one.
    const qint64 before = engine->speechGeneration();
    engine->hush();
    // Far more than the 1.5 s of speech, so every buffer scheduled before the hush would be done
    // by now.
    output.advance(5.0);
    // A call posted to the engine after the buffers' reports runs after them.
    bool after = false;
    QMetaObject::invokeMethod(
        engine.get(), [&after] { after = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return after; }));
    EXPECT_FALSE(engine->speaking());
    EXPECT_GT(engine->speechGeneration(), before);
    // Nothing of the old speech is left, neither its audio nor its counters.
    EXPECT_EQ(engine->voice(), CoachCueAudio {});
}

TEST_F(SpeechStreamTest, AServerCuePlayingTooLongIsStuckAndReplaced)
{
    open();
    cue(hebrewCue);
    ASSERT_TRUE(waitUntil([&] { return !engine->fetching() && engine->speaking(); }));
    // The speech lasts 72000 / 48000 = 1.5 s, so the clock ends 5.1 s past its proper end. The
    // output is never advanced, so no buffer reports that it was played.
    shift(72000.0 / 48000.0 + 5.1);
    cue(u"עצור ותן להם לסיים"_s);
    // The new cue does not wait behind the stuck speech but takes its place.
    EXPECT_FALSE(engine->queuedCue());
    ASSERT_TRUE(waitUntil([&] { return service().spokenTexts.size() == 2; }));
}

TEST_F(SpeechStreamTest, AnOutputThatDisappearsWhileSpeakingEndsCleanly)
{
    open();
    cue(hebrewCue);
    ASSERT_TRUE(waitUntil([&] { return !engine->fetching() && engine->speaking(); }));
    // Taking away the only output must end the speech by itself, with no call to hush.
    AudioSession::shared().setDevicesForTesting({}, {});
    ASSERT_TRUE(waitUntil([&] { return !engine->speaking(); }));
    EXPECT_FALSE(engine->earbud());
    // Losing the output ends the sound only; the text of the cue remains.
    EXPECT_EQ(engine->cue()->text, hebrewCue);
}

} // namespace coach_speech_stream_test
