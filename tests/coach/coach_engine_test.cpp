#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "coach/coach_api.h"
#include "coach/coach_engine.h"
#include "core/defaults.h"
#include "coach/coach_reply_records.h"
#include "coach/coach_session_records.h"
#include "core/clock.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "standin/coach/coach_routes.h"
#include "support/clock_watch.h"
#include "support/none_in_flight.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace coach_engine_test {

namespace {

// Starting a session and reading the list both go to this route, so a count on it equals the
// number of starts only while the test reads no list.
const QString sessionsRoute = u"webapi/coach/sessions"_s;
const QString offlineText = u"Cannot reach the server."_s;
const QString endedText = u"This session has already ended."_s;

// An ISO time `offset` seconds from now, as the service writes it.
QString stampIn(double offset)
{
    // The shared clock is read, so a stamp follows the shifts a test makes. Seconds become whole
    // milliseconds: an offset of -16 gives a moment 16000 ms back.
    const auto ms = qint64((Clock::shared().now() + offset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// The two ways of having no cue text differ: std::nullopt leaves out the whole cue, while an empty
// QString gives a cue with an empty text. CoachTake has a row for each. Without a seq the reply
// carries no number at all.
CoachSegmentReply replyOf(std::optional<qint64> seq, std::optional<QString> cueText = u"Ask why"_s,
    std::optional<QString> at = std::nullopt)
{
    CoachSegmentReply reply;
    reply.seq = seq;
    reply.type = u"response"_s;
    // A reply built without `at` is stamped with the present moment, so its age never keeps it
    // from being spoken. A test about age has to pass its own stamp.
    reply.at = at ? at : std::optional<QString>(stampIn(0));
    if (cueText) {
        CoachCue cue;
        cue.text = cueText;
        reply.cue = cue;
    }
    return reply;
}

// Neither a cue nor a time is set. Leaving out the message makes the engine supply a failure line
// of its own, which the errorWithoutMessage row pins to offlineText.
CoachSegmentReply errorReply(qint64 seq, std::optional<QString> message = std::nullopt)
{
    CoachSegmentReply reply;
    reply.seq = seq;
    reply.type = u"error"_s;
    reply.message = std::move(message);
    return reply;
}

CoachPrep prepOf(std::optional<QString> state, std::optional<double> progress)
{
    CoachPrep prep;
    prep.state = std::move(state);
    prep.progress = progress;
    return prep;
}

} // namespace

class CoachEngineTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // Failure lines are compared word for word with English texts, so the language must not
        // depend on what ran before.
        L::setCurrent(L::Language::En);
        signIn();
    }
    void TearDown() override
    {
        // The engine is a member and outlives this function, so it is closed here, before the base
        // class tears down what the engine talks to.
        engine.close();
        // The clock is shared by the whole process: a shift left in place would carry over into
        // the next test.
        Clock::shared().shift(-m_shifted);
        // A choice a test made is stored: the next test's engine would start with it.
        Defaults::remove(u"coach.mic.earbud"_s);
        StandinTest::TearDown();
    }
    standin::CoachService &service() { return standin().state<standin::CoachService>(); }
    // The path follows whichever session is open at the moment of the call. After an end or a
    // close it would name the session "none", so a test that needs the route later must take it
    // beforehand, as EndTwiceSendsOneRequest does.
    QString sessionRoute(const QString &tail = {}) const
    {
        return CoachAPI::sessionPath(engine.session() ? engine.session()->id : u"none"_s, tail);
    }
    void shift(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }
    // Opens a session. With `still` its first poll waits two real seconds, so nothing but the
    // test moves it; otherwise, with `ready`, it is polled until its preparation is over.
    void open(bool still = false, bool ready = true)
    {
        if (still)
            Clock::shared().setScale(1.0);
        run(engine.start(u"Close the deal"_s, u"en"_s, false));
        // At this scale a wait of 1.5 seconds lasts about 15 ms. It is set only after the start
        // has returned, so that the first poll's wait has already begun at full length when
        // `still` is asked for.
        Clock::shared().setScale(0.01);
        // The ASSERT macros return from open() alone, which is why it returns void; the calling
        // test goes on after a failure here.
        ASSERT_TRUE(engine.session());
        if (!still && ready) {
            ASSERT_TRUE(waitUntil([&] { return !engine.preparing(); }));
        }
    }

    CoachEngine engine;

private:
    // The sum of all shifts, so that one opposite shift in TearDown puts the clock back however
    // many a test made.
    double m_shifted = 0;
};

// The whole road: a session is started, prepares, takes three lines, ends, and the list agrees.
TEST_F(CoachEngineTest, DriverStartsTypesAndEnds)
{
    open();
    // Tells that the preparation ended as ready: a failed or overdue one would also stop
    // preparing() and bring the progress to 1.0, but with the general list.
    ASSERT_FALSE(engine.generalList());
    EXPECT_EQ(engine.prepProgress(), 1.0);
    // Kept now because the session is gone once end() has succeeded, and the list is searched for
    // this id.
    const QString id = engine.session()->id;
    for (const QString &line : {u"Hello there"_s, u"We need a discount"_s, u"Let us sign"_s})
        engine.say(line);
    ASSERT_TRUE(waitUntil([&] { return engine.queue().isEmpty() && !engine.pumping(); }));
    const QList<Standin::Seen> sent = standin().seen(sessionRoute(u"segments"_s));
    ASSERT_EQ(sent.size(), 3);
    QStringList texts;
    for (const Standin::Seen &seen : sent)
        texts.append(QJsonDocument::fromJson(seen.body).object().value(u"text"_s).toString());
    EXPECT_EQ(texts, (QStringList {u"Hello there"_s, u"We need a discount"_s, u"Let us sign"_s}));
    // Each of the three lines is answered with a cue, so the stamp and the count of spoken cues
    // both grow once for each line.
    EXPECT_EQ(engine.cueStamp(), 3);
    EXPECT_EQ(engine.spokenCount(), 3);
    EXPECT_TRUE(engine.cue());
    EXPECT_TRUE(engine.overCue().isEmpty());
    run(engine.end());
    EXPECT_FALSE(engine.session());
    const CoachSessionsPayload list = run(CoachAPI::call<CoachSessionsPayload>(sessionsRoute));
    bool ended = false;
    for (const CoachSummary &row : list.sessions.value_or(QList<CoachSummary> {}))
        ended = ended || (row.id == id && row.status == u"ended");
    EXPECT_TRUE(ended);
}

struct GoalRow
{
    const char *name;
    QString goal;
    std::optional<QString> sent; // none: nothing is sent
};

class CoachGoal : public CoachEngineTest, public testing::WithParamInterface<GoalRow>
{
};

TEST_P(CoachGoal, IsTrimmedAndCut)
{
    run(engine.start(GetParam().goal, u"he"_s, false));
    // A goal that is blank after trimming ends the start before any request, and starting() must
    // not stay set, or the engine would look busy for good.
    if (!GetParam().sent) {
        EXPECT_EQ(standin().count(sessionsRoute), 0);
        EXPECT_FALSE(engine.starting());
        return;
    }
    ASSERT_EQ(standin().count(sessionsRoute), 1);
    const QJsonObject body = QJsonDocument::fromJson(standin().last(sessionsRoute).body).object();
    EXPECT_EQ(body.value(u"goal"_s).toString(), *GetParam().sent);
    EXPECT_EQ(body.value(u"language"_s).toString(), u"he"_s);
}

const QString hebrewMarked = u"\u05E9\u05B8"_s; // a letter and its vowel mark: one character

// The limit counts characters as a reader sees them, not QChars. The marked letter takes two
// QChars, so 2500 of them are 5000 QChars and the goal sent holds 2000 characters in 4000 QChars.
// A cut at 2000 QChars would leave only 1000 characters.
INSTANTIATE_TEST_SUITE_P(Rows, CoachGoal,
    testing::Values(GoalRow {"blank", u" \n\t  \n"_s, std::nullopt},
        GoalRow {"empty", QString(), std::nullopt},
        GoalRow {"trimmed", u"  \n Win the room \t\n"_s, u"Win the room"_s},
        GoalRow {"hebrewWithMarksCutAt2000", hebrewMarked.repeated(2500), hebrewMarked.repeated(2000)}),
    [](const testing::TestParamInfo<GoalRow> &row) { return std::string(row.param.name); });

TEST_F(CoachEngineTest, ASecondStartSendsNothing)
{
    // A QCoro task runs at once up to its first suspension, so the first start is already under
    // way, with its request unanswered, when the second is called. The third start is refused for
    // another reason: a session is open by then.
    QCoro::Task<> first = engine.start(u"One"_s, u"en"_s, false);
    run(engine.start(u"Two"_s, u"en"_s, false));
    run(std::move(first));
    EXPECT_EQ(standin().count(sessionsRoute), 1);
    run(engine.start(u"Three"_s, u"en"_s, false));
    EXPECT_EQ(standin().count(sessionsRoute), 1);
}

struct LanguageRow
{
    const char *name;
    QByteArray answer;
    QString language;
};

class CoachLanguage : public CoachEngineTest, public testing::WithParamInterface<LanguageRow>
{
};

// Both rows ask for "he". An answer that names a language overrides that, giving "ru", and an
// answer that names none leaves the requested one in place.
TEST_P(CoachLanguage, ComesFromTheAnswerWhenItHasOne)
{
    standin().answer(sessionsRoute, 200, GetParam().answer, "application/json", 1);
    run(engine.start(u"Goal"_s, u"he"_s, false));
    ASSERT_TRUE(engine.session());
    EXPECT_EQ(engine.language(), GetParam().language);
    engine.close();
}

INSTANTIATE_TEST_SUITE_P(Rows, CoachLanguage,
    testing::Values(LanguageRow {"absentKeepsRequested", R"({"id": "s-1", "status": "live"})", u"he"_s},
        LanguageRow {"sessionWins", R"({"id": "s-1", "status": "live", "language": "ru"})", u"ru"_s}),
    [](const testing::TestParamInfo<LanguageRow> &row) { return std::string(row.param.name); });

TEST_F(CoachEngineTest, CloseDuringStartDropsTheAnswer)
{
    // Holds the answer back so that close() falls between the request and its answer.
    standin().delay(sessionsRoute, 100, 1);
    QCoro::Task<> starting = engine.start(u"Goal"_s, u"en"_s, false);
    EXPECT_TRUE(engine.starting());
    engine.close();
    // The closed start is still run to its end, so the late answer has had its chance to open a
    // session before the checks.
    run(std::move(starting));
    EXPECT_FALSE(engine.session());
    EXPECT_FALSE(engine.starting());
}

TEST_F(CoachEngineTest, AnAnswerForAClosedSessionChangesNothing)
{
    open(true);
    const QString first = engine.session()->id;
    // Were it taken, this read would close the next session as ended.
    service().sessions[first].record.insert(u"status"_s, u"ended"_s);
    // The route is built while the first session is open. The delay has to outlast the close and
    // the second start, so that the old read comes back when another session is in place.
    standin().delay(sessionRoute(), 150, 1);
    QCoro::Task<> reading = engine.refresh();
    engine.close();
    run(engine.start(u"Second"_s, u"en"_s, false));
    ASSERT_TRUE(engine.session());
    const QString second = engine.session()->id;
    ASSERT_NE(first, second);
    run(std::move(reading));
    ASSERT_TRUE(engine.session());
    EXPECT_EQ(engine.session()->id, second);
    EXPECT_TRUE(engine.failure().isEmpty());
}

TEST_F(CoachEngineTest, EndTwiceSendsOneRequest)
{
    open();
    const QString endRoute = sessionRoute(u"end"_s);
    // ending() is already set when the task first suspends. That lets the second end() see the
    // first and return without a request of its own.
    QCoro::Task<> ending = engine.end();
    EXPECT_TRUE(engine.ending());
    run(engine.end());
    run(std::move(ending));
    EXPECT_EQ(standin().count(endRoute), 1);
    EXPECT_FALSE(engine.session());
    EXPECT_FALSE(engine.ending());
}

TEST_F(CoachEngineTest, EndAnswered409ReturnsToIdleKeepingTheFailure)
{
    open();
    // The number has to lie above the reply cursor, or the line would be ignored and there would
    // be no failure to keep.
    engine.take(errorReply(40, u"Shown before"_s), false);
    ASSERT_EQ(engine.failure(), u"Shown before"_s);
    standin().answer(sessionRoute(u"end"_s), 409, "{}", "application/json", 1);
    // A 409 to an end closes the session like a success, but the failure line shown before stays.
    // Compare the plain success in EndWithoutNetworkStopsAndCanEndAgain, which clears it.
    run(engine.end());
    EXPECT_FALSE(engine.session());
    EXPECT_FALSE(engine.ending());
    EXPECT_EQ(engine.failure(), u"Shown before"_s);
}

TEST_F(CoachEngineTest, EndWithoutNetworkStopsAndCanEndAgain)
{
    open();
    engine.say(u"queued"_s);
    // Only the first end loses its connection. The session must survive it, since the second end
    // needs its id, while polling, the pump, the queue and the microphone have all stopped by
    // then.
    standin().drop(sessionRoute(u"end"_s), 1);
    run(engine.end());
    ASSERT_TRUE(engine.session());
    EXPECT_EQ(engine.failure(), offlineText);
    EXPECT_FALSE(engine.ending());
    EXPECT_FALSE(engine.polling());
    EXPECT_FALSE(engine.pumping());
    EXPECT_TRUE(engine.queue().isEmpty());
    EXPECT_TRUE(engine.overCue().isEmpty());
    EXPECT_EQ(engine.mic(), CoachEngine::MicState::Off);
    run(engine.end());
    EXPECT_FALSE(engine.session());
    EXPECT_TRUE(engine.failure().isEmpty());
}

TEST_F(CoachEngineTest, EndStaleTakes409AsSuccess)
{
    open();
    const QString id = engine.session()->id;
    run(engine.end());
    engine.take(errorReply(1), false); // no session: ignored
    run(engine.endStale(id));
    // One request came from end() and one from endStale(), which asks again for a session that is
    // already over and must show no failure for it.
    EXPECT_EQ(standin().count(CoachAPI::sessionPath(id, u"end"_s)), 2);
    EXPECT_TRUE(engine.failure().isEmpty());
    // An id the service never had is a real failure, unlike a session that had merely ended, and
    // gets its own line.
    run(engine.endStale(u"no-such"_s));
    EXPECT_EQ(engine.failure(), u"Earpiece Agent is not available on the server yet."_s);
}

TEST_F(CoachEngineTest, CloseKeepsTheFailureAndResetsTheRest)
{
    // Left in the middle of its preparation, so that close() has a running one to reset.
    open(true, false);
    engine.take(replyOf(3), true);
    engine.take(errorReply(4, u"Reason"_s), false);
    // Both numbers are read before the close because they behave unlike the rest: the lifecycle
    // goes up by one, and the cue stamp keeps its value although the cue itself is gone.
    const qint64 before = engine.lifecycle();
    const qint64 stamp = engine.cueStamp();
    engine.close();
    EXPECT_EQ(engine.lifecycle(), before + 1);
    EXPECT_EQ(engine.failure(), u"Reason"_s);
    EXPECT_FALSE(engine.session());
    EXPECT_FALSE(engine.cue());
    EXPECT_FALSE(engine.preparing());
    EXPECT_FALSE(engine.prepared());
    EXPECT_EQ(engine.prepProgress(), 0.0);
    EXPECT_FALSE(engine.generalList());
    EXPECT_EQ(engine.responseCursor(), 0);
    EXPECT_FALSE(engine.polling());
    EXPECT_EQ(engine.cueStamp(), stamp);
}

// Only the change from speaking to silent records the time; starting to speak leaves it alone. The
// rule tested in CoachOverCue counts its seconds from this moment.
TEST_F(CoachEngineTest, SpeakingTurningFalseSetsSpokeAt)
{
    const double before = engine.spokeAt();
    engine.setSpeaking(true);
    EXPECT_EQ(engine.spokeAt(), before);
    engine.setSpeaking(false);
    EXPECT_NEAR(engine.spokeAt(), Clock::shared().now(), 1.0);
}

// The pump, by what the service answers the first segment; a second waits behind it.
struct PumpRow
{
    const char *name;
    QList<int> statuses; // answers of the next sends, in order; 0 drops the connection, 1 a bad body
    int firstSends; // sends of the first segment
    int secondSends; // sends of the second (0 when the engine closed)
    QString failure; // the failure line at the end
};

class CoachPump : public CoachEngineTest, public testing::WithParamInterface<PumpRow>
{
};

// Three outcomes are told apart. 401, 403 and 409 close the session after one send, and the
// waiting segment is never sent. Another client error such as 422 gives up that segment and goes
// on to the next. A server error, a lost connection or a body that cannot be decoded is tried
// again, up to three sends in all, and then the next segment has its turn.
TEST_P(CoachPump, AnswersDecideTheSegment)
{
    open();
    const QString route = sessionRoute(u"segments"_s);
    for (int status : GetParam().statuses) {
        if (status == 0)
            standin().drop(route, 1);
        else if (status == 1)
            standin().answer(route, 200, R"({"seq": "x"})", "application/json", 1);
        else
            standin().answer(
                route, status, status == 500 ? QByteArray() : QByteArray("{}"), "application/json", 1);
    }
    engine.say(u"first"_s);
    engine.say(u"second"_s);
    ASSERT_TRUE(waitUntil([&] { return !engine.pumping(); }));
    if (engine.session()) {
        // A connection the service drops can take down a poll asked at that moment (Qt's network
        // fails a request waiting for a connection with the lost one's error). The poll after it
        // clears what that one said: the line is read once one has been answered and taken in.
        const int polls = standin().answered(sessionRoute());
        ASSERT_TRUE(waitUntil([&] { return standin().answered(sessionRoute()) > polls; }));
        ASSERT_TRUE(noneInFlight());
    }
    const QList<Standin::Seen> sent = standin().seen(route);
    ASSERT_EQ(sent.size(), GetParam().firstSends + GetParam().secondSends);
    QStringList ids;
    for (const Standin::Seen &seen : sent)
        ids.append(QJsonDocument::fromJson(seen.body).object().value(u"request_id"_s).toString());
    // Every send of one segment carries the same request_id, which lets a receiver recognise a
    // repeat, and the next segment gets a new one. The form is upper case and 36 characters long,
    // the length of a UUID with hyphens and without braces.
    for (int i = 0; i < GetParam().firstSends; ++i) {
        EXPECT_EQ(ids.at(i), ids.first());
        EXPECT_EQ(ids.at(i), ids.at(i).toUpper());
        EXPECT_EQ(ids.at(i).size(), 36);
    }
    if (GetParam().secondSends > 0) {
        EXPECT_NE(ids.last(), ids.first());
    }
    EXPECT_EQ(bool(engine.session()), GetParam().secondSends > 0);
    EXPECT_EQ(engine.failure(), GetParam().failure);
    EXPECT_TRUE(engine.overCue().isEmpty());
}

// The last row shows that the tries are counted for each segment: the first meets 500, 500 and 404
// and is given up, then the second meets 500 and 500 and gets through on its own third send. With
// one count for both, the second could not have been sent three times.
INSTANTIATE_TEST_SUITE_P(Rows, CoachPump,
    testing::Values(PumpRow {"accepted", {}, 1, 1, QString()},
        PumpRow {"unauthorizedCloses", {401}, 1, 0, QString()},
        PumpRow {"forbiddenCloses", {403}, 1, 0, u"Available to the owner only"_s},
        PumpRow {"conflictCloses", {409}, 1, 0, endedText},
        PumpRow {"otherClientErrorGivesUp", {422}, 1, 1, QString()},
        PumpRow {"serverErrorThreeSends", {500, 503, 502}, 3, 1, QString()},
        PumpRow {"networkThreeSends", {0, 0, 0}, 3, 1, QString()},
        PumpRow {"undecodableThreeSends", {1, 1, 1}, 3, 1, QString()},
        PumpRow {"recoversOnTheThird", {500, 500}, 3, 1, QString()},
        PumpRow {"notFoundAfterTwoServerErrors", {500, 500, 404, 500, 500}, 3, 3, QString()}),
    [](const testing::TestParamInfo<PumpRow> &row) { return std::string(row.param.name); });

TEST_F(CoachEngineTest, RetriesWaitOneAndAHalfSeconds)
{
    open();
    const QString route = sessionRoute(u"segments"_s);
    QList<double> waits;
    // Waits of 2.0 seconds belong to the polling that runs alongside and are left out. Three sends
    // have two gaps, hence two waits of 1.5, and nothing is waited for after the last try. `waits`
    // is declared before the watch because the callback holds a reference to it.
    const ClockWatch clockWatch([&waits](double seconds) {
        if (seconds != 2.0)
            waits.append(seconds);
    });
    standin().answer(route, 503, "{}", "application/json", 3);
    engine.say(u"only"_s);
    ASSERT_TRUE(waitUntil([&] { return !engine.pumping(); }));
    EXPECT_EQ(standin().count(route), 3);
    EXPECT_EQ(waits, (QList<double> {1.5, 1.5}));
}

TEST_F(CoachEngineTest, CloseDuringARetryWaitStopsThePump)
{
    open();
    const QString route = sessionRoute(u"segments"_s);
    standin().answer(route, 503, "{}", "application/json", 3);
    Clock::shared().setScale(1.0); // the retry waits 1.5 real seconds: long enough to close in
    engine.say(u"held"_s);
    // The failure line appears once the first 503 has been taken in. With the pump still running,
    // that places the close inside the retry wait, so the count stays at one send.
    ASSERT_TRUE(waitUntil([&] { return !engine.failure().isEmpty(); }));
    ASSERT_TRUE(engine.pumping());
    engine.close();
    Clock::shared().setScale(0.01);
    EXPECT_FALSE(engine.pumping());
    EXPECT_TRUE(engine.queue().isEmpty());
    EXPECT_EQ(standin().count(route), 1);
    run(engine.start(u"Again"_s, u"en"_s, false));
    EXPECT_TRUE(engine.session());
}

// A long session: many lines said during cues and many polls leave nothing behind.
TEST_F(CoachEngineTest, ALongSessionHoldsNothingThatGrows)
{
    open();
    // With the earbud microphone on and a cue playing, each line counts as said over a cue and is
    // remembered until it has been sent.
    engine.setEarbudMic(true);
    engine.setSpeaking(true);
    for (int i = 0; i < 50; ++i)
        engine.say(u"line %1"_s.arg(i));
    // Nothing has returned to the event loop since the lines were said, so no answer can have
    // removed one yet and all 50 are still held.
    EXPECT_EQ(engine.overCue().size(), 50);
    ASSERT_TRUE(waitUntil([&] { return !engine.pumping(); }));
    for (int i = 0; i < 200; ++i)
        run(engine.refresh());
    EXPECT_TRUE(engine.overCue().isEmpty());
    EXPECT_TRUE(engine.queue().isEmpty());
    EXPECT_TRUE(engine.session());
    EXPECT_TRUE(engine.failure().isEmpty());
    // One cue for each of the 50 lines; the 200 reads add none.
    EXPECT_EQ(engine.cueStamp(), 50);
}

struct OverCueRow
{
    const char *name;
    bool earbudMic;
    bool speakingNow;
    double sinceSpoke; // seconds since the last cue stopped
    bool speakerActive;
};

class CoachOverCue : public CoachEngineTest, public testing::WithParamInterface<OverCueRow>
{
};

// With the earbud microphone a line is marked as speaker_active while a cue plays and shortly
// after it: still at 1 second, no longer at 2. With the phone microphone it is not marked even
// during a cue. The mark is read from the request body, and the engine's own note of the line must
// be gone once it is sent.
TEST_P(CoachOverCue, FollowsTheAfterCueRule)
{
    open();
    engine.setEarbudMic(GetParam().earbudMic);
    engine.setSpeaking(true);
    // Speaking is switched off first, which records the time, and only then is the clock moved on.
    // In the other order no time would have passed since the cue.
    if (!GetParam().speakingNow) {
        engine.setSpeaking(false);
        shift(GetParam().sinceSpoke);
    }
    engine.say(u"line"_s);
    ASSERT_TRUE(waitUntil([&] { return !engine.pumping(); }));
    const QJsonObject body
        = QJsonDocument::fromJson(standin().last(sessionRoute(u"segments"_s)).body).object();
    EXPECT_EQ(body.value(u"speaker_active"_s).toBool(), GetParam().speakerActive);
    EXPECT_TRUE(engine.overCue().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, CoachOverCue,
    testing::Values(OverCueRow {"oneSecondAfter", true, false, 1.0, true},
        OverCueRow {"twoSecondsAfter", true, false, 2.0, false},
        OverCueRow {"duringACue", true, true, 0, true},
        OverCueRow {"phoneMicDuringACue", false, true, 0, false},
        OverCueRow {"phoneMicJustAfter", false, false, 0.5, false}),
    [](const testing::TestParamInfo<OverCueRow> &row) { return std::string(row.param.name); });

TEST_F(CoachEngineTest, SayIsRefusedWhilePreparingEndingOrClosed)
{
    engine.say(u"no session"_s);
    EXPECT_TRUE(engine.queue().isEmpty());
    open(true, false);
    ASSERT_TRUE(engine.preparing());
    engine.say(u"preparing"_s);
    EXPECT_TRUE(engine.queue().isEmpty());
    // Ends the preparation, so the blank line that follows is refused for being blank and not
    // because the session is still preparing.
    engine.notePrep(prepOf(u"ready"_s, 1.0));
    engine.say(u"   \n"_s);
    EXPECT_TRUE(engine.queue().isEmpty());
    engine.say(u"x"_s.repeated(2500));
    // Read before the event loop runs again, while the line is still in the queue. 2500 characters
    // were said and 2000 are kept.
    ASSERT_FALSE(engine.queue().isEmpty());
    EXPECT_EQ(engine.queue().last().text.size(), 2000);
    // Up to its first suspension, end() has already emptied the queue and begun to refuse lines,
    // so "ending" is not taken even though the request is still open.
    QCoro::Task<> ending = engine.end();
    engine.say(u"ending"_s);
    EXPECT_TRUE(engine.queue().isEmpty());
    run(std::move(ending));
}

// The gate, one reply after a reply of seq 5 was taken.
struct TakeRow
{
    const char *name;
    // A function and not a ready reply, because rows are built when the tests are registered. A
    // stamp made then would have aged by the time its test runs.
    std::function<CoachSegmentReply()> reply;
    qint64 cursor;
    std::optional<QString> cue; // the cue shown afterwards
    qint64 stampGrowth;
    QString failure;
    int spoken; // cues handed to the speech by this reply
};

class CoachTake : public CoachEngineTest, public testing::WithParamInterface<TakeRow>
{
};

TEST_P(CoachTake, DecidesWhatIsShownAndSpoken)
{
    open(true, false);
    engine.take(replyOf(5, u"Before"_s), false);
    ASSERT_EQ(engine.responseCursor(), 5);
    // The first reply has already moved the stamp, so the rows state growth and not totals.
    const qint64 stamp = engine.cueStamp();
    const qint64 spoken = engine.spokenCount();
    engine.take(GetParam().reply(), true);
    EXPECT_EQ(engine.responseCursor(), GetParam().cursor);
    EXPECT_EQ(engine.cue() ? engine.cue()->text : std::nullopt, GetParam().cue);
    EXPECT_EQ(engine.cueStamp() - stamp, GetParam().stampGrowth);
    EXPECT_EQ(engine.failure(), GetParam().failure);
    EXPECT_EQ(engine.spokenCount() - spoken, GetParam().spoken);
}

// A reply counts only with a number above the cursor at 5. An error moves the cursor but leaves
// the cue and its stamp alone, while a reply without cue text clears the cue and still raises the
// stamp. Age affects speech alone: a cue is shown in any case, but spoken only if stamped at most
// about 15 seconds back or 5 ahead, and never if the stamp cannot be read. The -14.95 row keeps
// 0.05 seconds in hand because the clock runs on between the stamp and the check.
INSTANTIATE_TEST_SUITE_P(Rows, CoachTake,
    testing::Values(TakeRow {"seqAtCursor", [] { return replyOf(5, u"Again"_s); }, 5, u"Before"_s, 0, {}, 0},
        TakeRow {"seqBelowCursor", [] { return replyOf(3, u"Old"_s); }, 5, u"Before"_s, 0, {}, 0},
        TakeRow {"noSeq", [] { return replyOf(std::nullopt, u"None"_s); }, 5, u"Before"_s, 0, {}, 0},
        TakeRow {"fresh", [] { return replyOf(6, u"New"_s); }, 6, u"New"_s, 1, {}, 1},
        TakeRow {"errorWithMessage", [] { return errorReply(6, u"Slow down"_s); }, 6, u"Before"_s, 0,
            u"Slow down"_s, 0},
        TakeRow {"errorWithoutMessage", [] { return errorReply(6); }, 6, u"Before"_s, 0, offlineText, 0},
        TakeRow {"noCueTextClears", [] { return replyOf(6, std::nullopt); }, 6, std::nullopt, 1, {}, 0},
        TakeRow {"emptyCueTextClears", [] { return replyOf(6, QString()); }, 6, std::nullopt, 1, {}, 0},
        TakeRow {
            "sixteenSecondsOld", [] { return replyOf(6, u"Late"_s, stampIn(-16)); }, 6, u"Late"_s, 1, {}, 0},
        TakeRow {"fifteenSecondsOld", [] { return replyOf(6, u"Just"_s, stampIn(-14.95)); }, 6, u"Just"_s, 1,
            {}, 1},
        TakeRow {"sixSecondsAhead", [] { return replyOf(6, u"Skew"_s, stampIn(6)); }, 6, u"Skew"_s, 1, {}, 0},
        TakeRow {
            "fiveSecondsAhead", [] { return replyOf(6, u"Near"_s, stampIn(4.95)); }, 6, u"Near"_s, 1, {}, 1},
        TakeRow {"unreadableAt", [] { return replyOf(6, u"Undated"_s, u"yesterday"_s); }, 6, u"Undated"_s, 1,
            {}, 0}),
    [](const testing::TestParamInfo<TakeRow> &row) { return std::string(row.param.name); });

TEST_F(CoachEngineTest, ABatchIsTakenInOrderAndOnlyTheLastSpoken)
{
    open(true, false);
    // The path comes with a query, which is cut off at the question mark because scripted answers
    // are set by the bare route.
    const QString route = CoachAPI::responsesPath(engine.session()->id, 0).section(u'?', 0, 0);
    // All entries share one fresh stamp, so it is not their age that keeps "five" and "six"
    // silent.
    const QString at = stampIn(0);
    const QByteArray page = QStringLiteral(R"({"responses": [
        {"seq": 7, "at": "%1", "cue": {"text": "seven"}},
        {"at": "%1", "cue": {"text": "none"}},
        {"seq": 5, "at": "%1", "cue": {"text": "five"}},
        {"seq": 6, "at": "%1", "cue": {"text": "six"}}], "cursor": 7})")
                                .arg(at)
                                .toUtf8();
    standin().answer(route, 200, page, "application/json", 1);
    run(engine.replay());
    EXPECT_EQ(engine.responseCursor(), 7);
    // The entries are taken by number, not as listed: 5, 6, 7 give three stamps and leave "seven"
    // on show. Taken as listed, 7 would come first and the other two would fall below the cursor,
    // giving one stamp. The entry without a number is passed over.
    EXPECT_EQ(engine.cueStamp(), 3);
    EXPECT_EQ(engine.cue()->text, u"seven"_s);
    ASSERT_EQ(engine.spokenCount(), 1);
    EXPECT_EQ(engine.lastSpoken()->cue.text, u"seven"_s);
    EXPECT_FALSE(engine.replaying());

    // The page's own cursor may move the engine's forward but not back: 3 after 7 leaves 7.
    standin().answer(route, 200, R"({"responses": [], "cursor": 3})", "application/json", 1);
    run(engine.replay());
    EXPECT_EQ(engine.responseCursor(), 7);
}

TEST_F(CoachEngineTest, AHugePageWithEqualAndMissingSeqsIsTakenOnce)
{
    open(true, false);
    const QString route = CoachAPI::responsesPath(engine.session()->id, 0).section(u'?', 0, 0);
    QByteArray page = R"({"cursor": 9000, "responses": [)";
    // Numbers come in pairs: entries 2 and 3 both get 2, and the last two get 5000. Each tenth
    // entry has none, but it always sits at an even index, so its odd neighbour still carries the
    // number and all of 1 to 5000 occur.
    for (int i = 0; i < 10000; ++i) {
        if (i > 0)
            page += ',';
        page += i % 10 == 0
            ? QByteArray(R"({"cue": {"text": "x"}})")
            : QByteArray(R"({"seq": )") + QByteArray::number(1 + i / 2) + R"(, "cue": {"text": "c"}})";
    }
    page += "]}";
    standin().answer(route, 200, page, "application/json", 1);
    run(engine.replay());
    // The page's cursor lies above its highest number, 5000, and is the one kept. The stamp grows
    // once for each distinct number, so equal ones are taken once.
    EXPECT_EQ(engine.responseCursor(), 9000);
    EXPECT_EQ(engine.cueStamp(), 5000);
    EXPECT_EQ(engine.spokenCount(), 0); // undated: shown only
}

TEST_F(CoachEngineTest, AWrongShapedPollShowsAFailureUntilTheNextGoodRead)
{
    open(true, false);
    const QString route = sessionRoute();
    standin().answer(route, 200, R"({"id": 12})", "application/json", 1);
    run(engine.refresh());
    // The id is a number where text is expected. Only the start of the line is compared, since the
    // rest describes the particular mismatch. One such poll does not cost the session, and the
    // next good read clears the line.
    EXPECT_TRUE(engine.failure().startsWith(u"The server answered in an unexpected shape: "_s));
    EXPECT_TRUE(engine.session());
    run(engine.refresh());
    EXPECT_TRUE(engine.failure().isEmpty());
}

TEST_F(CoachEngineTest, APollThatFindsTheSessionEndedCloses)
{
    open(true, false);
    service().sessions[engine.session()->id].record.insert(u"status"_s, u"ended"_s);
    run(engine.refresh());
    EXPECT_FALSE(engine.session());
    EXPECT_EQ(engine.failure(), endedText);
}

TEST_F(CoachEngineTest, AnUnauthorizedAnswerMidDrainCloses)
{
    open();
    const QString route = sessionRoute(u"segments"_s);
    // The first line is accepted and the second meets the 401, so the third must be dropped with
    // the queue: two sends in all.
    standin().answer(route, 200, "{\"seq\": 900}", "application/json", 1);
    standin().answer(route, 401, "{}", "application/json", 1);
    engine.say(u"one"_s);
    engine.say(u"two"_s);
    engine.say(u"three"_s);
    ASSERT_TRUE(waitUntil([&] { return !engine.session(); }));
    EXPECT_EQ(standin().count(route), 2);
    EXPECT_TRUE(engine.queue().isEmpty());
    EXPECT_FALSE(engine.pumping());
}

// The preparation, by the records read one after another.
struct PrepStep
{
    std::optional<QString> state;
    std::optional<double> progress;
    double after = 0; // seconds that pass before this record
};

struct PrepRow
{
    const char *name;
    QList<PrepStep> steps;
    double progress;
    bool preparing;
    bool prepared;
    bool generalList;
};

class CoachPrepare : public CoachEngineTest, public testing::WithParamInterface<PrepRow>
{
};

// The session is opened still, so no poll brings in a record of its own between the steps. The
// checks come before the event loop runs again, which is why a `prepared` flash can be seen.
TEST_P(CoachPrepare, FollowsTheRecords)
{
    open(true, false);
    const ClockWatch waits;
    for (const PrepStep &step : GetParam().steps) {
        shift(step.after);
        engine.notePrep(prepOf(step.state, step.progress));
    }
    EXPECT_DOUBLE_EQ(engine.prepProgress(), GetParam().progress);
    EXPECT_EQ(engine.preparing(), GetParam().preparing);
    EXPECT_EQ(engine.prepared(), GetParam().prepared);
    EXPECT_EQ(engine.generalList(), GetParam().generalList);
    // The flag is up only for a wait of 0.9 seconds and then drops by itself. The watch proves the
    // length asked for, and waitUntil proves that the flag comes down.
    if (GetParam().prepared) {
        EXPECT_TRUE(waits.seconds().contains(0.9));
        EXPECT_TRUE(waitUntil([&] { return !engine.prepared(); }));
    }
}

const QString preparingState = u"preparing"_s;

// Progress keeps its highest value (0.4 stays after 0.3) and is held at 0.95 until the preparation
// is over, so 0.99 shows as 0.95. Failed and overdue preparations both jump to 1.0 and fall back
// to the general list without the flash. The last two rows bracket the time allowed: a record 124
// seconds on still counts as preparing, one 126 seconds on does not.
INSTANTIATE_TEST_SUITE_P(Rows, CoachPrepare,
    testing::Values(PrepRow {"neverGoesBack", {{preparingState, 0.4, 0}, {preparingState, 0.3, 0}}, 0.4, true,
                        false, false},
        PrepRow {"stopsShortOfTheEnd", {{preparingState, 0.99, 0}}, 0.95, true, false, false},
        PrepRow {"readyFlashes", {{preparingState, 0.5, 0}, {u"ready"_s, 1.0, 0}}, 1.0, false, true, false},
        PrepRow {
            "failedGoesGeneral", {{preparingState, 0.5, 0}, {u"failed"_s, 0.4, 0}}, 1.0, false, false, true},
        PrepRow {"overdueGoesGeneral", {{preparingState, 0.5, 0}, {preparingState, 0.6, 126}}, 1.0, false,
            false, true},
        PrepRow {"inTimeStillPreparing", {{preparingState, 0.5, 0}, {preparingState, 0.6, 124}}, 0.6, true,
            false, false}),
    [](const testing::TestParamInfo<PrepRow> &row) { return std::string(row.param.name); });

} // namespace coach_engine_test
