#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/speech.h"
#include "app/mac_commands.h"
#include "app/mac_nav.h"
#include "app/mac_shell.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "chat/chat.h"
#include "chat/pilot/pilot_bar.h"
#include "chat/pilot/voice_pilot.h"
#include "standin/chat/pilot_line.h"
#include "support/clock_watch.h"
#include "support/due_now.h"
#include "support/printers.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace voice_pilot_test_file {

namespace {

using Kind = VoicePilot::Phase::Kind;

// The pilot's voice in these tests: no sound, and utterances end when a test says so.
Speaker::Fake &voice()
{
    static Speaker::Fake *fake = [] {
        auto *made = new Speaker::Fake();
        Speaker::setFakeForTesting(made);
        return made;
    }();
    return *fake;
}

// Whether `done` held at some check within `ms`, for a state the code leaves again by itself: the
// microphone is closed for four milliseconds of the test clock, and once a loaded machine has held
// the loop that long the reopening runs in the same round of events as the check that saw it closed.
bool seenWithin(const std::function<bool()> &done, int ms = patientMs)
{
    bool seen = done();
    if (seen)
        return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        seen = seen || done();
        if (seen || clock.elapsed() >= ms)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    return seen || done();
}

QString audioFrame(const QByteArray &pcm)
{
    return u"{\"type\":\"audio\",\"data\":\""_s + QString::fromLatin1(pcm.toBase64()) + u"\"}"_s;
}

class VoicePilotTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Speaker::setFakeForTesting(&voice()); // again: another file's tests may have put theirs in
        StandinTest::SetUp();
        signIn();
        Capture::setFakeForTesting(&m_mic);
        AudioSession::shared().resetForTesting();
        standin().state<PilotLine>().greeting.clear();
        voice().spoken.clear();
    }
    void TearDown() override
    {
        pilot().stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        m_window.reset();
        StandinTest::TearDown();
    }

    VoicePilot &pilot() { return VoicePilot::shared(); }
    PilotLine &line() { return standin().state<PilotLine>(); }
    QList<QJsonObject> frames(const QString &type) { return line().frames(session().user, type); }

    // Until every frame the pilot sent before this has reached the stand-in: a forced screen sent
    // now goes after them on the same line, and this returns once the stand-in has it.
    void framesArrived()
    {
        ASSERT_TRUE(pilot().lineOpen());
        const int seq = pilot().seq() + 1;
        pilot().pushScreen(true);
        ASSERT_TRUE(waitUntil([&] {
            const QList<QJsonObject> screens = frames(u"screen"_s);
            return !screens.isEmpty() && screens.last().value(u"seq"_s).toInt() == seq;
        }));
    }

    // Starts the pilot and waits until it listens on an open line (or already speaks a greeting).
    void startListening()
    {
        pilot().start();
        ASSERT_TRUE(waitUntil([&] { return pilot().phase().engaged(); }))
            << VoicePilot::phaseText(pilot().phase()).toStdString();
        ASSERT_TRUE(waitUntil([&] { return line().lines(session().user) == 1; }));
        ASSERT_TRUE(waitUntil([&] { return !frames(u"screen"_s).isEmpty(); }));
    }

    // A plain window for the reader to find.
    QWidget &window()
    {
        if (!m_window) {
            m_window = std::make_unique<QWidget>();
            m_window->resize(500, 400);
            auto *column = new QVBoxLayout(m_window.get());
            m_title = new QLabel(u"Roof quotes"_s);
            m_title->setObjectName(u"title"_s);
            m_field = new QLineEdit;
            m_field->setAccessibleName(u"Note"_s);
            column->addWidget(m_title);
            column->addWidget(m_field);
            column->addWidget(new QPushButton(u"Send"_s));
            m_window->show();
            m_window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        return *m_window;
    }

    Capture::Fake m_mic;
    std::unique_ptr<QWidget> m_window;
    QLabel *m_title = nullptr;
    QLineEdit *m_field = nullptr;
};

// ---- opening the line

TEST_F(VoicePilotTest, StartShowsTheBarSendsTheScreenAndListens)
{
    window();
    line().greeting = u"I can see %1."_s;
    QList<Kind> phases;
    QObject watching; // the phases are noted only while this test runs
    QObject::connect(&pilot(), &VoicePilot::changed, &watching, [&] {
        if (phases.isEmpty() || phases.last() != pilot().phase().kind)
            phases.append(pilot().phase().kind);
    });
    startListening();

    ASSERT_TRUE(pilot().bar());
    EXPECT_TRUE(pilot().bar()->isVisible());
    EXPECT_TRUE(AudioSession::shared().active());
    EXPECT_EQ(m_mic.running(), 1);
    EXPECT_EQ(phases.mid(0, 2), (QList<Kind> {Kind::Connecting, Kind::Listening}));

    // The first screen is the forced one of the new line, with the window's texts.
    const QJsonObject first = frames(u"screen"_s).first();
    EXPECT_EQ(first.value(u"seq"_s).toInt(), pilot().seq() - (frames(u"screen"_s).size() - 1));
    EXPECT_FALSE(first.value(u"moving"_s).toBool());
    QStringList labels;
    for (const QJsonValue &item : first.value(u"screen"_s).toObject().value(u"items"_s).toArray())
        labels.append(item.toObject().value(u"label"_s).toString());
    EXPECT_TRUE(labels.contains(u"Roof quotes"_s)) << labels.join(u", "_s).toStdString();
    EXPECT_TRUE(labels.contains(u"Send"_s));

    // The service's greeting is spoken; when it ends the pilot says so and listens again.
    ASSERT_TRUE(waitUntil([&] { return voice().spoken.size() == 1; }));
    EXPECT_EQ(pilot().phase().kind, Kind::Reading);
    EXPECT_TRUE(pilot().speaking());
    voice().finish();
    ASSERT_TRUE(waitUntil([&] { return frames(u"speaking"_s).size() == 1; }));
    EXPECT_EQ(frames(u"speaking"_s).first(), (QJsonObject {{u"type"_s, u"speaking"_s}, {u"on"_s, false}}));
    EXPECT_EQ(pilot().phase().kind, Kind::Listening);
}

TEST_F(VoicePilotTest, MicrophoneChunksGoOutAsHandWrittenAudioFrames)
{
    startListening();
    QByteArray pcm;
    for (int i = 0; i < 4800; ++i)
        pcm.append(char(i % 251));
    // From the capture's own thread, as a device delivers them.
    std::thread device([&] { m_mic.feed(pcm); });
    device.join();
    ASSERT_TRUE(waitUntil([&] { return line().frames(session().user).contains(audioFrame(pcm)); }));
}

TEST_F(VoicePilotTest, MutedPilotSendsSilenceInPlaceOfTheMicrophone)
{
    startListening();
    line().clearFrames();
    pilot().setMuted(true);
    EXPECT_EQ(m_mic.running(), 0);
    ASSERT_TRUE(waitUntil([&] { return frames(u"audio"_s).size() >= 3; }));
    const QString silence = audioFrame(QByteArray(4800, '\0'));
    for (const QString &frame : line().frames(session().user)) {
        if (frame.startsWith(u"{\"type\":\"audio\""_s)) {
            EXPECT_EQ(frame, silence);
        }
    }

    pilot().setMuted(false);
    EXPECT_EQ(m_mic.running(), 1);
    framesArrived(); // what the silence loop had in flight
    line().clearFrames();
    // Three turns of a silence loop that went on would each send a frame before the screen after.
    run(Clock::shared().sleep(3 * 0.1));
    framesArrived();
    EXPECT_TRUE(frames(u"audio"_s).isEmpty()); // the loop ended with the mute
}

TEST_F(VoicePilotTest, MicrophoneThatFailsShowsOnTheBar)
{
    struct Case
    {
        Capture::Trouble::Kind kind;
        QString text;
    };
    for (const Case &row : {Case {Capture::Trouble::Kind::NoInput, u"No microphone was found."_s},
             Case {Capture::Trouble::Kind::Failed, u"The microphone could not be started."_s}}) {
        m_mic.failure = std::make_unique<Capture::Trouble>(row.kind, u"test"_s);
        pilot().start();
        EXPECT_EQ(pilot().phase(), VoicePilot::Phase::failed(row.text));
        ASSERT_TRUE(pilot().bar());
        const auto *phase = pilot().bar()->findChild<QLabel *>(u"pilot.phase"_s);
        ASSERT_TRUE(phase);
        EXPECT_EQ(phase->text(), row.text);
        // A line opened later would be asked for by then, and reach the stand-in before the mark.
        ASSERT_TRUE(waitForWhatIsDueNow());
        sendAMark(standin());
        EXPECT_FALSE(pilot().lineOpen());
        EXPECT_EQ(line().lines(session().user), 0);
        pilot().stop();
        EXPECT_FALSE(pilot().bar());
    }
}

TEST_F(VoicePilotTest, StopEndsTheLineTheBarAndTheAudioSession)
{
    QMainWindow host;
    host.resize(900, 600);
    host.setCentralWidget(new QLabel(u"page"_s));
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    startListening();
    EXPECT_EQ(host.contentsMargins().top(), 48);
    ASSERT_TRUE(pilot().bar());
    EXPECT_EQ(pilot().bar()->width(), host.width());

    pilot().stop();
    EXPECT_EQ(pilot().phase().kind, Kind::Off);
    EXPECT_FALSE(pilot().bar());
    EXPECT_EQ(host.contentsMargins().top(), 0);
    EXPECT_FALSE(AudioSession::shared().active());
    EXPECT_EQ(m_mic.running(), 0);
    EXPECT_TRUE(pilot().shots().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return line().lines(session().user) == 0; }));
}

// The voice player reads the session, not the pilot: a phase the session missed would let it
// take the audio from under an open line, or keep it away from the player after a stop.
TEST_F(VoicePilotTest, TheSessionSaysTheAudioIsHeldExactlyWhileThePhaseIsNotOff)
{
    QList<Kind> outOfStep;
    QObject watching;
    QObject::connect(&pilot(), &VoicePilot::changed, &watching, [&] {
        if (AudioSession::shared().voiceHeld() != (pilot().phase().kind != Kind::Off))
            outOfStep.append(pilot().phase().kind);
    });
    EXPECT_FALSE(AudioSession::shared().voiceHeld());

    m_mic.failure = std::make_unique<Capture::Trouble>(Capture::Trouble::Kind::NoInput, u"test"_s);
    pilot().start();
    ASSERT_EQ(pilot().phase().kind, Kind::Failed);
    EXPECT_TRUE(AudioSession::shared().voiceHeld());
    pilot().stop();
    EXPECT_FALSE(AudioSession::shared().voiceHeld());

    m_mic.failure.reset();
    startListening();
    EXPECT_TRUE(AudioSession::shared().voiceHeld());
    line().drop(session().user);
    ASSERT_TRUE(waitUntil([&] { return pilot().phase().kind == Kind::Connecting; }));
    EXPECT_TRUE(AudioSession::shared().voiceHeld());
    pilot().toggle();
    EXPECT_EQ(pilot().phase().kind, Kind::Off);
    EXPECT_FALSE(AudioSession::shared().voiceHeld());
    EXPECT_TRUE(outOfStep.isEmpty()) << outOfStep.size();
}

TEST_F(VoicePilotTest, ADroppedLineReconnectsWithTheChatSocketsBackOff)
{
    QList<double> waits;
    ClockWatch clockWatch([&](double wait) {
        if (wait > 1)
            waits.append(std::round(wait * 1000) / 1000);
    });
    startListening();
    const int screens = int(frames(u"screen"_s).size());
    line().drop(session().user);
    ASSERT_TRUE(waitUntil([&] { return pilot().phase().kind == Kind::Connecting; }));
    ASSERT_TRUE(waitUntil([&] { return pilot().phase().kind == Kind::Listening; }));
    EXPECT_EQ(waits.value(0), 1.6);
    // The new line starts with a forced screen of its own.
    ASSERT_TRUE(waitUntil([&] { return frames(u"screen"_s).size() == screens + 1; }));

    // A line that drops again and again backs off further each time, and nothing breaks.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitUntil([&] { return line().lines(session().user) == 1; }));
        line().drop(session().user);
        ASSERT_TRUE(waitUntil([&] { return pilot().phase().kind == Kind::Connecting; }));
    }
    ASSERT_TRUE(waitUntil([&] { return pilot().phase().kind == Kind::Listening; }));
    clockWatch.stop();
    EXPECT_EQ(waits.mid(0, 4), (QList<double> {1.6, 2.56, 4.096, 6.554}));
}

TEST_F(VoicePilotTest, ServiceFramesItDoesNotKnowArePassedOver)
{
    startListening();
    for (const QString &text :
        {u"not json"_s, u"[1,2]"_s, u"{\"type\":\"mystery\"}"_s, u"{\"type\":\"phase\",\"phase\":\"off\"}"_s,
            u"{\"type\":\"speak\",\"text\":42}"_s, u"{\"type\":\"speak\"}"_s})
        line().send(session().user, text);
    line().send(session().user, u"{\"type\":\"phase\",\"phase\":\"thinking\"}"_s);
    ASSERT_TRUE(waitUntil([&] { return pilot().phase().kind == Kind::Thinking; }));
    EXPECT_TRUE(voice().spoken.isEmpty());
    EXPECT_TRUE(pilot().lineOpen());
}

// ---- recording and speech

TEST_F(VoicePilotTest, RecordingWhileOffOnlyNotesIt)
{
    pilot().standBy(true);
    EXPECT_TRUE(pilot().recording());
    pilot().standBy(false);
    startListening();
    EXPECT_TRUE(frames(u"recording"_s).isEmpty());
}

TEST_F(VoicePilotTest, RecordingSilencesThePilotAndEndingItPushesTheScreen)
{
    startListening();
    line().send(session().user, u"{\"type\":\"speak\",\"text\":\"The quotes are in.\"}"_s);
    // Reading, and the line handed to the voice: the phase can come a turn before the speech.
    ASSERT_TRUE(
        waitUntil([&] { return pilot().phase().kind == Kind::Reading && voice().spoken.size() == 1; }));
    const int screens = int(frames(u"screen"_s).size());

    pilot().standBy(true);
    pilot().standBy(true); // told twice: said once
    EXPECT_EQ(pilot().phase().kind, Kind::Listening);
    EXPECT_FALSE(pilot().speaking());
    ASSERT_TRUE(waitUntil([&] { return frames(u"screen"_s).size() == screens + 1; }));
    QStringList said;
    for (const QString &frame : line().frames(session().user)) {
        if (!frame.startsWith(u"{\"type\":\"audio\""_s))
            said.append(QJsonDocument::fromJson(frame.toUtf8()).object().value(u"type"_s).toString());
    }
    EXPECT_EQ(said.mid(said.size() - 3), (QStringList {u"recording"_s, u"speaking"_s, u"screen"_s}));
    EXPECT_EQ(frames(u"recording"_s), (QList<QJsonObject> {{{u"type"_s, u"recording"_s}, {u"on"_s, true}}}));

    // A line spoken while the note records is not spoken.
    line().send(session().user, u"{\"type\":\"speak\",\"text\":\"Later.\"}"_s);
    // The phase the service sends after it shows the line was read up to there.
    line().send(session().user, u"{\"type\":\"phase\",\"phase\":\"thinking\"}"_s);
    ASSERT_TRUE(waitUntil([&] { return pilot().phase().kind == Kind::Thinking; }));
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_EQ(voice().spoken, QStringList {u"The quotes are in."_s});

    pilot().standBy(false);
    ASSERT_TRUE(waitUntil([&] { return frames(u"recording"_s).size() == 2; }));
    EXPECT_EQ(frames(u"recording"_s).last(), (QJsonObject {{u"type"_s, u"recording"_s}, {u"on"_s, false}}));
    ASSERT_TRUE(waitUntil([&] { return frames(u"screen"_s).size() == screens + 2; }));
    // The speech cut off reports its end later, and says nothing more.
    ASSERT_TRUE(waitForWhatIsDueNow());
    framesArrived();
    EXPECT_EQ(frames(u"speaking"_s).size(), 1);
}

TEST_F(VoicePilotTest, TheLastOfSeveralUtterancesEndsTheSpeech)
{
    startListening();
    for (const QString &text : {u"One."_s, u"Two."_s, u"Three."_s})
        line().send(session().user, u"{\"type\":\"speak\",\"text\":\"%1\"}"_s.arg(text));
    // All three queued and the first being spoken: only then does a finish end it.
    ASSERT_TRUE(waitUntil([&] { return pilot().queuedUtterances() == 3 && voice().spoken.size() == 1; }));
    voice().finish();
    ASSERT_TRUE(waitUntil([&] { return voice().spoken.size() == 2; }));
    voice().finish();
    ASSERT_TRUE(waitUntil([&] { return voice().spoken.size() == 3; }));
    EXPECT_TRUE(pilot().speaking());
    EXPECT_EQ(pilot().phase().kind, Kind::Reading);
    framesArrived();
    EXPECT_TRUE(frames(u"speaking"_s).isEmpty());
    voice().finish();
    ASSERT_TRUE(waitUntil([&] { return !pilot().speaking(); }));
    EXPECT_EQ(pilot().phase().kind, Kind::Listening);
    framesArrived();
    EXPECT_EQ(frames(u"speaking"_s).size(), 1);

    // One utterance that breaks off ends the speech at once, the queue with it.
    for (const QString &text : {u"Four."_s, u"Five."_s})
        line().send(session().user, u"{\"type\":\"speak\",\"text\":\"%1\"}"_s.arg(text));
    ASSERT_TRUE(waitUntil([&] { return pilot().queuedUtterances() == 2 && voice().spoken.size() == 4; }));
    voice().fail();
    ASSERT_TRUE(waitUntil([&] { return !pilot().speaking(); }));
    EXPECT_EQ(pilot().queuedUtterances(), 0);
    EXPECT_EQ(pilot().phase().kind, Kind::Listening);
    framesArrived();
    EXPECT_EQ(frames(u"speaking"_s).size(), 2);
}

// ---- the screen

TEST_F(VoicePilotTest, AnUnchangedScreenIsNotSentAgainUnlessForced)
{
    window();
    startListening();
    const auto screens = [&] { return int(frames(u"screen"_s).size()); };
    ASSERT_TRUE(waitUntil([&] { return screens() >= 1; }));
    const int first = screens();

    pilot().pushScreen(false);
    m_field->setText(u"a value changes nothing"_s);
    m_title->move(m_title->x(), m_title->y() + 3);
    pilot().pushScreen(false);
    // A forced one after them: once it is there, nothing came before it.
    framesArrived();
    EXPECT_EQ(screens(), first + 1);

    m_title->setText(u"Roof quotes, compared"_s);
    pilot().pushScreen(false);
    ASSERT_TRUE(waitUntil([&] { return screens() == first + 2; }));

    // The last six screens are kept, under their sequence numbers.
    for (int i = 0; i < 10; ++i)
        pilot().pushScreen(true);
    const int last = pilot().seq();
    QList<int> kept = pilot().shots().keys();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (QList<int> {last - 5, last - 4, last - 3, last - 2, last - 1, last}));
}

TEST(VoicePilotWire, SendsAtMostNinetyControlsAndFiftyTextsInReadingOrder)
{
    ScreenShot shot;
    shot.title = u"Busy"_s;
    // Controls and texts take turns: 100 controls and 60 texts.
    int id = 0;
    for (int i = 0; i < 160; ++i) {
        ScreenItem item;
        item.id = ++id;
        item.kind = i % 8 < 5 ? ScreenItem::Kind::Button : ScreenItem::Kind::Text;
        item.label = u"item %1"_s.arg(id);
        item.frame = QRectF(10, 10 + i * 20, 100, 18);
        shot.items.append(item);
    }
    int buttons = 0;
    int texts = 0;
    int ninetiethButton = 0;
    int fiftiethText = 0;
    for (const ScreenItem &item : shot.items) {
        if (item.kind == ScreenItem::Kind::Text && ++texts == 50)
            fiftiethText = item.id;
        if (item.kind != ScreenItem::Kind::Text && ++buttons == 90)
            ninetiethButton = item.id;
    }
    ASSERT_EQ(buttons, 100);
    ASSERT_EQ(texts, 60);

    const QJsonObject wired = VoicePilot::wire(shot);
    const QJsonArray items = wired.value(u"items"_s).toArray();
    int sentButtons = 0;
    int sentTexts = 0;
    int lastId = 0;
    int lastButton = 0;
    int lastText = 0;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const int itemId = item.value(u"id"_s).toInt();
        EXPECT_GT(itemId, lastId);
        lastId = itemId;
        if (item.value(u"kind"_s).toString() == u"text"_s) {
            ++sentTexts;
            lastText = itemId;
        } else {
            ++sentButtons;
            lastButton = itemId;
        }
    }
    EXPECT_EQ(sentButtons, 90);
    EXPECT_EQ(sentTexts, 50);
    // The 90th control and the 50th text, counted in reading order.
    EXPECT_EQ(lastButton, ninetiethButton);
    EXPECT_EQ(lastText, fiftiethText);
    EXPECT_EQ(wired.value(u"title"_s).toString(), u"Busy"_s);
    EXPECT_TRUE(wired.contains(u"keyboard"_s));
}

// ---- devices coming and going

TEST_F(VoicePilotTest, TheMicrophoneOpensAgainAfterAChangeOfDevices)
{
    startListening();
    m_mic.interrupt();
    ASSERT_TRUE(seenWithin([&] { return m_mic.running() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return m_mic.running() == 1; }));

    // Stopped within the wait: nothing opens again.
    m_mic.interrupt();
    ASSERT_TRUE(seenWithin([&] { return m_mic.running() == 0; }));
    pilot().stop();
    // The wait begun by the change ends before one as long begun now.
    run(Clock::shared().sleep(0.4));
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_EQ(m_mic.running(), 0);

    // Muted, there is no microphone to open again.
    startListening();
    pilot().setMuted(true);
    pilot().audioChanged();
    run(Clock::shared().sleep(0.4));
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_EQ(m_mic.running(), 0);
}

TEST_F(VoicePilotTest, TheMenuSwitchesThePilot)
{
    QMainWindow host;
    MacCommands::addCommand(
        {u"menu.go.pilot"_s, [] { return u"Voice pilot"_s; }, [] { VoicePilot::shared().toggle(); },
            [] { return VoicePilot::shared().phase().kind != Kind::Off; }, {}});
    MacCommands::install(&host);
    auto *item = host.findChild<QAction *>(u"menu.go.pilot"_s);
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_NE(pilot().phase().kind, Kind::Off);
    item->trigger();
    EXPECT_EQ(pilot().phase().kind, Kind::Off);
}

// ---- screenshots, for people to look at

class PilotShots : public VoicePilotTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(PilotShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"pilot"_s, dataFolder() + u"/shots"_s);
    Session::resetForTesting();
    MacNav::resetForTesting();
    chat::install();
    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    L::setCurrent(GetParam().language);
    {
        QMainWindow host;
        host.setCentralWidget(new MacShell(&host));
        MacCommands::install(&host);
        host.resize(1100, 700);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        startListening();
        QTest::qWait(qEnvironmentVariableIntValue("QV_SHOTS_WAIT") + 50);
        // The bar is a window of its own: laid over the window's picture where it stands.
        QPixmap picture = host.grab();
        {
            QPainter painter(&picture);
            painter.drawPixmap(
                pilot().bar()->geometry().topLeft() - host.geometry().topLeft(), pilot().bar()->grab());
        }
        EXPECT_TRUE(picture.save(shots.file(u"listening"_s)));
        pilot().stop();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Session::resetForTesting();
    MacNav::resetForTesting();
    ShellHooks::resetForTesting();
    L::setCurrent(L::Language::En);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    Appearance::pick(Appearance::Day);
}

INSTANTIATE_TEST_SUITE_P(Looks, PilotShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace voice_pilot_test_file
