#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "call/call.h"
#include "call/call_audio.h"
#include "call/voice_tuning.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "standin/call_routes.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = Call::Phase::Kind;

QJsonObject wireJson(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

class CallWireTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn(u"demo"_s);
        L::setCurrent(L::Language::En);
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
        AudioSession::shared().setDevicesForTesting(
            {{AudioSession::InputPort::BuiltInMic, u"Built-in Audio"_s, "alsa_input.builtin"}},
            {{AudioSession::Port::Speaker, u"Built-in Audio"_s, "alsa_output.builtin"}});
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
    }
    void TearDown() override
    {
        m_call.reset();
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
        StandinTest::TearDown();
    }
    CallLine &line() { return standin().state<CallLine>(); }
    Call &call(ChatScope scope = {})
    {
        if (!m_call) {
            m_call = std::make_unique<Call>(scope);
            QObject::connect(m_call.get(), &Call::changed, m_call.get(), [this] {
                if (m_phases.isEmpty() || m_phases.last() != m_call->state().phase.kind)
                    m_phases.append(m_call->state().phase.kind);
            });
        }
        return *m_call;
    }
    // As the lifecycle opens a call: the audio up, then the wire.
    void open(ChatScope scope = {})
    {
        call(scope).setPhaseForTesting({Kind::Connecting, {}});
        call().applyRoute(true);
        call().audio().start([](QByteArray) {});
        call().connectWire();
    }
    void openReady(ChatScope scope = {})
    {
        open(scope);
        ASSERT_TRUE(waitUntil([&] { return call().ready(); }));
    }

    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
    std::unique_ptr<Call> m_call;
    QList<Kind> m_phases;
};

TEST_F(CallWireTest, ProjectCallSaysHelloFirstAndSendsTheNewestThreeWaitingChunks)
{
    call(ChatScope {7}).setPhaseForTesting({Kind::Connecting, {}});
    call().setMuted(true); // a muted call sends zeros of the chunk's length
    for (int i = 0; i < 5; ++i)
        call().push(QByteArray(4800, char(i + 1)));
    ASSERT_EQ(call().pending().size(), 3);
    EXPECT_EQ(call().pending().first(), QByteArray(4800, '\0'));
    L::setCurrent(L::Language::He);
    call().connectWire();
    ASSERT_TRUE(waitUntil([&] { return call().ready() && line().received(u"audio"_s) == 3; }));
    L::setCurrent(L::Language::En);
    EXPECT_EQ(line().queries(),
        QStringList {u"provider=openai&app_language=he&conversation_id=project:7&project_id=7"_s});
    ASSERT_EQ(line().hellos().size(), 1);
    EXPECT_EQ(line().hellos().first(),
        wireJson(R"({"type":"hello","resume":"","conversation_id":"project:7","project_id":7})"));
    EXPECT_EQ(call().state().phase.kind, Kind::Listening);
    EXPECT_EQ(call().state().trace.last().text, u"GPT-Live · Stone connected"_s);
    call().push(QByteArray(4800, '\1'));
    EXPECT_TRUE(waitUntil([&] { return line().received(u"audio"_s) == 4; }));
    EXPECT_TRUE(call().pending().isEmpty());
}

TEST_F(CallWireTest, MainChatHelloHasOnlyTypeAndResume)
{
    openReady();
    EXPECT_EQ(line().hellos().first(), wireJson(R"({"type":"hello","resume":""})"));
    EXPECT_EQ(line().queries().first(), u"provider=openai&app_language=en"_s);
}

TEST_F(CallWireTest, ScriptedTurnPlaysTheVoiceAndReportsAfterIt)
{
    openReady();
    line().playTurn(3);
    ASSERT_TRUE(waitUntil([&] { return line().received(u"gate_stats"_s) == 1; }));
    EXPECT_EQ(line().received(u"playback_stats"_s), 1);
    // The paced player holds the voice for its cushion, then schedules it.
    EXPECT_TRUE(waitUntil([&] { return !m_speaker.scheduled.empty(); }));
    const auto &lines = call().state().lines;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).text, u"What is the weather?"_s);
    EXPECT_EQ(lines.at(1).text, u"Sunny and mild."_s);
    EXPECT_EQ(call().state().heard, u"What is the weather?"_s);
    EXPECT_EQ(call().state().said, u"Sunny and mild."_s);
    EXPECT_TRUE(m_phases.contains(Kind::Hearing));
    EXPECT_TRUE(m_phases.contains(Kind::Thinking));
    EXPECT_TRUE(m_phases.contains(Kind::Speaking));
    EXPECT_EQ(line().last(u"gate_stats"_s).value(u"route"_s).toString(), u"speaker"_s);

    line().send({{u"type"_s, u"interrupted"_s}});
    ASSERT_TRUE(waitUntil([&] { return call().state().said.isEmpty(); }));
    EXPECT_EQ(call().audio().playback().queued, 0);

    call().hangUp();
    ASSERT_TRUE(waitUntil([&] { return line().received(u"close"_s) == 1 && line().open() == 0; }));
    EXPECT_EQ(line().received(u"gate_stats"_s), 2);
    EXPECT_EQ(call().state().phase.kind, Kind::Idle);
    EXPECT_FALSE(call().wired());
}

TEST_F(CallWireTest, DropsReconnectWithTheResumeHandleOnTheScheduleAndTheSixthFails)
{
    std::vector<double> waits;
    const ClockWatch clockWatch([&](double seconds) { waits.push_back(seconds); });
    openReady();
    line().send({{u"type"_s, u"resume_handle"_s}, {u"handle"_s, u"h1"_s}});
    ASSERT_TRUE(waitUntil([&] { return call().resumeHandle() == u"h1"_s; }));
    line().neverReady = true;
    for (int drop = 1; drop <= 5; ++drop) {
        line().drop();
        ASSERT_TRUE(waitUntil([&] { return int(line().hellos().size()) == drop + 1 && line().open() == 1; }))
            << "reconnection " << drop;
        EXPECT_EQ(call().state().phase.kind, Kind::Reconnecting);
    }
    EXPECT_EQ(waits, (std::vector<double> {0.45, 0.9, 1.8, 3.6, 5.0}));
    EXPECT_EQ(line().hellos().last().value(u"resume"_s).toString(), u"h1"_s);
    line().drop();
    ASSERT_TRUE(waitUntil([&] { return call().state().phase.kind == Kind::Failed; }));
    EXPECT_EQ(call().state().phase.failure, u"Call dropped"_s);
    EXPECT_EQ(line().hellos().size(), 6);
}

TEST_F(CallWireTest, ReadyResetsTheReconnectionCount)
{
    std::vector<double> waits;
    const ClockWatch clockWatch([&](double seconds) { waits.push_back(seconds); });
    openReady();
    for (int drop = 1; drop <= 3; ++drop) {
        line().drop();
        ASSERT_TRUE(waitUntil([&] { return int(line().hellos().size()) == drop + 1 && call().ready(); }));
    }
    EXPECT_EQ(waits, (std::vector<double> {0.45, 0.45, 0.45}));
    EXPECT_EQ(call().attempt(), 0);
}

struct EndRow
{
    const char *name;
    const char *event;
    Kind phase;
    const char *failure;
    const char *clientEnd; // the reason told, or empty for none
    int hellos; // connections made by the end
};

class CallEndTest : public CallWireTest, public testing::WithParamInterface<EndRow>
{
};

TEST_P(CallEndTest, ServerEventEndsOrRotates)
{
    const EndRow &row = GetParam();
    openReady();
    line().sendText(QString::fromUtf8(row.event));
    ASSERT_TRUE(waitUntil([&] {
        return call().state().phase.kind == row.phase && int(line().hellos().size()) == row.hellos
            && (row.phase != Kind::Listening || call().ready());
    }));
    EXPECT_EQ(call().state().phase.failure, QString::fromUtf8(row.failure));
    if (*row.clientEnd) {
        ASSERT_TRUE(waitUntil([&] { return line().received(u"client_end"_s) == 1; }));
        EXPECT_EQ(
            line().last(u"client_end"_s).value(u"reason"_s).toString(), QString::fromUtf8(row.clientEnd));
    }
    if (row.phase != Kind::Listening) {
        EXPECT_TRUE(waitUntil([&] { return line().open() == 0; }));
        EXPECT_FALSE(call().wired());
    }
}

INSTANTIATE_TEST_SUITE_P(Events, CallEndTest,
    testing::Values(
        EndRow {"Rotate", R"({"type":"closed","reason":"session_rotate"})", Kind::Listening, "", "", 2},
        EndRow {"Closed", R"({"type":"closed","reason":"done"})", Kind::Idle, "", "", 1},
        EndRow {"FatalWithDetail", R"({"type":"error","error":"x","detail":"Broken","fatal":true})",
            Kind::Failed, "Broken", "Broken", 1},
        EndRow {"FatalWithoutDetail", R"({"type":"error","fatal":true})", Kind::Failed,
            "The call is unavailable. You can start a new call.",
            "The call is unavailable. You can start a new call.", 1},
        EndRow {"VoiceKeyMissing", R"({"type":"error","error":"voice_key_missing"})", Kind::Failed,
            "The call is unavailable. You can start a new call.",
            "The call is unavailable. You can start a new call.", 1},
        EndRow {"Warning", R"({"type":"error","error":"slow"})", Kind::Listening, "", "", 1},
        EndRow {
            "QuotaExhausted", R"({"type":"quota_exhausted","remaining_seconds":0})", Kind::Idle, "", "", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CallWireTest, QuotaExhaustedHangsUpWithTheNotice)
{
    openReady();
    line().send(wireJson(R"({"type":"quota_exhausted","remaining_seconds":-3})"));
    ASSERT_TRUE(waitUntil([&] { return line().received(u"close"_s) == 1; }));
    EXPECT_EQ(call().state().notice, u"Your monthly voice time is used up."_s);
    EXPECT_EQ(call().state().remainingSeconds, 0);
    EXPECT_EQ(call().state().phase.kind, Kind::Idle);
}

TEST_F(CallWireTest, StoppedWireLeavesItsOldReadLoopQuiet)
{
    openReady();
    const ClockWatch waits;
    call().stopWire();
    EXPECT_TRUE(waitUntil([&] { return line().open() == 0; }));
    // The old loop ended without reconnecting: no pause before a new wire was asked for (one as
    // long, begun after the close, has ended), no second hello, no reconnecting phase.
    run(Clock::shared().sleep(Call::reconnectDelay(0)));
    EXPECT_EQ(waits.of(Call::reconnectDelay(0)), 1) << "the test's own pause only";
    EXPECT_EQ(line().hellos().size(), 1);
    EXPECT_NE(call().state().phase.kind, Kind::Reconnecting);
}

TEST_F(CallWireTest, BadFramesAreHarmless)
{
    openReady();
    line().sendText(u"not json"_s);
    line().sendText(u"[1,2]"_s);
    line().send(wireJson(R"({"type":"audio","data":"!!!not base64"})"));
    line().send(wireJson(R"({"type":"something_new"})"));
    for (int i = 0; i < 2000; ++i)
        line().send(QJsonObject {
            {u"type"_s, u"agent_event"_s}, {u"job_id"_s, i % 3}, {u"text"_s, QString::number(i)}});
    line().send(wireJson(R"({"type":"bot_text","text":"end"})"));
    ASSERT_TRUE(waitUntil([&] { return call().state().said == u"end"_s; }));
    EXPECT_EQ(call().state().steps.size(), 3);
    EXPECT_EQ(call().state().trace.size(), 200);
    EXPECT_TRUE(m_speaker.scheduled.empty());
    EXPECT_EQ(call().state().phase.kind, Kind::Listening);
}

TEST_F(CallWireTest, FrameOverTheSizeLimitEndsTheLinkAndTheCallReconnects)
{
    openReady();
    line().sendText(QString(9 * 1024 * 1024, u'x'));
    ASSERT_TRUE(waitUntil([&] { return line().hellos().size() == 2 && call().ready(); }));
    EXPECT_EQ(call().state().phase.kind, Kind::Listening);
}

struct AbsorbRow
{
    const char *name;
    const char *event;
    std::function<void(const Call &)> check;
};

class CallAbsorbTest : public CallWireTest, public testing::WithParamInterface<AbsorbRow>
{
};

TEST_P(CallAbsorbTest, LenientFields)
{
    call().setPhaseForTesting({Kind::Listening, {}});
    call().absorb(wireJson(GetParam().event));
    GetParam().check(call());
}

INSTANTIATE_TEST_SUITE_P(Events, CallAbsorbTest,
    testing::Values(AbsorbRow {"ErrorWithNoFields", R"({"type":"error"})",
                        [](const Call &c) {
                            EXPECT_EQ(c.state().notice, u"unknown"_s);
                            EXPECT_EQ(c.state().trace.last().phase, u"WARN"_s);
                            EXPECT_EQ(c.state().phase.kind, Kind::Listening);
                        }},
        AbsorbRow {"VolumeTruncated", R"({"type":"volume","level":250.7})",
            [](const Call &c) { EXPECT_EQ(c.state().speaker, 250); }},
        AbsorbRow {"VolumeMissing", R"({"type":"volume","level":"loud"})",
            [](const Call &c) { EXPECT_EQ(c.state().speaker, 100); }},
        AbsorbRow {"ResumeNotText", R"({"type":"resume_handle","handle":5})",
            [](const Call &c) { EXPECT_EQ(c.resumeHandle(), u""_s); }},
        AbsorbRow {"Resume", R"({"type":"resume_handle","handle":"abc"})",
            [](const Call &c) { EXPECT_EQ(c.resumeHandle(), u"abc"_s); }},
        AbsorbRow {"WebSearch", R"({"type":"web_search_started","call_id":"w"})",
            [](const Call &c) { EXPECT_TRUE(c.state().searchingWeb); }},
        AbsorbRow {"WebSearchOtherDone", R"({"type":"web_search_finished","call_id":"w"})",
            [](const Call &c) { EXPECT_FALSE(c.state().searchingWeb); }},
        AbsorbRow {"UserTextAppends", R"({"type":"user_text","text":"hi"})",
            [](const Call &c) {
                EXPECT_EQ(c.state().heard, u"hi"_s);
                ASSERT_EQ(c.state().lines.size(), 1);
            }},
        AbsorbRow {"UserTextNotText", R"({"type":"user_text","text":3})",
            [](const Call &c) { EXPECT_EQ(c.state().heard, u""_s); }},
        AbsorbRow {"InputActivityBegins", R"({"type":"input_activity","active":true})",
            [](const Call &c) {
                ASSERT_EQ(c.state().lines.size(), 1);
                EXPECT_EQ(c.state().lines.first().role, u"user"_s);
            }},
        AbsorbRow {"QuotaFromTheEventItself",
            R"({"type":"quota","remaining_seconds":90,"included_seconds":60,"extra_seconds":30})",
            [](const Call &c) {
                EXPECT_EQ(c.state().remainingSeconds, 90);
                EXPECT_EQ(c.state().includedSeconds, 90);
            }},
        AbsorbRow {"FastAnswer", R"({"type":"fast_response_started","call_id":"f"})",
            [](const Call &c) { EXPECT_EQ(c.state().fastAnswers.size(), 1); }},
        AbsorbRow {"Agent", R"({"type":"task_created","task_id":9})",
            [](const Call &c) { EXPECT_EQ(c.state().steps.first().taskID, u"9"_s); }},
        AbsorbRow {"FastLookalikeIgnored", R"({"type":"fast_response_other"})",
            [](const Call &c) { EXPECT_TRUE(c.state().fastAnswers.isEmpty()); }},
        AbsorbRow {"RotateWhileNotReadyButLive", R"({"type":"closed","reason":"session_rotate"})",
            [](const Call &c) { EXPECT_EQ(c.state().phase.kind, Kind::Reconnecting); }},
        AbsorbRow {
            "NoType", R"({"text":"x"})", [](const Call &c) { EXPECT_TRUE(c.state().lines.isEmpty()); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CallWireTest, RotateWhileIdleEnds)
{
    call().absorb(wireJson(R"({"type":"closed","reason":"session_rotate"})"));
    EXPECT_EQ(call().state().phase.kind, Kind::Idle);
    EXPECT_TRUE(call().ending());
}

struct BacklogRow
{
    const char *name;
    std::vector<int> sizes;
    int kept;
};

class BacklogTest : public testing::TestWithParam<BacklogRow>
{
};

TEST_P(BacklogTest, Trims)
{
    QList<QByteArray> pending;
    for (int size : GetParam().sizes)
        pending.append(QByteArray(size, 'x'));
    const QByteArray newest = pending.isEmpty() ? QByteArray() : pending.last();
    Call::trimBacklog(pending);
    EXPECT_EQ(pending.size(), GetParam().kept);
    if (!pending.isEmpty()) {
        EXPECT_EQ(pending.last(), newest);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BacklogTest,
    testing::Values(BacklogRow {"ElevenOf4800", std::vector<int>(11, 4800), 10},
        BacklogRow {"TenOf4800", std::vector<int>(10, 4800), 10}, BacklogRow {"OneHuge", {500000}, 1},
        BacklogRow {"TwoBig", {30000, 30000}, 1}, BacklogRow {"None", {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CallReconnectDelay, DoublesFromAHalfSecondToFive)
{
    EXPECT_EQ(Call::reconnectDelay(0), 0.45);
    EXPECT_EQ(Call::reconnectDelay(1), 0.9);
    EXPECT_EQ(Call::reconnectDelay(2), 1.8);
    EXPECT_EQ(Call::reconnectDelay(3), 3.6);
    EXPECT_EQ(Call::reconnectDelay(4), 5.0);
    EXPECT_EQ(Call::reconnectDelay(40), 5.0);
}

struct JournalRow
{
    const char *name;
    const char *journal;
    bool linesBefore; // the transcript already holds a line
    std::function<void(const Call &)> check;
};

class CallJournalTest : public CallWireTest, public testing::WithParamInterface<JournalRow>
{
};

TEST_P(CallJournalTest, Applies)
{
    call().applyJournal(wireJson(
        R"({"preferences":{"voice":"Puck","language":"he"},"memory":{"short_term":2,"long_term":5}})"));
    if (GetParam().linesBefore)
        call().streamLine(u"user"_s, u"kept"_s, false);
    call().applyJournal(wireJson(GetParam().journal));
    GetParam().check(call());
}

INSTANTIATE_TEST_SUITE_P(Journals, CallJournalTest,
    testing::Values(JournalRow {"EmptyPreferences", R"({"preferences":{}})", false,
                        [](const Call &c) {
                            EXPECT_EQ(c.state().voice, u"Orus"_s);
                            EXPECT_EQ(c.state().language, u"auto"_s);
                        }},
        JournalRow {"NoPreferences", R"({})", false,
            [](const Call &c) {
                EXPECT_EQ(c.state().voice, u"Puck"_s);
                EXPECT_EQ(c.state().language, u"he"_s);
                EXPECT_EQ(c.state().voiceNames, QStringList {u"Orus"_s});
                EXPECT_EQ(c.state().longMemory, 5);
            }},
        JournalRow {"PreferencesNotAllText", R"({"preferences":{"voice":3}})", false,
            [](const Call &c) { EXPECT_EQ(c.state().voice, u"Puck"_s); }},
        JournalRow {"MemoryWithoutLongTerm", R"({"memory":{"short_term":7}})", false,
            [](const Call &c) {
                EXPECT_EQ(c.state().shortMemory, 7);
                EXPECT_EQ(c.state().longMemory, 0);
            }},
        JournalRow {"Voices", R"({"voices":["A","B"],"selected_provider":"gemini"})", false,
            [](const Call &c) {
                EXPECT_EQ(c.state().voiceNames, (QStringList {u"A"_s, u"B"_s}));
                EXPECT_EQ(c.state().provider, u"gemini"_s);
            }},
        JournalRow {"MemoryRunning", R"({"memory_action":{"status":"running","message":"Busy"}})", false,
            [](const Call &c) {
                EXPECT_TRUE(c.state().memoryBusy);
                EXPECT_EQ(c.state().memoryStatus, u"Busy"_s);
            }},
        JournalRow {"MessagesFillAnEmptyTranscript",
            R"({"messages":[{"role":"user","text":"hi"},{"role":"assistant"},{"id":"m2","role":"assistant","text":"yo"}]})",
            false,
            [](const Call &c) {
                ASSERT_EQ(c.state().lines.size(), 2);
                EXPECT_FALSE(c.state().lines.at(0).id.isEmpty());
                EXPECT_EQ(c.state().lines.at(0).text, u"hi"_s);
                EXPECT_EQ(c.state().lines.at(1), (Call::Line {u"m2"_s, u"assistant"_s, u"yo"_s}));
            }},
        JournalRow {"MessagesLeaveAFullTranscript", R"({"messages":[{"role":"user","text":"hi"}]})", true,
            [](const Call &c) {
                ASSERT_EQ(c.state().lines.size(), 1);
                EXPECT_EQ(c.state().lines.first().text, u"kept"_s);
            }}),
    [](const auto &info) { return std::string(info.param.name); });

class CallLifecycleTest : public CallWireTest
{
protected:
    void checked(ChatScope scope = {})
    {
        QCoro::Task<> check = call(scope).checkAvailability();
        ASSERT_TRUE(waitUntil([&] { return call().state().availabilityChecked; }));
    }
};

TEST_F(CallLifecycleTest, ProjectCallChecksStartsAndTalks)
{
    line().desk(u"7"_s).provider = u"gemini"_s;
    checked(ChatScope {7});
    EXPECT_TRUE(call().state().available);
    EXPECT_EQ(call().state().provider, u"gemini"_s);
    EXPECT_EQ(call().state().remainingSeconds, 3000);
    EXPECT_EQ(call().state().voiceNames.size(), 4);
    EXPECT_EQ(standin().seen(u"webapi/voice-live/journal"_s).last().queryItem(u"project_id"_s), u"7"_s);
    call().start();
    call().start(); // a second press while the first start is under way opens nothing
    ASSERT_TRUE(waitUntil([&] { return call().ready(); }));
    EXPECT_EQ(line().hellos().size(), 1);
    EXPECT_EQ(line().hellos().first().value(u"project_id"_s).toInt(), 7);
    EXPECT_EQ(call().state().trace.first().text, u"Opening live conversation"_s);
    m_microphone.feed(QByteArray(4800, '\0'));
    line().playTurn(2);
    ASSERT_TRUE(waitUntil([&] { return line().received(u"gate_stats"_s) == 1; }));
    call().hangUp();
    ASSERT_TRUE(waitUntil([&] { return line().received(u"close"_s) == 1 && line().open() == 0; }));
    EXPECT_EQ(call().state().trace.last().text, u"Call ended. Background tasks keep running."_s);
    EXPECT_EQ(m_microphone.running(), 0);
}

TEST_F(CallLifecycleTest, StartNeedsAvailabilityTimeAndAMicrophone)
{
    call().start();
    EXPECT_EQ(call().state().phase.kind, Kind::Idle); // never checked: not available
    EXPECT_TRUE(call().state().notice.isEmpty());

    line().desk().remainingSeconds = 0;
    checked();
    call().start();
    EXPECT_EQ(call().state().phase.kind, Kind::Idle);
    EXPECT_EQ(call().state().notice, u"Your monthly voice time is used up."_s);

    line().desk().remainingSeconds = 60;
    QCoro::Task<> again = call().checkAvailability();
    ASSERT_TRUE(waitUntil([&] { return call().state().remainingSeconds == 60; }));
    AudioSession::shared().setDevicesForTesting(
        {}, {{AudioSession::Port::Speaker, u"Built-in Audio"_s, "alsa_output.builtin"}});
    call().start();
    EXPECT_EQ(call().state().phase, (Call::Phase {Kind::Failed, u"No microphone was found."_s}));
    EXPECT_EQ(line().hellos().size(), 0);
}

struct StatusRow
{
    const char *name;
    int status;
    const char *body;
    bool available;
    const char *reason;
    bool journalRead;
};

class CallStatusTest : public CallLifecycleTest, public testing::WithParamInterface<StatusRow>
{
};

TEST_P(CallStatusTest, Reads)
{
    standin().answer(u"webapi/voice-live/status"_s, GetParam().status, GetParam().body);
    checked();
    EXPECT_EQ(call().state().available, GetParam().available);
    EXPECT_EQ(call().state().unavailableReason, QString::fromUtf8(GetParam().reason));
    EXPECT_EQ(standin().count(u"webapi/voice-live/journal"_s), GetParam().journalRead ? 1 : 0);
    EXPECT_EQ(call().state().provider, u"openai"_s);
}

INSTANTIATE_TEST_SUITE_P(Answers, CallStatusTest,
    testing::Values(StatusRow {"NoEnabled", 200, R"({"ok":true,"available":true})", false, "", true},
        StatusRow {"Enabled", 200, R"({"available":true,"enabled":true,"reason":5})", true, "", true},
        StatusRow {"Reason", 200, R"({"available":false,"enabled":true,"reason":"Off for now"})", false,
            "Off for now", true},
        StatusRow {"NotAnObject", 200, R"([1])", false, "", true},
        StatusRow {"Failed", 500, R"({"detail":"down"})", false,
            "Could not check the connection. Reopen Voice to try again.", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CallLifecycleTest, AnotherSignedInUserHangsUp)
{
    checked();
    call().start();
    ASSERT_TRUE(waitUntil([&] { return call().ready(); }));
    call().streamLine(u"user"_s, u"private"_s, false);
    signIn(u"member"_s);
    ASSERT_TRUE(waitUntil([&] { return call().state().phase.kind == Kind::Idle; }));
    EXPECT_TRUE(waitUntil([&] { return line().received(u"close"_s) == 1; }));
    QCoro::Task<> check = call().checkAvailability();
    ASSERT_TRUE(waitUntil([&] { return call().state().lines.isEmpty(); }));
}

TEST_F(CallLifecycleTest, LostAudioDeviceFailsAfterTheWatchdog)
{
    checked();
    call().start();
    ASSERT_TRUE(waitUntil([&] { return call().ready(); }));
    m_microphone.failure = std::make_unique<Capture::Trouble>(Capture::Trouble::Kind::NoInput, u"gone"_s);
    m_microphone.interrupt();
    // The outage is measured on the steady clock, which only shift() moves in a test.
    double shifted = 0;
    const bool failed = waitUntil([&] {
        Clock::shared().shift(0.25);
        shifted += 0.25;
        return call().state().phase.kind == Kind::Failed;
    });
    Clock::shared().shift(-shifted);
    ASSERT_TRUE(failed);
    EXPECT_GT(shifted, 12);
    EXPECT_EQ(call().state().phase.failure,
        u"The audio device is unavailable. Reconnect it and reopen the call."_s);
    ASSERT_TRUE(waitUntil([&] { return line().received(u"client_end"_s) == 1; }));
    EXPECT_TRUE(
        line().last(u"client_end"_s).value(u"reason"_s).toString().startsWith(u"audio_device_lost: "_s));
}

TEST_F(CallLifecycleTest, MemoryJobPollsTheJournalUntilItStops)
{
    checked(ChatScope {7});
    std::vector<double> waits;
    const ClockWatch clockWatch([&](double seconds) { waits.push_back(seconds); });
    QCoro::Task<> job = call().consolidateMemory();
    ASSERT_TRUE(waitUntil([&] { return call().state().memoryBusy; }));
    ASSERT_TRUE(waitUntil([&] { return !call().state().memoryBusy; }));
    EXPECT_EQ(waits, (std::vector<double> {2, 2, 2, 2}));
    EXPECT_EQ(call().state().longMemory, 15);
    EXPECT_EQ(call().state().shortMemory, 0);
    const Standin::Seen started = standin().seen(u"webapi/voice-live/memory"_s).last();
    EXPECT_EQ(QJsonDocument::fromJson(started.body).object(),
        wireJson(R"({"conversation_id":"project:7","project_id":7})"));
}

TEST_F(CallLifecycleTest, ChooseWithOneArgumentKeepsTheOthers)
{
    line().desk().provider = u"gemini"_s;
    checked();
    QCoro::Task<> choice = call().choose(u"Kore"_s, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] {
        return call().state().voice == u"Kore"_s && standin().count(u"webapi/voice-live/status"_s) == 2;
    }));
    EXPECT_EQ(
        QJsonDocument::fromJson(standin().seen(u"webapi/voice-live/preferences"_s).last().body).object(),
        wireJson(R"({"voice":"Kore","language":"auto","provider":"gemini"})"));
}

TEST_F(CallLifecycleTest, OnlyTheNewestChoiceApplies)
{
    line().desk().provider = u"gemini"_s;
    line().desk().voice = u"Kore"_s; // what the service holds after the newest choice
    checked();
    // The older reply comes last.
    const RepliesReceived replies;
    standin().delay(u"webapi/voice-live/preferences"_s, 3'600'000, 1);
    standin().answer(u"webapi/voice-live/preferences"_s, 200, R"({"preferences":{"voice":"Puck"}})",
        "application/json", 1);
    standin().answer(u"webapi/voice-live/preferences"_s, 200, R"({"preferences":{"voice":"Kore"}})",
        "application/json", 1);
    QCoro::Task<> first = call().choose(u"Puck"_s, std::nullopt, std::nullopt);
    // The older choice's request is the one the held reply answers.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/voice-live/preferences"_s) == 1; }));
    QCoro::Task<> second = call().choose(u"Kore"_s, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/voice-live/status"_s) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/voice-live/preferences"_s) == 2; }));
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(u"webapi/voice-live/preferences"_s, 2));
    // The older reply, last to come, applied nothing and checked nothing again: a check of the
    // test's own, sent after it was handed on, reaches the service after one the reply started.
    run(API::raw(u"webapi/voice-live/status"_s, "GET", 10));
    EXPECT_EQ(standin().count(u"webapi/voice-live/status"_s), 3) << "the test's own check included";
    EXPECT_EQ(call().state().voice, u"Kore"_s);
}

TEST_F(CallLifecycleTest, ChooseDuringACallIsIgnored)
{
    checked();
    call().start();
    ASSERT_TRUE(waitUntil([&] { return call().ready(); }));
    QCoro::Task<> choice = call().choose(u"Kore"_s, std::nullopt, std::nullopt);
    // A choice that sent its request would be waiting for the reply.
    EXPECT_TRUE(choice.isReady()) << "the choice ended at once";
    EXPECT_EQ(standin().count(u"webapi/voice-live/preferences"_s), 0);
}

struct StatsRow
{
    const char *name;
    std::function<void(Call &)> before; // what happens to the wire before the turn ends
    int playbackStats;
    int gateStats;
};

class CallTurnStatsTest : public CallWireTest, public testing::WithParamInterface<StatsRow>
{
};

TEST_P(CallTurnStatsTest, GateStatsFollowOnlyASentPlaybackStats)
{
    openReady();
    GetParam().before(call());
    call().absorb(wireJson(R"({"type":"turn_complete"})"));
    if (GetParam().playbackStats > 0)
        ASSERT_TRUE(waitUntil([&] { return line().received(u"gate_stats"_s) == GetParam().gateStats; }));
    else // the wire has closed: every frame sent on it before has come in
        ASSERT_TRUE(waitUntil([&] { return line().open() == 0; }));
    EXPECT_EQ(line().received(u"playback_stats"_s), GetParam().playbackStats);
    EXPECT_EQ(line().received(u"gate_stats"_s), GetParam().gateStats);
}

INSTANTIATE_TEST_SUITE_P(Wires, CallTurnStatsTest,
    testing::Values(StatsRow {"Wired", [](Call &) {}, 1, 1},
        StatsRow {"WireStopped", [](Call &c) { c.stopWire(); }, 0, 0},
        // Only the hang-up's own report.
        StatsRow {"HungUp", [](Call &c) { c.hangUp(); }, 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

struct DropRow
{
    const char *name;
    bool neverReady;
};

class CallDroppingLinkTest : public CallWireTest, public testing::WithParamInterface<DropRow>
{
};

void expectWithinCaps(const Call &call)
{
    EXPECT_LE(call.state().trace.size(), 200);
    EXPECT_LE(call.state().lines.size(), 200);
    for (const Call::Step &step : call.state().steps)
        EXPECT_LE(step.events.size(), 60);
}

TEST_P(CallDroppingLinkTest, RecoversWhileReadyComesElseFailsOnTheSixthDrop)
{
    // Every connection is cut soon after its hello, with an event on the way.
    line().neverReady = GetParam().neverReady;
    line().setScript({}, {{5, wireJson(R"({"type":"agent_event","job_id":"j","text":"tick"})")}, {25, {}}});
    open();
    if (GetParam().neverReady) {
        ASSERT_TRUE(waitUntil([&] { return call().state().phase.kind == Kind::Failed; }));
        EXPECT_EQ(call().state().phase.failure, u"Call dropped"_s);
        EXPECT_EQ(line().hellos().size(), 6);
    } else {
        // Well past six drops in a row: each ready started the count again.
        ASSERT_TRUE(waitUntil([&] { return line().hellos().size() >= 9; }));
        EXPECT_TRUE(call().state().phase.live());
        EXPECT_FALSE(m_phases.contains(Kind::Failed));
        EXPECT_LE(call().attempt(), 1);
        line().setScript({}, {});
        call().hangUp();
        EXPECT_EQ(call().state().phase.kind, Kind::Idle);
    }
    expectWithinCaps(call());
    ASSERT_EQ(call().state().steps.size(), 1);
    EXPECT_EQ(call().state().steps.first().events.size(), 1); // the same text once
}

INSTANTIATE_TEST_SUITE_P(Links, CallDroppingLinkTest,
    testing::Values(DropRow {"ReadyBetweenDrops", false}, DropRow {"NeverReady", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CallWireTest, TenThousandAgentEventsStayWithinTheCaps)
{
    openReady();
    for (int i = 0; i < 10000; ++i) {
        if (i % 40 == 0) {
            line().send({{u"type"_s, u"input_activity"_s}, {u"active"_s, true}});
            line().send({{u"type"_s, u"user_text"_s}, {u"text"_s, QString::number(i)}});
        }
        const char *types[] = {"agent_event", "agent_progress", "task_created", "agent_merged"};
        line().send(QJsonObject {{u"type"_s, QString::fromLatin1(types[i % 4])}, {u"job_id"_s, i % 7},
            {u"text"_s, u"event "_s + QString::number(i)}, {u"event_id"_s, QString::number(i)}});
    }
    line().send(wireJson(R"({"type":"bot_text","text":"end"})"));
    // Ten thousand frames are the main thread's work: a budget of its own time, not of the clock.
    ASSERT_TRUE(waitUntilComputed([&] { return call().state().said == u"end"_s; }));
    EXPECT_EQ(call().state().trace.size(), 200);
    EXPECT_EQ(call().state().lines.size(), 200);
    ASSERT_EQ(call().state().steps.size(), 7);
    for (const Call::Step &step : call().state().steps)
        EXPECT_EQ(step.events.size(), 60) << step.id.toStdString();
    EXPECT_TRUE(call().ready());
}

struct OverlapRow
{
    const char *name;
    const char *path; // whose first reply comes late
    const char *older;
    const char *newer;
    std::function<void(const Call &)> check;
};

class CallOverlapTest : public CallLifecycleTest, public testing::WithParamInterface<OverlapRow>
{
};

TEST_P(CallOverlapTest, OnlyTheNewestCheckPublishes)
{
    const QString path = QString::fromLatin1(GetParam().path);
    const RepliesReceived replies;
    standin().delay(path, 3'600'000, 1); // the older check's reply lands last
    standin().answer(path, 200, GetParam().older, "application/json", 1);
    standin().answer(path, 200, GetParam().newer, "application/json", 1);
    QCoro::Task<> older = call().checkAvailability();
    // The older check's request must be the one the late reply answers.
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    QCoro::Task<> newer = call().checkAvailability();
    ASSERT_TRUE(waitUntil([&] { return call().state().availabilityChecked; }));
    GetParam().check(call());
    // The older reply, last to come, changes nothing.
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(path, 2));
    GetParam().check(call());
    // Nor does it check again: a check of the test's own, sent after the reply was handed on,
    // reaches the service after one the reply started.
    run(API::raw(u"webapi/voice-live/status"_s, "GET", 10));
    EXPECT_EQ(standin().count(u"webapi/voice-live/status"_s), 3) << "the test's own check included";
}

INSTANTIATE_TEST_SUITE_P(Replies, CallOverlapTest,
    testing::Values(
        OverlapRow {"StatusLate", "webapi/voice-live/status",
            R"({"available":false,"enabled":true,"reason":"Old","provider":"gemini","quota":{"remaining_seconds":5}})",
            R"({"available":true,"enabled":true,"provider":"openai","quota":{"remaining_seconds":900}})",
            [](const Call &c) {
                EXPECT_TRUE(c.state().available);
                EXPECT_EQ(c.state().unavailableReason, QString());
                EXPECT_EQ(c.state().provider, u"openai"_s);
                EXPECT_EQ(c.state().remainingSeconds, 3000); // the journal's quota, read after
            }},
        OverlapRow {"JournalLate", "webapi/voice-live/journal",
            R"({"preferences":{"voice":"Puck","language":"he"},"selected_provider":"gemini","memory":{"short_term":9}})",
            R"({"preferences":{"voice":"Kore","language":"en"},"selected_provider":"openai","memory":{"short_term":2}})",
            [](const Call &c) {
                EXPECT_EQ(c.state().voice, u"Kore"_s);
                EXPECT_EQ(c.state().language, u"en"_s);
                EXPECT_EQ(c.state().provider, u"openai"_s);
                EXPECT_EQ(c.state().shortMemory, 2);
            }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CallLifecycleTest, PacedServerEventsReachAProjectCall)
{
    line().setScript(u"7"_s,
        {{10, wireJson(R"({"type":"resume_handle","handle":"h9"})")},
            {10, wireJson(R"({"type":"quota","remaining_seconds":1200})")},
            {10, wireJson(R"({"type":"volume","level":150})")},
            {10, wireJson(R"({"type":"web_search_started","call_id":"w1"})")},
            {10, wireJson(R"({"type":"agent_call","job_id":"j1","title":"Research","text":"go"})")},
            {10, wireJson(R"({"type":"task_created","job_id":"j1","task_id":"t1","text":"queued"})")},
            {10, wireJson(R"({"type":"fast_response_started","call_id":"f1","query":"weather"})")},
            {10, wireJson(R"({"type":"fast_response_finished","call_id":"f1","answer":"Sunny"})")},
            {300, wireJson(R"({"type":"web_search_finished","call_id":"w1"})")}});
    line().setScript({}, {{0, wireJson(R"({"type":"volume","level":10})")}}); // another scope's
    checked(ChatScope {7});
    call().start();
    ASSERT_TRUE(waitUntil([&] { return call().ready() && call().state().searchingWeb; }));
    EXPECT_EQ(call().resumeHandle(), u"h9"_s);
    EXPECT_EQ(call().state().remainingSeconds, 1200);
    EXPECT_EQ(call().state().speaker, 150);
    ASSERT_TRUE(waitUntil([&] { return !call().state().searchingWeb; }));
    ASSERT_EQ(call().state().steps.size(), 1);
    EXPECT_EQ(call().state().steps.first().taskID, u"t1"_s);
    ASSERT_EQ(call().state().fastAnswers.size(), 1);
    EXPECT_EQ(call().state().fastAnswers.first().answer, u"Sunny"_s);
    EXPECT_EQ(call().state().fastAnswers.first().state, u"done"_s);
    EXPECT_EQ(call().state().phase.kind, Kind::Listening);
    call().hangUp();
}

} // namespace
