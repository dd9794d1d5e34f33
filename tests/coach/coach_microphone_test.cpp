/*
 * Drives the coach engine's microphone with a fake capture and a fake speaker and checks which
 * captured bytes are queued, dropped or cleared, and in which state the microphone ends. A test
 * shows a session, switches the microphone on, then delivers audio either through the fake, which
 * reaches the engine later, or straight into the engine, which counts at once. As nothing drains
 * the queue, its byte count is what most tests read. The clock, the devices and the fakes are
 * shared by the whole process, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "coach/coach_engine.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/speech.h"
#include "standin/coach/coach_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace coach_microphone_test {

class CoachMicrophoneTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Speaker::setFakeForTesting(&voice);
        Capture::setFakeForTesting(&mic);
        AudioSession::shared().resetForTesting();
        AudioSession::shared().setDevicesForTesting(
            {{AudioSession::InputPort::BuiltInMic, u"Built-in"_s, "alsa_input.analog"}},
            {{AudioSession::Port::BluetoothA2dp, u"Earbuds"_s, "bluez_output.A0"}});
        signIn();
        // The audio line never becomes ready here, so what is captured stays queued.
        standin().state<standin::CoachService>().neverReady = true;
    }
    void TearDown() override
    {
        // The engine goes first, while the fakes and the test devices it may still use are in
        // place.
        engine.reset();
        // Undoes the sum of all shifts, since the clock outlives the test.
        Clock::shared().shift(-m_shifted);
        // The fakes are members of this fixture, so the global pointers to them must be cleared
        // before it is destroyed.
        Capture::setFakeForTesting(nullptr);
        Speaker::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        // A choice a test made is stored: the next test's engine would start with it.
        Defaults::remove(u"coach.mic.earbud"_s);
        StandinTest::TearDown();
    }
    void shift(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }
    // Puts the engine straight into a live session. A second call with another id replaces the
    // session.
    void open(const QString &id = u"cs-3"_s)
    {
        CoachSession session;
        session.id = id;
        session.status = u"live"_s;
        CoachEngine::Shown shown;
        shown.session = session;
        engine->showForTesting(shown);
    }
    // The microphone switched on and listening.
    void listening()
    {
        open();
        run(engine->toggleMic());
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(engine->mic(), CoachEngine::MicState::Listening);
    }

    Speaker::Fake voice;
    Capture::Fake mic;
    std::unique_ptr<CoachEngine> engine = std::make_unique<CoachEngine>();

private:
    double m_shifted = 0;
};

TEST_F(CoachMicrophoneTest, SwitchingOnCapturesAndOffStopsIt)
{
    listening();
    EXPECT_EQ(mic.running(), 1);
    EXPECT_TRUE(engine->wantsMic());
    mic.feed(QByteArray(3200, '\x01'));
    // Fed audio arrives by way of the event loop, so the count has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return engine->pendingBytes() == 3200; }));
    run(engine->toggleMic());
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Off);
    EXPECT_EQ(mic.running(), 0);
    EXPECT_EQ(engine->pendingBytes(), 0);
}

TEST_F(CoachMicrophoneTest, NoSessionOrEndingChangesNothing)
{
    run(engine->toggleMic());
    EXPECT_FALSE(engine->wantsMic());
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Off);
}

// With the earbud's microphone chosen, what it hears of a cue is not sent.
struct OverCueCase
{
    const char *name;
    bool speaking;
    double sinceCue; // seconds since the last cue ended; negative for none
    bool queued;
};

class OverCue : public CoachMicrophoneTest, public testing::WithParamInterface<OverCueCase>
{
};

TEST_P(OverCue, DropsWhatTheEarbudHearsOfTheCue)
{
    listening();
    engine->setEarbudMic(true);
    // Speaking on and off again marks the end of a cue, and the shift then ages it. A negative
    // value skips this, leaving an engine that has had no cue.
    if (GetParam().sinceCue >= 0) {
        engine->setSpeaking(true);
        engine->setSpeaking(false);
        shift(GetParam().sinceCue);
    }
    if (GetParam().speaking)
        engine->setSpeaking(true);
    engine->capture(QByteArray(3200, '\x02'));
    EXPECT_EQ(engine->pendingBytes(), GetParam().queued ? 3200 : 0);
}

// 1.49 and 1.5 enclose the limit: audio is dropped until 1.5 s after the cue and queued from then
// on.
INSTANTIATE_TEST_SUITE_P(Cases, OverCue,
    testing::Values(OverCueCase {"during_a_cue", true, -1, false},
        OverCueCase {"just_after", false, 1.49, false}, OverCueCase {"at_one_and_a_half", false, 1.5, true},
        OverCueCase {"no_cue_yet", false, -1, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CoachMicrophoneTest, TheQueueTakesExactlyItsCapAndOneByteMoreFailsAudio)
{
    listening();
    // (cap - 3200) + 3200 fills the queue to exactly its cap, which is still accepted.
    engine->capture(QByteArray(CoachEngine::audioQueueCap - 3200, '\x03'));
    engine->capture(QByteArray(3200, '\x03'));
    EXPECT_EQ(engine->pendingBytes(), CoachEngine::audioQueueCap);
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Listening);
    // The overflowing byte does not push out older audio: the microphone fails, the whole queue is
    // cleared and the wish to listen is withdrawn.
    engine->capture(QByteArray(1, '\x03'));
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Failed);
    EXPECT_EQ(engine->failure(), u"Transcription is too slow. Turn the microphone on again."_s);
    EXPECT_EQ(engine->pendingBytes(), 0);
    EXPECT_FALSE(engine->wantsMic());
}

struct QuietCase
{
    const char *name;
    bool preparing;
    bool deviceEars;
};

class NothingQueued : public CoachMicrophoneTest, public testing::WithParamInterface<QuietCase>
{
};

TEST_P(NothingQueued, WhilePreparingOrOnDeviceEars)
{
    listening();
    CoachEngine::Shown shown;
    shown.session = engine->session();
    // The microphone stays Listening in the new state, so only the row's flag can explain the
    // empty queue.
    shown.mic = CoachEngine::MicState::Listening;
    shown.preparing = GetParam().preparing;
    shown.deviceEars = GetParam().deviceEars;
    engine->showForTesting(shown);
    engine->capture(QByteArray(3200, '\x04'));
    EXPECT_EQ(engine->pendingBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(States, NothingQueued,
    testing::Values(QuietCase {"preparing", true, false}, QuietCase {"device_ears", false, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CoachMicrophoneTest, SwitchedOffDuringThePermissionWaitOpensNothing)
{
    open();
    bool first = false;
    // Starts the switch-on without waiting for it. It runs up to the permission question, which is
    // why Asking can be read on the next line.
    QCoro::connect(engine->toggleMic(), engine.get(), [&] { first = true; });
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Asking);
    run(engine->toggleMic());
    // The first call has to finish before the checks: until then no input would be open in any
    // case.
    ASSERT_TRUE(waitUntil([&] { return first; }));
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Off);
    EXPECT_EQ(mic.running(), 0);
}

TEST_F(CoachMicrophoneTest, ASessionReplacedDuringTheWaitOpensNothing)
{
    open();
    bool first = false;
    QCoro::connect(engine->toggleMic(), engine.get(), [&] { first = true; });
    // The microphone was asked for under the old session, so the permission that arrives now must
    // not open an input for the new one.
    open(u"cs-other"_s);
    ASSERT_TRUE(waitUntil([&] { return first; }));
    EXPECT_EQ(mic.running(), 0);
}

TEST_F(CoachMicrophoneTest, LateAudioAfterStopListeningIsIgnored)
{
    listening();
    mic.feed(QByteArray(3200, '\x05')); // on its way to the main thread
    engine->stopListening();
    // A call posted to the engine after the chunk's hand-over runs after it.
    bool after = false;
    QMetaObject::invokeMethod(
        engine.get(), [&after] { after = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return after; }));
    EXPECT_EQ(engine->pendingBytes(), 0);
}

// How a refused or unusable input ends.
struct RefusalCase
{
    const char *name;
    Capture::Trouble::Kind kind;
    CoachEngine::MicState mic;
};

class Refusals : public CoachMicrophoneTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(Refusals, EndWithoutAnInputOpen)
{
    // The fake capture refuses with this trouble. Its kind alone decides the expected state,
    // Failed giving Denied and NoInput giving Missing.
    mic.failure = std::make_unique<Capture::Trouble>(GetParam().kind, u"no"_s);
    open();
    run(engine->toggleMic());
    EXPECT_EQ(engine->mic(), GetParam().mic);
    EXPECT_FALSE(engine->wantsMic());
    EXPECT_EQ(mic.running(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Refusals,
    testing::Values(
        RefusalCase {"permission_refused", Capture::Trouble::Kind::Failed, CoachEngine::MicState::Denied},
        RefusalCase {"no_input", Capture::Trouble::Kind::NoInput, CoachEngine::MicState::Missing}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace coach_microphone_test
