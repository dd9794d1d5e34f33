#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

#include "coach/coach_engine.h"
#include "core/clock.h"
#include "core/lang.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/speech.h"
#include "standin/coach/coach_routes.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace coach_audio_line_test {

class CoachAudioLineTest : public StandinTest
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
    }
    // The engine goes first, while the fakes it may still use are installed; the fixture owns the
    // fakes, so they are unregistered before it is destroyed.
    void TearDown() override
    {
        engine.reset();
        Capture::setFakeForTesting(nullptr);
        Speaker::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        StandinTest::TearDown();
    }
    standin::CoachService &service() { return standin().state<standin::CoachService>(); }
    // Puts a live session straight into the engine, then turns the microphone on. A failed ASSERT
    // here returns from this helper alone, and the test body goes on to its next check.
    void listening()
    {
        CoachSession session;
        session.id = u"cs-3"_s;
        session.status = u"live"_s;
        CoachEngine::Shown shown;
        shown.session = session;
        engine->showForTesting(shown);
        run(engine->toggleMic());
        ASSERT_EQ(engine->mic(), CoachEngine::MicState::Listening);
    }
    // The newest line at the service, or null before the first. After a redial it is another
    // socket, so a pointer kept from before is the old line.
    QWebSocket *line() { return service().lines.isEmpty() ? nullptr : service().lines.last()->socket.data(); }
    bool readyLine()
    {
        return waitUntil([&] { return engine->audioReady(); });
    }
    void feedSeconds(double seconds)
    {
        // Ten chunks a second: 3200 bytes are 1600 samples of 16-bit mono, 0.1 s at 16 kHz. The
        // count is truncated, so 3.1 gives 31 chunks and 0.35 would give 3.
        for (int i = 0; i < int(seconds * 10); ++i)
            mic.feed(QByteArray(3200, '\x07'));
    }

    Speaker::Fake voice;
    Capture::Fake mic;
    std::unique_ptr<CoachEngine> engine = std::make_unique<CoachEngine>();
};

TEST_F(CoachAudioLineTest, ChunksStreamAndTranscriptsAndResponsesComeBack)
{
    listening();
    ASSERT_TRUE(readyLine());
    feedSeconds(3.1);
    ASSERT_TRUE(waitUntil([&] { return service().audioFrames.value(u"audio"_s) == 31; }));
    ASSERT_TRUE(waitUntil([&] { return engine->cue().has_value(); }));
    EXPECT_EQ(engine->pendingBytes(), 0);
    EXPECT_TRUE(engine->partial().isEmpty()); // the final came after the partial
    QWebSocket *server = line();
    ASSERT_TRUE(server);
    run(engine->toggleMic());
    ASSERT_TRUE(waitUntil([&] { return !line() || line()->state() != QAbstractSocket::ConnectedState; }));
    EXPECT_FALSE(engine->audioSocket());
    EXPECT_EQ(mic.running(), 0);
}

TEST_F(CoachAudioLineTest, ARotationKeepsTheChunksInOrderAcrossTheNewLine)
{
    // Three chunks end the first line and the five fed during the change go to the second, so 8
    // chunks split into 3 and 5 with none lost or repeated.
    service().rotateAfter = 3;
    listening();
    ASSERT_TRUE(readyLine());
    feedSeconds(0.3);
    ASSERT_TRUE(waitUntil([&] { return service().audioFrames.value(u"end_audio"_s) == 1; }));
    service().rotateAfter = 0; // the new line does not rotate again
    feedSeconds(0.5); // captured during the rotation: they wait for the new line
    ASSERT_TRUE(waitUntil([&] { return service().lines.size() == 2 && engine->audioReady(); }));
    ASSERT_TRUE(waitUntil([&] { return service().lines.last()->audioFrames == 5; }));
    EXPECT_EQ(service().lines.first()->audioFrames, 3);
    EXPECT_EQ(engine->pendingBytes(), 0);
    EXPECT_FALSE(engine->rotating());
}

TEST_F(CoachAudioLineTest, DropsRedialAfterOneTwoFourEightEightAndTheSeventhFails)
{
    // With neverReady no line becomes ready, so the count of drops is not reset. Seven drops give
    // six waits: 1, 2, 4, then 8 three times, as the doubling stops at 8; the seventh drop ends in
    // Failed instead of a wait.
    service().neverReady = true;
    QList<double> waits;
    const ClockWatch clockWatch([&](double seconds) {
        if (seconds >= 1)
            waits.append(seconds);
    });
    listening();
    for (int drop = 1; drop <= 7; ++drop) {
        ASSERT_TRUE(waitUntil([&] { return service().lines.size() == drop && line(); })) << drop;
        line()->close(QWebSocketProtocol::CloseCodeGoingAway);
        if (drop < 7) {
            ASSERT_TRUE(waitUntil([&] { return engine->reconnecting(); })) << drop;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return engine->mic() == CoachEngine::MicState::Failed; }));
    EXPECT_EQ(waits, (QList<double> {1, 2, 4, 8, 8, 8}));
    EXPECT_EQ(engine->failure(), u"Cannot reach the server."_s);
}

TEST_F(CoachAudioLineTest, ALineReadyForOverThirtySecondsStartsTheWaitsAgain)
{
    QList<double> waits;
    const ClockWatch clockWatch([&](double seconds) {
        if (seconds >= 1)
            waits.append(seconds);
    });
    Clock::shared().setScale(0.05); // the short readies stay well under 30 s on a busy machine
    listening();
    ASSERT_TRUE(readyLine());
    line()->close(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(waitUntil([&] { return service().lines.size() == 2 && engine->audioReady(); }));
    line()->close(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(waitUntil([&] { return service().lines.size() == 3 && engine->audioReady(); }));
    // Makes the third line look ready for 31 s without waiting: the first two drops waited 1 and
    // 2, this one starts again at 1. The clock is shared by the process, so the shift is taken
    // back below.
    Clock::shared().shift(31);
    line()->close(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(waitUntil([&] { return service().lines.size() == 4 && engine->audioReady(); }));
    Clock::shared().shift(-31);
    EXPECT_EQ(waits, (QList<double> {1, 2, 1})); // a short ready does not reset the count; 30 s does
}

// Frames from the service and what they do to the line.
struct FrameCase
{
    const char *name;
    QString frame;
    bool binary;
    bool lineKept;
    // Read when lineKept is false: true expects Failed, false expects a redial.
    bool failed;
};

class LineFrames : public CoachAudioLineTest, public testing::WithParamInterface<FrameCase>
{
};

TEST_P(LineFrames, KeepOrDropTheLine)
{
    listening();
    ASSERT_TRUE(readyLine());
    QWebSocket *server = line();
    if (GetParam().binary)
        server->sendBinaryMessage(GetParam().frame.toUtf8());
    else
        server->sendTextMessage(GetParam().frame);
    if (GetParam().lineKept) {
        // A transcript sent after it on the same line is heard after it.
        server->sendTextMessage(uR"({"type":"transcript","text":"after the frame"})"_s);
        ASSERT_TRUE(waitUntil([&] { return engine->partial() == u"after the frame"; }));
        EXPECT_EQ(engine->audioSocket() != nullptr, true);
        EXPECT_TRUE(engine->audioReady());
    } else {
        ASSERT_TRUE(waitUntil([&] { return !engine->audioReady(); }));
        EXPECT_EQ(engine->mic() == CoachEngine::MicState::Failed, GetParam().failed);
        EXPECT_EQ(engine->reconnecting(), !GetParam().failed);
    }
}

// A transcript without text, an unknown type or an error with a seq leaves the line up. A frame of
// the wrong shape, or an error with neither seq nor message, closes it, and the engine redials.
INSTANTIATE_TEST_SUITE_P(Frames, LineFrames,
    testing::Values(FrameCase {"transcript_without_text", uR"({"type":"transcript"})"_s, false, true, false},
        FrameCase {"error_with_seq", uR"({"type":"error","seq":50,"message":"busy"})"_s, false, true, false},
        FrameCase {"binary_json", uR"({"type":"transcript","text":"hi","final":false})"_s, true, true, false},
        FrameCase {"unknown_type", uR"({"type":"later"})"_s, false, true, false},
        FrameCase {"error_without_message", uR"({"type":"error"})"_s, false, false, false},
        FrameCase {"array", u"[1,2]"_s, false, false, false},
        FrameCase {"numeric_type", uR"({"type":5})"_s, false, false, false},
        FrameCase {"undecodable_response", uR"({"type":"response","seq":"x"})"_s, false, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// The error arrives while the line is connected but not ready, so it ends in Failed with the
// service's words; on a ready line the error row above leads to a redial.
TEST_F(CoachAudioLineTest, AnErrorBeforeAnyReadyIsNotRetried)
{
    service().neverReady = true;
    listening();
    ASSERT_TRUE(waitUntil([&] { return line() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return line()->state() == QAbstractSocket::ConnectedState; }));
    line()->sendTextMessage(uR"({"type":"error","message":"No line for you"})"_s);
    ASSERT_TRUE(waitUntil([&] { return engine->mic() == CoachEngine::MicState::Failed; }));
    EXPECT_EQ(engine->failure(), u"No line for you"_s);
    EXPECT_FALSE(engine->redialing());
}

TEST_F(CoachAudioLineTest, TheTranscriptIsTheHearingLine)
{
    // An interim transcript replaces the partial text; the one marked final empties it, even with
    // the same words.
    listening();
    ASSERT_TRUE(readyLine());
    line()->sendTextMessage(uR"({"type":"transcript","text":"so what about"})"_s);
    ASSERT_TRUE(waitUntil([&] { return engine->partial() == u"so what about"; }));
    line()->sendTextMessage(uR"({"type":"transcript","text":"so what about","final":true})"_s);
    ASSERT_TRUE(waitUntil([&] { return engine->partial().isEmpty(); }));
}

} // namespace coach_audio_line_test
