#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

#include "coach/coach_dictation.h"
#include "coach/coach_engine.h"
#include "core/clock.h"
#include "core/lang.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/speech.h"
#include "platform/speech_recognizer.h"
#include "standin/coach/coach_routes.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace coach_device_ears_test {

// The coach with the device's own ears beside its audio line, against the stand-in's socket.
class CoachDeviceEarsTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Speaker::setFakeForTesting(&voice);
        Capture::setFakeForTesting(&mic);
        // The recogniser has to be there before listening(), because the engine makes its
        // dictation when the microphone is turned on.
        SpeechRecognizer::setFakeForTesting(&ears);
        AudioSession::shared().resetForTesting();
        AudioSession::shared().setDevicesForTesting(
            {{AudioSession::InputPort::BuiltInMic, u"Built-in"_s, "alsa_input.analog"}},
            {{AudioSession::Port::BluetoothA2dp, u"Earbuds"_s, "bluez_output.A0"}});
        signIn();
    }
    // The engine goes while its fakes are still installed. Scale and shift belong to the
    // process-wide clock, so they are undone here, or the next test would start with them.
    void TearDown() override
    {
        engine.reset();
        Clock::shared().setScale(1.0);
        Clock::shared().shift(-shifted);
        SpeechRecognizer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        Speaker::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        StandinTest::TearDown();
    }
    standin::CoachService &service() { return standin().state<standin::CoachService>(); }
    void listening(const QString &id = u"cs-3"_s)
    {
        CoachSession session;
        session.id = id;
        session.status = u"live"_s;
        CoachEngine::Shown shown;
        shown.session = session;
        engine->showForTesting(shown);
        run(engine->toggleMic());
        ASSERT_EQ(engine->mic(), CoachEngine::MicState::Listening);
    }
    QWebSocket *line() { return service().lines.isEmpty() ? nullptr : service().lines.last()->socket.data(); }
    // The count is exact, so waiting for too low a number times out. A dialled line is connected
    // but need not be ready.
    bool dialled(int lines)
    {
        return waitUntil([&] {
            return service().lines.size() == lines && line()
                && line()->state() == QAbstractSocket::ConnectedState;
        });
    }
    void feed(int chunks)
    {
        for (int i = 0; i < chunks; ++i)
            mic.feed(QByteArray(3200, '\x07'));
    }
    void later(double seconds)
    {
        Clock::shared().shift(seconds);
        shifted += seconds;
    }
    // The texts the service took as segments, in order.
    QStringList segments()
    {
        // Reads the record of cs-3 alone; a missing record or tail gives an empty list.
        QStringList texts;
        const QJsonArray tail
            = service().sessions.value(u"cs-3"_s).record.value(u"transcript_tail"_s).toArray();
        for (const QJsonValue &line : tail)
            texts.append(line.toObject().value(u"text"_s).toString());
        return texts;
    }
    // Requests are numbered from 0, so this is the newest; it is -1 before the first.
    int current() const { return ears.requests() - 1; }
    // Waits for the hand-over to the recogniser, so it suits tests that have one; without it
    // deviceEars() stays false.
    void drop()
    {
        ASSERT_TRUE(line());
        line()->close(QWebSocketProtocol::CloseCodeGoingAway);
        ASSERT_TRUE(waitUntil([&] { return engine->deviceEars(); }));
    }

    Speaker::Fake voice;
    Capture::Fake mic;
    SpeechRecognizer::Fake ears;
    std::unique_ptr<CoachEngine> engine = std::make_unique<CoachEngine>();
    double shifted = 0;
};

TEST_F(CoachDeviceEarsTest, ADropHandsTheInputToTheDeviceAndReadyTakesItBackInOrder)
{
    // The recogniser's own clock and the redial stay away: the test cuts and dials by hand.
    Clock::shared().setScale(100);
    service().neverReady = true;
    listening();
    ASSERT_TRUE(engine->dictation());
    EXPECT_EQ(ears.asked, (QStringList {u"en-US"_s}));
    ASSERT_TRUE(dialled(1));
    // The line is not ready, so 5 x 3200 = 16,000 bytes wait for the socket. The drop empties that
    // queue, and the recogniser's current request later holds exactly 9,600 bytes, from the three
    // chunks fed after the drop.
    feed(5);
    ASSERT_TRUE(waitUntil([&] { return engine->pendingBytes() == 5 * 3200; }));
    drop();
    EXPECT_EQ(engine->pendingBytes(), 0);
    EXPECT_TRUE(engine->partial().isEmpty());
    EXPECT_TRUE(engine->reconnecting());
    ASSERT_TRUE(engine->dictation()->running());

    feed(3); // the recogniser has them; the socket's queue does not
    ASSERT_TRUE(waitUntil([&] { return ears.appended(current()) == 3 * 3200; }));
    // A call posted to the engine after the chunks' hand-over runs after them.
    bool after = false;
    QMetaObject::invokeMethod(
        engine.get(), [&after] { after = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return after; }));
    EXPECT_EQ(engine->pendingBytes(), 0);
    ears.answer(current(), u"so about the price"_s);
    ASSERT_TRUE(waitUntil([&] { return engine->partial() == u"so about the price"; }));
    // A final text becomes a segment while the audio line is down; the unfinished one after it
    // stays partial until the next line is ready.
    ears.answer(current(), u"So about the price."_s, true);
    ASSERT_TRUE(waitUntil([&] { return segments() == QStringList {u"So about the price."_s}; }));
    ears.answer(current(), u"and the start date"_s);
    ASSERT_TRUE(waitUntil([&] { return engine->partial() == u"and the start date"; }));

    // Once the next line is ready the heard words are queued, and no audio has left before them.
    service().neverReady = false;
    EXPECT_TRUE(engine->redialing());
    engine->connectAudio(); // what the redial does when its wait is over
    ASSERT_TRUE(waitUntil([&] { return engine->audioReady(); }));
    // The last text may still wait in the engine's queue or have reached the service already, so
    // both places are joined before looking for it.
    QStringList queued = segments();
    for (const CoachEngine::Segment &segment : engine->queue())
        queued.append(segment.text);
    EXPECT_TRUE(queued.contains(u"and the start date"_s)) << queued.join(u'|').toStdString();
    EXPECT_EQ(service().lines.last()->audioFrames, 0);
    EXPECT_TRUE(engine->partial().isEmpty());
    EXPECT_FALSE(engine->deviceEars());
    EXPECT_FALSE(engine->reconnecting());
    EXPECT_FALSE(engine->dictation()->running());
    ASSERT_TRUE(waitUntil([&] { return segments().size() == 2; }));
    EXPECT_EQ(segments(), (QStringList {u"So about the price."_s, u"and the start date"_s}));
    feed(2);
    ASSERT_TRUE(waitUntil([&] { return service().lines.last()->audioFrames == 2; }));
}

TEST_F(CoachDeviceEarsTest, ALineNotReadyAfterSixSecondsFallsBackAtTheNextChunkAndRedials)
{
    service().neverReady = true;
    QList<double> waits;
    const ClockWatch clockWatch([&](double seconds) {
        if (seconds >= 1)
            waits.append(seconds);
    });
    listening();
    ASSERT_TRUE(dialled(1));
    // The age of an unready line is looked at when a chunk arrives: at 5.9 s the chunk is queued,
    // at 6.1 s nothing moves until another chunk comes, and that one empties the queue and starts
    // the redial with its first wait of 1 s.
    later(5.9);
    feed(1);
    ASSERT_TRUE(waitUntil([&] { return engine->pendingBytes() == 3200; }));
    EXPECT_FALSE(engine->deviceEars());
    later(0.2); // past 6 s: nothing happens until the next chunk
    // A wait of the app's clock, begun after, has ended (shorter than the waits counted above).
    run(Clock::shared().sleep(0.9));
    EXPECT_FALSE(engine->deviceEars());
    feed(1);
    ASSERT_TRUE(waitUntil([&] { return engine->deviceEars(); }));
    EXPECT_EQ(engine->pendingBytes(), 0);
    EXPECT_TRUE(engine->redialing());
    EXPECT_TRUE(engine->failure().isEmpty());
    EXPECT_EQ(waits, (QList<double> {1}));
}

TEST_F(CoachDeviceEarsTest, WithTheDevicesEarsDropsNeverGiveUp)
{
    service().neverReady = true;
    Clock::shared().setScale(0.05);
    listening();
    // Nine drops go past the seven that end in Failed when no recogniser is there; with one, the
    // microphone stays Listening and the redials go on.
    for (int drop = 1; drop <= 9; ++drop) {
        ASSERT_TRUE(dialled(drop)) << drop;
        line()->close(QWebSocketProtocol::CloseCodeGoingAway);
        ASSERT_TRUE(waitUntil([&] { return engine->reconnecting() && !engine->audioSocket(); })) << drop;
    }
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Listening);
    EXPECT_TRUE(engine->deviceEars());
    EXPECT_TRUE(engine->failure().isEmpty());
    Clock::shared().setScale(1.0);
}

TEST_F(CoachDeviceEarsTest, AnOverflowGivesTheInputToTheDeviceWithoutRedial)
{
    service().neverReady = true;
    listening();
    ASSERT_TRUE(dialled(1));
    // 450 chunks x 3200 bytes = 1,440,000 fill the queue exactly to its cap, 45 s of audio, and
    // are still kept. The next chunk does not fit: the queue is emptied and the recogniser takes
    // over, with no redial started.
    feed(450);
    ASSERT_TRUE(waitUntil([&] { return engine->pendingBytes() == CoachEngine::audioQueueCap; }));
    feed(1);
    ASSERT_TRUE(waitUntil([&] { return engine->deviceEars(); }));
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Listening);
    EXPECT_FALSE(engine->redialing());
    EXPECT_FALSE(engine->reconnecting());
    EXPECT_EQ(engine->pendingBytes(), 0);
}

TEST_F(CoachDeviceEarsTest, ARecogniserThatGivesUpIsGoneForTheSessionAndBackForTheNext)
{
    Clock::shared().setScale(100); // the drop's redial stays away
    service().neverReady = true;
    listening();
    ASSERT_TRUE(dialled(1));
    drop();
    for (int i = 0; i < 5; ++i) {
        const int asked = ears.requests();
        ears.answer(current(), QString(), false, true);
        // A quick failure starts the recogniser again; the fifth gives it up.
        ASSERT_TRUE(waitUntil([&] { return ears.requests() > asked || !engine->dictation(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return !engine->dictation(); }));
    // False marks the recogniser as given up for this session. That outlasts turning the
    // microphone off and on, where the count of asks stays at 1; close() clears it, and the next
    // session asks again.
    EXPECT_FALSE(engine->localEars());
    // Listening starts again on the socket alone.
    ASSERT_TRUE(waitUntil([&] { return engine->mic() == CoachEngine::MicState::Listening; }));
    EXPECT_FALSE(engine->deviceEars());
    EXPECT_TRUE(engine->failure().isEmpty());
    // The second line comes without the first one's redial wait, which at this scale would take 1
    // x 100 = 100 s.
    ASSERT_TRUE(dialled(2));
    run(engine->toggleMic());
    run(engine->toggleMic());
    EXPECT_EQ(engine->mic(), CoachEngine::MicState::Listening);
    EXPECT_FALSE(engine->dictation());
    EXPECT_EQ(ears.asked.size(), 1);

    engine->close();
    EXPECT_TRUE(engine->localEars());
    listening(u"cs-1"_s);
    EXPECT_TRUE(engine->dictation());
    EXPECT_EQ(ears.asked.size(), 2);
}

TEST_F(CoachDeviceEarsTest, ARouteChangeEndsTheSentenceBeingHeard)
{
    service().neverReady = true;
    listening();
    ASSERT_TRUE(dialled(1));
    drop();
    ears.answer(current(), u"half a sent"_s);
    ASSERT_TRUE(waitUntil([&] { return engine->partial() == u"half a sent"; }));
    // The cut moves the half-heard text to closing(), where it waits for its final, and a new
    // request begins. The chunk fed next goes there, so its 3200 bytes are the whole count.
    engine->rewire(true);
    ASSERT_FALSE(engine->dictation()->closing().isEmpty());
    EXPECT_EQ(engine->dictation()->closing().first().text, u"half a sent"_s);
    EXPECT_TRUE(engine->dictation()->text().isEmpty());
    EXPECT_EQ(mic.running(), 1);
    feed(1);
    ASSERT_TRUE(waitUntil([&] { return ears.appended(current()) == 3200; }));
}

TEST_F(CoachDeviceEarsTest, WithoutARecogniserTheCoachRunsOnTheSocketAlone)
{
    SpeechRecognizer::setFakeForTesting(nullptr);
    listening();
    EXPECT_FALSE(engine->dictation());
    // localEars() is true even here: it says that the recogniser has not been given up, not that
    // there is one; dictation() tells that.
    EXPECT_TRUE(engine->localEars());
    ASSERT_TRUE(waitUntil([&] { return engine->audioReady(); }));
    line()->close(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(waitUntil([&] { return engine->reconnecting(); }));
    EXPECT_FALSE(engine->deviceEars());
}

} // namespace coach_device_ears_test
