/*
 * Checks NoteRecorder with a fake microphone: the tests feed it 16-bit mono samples at 16 kHz and
 * look at the level meter, the WAV bytes returned by stop(), the note file in the scratch folder
 * and the shared audio session. A note goes from start(), which opens the file and the capture,
 * through fed chunks to stop(), cancel(), an interrupted device or the recorder's destruction, and
 * the file must be gone after each of these. VoicePilot and VoicePlayer are shared objects that a
 * note affects, so the fixtures stop them between tests. The last two fixtures repeat the work
 * with the pilot running and inside a ComposerBar.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "core/app_paths.h"
#include "core/lang.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/speech.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/composer/composer_bar.h"
#include "chat/composer/note_recorder.h"
#include "chat/store/transcript.h"
#include "chat/pilot/voice_pilot.h"
#include "chat/store/voice_player.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "standin/chat/pilot_line.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace note_recorder_test_file {

namespace {

using Kind = VoicePilot::Phase::Kind;
using Configuration = AudioSession::Configuration;

// The pilot makes its speaker once per process, from whatever voice is installed then.
Speaker::Fake &voice()
{
    // The initializer runs once and the object is never deleted, so the pilot, which lives as long
    // as the process, cannot be left with a dangling speaker.
    static Speaker::Fake *fake = [] {
        auto *made = new Speaker::Fake();
        Speaker::setFakeForTesting(made);
        return made;
    }();
    return *fake;
}

// `samples` 16-bit samples of one value.
QByteArray steady(int value, int samples)
{
    // Two bytes a sample, little-endian as in a WAV file. The buffer may start uninitialized
    // because the loop writes every byte of it.
    QByteArray bytes(qsizetype(samples) * 2, Qt::Uninitialized);
    for (int index = 0; index < samples; ++index)
        qToLittleEndian(qint16(value), bytes.data() + qsizetype(index) * 2);
    return bytes;
}

// A 500 Hz tone: whole periods fit every 80 ms, so its power there is exactly amplitude² / 2.
QByteArray tone(double amplitude, int samples)
{
    QByteArray bytes(qsizetype(samples) * 2, Qt::Uninitialized);
    for (int index = 0; index < samples; ++index) {
        // One period is 16000 / 500 = 32 samples, so the 1280 samples of an 80 ms window hold
        // exactly 40 periods, wherever the window begins.
        const double value = amplitude * std::sin(2 * std::numbers::pi * 500 * index / 16000.0);
        qToLittleEndian(qint16(std::lround(value)), bytes.data() + qsizetype(index) * 2);
    }
    return bytes;
}

// Decibels below full scale turned into a sample value: 0 gives 32768, -25 about 1843, -50 about
// 104 and -70 about 10.
double amplitudeAt(double decibels)
{
    return 32768 * std::pow(10, decibels / 20);
}

// Reads a 4-byte little-endian field of the WAV header; the caller makes sure that at least four
// bytes follow `at`.
quint32 word(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 half(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Fixture with the fake microphone, an idle audio session and the pilot off. The recorder is made
// only when a test first asks for it, after SetUp has put the fake in place.
class NoteRecorderTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // Has to come before the first use of VoicePilot::shared() below, since the pilot keeps
        // the speaker it finds at that time.
        voice();
        StandinTest::SetUp();
        Capture::setFakeForTesting(&m_mic);
        AudioSession::shared().resetForTesting();
        VoicePilot::shared().standBy(false);
    }
    void TearDown() override
    {
        // The recorder goes first: destroying it ends a recording that still runs, and that needs
        // the fake microphone to be installed.
        m_recorder.reset();
        VoicePlayer::shared().stop();
        VoicePilot::shared().stop();
        // Objects released with deleteLater() are destroyed here, while the fakes are still in
        // place, and not during the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        StandinTest::TearDown();
    }

    NoteRecorder &recorder()
    {
        if (!m_recorder)
            m_recorder = std::make_unique<NoteRecorder>();
        return *m_recorder;
    }
    bool start() { return run(recorder().start()); }

    // The notes in the scratch folder.
    static QStringList notes()
    {
        // QDir::System also lists special files and broken links, so a leftover of an unusual kind
        // is not missed.
        return QDir(AppPaths::scratch()).entryList({u"note-*"_s}, QDir::Files | QDir::System);
    }

    // The session's configuration by value, so that a test can keep it and compare it after a
    // note.
    static Configuration quiet() { return AudioSession::shared().configuration(); }

    Capture::Fake m_mic;
    std::unique_ptr<NoteRecorder> m_recorder;
};

// ---- the level meter

struct LevelCase
{
    const char *name;
    QByteArray chunk; // 100 ms, as the capture hands it over
    float level;
};
class NoteRecorderLevels : public NoteRecorderTest, public testing::WithParamInterface<LevelCase>
{
};

TEST_P(NoteRecorderLevels, ShowTheAveragePowerOfTheLast80Ms)
{
    ASSERT_TRUE(start());
    // Two chunks make 200 ms of one sound, so the measured 80 ms lie wholly inside it.
    m_mic.feed(GetParam().chunk);
    m_mic.feed(GetParam().chunk);
    const float expected = GetParam().level;
    EXPECT_TRUE(waitUntil([&] { return std::abs(recorder().level() - expected) < 0.01F; }))
        << "level " << recorder().level();
    const std::optional<Recorder::Take> take = recorder().stop();
    ASSERT_TRUE(take);
    // The sound never changed, so the loudest level and the last level agree. The level itself
    // falls back to 0 on stop.
    EXPECT_NEAR(take->peak, expected, 0.01);
    EXPECT_EQ(recorder().level(), 0);
}

// The meter maps -50 dB to 0 and 0 dB to 1 in a straight line, so -25 dB gives (50 - 25) / 50 =
// 0.5, and anything quieter than -50 dB stays at 0. The tone is √2 times higher than the steady
// value because a sine's mean power is half its amplitude squared; both then measure the same. The
// value -32768 has no positive twin in 16 bits and must still read as full scale.
INSTANTIATE_TEST_SUITE_P(NoteRecorder, NoteRecorderLevels,
    testing::Values(LevelCase {"silence", steady(0, 1600), 0},
        LevelCase {"belowTheFloor", steady(int(amplitudeAt(-70)), 1600), 0},
        LevelCase {"atTheFloor", steady(int(std::lround(amplitudeAt(-50))), 1600), 0},
        LevelCase {"halfwaySteady", steady(int(std::lround(amplitudeAt(-25))), 1600), 0.5F},
        LevelCase {"halfwayTone", tone(amplitudeAt(-25) * std::numbers::sqrt2, 1600), 0.5F},
        LevelCase {"fullScale", steady(32767, 1600), 1},
        LevelCase {"fullScaleNegative", steady(-32768, 1600), 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(NoteRecorderTest, TheLevelFollowsTheLatestSoundAndThePeakKeepsTheLoudest)
{
    ASSERT_TRUE(start());
    m_mic.feed(steady(int(amplitudeAt(-25)), 1600));
    ASSERT_TRUE(waitUntil([&] { return recorder().level() > 0.45F; }));
    // 80 ms of quiet after the loud part: only the quiet is measured.
    m_mic.feed(steady(0, 1280));
    // 1280 samples are exactly the 80 ms window, so a single loud sample left in it would keep the
    // level above 0. The peak must still remember the 0.5 from before.
    ASSERT_TRUE(waitUntil([&] { return recorder().level() == 0; }));
    const std::optional<Recorder::Take> take = recorder().stop();
    ASSERT_TRUE(take);
    EXPECT_NEAR(take->peak, 0.5, 0.01);
}

// ---- the note file

struct SizeCase
{
    const char *name;
    int samplesBytes; // after the 44-byte header
    bool kept;
};
class NoteRecorderSizes : public NoteRecorderTest, public testing::WithParamInterface<SizeCase>
{
};

TEST_P(NoteRecorderSizes, AFileOfMoreThan4000BytesIsTheNote)
{
    ASSERT_TRUE(start());
    QByteArray samples;
    // Seven is odd, so the pattern runs through all 256 byte values before it repeats, and a lost,
    // doubled or swapped byte shows up in the final comparison.
    for (int index = 0; index < GetParam().samplesBytes; ++index)
        samples.append(char(index * 7));
    // Cut anywhere, also inside a sample, as a device may hand it over.
    m_mic.feed(samples.left(1001));
    // 1001 is odd, so the cut falls between the two bytes of a sample. For the empty case both
    // calls deliver an empty chunk.
    m_mic.feed(samples.mid(1001));

    const std::optional<Recorder::Take> take = recorder().stop();
    // The file is gone whether or not the note was long enough: the bytes live on only in the
    // returned take.
    EXPECT_TRUE(notes().isEmpty());
    ASSERT_EQ(take.has_value(), GetParam().kept);
    if (!take)
        return;
    const QByteArray &bytes = take->bytes;
    ASSERT_EQ(bytes.size(), 44 + samples.size());
    EXPECT_EQ(bytes.left(4), "RIFF");
    // RIFF counts what follows its own 8-byte start: a note of 4001 bytes carries 3993 here.
    EXPECT_EQ(word(bytes, 4), quint32(bytes.size() - 8));
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(word(bytes, 16), 16u);
    EXPECT_EQ(half(bytes, 20), 1); // integer PCM
    EXPECT_EQ(half(bytes, 22), 1); // mono
    EXPECT_EQ(word(bytes, 24), 16000u);
    // Bytes per second: 16000 samples of 2 bytes each, on one channel.
    EXPECT_EQ(word(bytes, 28), 32000u);
    EXPECT_EQ(half(bytes, 32), 2);
    EXPECT_EQ(half(bytes, 34), 16);
    EXPECT_EQ(bytes.mid(36, 4), "data");
    // The data length is the real number of bytes, even when it is odd as in the 3957-byte case.
    EXPECT_EQ(word(bytes, 40), quint32(samples.size()));
    EXPECT_EQ(bytes.mid(44), samples);
}

// The limit counts the header: 3956 + 44 = 4000 bytes is still too short, 3957 + 44 = 4001 is
// kept. At 32000 bytes a second, 320000 bytes are ten seconds.
INSTANTIATE_TEST_SUITE_P(NoteRecorder, NoteRecorderSizes,
    testing::Values(SizeCase {"nothingHeard", 0, false}, SizeCase {"exactly4000", 3956, false},
        SizeCase {"exactly4001", 3957, true}, SizeCase {"tenSeconds", 320000, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(NoteRecorderTest, TheNoteRecordsPrivatelyAndIsGoneAfterStopAndCancel)
{
    ASSERT_TRUE(start());
    ASSERT_EQ(notes().size(), 1);
    EXPECT_TRUE(
        QRegularExpression(u"^note-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav$"_s)
            .match(notes().first())
            .hasMatch())
        << notes().first().toStdString();
    const QFileInfo file(QDir(AppPaths::scratch()).filePath(notes().first()));
    // On Unix, Qt reports the current user's rights beside the owner's. Equality with these four
    // flags means that neither the group nor others have any access.
    EXPECT_EQ(file.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // One second of sound, 32000 bytes, is well above the 4000-byte limit, so the stop has a note
    // to return.
    m_mic.feed(steady(100, 16000));
    EXPECT_TRUE(recorder().stop());
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_FALSE(recorder().stop()); // stopped twice: nothing the second time
    EXPECT_EQ(m_mic.running(), 0);

    ASSERT_TRUE(start());
    m_mic.feed(steady(100, 16000));
    recorder().cancel();
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_FALSE(recorder().recording());
    EXPECT_EQ(m_mic.running(), 0);
}

TEST_F(NoteRecorderTest, ChunksFromTheCaptureThreadNeverTearTheFile)
{
    ASSERT_TRUE(start());
    std::atomic<bool> done = false;
    std::thread capture([&] {
        const QByteArray chunk = steady(1000, 1600);
        while (!done) {
            m_mic.feed(chunk);
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // about a device's pace
        }
    });
    // The capture thread is joined on every path: a failed check leaves after the join.
    const bool heard = waitUntil([&] { return recorder().level() > 0; });
    // The stop comes while the other thread is still feeding; `done` is set only afterwards.
    // Swapping the two lines would take away the overlap that this test is about.
    const std::optional<Recorder::Take> take = recorder().stop();
    done = true;
    capture.join();
    ASSERT_TRUE(heard);
    ASSERT_TRUE(take);
    // Whole chunks only, and the header counts exactly what follows it.
    EXPECT_EQ(word(take->bytes, 40), quint32(take->bytes.size() - 44));
    // A chunk is 1600 samples of 2 bytes, 3200 bytes. A remainder would mean that the stop cut
    // into a chunk while it was being written.
    EXPECT_EQ((take->bytes.size() - 44) % 3200, 0);
    EXPECT_EQ(take->bytes.mid(44, 3200), steady(1000, 1600));
}

// ---- permission, the session, the pilot

struct RefusalCase
{
    const char *name;
    Capture::Trouble::Kind trouble;
};
class NoteRecorderRefusals : public NoteRecorderTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(NoteRecorderRefusals, AMicrophoneThatCannotRecordLeavesEverythingAlone)
{
    m_mic.failure = std::make_unique<Capture::Trouble>(GetParam().trouble, u"none"_s);
    // Puts the player into its playing state, so the test can tell whether the failed start paused
    // it. Nothing may be held before the microphone is known to work.
    VoicePlayer::shared().showForTesting(u"m-1"_s, ChatScope(), VoicePlayer::Phase::Playing);
    const Configuration before = quiet();
    EXPECT_FALSE(start());
    EXPECT_EQ(VoicePlayer::shared().phase(), VoicePlayer::Phase::Playing); // not held
    EXPECT_FALSE(recorder().recording());
    EXPECT_FALSE(VoicePilot::shared().recording());
    EXPECT_EQ(quiet(), before);
    EXPECT_FALSE(AudioSession::shared().active());
    EXPECT_TRUE(notes().isEmpty());

    // Once the fake no longer fails, the same recorder must start, so a refusal may leave no state
    // behind that blocks it.
    m_mic.failure.reset();
    EXPECT_TRUE(start()); // the next press tries again
}

INSTANTIATE_TEST_SUITE_P(NoteRecorder, NoteRecorderRefusals,
    testing::Values(RefusalCase {"noInput", Capture::Trouble::Kind::NoInput},
        RefusalCase {"deviceRefused", Capture::Trouble::Kind::Failed}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(NoteRecorderTest, WhileThePilotIsOffTheNoteOpensAndClosesTheSessionAndTellsThePilot)
{
    VoicePlayer::shared().showForTesting(u"m-1"_s, ChatScope(), VoicePlayer::Phase::Playing);
    ASSERT_TRUE(start());
    EXPECT_EQ(VoicePlayer::shared().phase(), VoicePlayer::Phase::Paused); // held for the note
    EXPECT_TRUE(recorder().recording());
    EXPECT_TRUE(VoicePilot::shared().recording());
    EXPECT_TRUE(AudioSession::shared().active());
    // With the pilot off, the note sets the session up itself and so also has to close it when it
    // ends.
    EXPECT_EQ(quiet(),
        (Configuration {AudioSession::Category::PlayAndRecord, AudioSession::Mode::SpokenAudio,
            AudioSession::Option::AllowBluetooth | AudioSession::Option::DefaultToSpeaker}));

    recorder().stop();
    EXPECT_FALSE(VoicePilot::shared().recording());
    EXPECT_FALSE(AudioSession::shared().active());

    // Stopping while idle still closes the session.
    AudioSession::shared().setActive(true);
    EXPECT_FALSE(recorder().stop());
    EXPECT_FALSE(AudioSession::shared().active());
}

// Pins: a note whose file could not be made left the session it had opened active.
TEST_F(NoteRecorderTest, ANoteThatCannotBeWrittenEndsTheSessionItOpened)
{
    const QString scratch = AppPaths::scratch();
    // With a plain file in place of the folder, the note file cannot be created, although the
    // microphone itself is fine.
    ASSERT_TRUE(QDir(scratch).removeRecursively());
    QFile blocker(scratch); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(start());
    // The category proves that the start got as far as opening the session. Without this check a
    // start that failed earlier would pass as well.
    EXPECT_EQ(quiet().category, AudioSession::Category::PlayAndRecord); // it was opened…
    EXPECT_FALSE(AudioSession::shared().active()); // …and ended again
    EXPECT_FALSE(recorder().recording());
    EXPECT_FALSE(VoicePilot::shared().recording());
    EXPECT_EQ(m_mic.running(), 0);
}

// ---- the microphone going away

TEST_F(NoteRecorderTest, AMicrophoneThatGoesAwayEndsTheNoteAndSaysSo)
{
    ASSERT_TRUE(start());
    // A full second was heard, enough for a note to be kept. It is discarded all the same, so the
    // reason is the interruption and not the length.
    m_mic.feed(steady(3000, 16000));
    QSignalSpy brokeOff(&recorder(), &Recorder::brokeOff);
    m_mic.interrupt();
    ASSERT_TRUE(waitUntil([&] { return !recorder().recording(); }));
    // Exactly one signal: a second one would tell the listener about the same loss twice.
    EXPECT_EQ(brokeOff.size(), 1);
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_FALSE(VoicePilot::shared().recording());
    EXPECT_FALSE(AudioSession::shared().active());
    EXPECT_EQ(recorder().level(), 0);
    EXPECT_FALSE(recorder().stop()); // the caller's stop that may still come finds nothing
}

TEST_F(NoteRecorderTest, ARecorderThatGoesWhileRecordingLeavesNothingBehind)
{
    ASSERT_TRUE(start());
    m_mic.feed(steady(3000, 16000));
    // Destruction must do the work of a cancel: remove the file, stop the capture, tell the pilot
    // and close the session.
    m_recorder.reset();
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_EQ(m_mic.running(), 0);
    EXPECT_FALSE(VoicePilot::shared().recording());
    EXPECT_FALSE(AudioSession::shared().active());
}

// ---- with the pilot on

// The pilot's voice here: no synthesizer of the machine's, and one that outlives every test.
Speaker::Fake &pilotVoice()
{
    static auto *const voice = new Speaker::Fake;
    return *voice;
}

class NoteRecorderWithPilot : public NoteRecorderTest
{
protected:
    void SetUp() override
    {
        Speaker::setFakeForTesting(&pilotVoice());
        NoteRecorderTest::SetUp();
        signIn();
        standin().state<PilotLine>().greeting.clear();
    }
    void TearDown() override
    {
        // The pilot goes off with the test that started it, not with whichever test comes next.
        VoicePilot::shared().stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NoteRecorderTest::TearDown();
    }
    PilotLine &line() { return standin().state<PilotLine>(); }
};

TEST_F(NoteRecorderWithPilot, TheSessionStaysThePilotsAndThePilotHearsOfTheNote)
{
    VoicePilot &pilot = VoicePilot::shared();
    pilot.start();
    ASSERT_TRUE(waitUntil([&] { return pilot.phase().kind == Kind::Listening; }));
    // Both waits come before the configuration is read: the pilot has to be listening and
    // connected, or the comparison would use a state that is still changing.
    ASSERT_TRUE(waitUntil([&] { return line().lines(session().user) == 1; }));
    const Configuration pilots = quiet();
    ASSERT_TRUE(AudioSession::shared().active());

    ASSERT_TRUE(start());
    // With the pilot on, the session is the pilot's: a note neither changes its configuration nor
    // closes it, whether stopped or cancelled.
    EXPECT_EQ(quiet(), pilots);
    m_mic.feed(steady(100, 16000));
    EXPECT_TRUE(recorder().stop());
    EXPECT_EQ(quiet(), pilots);
    EXPECT_TRUE(AudioSession::shared().active());

    ASSERT_TRUE(start());
    recorder().cancel();
    EXPECT_EQ(quiet(), pilots);
    EXPECT_TRUE(AudioSession::shared().active());

    const auto recordingFrames = [&] { return line().frames(session().user, u"recording"_s); };
    // Two notes give four frames, on and off for each. They reach the server side later than the
    // calls return, hence the wait, and the comparison then also fixes their order.
    ASSERT_TRUE(waitUntil([&] { return recordingFrames().size() == 4; }));
    const QJsonObject on {{u"type"_s, u"recording"_s}, {u"on"_s, true}};
    const QJsonObject off {{u"type"_s, u"recording"_s}, {u"on"_s, false}};
    EXPECT_EQ(recordingFrames(), (QList<QJsonObject> {on, off, on, off}));
}

// ---- in the composer

class NoteRecorderInComposer : public NoteRecorderTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        NoteRecorderTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
        standin().state<ChatState>().clear(u"demo"_s, u"main"_s);
        standin().state<ChatSend>().startRuns = false;
        store().activate();
        store().setDelivererForTesting([](ChatOutbox::Turn) -> QCoro::Task<ChatStore::Delivery> {
            co_return ChatStore::Delivery::Offline;
        });
        // Makes NoteRecorder the recorder that the composer gets. The empty maker in TearDown
        // takes it out again, so that later tests do not inherit it.
        NoteRecorder::install();
    }
    void TearDown() override
    {
        Recorder::setMaker({});
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        L::setCurrent(L::Language::En);
        NoteRecorderTest::TearDown();
    }
    static ChatStore &store() { return ChatStore::shared(); }
};

TEST_F(NoteRecorderInComposer, ANoteIsSentAndOneCutOffByTheMicrophoneIsSaidNotSent)
{
    ComposerBar bar(store());
    bar.show();
    run(bar.toggleRecording());
    ASSERT_TRUE(bar.recorder().recording());
    // 3200 samples are 6400 bytes, above the 4000-byte limit, so the missing turn below comes from
    // the interruption and not from a note that was too short.
    m_mic.feed(steady(2000, 3200));
    m_mic.interrupt();
    ASSERT_TRUE(waitUntil([&] { return !bar.recorder().recording(); }));
    EXPECT_EQ(store().sendError(), u"The recording was not sent."_s);
    EXPECT_TRUE(store().outbox().turns.isEmpty());
    EXPECT_TRUE(notes().isEmpty());
    // The button has to be usable again although the user never pressed stop.
    EXPECT_TRUE(bar.findChild<QWidget *>(u"chat.record.start"_s)->isEnabled());

    // The language changes while the bar exists, so the message must be looked up when the
    // recording breaks off. Here nothing was fed at all, and the text is still the one for a
    // broken recording, not the one for a short one.
    L::setCurrent(L::Language::He);
    run(bar.toggleRecording());
    EXPECT_TRUE(store().sendError().isEmpty());
    m_mic.interrupt();
    ASSERT_TRUE(waitUntil([&] { return !bar.recorder().recording(); }));
    EXPECT_EQ(store().sendError(), u"ההקלטה לא נשלחה."_s);

    L::setCurrent(L::Language::En);
    run(bar.toggleRecording());
    m_mic.feed(steady(2000, 3200));
    // The same call that starts a recording ends it: this second press stops, collects the bytes
    // and queues them as a voice note.
    run(bar.toggleRecording());
    ASSERT_EQ(store().outbox().turns.size(), 1);
    EXPECT_TRUE(store().outbox().turns.first().voiceNote.has_value());
    EXPECT_TRUE(notes().isEmpty());
}

} // namespace

} // namespace note_recorder_test_file
