#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

#include "coach/coach_engine.h"
#include "coach/coach_local_voice.h"
#include "coach/coach_reply_records.h"
#include "coach/coach_session_records.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "platform/app_phase.h"
#include "platform/audio_session.h"
#include "platform/pcm_player.h"
#include "platform/speech.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace coach_speech_test {

namespace {

const AudioSession::Output earbuds {AudioSession::Port::BluetoothA2dp, u"Earbuds"_s, "bluez_output.A0_B1"};
const AudioSession::Output loudspeaker {AudioSession::Port::Speaker, u"Speakers"_s, "alsa_output.analog"};

QString stampIn(double offset)
{
    const auto ms = qint64((Clock::shared().now() + offset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

class CoachSpeechTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Speaker::setFakeForTesting(&voice);
        AudioSession::shared().resetForTesting();
        Defaults::remove(QString::fromLatin1(CoachEngine::headphonesKey));
        Defaults::remove(u"coach.mic.earbud"_s);
        signIn();
        // Made after the stored choices are gone: an engine reads them as it is made.
        engine = std::make_unique<CoachEngine>();
    }
    void TearDown() override
    {
        engine.reset();
        Clock::shared().shift(-m_shifted);
        AudioSession::shared().resetForTesting();
        AppPhase::shared().setActiveForTesting(std::nullopt);
        Speaker::setFakeForTesting(nullptr);
        Defaults::remove(QString::fromLatin1(CoachEngine::headphonesKey));
        Defaults::remove(u"coach.mic.earbud"_s);
        StandinTest::TearDown();
    }
    void shift(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }
    // A running session, its output the given one.
    void open(std::optional<AudioSession::Output> output = earbuds,
        CoachEngine::MicState mic = CoachEngine::MicState::Off)
    {
        AudioSession::shared().setDevicesForTesting(
            {{AudioSession::InputPort::BuiltInMic, u"Built-in"_s, "alsa_input.analog"}},
            output ? QList<AudioSession::Output> {*output} : QList<AudioSession::Output> {});
        CoachSession session;
        session.id = u"cs-1"_s;
        session.status = u"live"_s;
        CoachEngine::Shown shown;
        shown.session = session;
        shown.mic = mic;
        engine->showForTesting(shown);
    }
    // A fresh reply with a cue, as the service would send it.
    void cue(const QString &text, std::optional<QString> spoken = std::nullopt)
    {
        CoachSegmentReply reply;
        reply.seq = ++m_seq;
        reply.type = u"response"_s;
        reply.at = stampIn(0);
        CoachCue made;
        made.text = text;
        made.spoken = std::move(spoken);
        reply.cue = made;
        engine->take(reply, true);
    }
    bool said(const QStringList &texts)
    {
        return waitUntil([&] { return voice.spoken == texts; });
    }

    Speaker::Fake voice;
    std::unique_ptr<CoachEngine> engine;

private:
    double m_shifted = 0;
    qint64 m_seq = 0;
};

TEST_F(CoachSpeechTest, OneCueAtATimeAndTheNewestWaits)
{
    open();
    cue(u"first"_s);
    ASSERT_TRUE(said({u"first"_s}));
    EXPECT_TRUE(engine->speaking());
    EXPECT_TRUE(engine->earbud());
    cue(u"second"_s);
    cue(u"third"_s);
    EXPECT_EQ(engine->queuedCue()->text, u"third"_s);
    voice.finish();
    ASSERT_TRUE(said({u"first"_s, u"third"_s}));
    voice.finish();
    ASSERT_TRUE(waitUntil([&] { return !engine->speaking(); }));
    // A cue given after is said next: nothing else was waiting its turn.
    cue(u"fourth"_s);
    EXPECT_TRUE(said({u"first"_s, u"third"_s, u"fourth"_s})) << voice.spoken.join(u", "_s).toStdString();
}

// A waiting cue 15.00 s old is said; 15.01 s old it is dropped.
struct AgeCase
{
    const char *name;
    double age;
    bool saidAfter;
};

class WaitingAge : public CoachSpeechTest, public testing::WithParamInterface<AgeCase>
{
};

TEST_P(WaitingAge, DecidesWhetherTheWaitingCueIsSaid)
{
    // Real time: a busy machine must not age the cue by seconds of the fast test clock.
    Clock::shared().setScale(1.0);
    open();
    cue(u"first"_s);
    ASSERT_TRUE(said({u"first"_s}));
    cue(u"second"_s);
    shift(GetParam().age);
    voice.finish();
    if (GetParam().saidAfter) {
        ASSERT_TRUE(said({u"first"_s, u"second"_s}));
    } else {
        ASSERT_TRUE(waitUntil([&] { return !engine->speaking(); }));
        // A cue given after is said next: the old one was not waiting its turn.
        cue(u"third"_s);
        EXPECT_TRUE(said({u"first"_s, u"third"_s})) << voice.spoken.join(u", "_s).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ages, WaitingAge,
    testing::Values(AgeCase {"under_15", 14.5, true}, AgeCase {"past_15", 15.01, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(WaitingCueLife, FifteenSecondsExactlyIsStillFresh)
{
    EXPECT_TRUE(CoachEngine::stillFresh(100.0, 115.0));
    EXPECT_FALSE(CoachEngine::stillFresh(100.0, 115.01));
    EXPECT_TRUE(CoachEngine::stillFresh(100.0, 100.0));
}

TEST_F(CoachSpeechTest, AWaitingCueNoLongerShownIsDropped)
{
    open();
    cue(u"first"_s);
    ASSERT_TRUE(said({u"first"_s}));
    cue(u"second"_s);
    CoachSegmentReply silent;
    silent.seq = 99;
    silent.type = u"response"_s;
    silent.at = stampIn(0);
    engine->take(silent, true); // a reply without a cue: nothing on screen
    voice.finish();
    ASSERT_TRUE(waitUntil([&] { return !engine->speaking(); }));
    // A cue given after is said next: the dropped one was not waiting its turn.
    CoachSegmentReply later = silent;
    later.seq = 100;
    CoachCue made;
    made.text = u"third"_s;
    later.cue = made;
    engine->take(later, true);
    EXPECT_TRUE(said({u"first"_s, u"third"_s})) << voice.spoken.join(u", "_s).toStdString();
}

TEST_F(CoachSpeechTest, NoHeadphonesNoSpeechAndRemovingThemSilencesAtOnce)
{
    open(loudspeaker);
    cue(u"first"_s);
    // Said with earbuds below, the next cue is the first the voice hears.
    EXPECT_TRUE(voice.spoken.isEmpty());
    EXPECT_FALSE(engine->earbud());
    EXPECT_EQ(standin().count(u"webapi/coach/sessions/cs-1/speech"_s), 0);

    open(earbuds);
    cue(u"second"_s);
    ASSERT_TRUE(said({u"second"_s}));
    cue(u"third"_s);
    const qint64 generation = engine->speechGeneration();
    engine->watchRoute();
    AudioSession::shared().setDevicesForTesting({}, {loudspeaker});
    ASSERT_TRUE(waitUntil([&] { return !engine->earbud(); }));
    EXPECT_FALSE(engine->speaking());
    EXPECT_FALSE(engine->queuedCue());
    EXPECT_GT(engine->speechGeneration(), generation);
    voice.finish(); // a late end of the silenced utterance
    EXPECT_FALSE(engine->speaking());
    // With the earbuds back, a cue given after is said next: the late end started nothing, and
    // the waiting cue went with the earbuds.
    open(earbuds);
    cue(u"fourth"_s);
    EXPECT_TRUE(said({u"second"_s, u"fourth"_s})) << voice.spoken.join(u", "_s).toStdString();
}

TEST_F(CoachSpeechTest, HushMakesLateCompletionsDoNothing)
{
    open();
    cue(u"first"_s);
    ASSERT_TRUE(said({u"first"_s}));
    cue(u"second"_s);
    engine->hush();
    EXPECT_FALSE(engine->speaking());
    voice.finish();
    EXPECT_TRUE(engine->queuedCue()); // hush leaves the waiting slot to its callers
    // A cue given after is said next: the late completion started nothing.
    cue(u"third"_s);
    EXPECT_TRUE(said({u"first"_s, u"third"_s})) << voice.spoken.join(u", "_s).toStdString();
}

TEST_F(CoachSpeechTest, AnUtterancePastItsDeadlineIsStuckAndReplaced)
{
    open();
    cue(u"first"_s); // 5 graphemes: 5.625 s
    ASSERT_TRUE(said({u"first"_s}));
    shift(5.7);
    cue(u"second"_s);
    ASSERT_TRUE(said({u"first"_s, u"second"_s}));
    EXPECT_FALSE(engine->queuedCue());
}

TEST_F(CoachSpeechTest, TheDeviceVoiceSaysTheSpokenForm)
{
    open();
    cue(u"Ask why"_s, u"Ask them: why now?"_s);
    ASSERT_TRUE(said({u"Ask them: why now?"_s}));
}

TEST_F(CoachSpeechTest, ACueWithoutADeviceVoiceGoesToTheServiceSpeech)
{
    PcmPlayer::Fake output;
    PcmPlayer::setFakeForTesting(&output);
    open();
    cue(u"שאל למה"_s);
    EXPECT_TRUE(engine->fetching());
    engine->hush();
    PcmPlayer::setFakeForTesting(nullptr);
    EXPECT_TRUE(voice.spoken.isEmpty());
    EXPECT_FALSE(engine->fetching());
}

TEST_F(CoachSpeechTest, AHugeCueIsSaidAndKept)
{
    open();
    const QString huge(100000, u'w');
    cue(huge);
    ASSERT_TRUE(waitUntil([&] { return voice.spoken.size() == 1; }));
    EXPECT_EQ(engine->cue()->text, huge);
}

// The locale a text is said in.
struct CodeCase
{
    const char *name;
    QString text;
    QString code;
};

class VoiceCodes : public testing::TestWithParam<CodeCase>
{
};

TEST_P(VoiceCodes, FollowTheScriptOfTheText)
{
    EXPECT_EQ(CoachLocalVoice::code(GetParam().text), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Texts, VoiceCodes,
    testing::Values(CodeCase {"hebrew_and_cyrillic", u"Привет שלום"_s, u"he-IL"_s},
        CodeCase {"cyrillic_with_latin", u"Скажи OK и pause"_s, u"ru-RU"_s},
        CodeCase {"digits", u"42, 17!"_s, u"en-US"_s}, CodeCase {"empty", QString(), u"en-US"_s},
        CodeCase {"latin", u"Ask why"_s, u"en-US"_s}),
    [](const auto &row) { return std::string(row.param.name); });

class LocalVoice : public CoachSpeechTest
{
protected:
    CoachLocalVoice local;
};

TEST_F(LocalVoice, ALocaleWithoutAVoiceIsCachedAsNone)
{
    EXPECT_FALSE(local.say(u"שלום"_s, [] {}));
    voice.voices.append(u"he"_s); // the voices change at run time: the first answer stays
    EXPECT_FALSE(local.hasVoice(u"שלום"_s));
    EXPECT_TRUE(local.hasVoice(u"hello"_s));
    EXPECT_TRUE(voice.spoken.isEmpty());
}

struct DeadlineCase
{
    const char *name;
    int characters;
    double seconds;
};

class Deadlines : public LocalVoice, public testing::WithParamInterface<DeadlineCase>
{
};

TEST_P(Deadlines, AllowAnEighthOfASecondPerCharacterAndFiveMore)
{
    const double before = Clock::shared().now();
    ASSERT_TRUE(local.say(QString(GetParam().characters, u'a'), [] {}));
    EXPECT_NEAR(local.deadline() - before, GetParam().seconds, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Deadlines,
    testing::Values(DeadlineCase {"forty", 40, 10.0}, DeadlineCase {"empty", 0, 5.0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LocalVoice, ASecondSayCancelsTheFirstAndOnlyItsCompletionRunsOnce)
{
    int first = 0;
    int second = 0;
    ASSERT_TRUE(local.say(u"one"_s, [&] { ++first; }));
    ASSERT_TRUE(waitUntil([&] { return voice.spoken.size() == 1; }));
    ASSERT_TRUE(local.say(u"two"_s, [&] { ++second; }));
    ASSERT_TRUE(waitUntil([&] { return voice.spoken.size() == 2; }));
    voice.finish();
    ASSERT_TRUE(waitUntil([&] { return second == 1; }));
    voice.finish();
    // A third say, finished after: the speaker's reports come in order, so the earlier ones are in.
    int third = 0;
    ASSERT_TRUE(local.say(u"three"_s, [&] { ++third; }));
    ASSERT_TRUE(waitUntil([&] { return voice.spoken.size() == 3; }));
    voice.finish();
    ASSERT_TRUE(waitUntil([&] { return third == 1; }));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(LocalVoice, WarmingIsSilentCallsNoCompletionAndWaitsForNoCue)
{
    local.warm({u"\u05D0"_s, u"a"_s, u"\u0430"_s});
    ASSERT_TRUE(waitUntil([&] { return voice.spoken == QStringList {u"a"_s}; }));
    EXPECT_EQ(voice.volumes, QList<double> {0.0});
    voice.finish();
    int done = 0;
    ASSERT_TRUE(local.say(u"cue"_s, [&] { ++done; }));
    ASSERT_TRUE(waitUntil([&] { return voice.spoken.size() == 2; }));
    local.warm({u"a"_s}); // while a cue is said: nothing
    EXPECT_EQ(done, 0) << "the warming's end is no cue's end";
    // The cue ends as heard; a say after it is the next the voice hears.
    voice.finish();
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    ASSERT_TRUE(local.say(u"next"_s, [] {}));
    ASSERT_TRUE(waitUntil([&] { return voice.spoken.size() >= 3; }));
    EXPECT_EQ(voice.spoken, (QStringList {u"a"_s, u"cue"_s, u"next"_s}));
}

// Which outputs count as headphones.
struct RouteCase
{
    const char *name;
    AudioSession::Output output;
    bool marked;
    bool headphones;
};

class Routes : public testing::TestWithParam<RouteCase>
{
};

TEST_P(Routes, CountHeadphonesOnly)
{
    AudioSession::Route route;
    route.outputs = {GetParam().output};
    EXPECT_EQ(CoachEngine::headphones(route, GetParam().marked), GetParam().headphones);
}

INSTANTIATE_TEST_SUITE_P(Outputs, Routes,
    testing::Values(RouteCase {"bluetooth", earbuds, false, true},
        RouteCase {"named_headset",
            {AudioSession::Port::Usb, u"USB Headset"_s, "alsa_output.usb-Logi_Headset"}, false, true},
        RouteCase {"marked", loudspeaker, true, true}, RouteCase {"plain", loudspeaker, false, false},
        RouteCase {"hdmi", {AudioSession::Port::Hdmi, u"Monitor"_s, "alsa_output.hdmi"}, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CoachSpeechTest, TheMarkMakesTheCurrentOutputHeadphones)
{
    Defaults::set(QString::fromLatin1(CoachEngine::headphonesKey), true);
    open(loudspeaker);
    cue(u"first"_s);
    ASSERT_TRUE(said({u"first"_s}));
}

// The microphone choice: stored unless unchanged, routed again only while listening.
struct EarbudMicCase
{
    const char *name;
    bool turnTo;
    CoachEngine::MicState mic;
    bool stored;
    bool routed;
};

class EarbudMic : public CoachSpeechTest, public testing::WithParamInterface<EarbudMicCase>
{
};

TEST_P(EarbudMic, StoresAndRoutes)
{
    const EarbudMicCase &row = GetParam();
    open(earbuds, row.mic);
    engine->setEarbudMic(row.turnTo);
    EXPECT_EQ(Defaults::contains(u"coach.mic.earbud"_s), row.stored);
    EXPECT_EQ(AudioSession::shared().active(), row.routed);
    if (row.routed) {
        EXPECT_EQ(AudioSession::shared().configuration().category, AudioSession::Category::PlayAndRecord);
        EXPECT_EQ(AudioSession::shared().configuration().options,
            AudioSession::Options(AudioSession::Option::AllowBluetooth));
    }
    Defaults::useFileForTesting(Defaults::file()); // read back through a freshly opened file
    CoachEngine next;
    EXPECT_EQ(next.earbudMic(), row.stored && row.turnTo);
}

INSTANTIATE_TEST_SUITE_P(Choices, EarbudMic,
    testing::Values(EarbudMicCase {"unchanged", false, CoachEngine::MicState::Off, false, false},
        EarbudMicCase {"not_listening", true, CoachEngine::MicState::Off, true, false},
        EarbudMicCase {"listening", true, CoachEngine::MicState::Listening, true, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CoachSpeechTest, ARefusedRouteFailsAudioWithItsWords)
{
    open(earbuds, CoachEngine::MicState::Listening);
    AudioSession::shared().failForTesting(AudioSession::Call::SetCategory, u"busy"_s);
    engine->setEarbudMic(true);
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Failed);
    EXPECT_FALSE(engine->failure().isEmpty());
}

TEST_F(CoachSpeechTest, InterruptionNoticesAndTheAppComingBack)
{
    open();
    engine->watchRoute();
    engine->noticeInterruption(std::nullopt, 1); // no type: ignored
    EXPECT_FALSE(engine->interruptionActive());
    engine->noticeInterruption(1, std::nullopt);
    EXPECT_TRUE(engine->interruptionActive());
    cue(u"while interrupted"_s);
    EXPECT_TRUE(voice.spoken.isEmpty()) << "a cue given after the interruption is the first heard, below";
    engine->noticeInterruption(0, std::nullopt); // ended without options: not resumable
    EXPECT_TRUE(engine->interruptionActive());
    AppPhase::shared().setActiveForTesting(false);
    AppPhase::shared().setActiveForTesting(true);
    ASSERT_TRUE(waitUntil([&] { return !engine->interruptionActive(); }));
    engine->noticeInterruption(1, 0);
    engine->noticeInterruption(0, 1);
    EXPECT_FALSE(engine->interruptionActive());
    // A cue given now is the first the voice hears: the one given while interrupted never was.
    cue(u"after"_s);
    EXPECT_TRUE(said({u"after"_s})) << voice.spoken.join(u", "_s).toStdString();
}

TEST_F(CoachSpeechTest, ASecondWatchAddsNoObserverAndAnUnrelatedChangeDoesNothing)
{
    open();
    engine->watchRoute();
    engine->watchRoute();
    EXPECT_EQ(engine->observers(), 2);
    cue(u"first"_s);
    ASSERT_TRUE(said({u"first"_s}));
    // Another device comes; the output stays the earbuds.
    QSignalSpy told(&AudioSession::shared().routes(), &AudioRoutes::changed);
    AudioSession::shared().setDevicesForTesting(
        {{AudioSession::InputPort::Other, u"Webcam"_s, "alsa_input.usb-cam"}}, {earbuds});
    ASSERT_TRUE(waitUntil([&] { return told.count() >= 1; })) << "the engine, watching first, has heard it";
    EXPECT_TRUE(engine->speaking());
    engine->close();
    EXPECT_EQ(engine->observers(), 0);
}

TEST_F(CoachSpeechTest, AudioFailedWithoutAnActiveSessionDeactivatesNothing)
{
    open();
    AudioSession::shared().setActive(true);
    engine->audioFailed(u"Cannot reach the server."_s);
    EXPECT_TRUE(AudioSession::shared().active());
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Failed);
    EXPECT_EQ(engine->failure(), u"Cannot reach the server."_s);
}

} // namespace coach_speech_test
