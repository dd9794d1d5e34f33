/*
 * Drives a Call through its note entry points and checks the state it keeps: the trace, the
 * transcript lines, the fast answer cards and the agent steps. Each test starts with a new Call
 * over a fake microphone and speaker, feeds it text or small JSON events, and reads the result
 * back through state(). Order matters within a test, because later events are matched by id to the
 * cards, steps and trace entries that earlier ones made. The two parameterized suites run one
 * event sequence or one event type per table row.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "call/call.h"
#include "call/voice_tuning.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"

using namespace Qt::StringLiterals;

namespace {

// Text that fails to parse gives an empty object, not an error, so a typo in a literal shows up
// only as a failed expectation further on.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

class CallNotesTest : public testing::Test
{
protected:
    // The fakes go in before the Call is built, so no test meets real audio devices. English is
    // set here because the tables below compare stage labels such as "Starting" as text.
    void SetUp() override
    {
        Defaults::useFileForTesting(m_folder.filePath(u"settings.ini"_s));
        L::setCurrent(L::Language::En);
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
        AudioSession::shared().setDevicesForTesting({}, {});
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
        m_call = std::make_unique<Call>(ChatScope {});
    }
    // The Call goes first, while the fakes it was built over are still installed; only then are
    // the fakes and shared objects reset.
    void TearDown() override
    {
        m_call.reset();
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
        // m_folder is deleted with the fixture, so the settings move to a folder that outlives it.
        // Being static, this one is made at the first teardown and serves all later ones until the
        // program ends.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
    }
    // Returns a reference to the live state, so each call sees the effect of the latest event.
    // Copy a value out if it must be compared across events.
    const Call::State &state() const { return m_call->state(); }

    QTemporaryDir m_folder;
    // Installed by address in SetUp, so both fakes must stay alive until TearDown has put nullptr
    // back.
    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
    std::unique_ptr<Call> m_call;
};

// A repeated id leaves the first entry as it was, phase and text included. With "a" and id1 to
// id200 there are 201 distinct ids, one over the limit, so "a" falls out and id1 becomes the
// oldest.
TEST_F(CallNotesTest, TraceKeepsTheFirstEntryOfAnIdAndTheNewest200)
{
    m_call->traceNote(u"AUDIO"_s, u"Call opened"_s, u"a"_s);
    m_call->traceNote(u"WARN"_s, u"Other text"_s, u"a"_s);
    // ASSERT, not EXPECT, since first() on an empty list is not allowed; the other size checks
    // that come before first() or at() stop the test for the same reason.
    ASSERT_EQ(state().trace.size(), 1);
    EXPECT_EQ(state().trace.first().phase, u"AUDIO"_s);
    EXPECT_EQ(state().trace.first().text, u"Call opened"_s);
    for (int i = 1; i <= 200; ++i)
        m_call->traceNote(u"SERVER"_s, QString::number(i), u"id"_s + QString::number(i));
    ASSERT_EQ(state().trace.size(), 200);
    EXPECT_EQ(state().trace.first().id, u"id1"_s);
    EXPECT_EQ(state().trace.last().id, u"id200"_s);
}

TEST_F(CallNotesTest, TranscriptExtendsReplacesAndBeginsLines)
{
    m_call->streamLine(u"user"_s, u"Hello"_s, false);
    m_call->streamLine(u"user"_s, u" there"_s, false);
    ASSERT_EQ(state().lines.size(), 1);
    EXPECT_EQ(state().lines.first().text, u"Hello there"_s);
    // With true as the last argument the text replaces the open line: "Hello there" becomes "Hi",
    // where false would have appended to it.
    m_call->streamLine(u"user"_s, u"Hi"_s, true);
    ASSERT_EQ(state().lines.size(), 1);
    EXPECT_EQ(state().lines.first().text, u"Hi"_s);

    m_call->streamLine(u"assistant"_s, u"Yes"_s, false);
    m_call->streamLine(u"user"_s, u"!"_s, false); // the user line keeps its place
    ASSERT_EQ(state().lines.size(), 2);
    EXPECT_EQ(state().lines.at(0).text, u"Hi!"_s);
    EXPECT_EQ(state().lines.at(1).role, u"assistant"_s);

    // Once the user line is closed, the next user text begins a new line at the end, even when
    // that text is empty, and userLineID() then names the new line.
    m_call->closeUserLine();
    m_call->streamLine(u"user"_s, {}, false);
    ASSERT_EQ(state().lines.size(), 3);
    EXPECT_EQ(state().lines.last().role, u"user"_s);
    EXPECT_TRUE(state().lines.last().text.isEmpty());
    EXPECT_EQ(state().lines.last().id, m_call->userLineID());
}

TEST_F(CallNotesTest, TranscriptKeepsTheNewest200Lines)
{
    for (int i = 0; i < 201; ++i) {
        // Without this close, each number would be appended to the same assistant line. Closing
        // first gives 201 lines, "0" to "200", and the oldest is dropped.
        m_call->closeBotLine();
        m_call->streamLine(u"assistant"_s, QString::number(i), false);
    }
    ASSERT_EQ(state().lines.size(), 200);
    EXPECT_EQ(state().lines.first().text, u"1"_s);
    EXPECT_EQ(state().lines.last().text, u"200"_s);
}

// One sequence of stages sent to a single card, and the stage the card must show after the last
// one.
struct StageRow
{
    const char *name;
    std::vector<const char *> stages;
    const char *expected;
};

class FastStageTest : public CallNotesTest, public testing::WithParamInterface<StageRow>
{
};

TEST_P(FastStageTest, StageNeverMovesBack)
{
    for (const char *stage : GetParam().stages) {
        // No started event comes first: progress alone is enough to make the card for c1.
        QJsonObject event = json(R"({"type":"fast_response_progress","call_id":"c1"})");
        event.insert(u"stage"_s, QString::fromUtf8(stage));
        m_call->noteFast(event);
    }
    ASSERT_EQ(state().fastAnswers.size(), 1);
    EXPECT_EQ(state().fastAnswers.first().stage, QString::fromUtf8(GetParam().expected));
    EXPECT_TRUE(state().trace.isEmpty()); // progress is never traced
}

// An unknown stage is taken while the card has only started, but not after a known one:
// "pondering" alone stays, while "searching" then "pondering" leaves "searching". The row names
// become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stages, FastStageTest,
    testing::Values(StageRow {"SearchedAfterWriting", {"writing", "searched"}, "writing"},
        StageRow {"SearchingAfterStarting", {"searching"}, "searching"},
        StageRow {"UnknownAfterStarting", {"pondering"}, "pondering"},
        StageRow {"UnknownAfterSearching", {"searching", "pondering"}, "searching"},
        StageRow {"EmptyIgnored", {"searched", ""}, "searched"},
        StageRow {"SourceKeepsStage", {"searching", "source"}, "searching"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CallNotesTest, FastProgressForAFinishedCardIsDroppedWhole)
{
    m_call->noteFast(json(R"({"type":"fast_response_started","call_id":"c1","query":"weather"})"));
    m_call->noteFast(json(R"({"type":"fast_response_finished","call_id":"c1","answer":"Sunny"})"));
    // Taken by value on purpose: a reference would follow the live card and the comparison below
    // would always pass.
    const Call::FastAnswer before = state().fastAnswers.first();
    m_call->noteFast(
        json(R"({"type":"fast_response_progress","call_id":"c1","query":"other","stage":"writing"})"));
    EXPECT_EQ(state().fastAnswers.first(), before);
    EXPECT_EQ(before.query, u"weather"_s);
    EXPECT_EQ(before.state, u"done"_s);
    ASSERT_TRUE(before.finishedAt);
}

// The same title and url sent twice count once, and a source event with neither adds nothing. The
// finish event carries no sources, and that empties the list instead of keeping what progress had
// collected.
TEST_F(CallNotesTest, FastSourcesAreAddedOnceAndReplacedOnFinish)
{
    const char *source
        = R"({"type":"fast_response_progress","call_id":"c1","stage":"source","title":"T","url":"u"})";
    m_call->noteFast(json(source));
    m_call->noteFast(json(source));
    m_call->noteFast(json(R"({"type":"fast_response_progress","call_id":"c1","stage":"source"})"));
    m_call->noteFast(
        json(R"({"type":"fast_response_progress","call_id":"c1","stage":"backup","queries":["a","b"]})"));
    ASSERT_EQ(state().fastAnswers.first().sources.size(), 1);
    EXPECT_TRUE(state().fastAnswers.first().backup);
    EXPECT_EQ(state().fastAnswers.first().queries, (QStringList {u"a"_s, u"b"_s}));
    m_call->noteFast(json(R"({"type":"fast_response_finished","call_id":"c1","answer":"A"})"));
    EXPECT_TRUE(state().fastAnswers.first().sources.isEmpty());
}

TEST_F(CallNotesTest, FastFinishFailAndTraces)
{
    m_call->noteFast(
        json(R"({"type":"fast_response_started","call_id":7,"query":"q","model":"m","latency_ms":12})"));
    // This second start has no query, model or latency, and the values from the first one remain.
    m_call->noteFast(json(R"({"type":"fast_response_started","call_id":"7"})"));
    ASSERT_EQ(state().fastAnswers.size(), 1); // ids given as numbers match their text
    EXPECT_EQ(state().fastAnswers.first().model, u"m"_s);
    EXPECT_EQ(state().fastAnswers.first().latencyMS, 12);
    ASSERT_EQ(state().trace.size(), 1);
    EXPECT_EQ(state().trace.last().phase, u"FAST"_s);
    EXPECT_EQ(state().trace.last().text, u"q"_s);
    // A route of "agent" becomes the card's state in place of "done". The source with empty title
    // and url is dropped, the one with only a url is kept. The traced text takes "q" from the
    // start event, as this one has no query.
    m_call->noteFast(json(
        R"({"type":"fast_response_finished","call_id":"7","answer":"ans","route":"agent","sources":[{"title":"","url":""},{"url":"x"}]})"));
    EXPECT_EQ(state().fastAnswers.first().state, u"agent"_s);
    EXPECT_EQ(state().fastAnswers.first().sources, (QList<Call::FastAnswer::Source> {{{}, u"x"_s}}));
    EXPECT_EQ(state().trace.last().phase, u"FAST"_s);
    EXPECT_EQ(state().trace.last().text, u"q: ans"_s);
    EXPECT_EQ(state().trace.last().id, u"fast:7:fast_response_finished"_s);

    // A failure with no start before it still makes its own card, with its query and error.
    m_call->noteFast(json(R"({"type":"fast_response_failed","call_id":"f","query":"w","error":"boom"})"));
    EXPECT_EQ(state().fastAnswers.last().state, u"failed"_s);
    EXPECT_EQ(state().fastAnswers.last().error, u"boom"_s);
    EXPECT_EQ(state().trace.last().phase, u"WARN"_s);
    EXPECT_EQ(state().trace.last().text, u"w: boom"_s);
}

TEST_F(CallNotesTest, FastEventWithoutIdMakesANewCard)
{
    m_call->noteFast(json(R"({"type":"fast_response_started"})"));
    m_call->noteFast(json(R"({"type":"fast_response_started"})"));
    ASSERT_EQ(state().fastAnswers.size(), 2);
    EXPECT_NE(state().fastAnswers.at(0).id, state().fastAnswers.at(1).id);
    EXPECT_EQ(state().fastAnswers.at(0).model, u"gpt-6-luna"_s);
}

// One event type with the stage label and state it must give a step.
struct NoteRow
{
    const char *name;
    const char *type;
    const char *extra; // more fields, as JSON members
    const char *phase;
    const char *state;
};

class NoteKindTest : public CallNotesTest, public testing::WithParamInterface<NoteRow>
{
};

TEST_P(NoteKindTest, StageAndState)
{
    const NoteRow &row = GetParam();
    // The extra members are spliced in after the job id, so they begin with a comma: the
    // MergedComplete row gives {"job_id":"j","state":"complete"}.
    QJsonObject event = json((std::string(R"({"job_id":"j")") + row.extra + "}").c_str());
    event.insert(u"type"_s, QString::fromUtf8(row.type));
    m_call->note(event);
    ASSERT_EQ(state().steps.size(), 1);
    EXPECT_EQ(state().steps.first().phase, QString::fromUtf8(row.phase));
    EXPECT_EQ(state().steps.first().state, QString::fromUtf8(row.state));
    EXPECT_EQ(state().steps.first().id, u"j"_s);
    // The event has no title, so the step shows the default one.
    EXPECT_EQ(state().steps.first().title, u"Palivondra"_s);
}

INSTANTIATE_TEST_SUITE_P(Types, NoteKindTest,
    testing::Values(NoteRow {"Call", "agent_call", "", "Starting", "calling"},
        NoteRow {"Queued", "agent_queued", "", "Accepted", "queued"},
        NoteRow {"TaskCreated", "task_created", "", "Accepted", "queued"},
        NoteRow {"Started", "agent_started", "", "Working", "running"},
        NoteRow {"Progress", "agent_progress", "", "Working", "running"},
        NoteRow {"Event", "agent_event", "", "Working", "running"},
        NoteRow {"Result", "agent_result", "", "Complete", "done"},
        NoteRow {"MergedComplete", "agent_merged", R"(,"state":"complete")", "Returned to voice", "done"},
        NoteRow {"MergedOther", "agent_merged", R"(,"state":"partial")", "Returned to voice", "failed"},
        NoteRow {"Failed", "agent_failed", "", "Needs attention", "failed"},
        NoteRow {"TaskFailed", "task_failed", "", "Needs attention", "failed"}),
    [](const auto &info) { return std::string(info.param.name); });

// Five events for job 42, given as text and as a number, reach one step. "go" under e2 repeats the
// text, so it adds a trace entry but no step event; "more" reuses e1 and adds neither; the last
// has no text and leaves the detail at "tool".
TEST_F(CallNotesTest, NotesMatchNumericIdsAndKeepEventsOnce)
{
    m_call->note(
        json(R"({"type":"agent_started","job_id":"42","title":"Research","text":"go","event_id":"e1"})"));
    m_call->note(json(R"({"type":"agent_progress","job_id":42,"text":"go","event_id":"e2"})"));
    m_call->note(json(R"({"type":"agent_progress","job_id":42,"text":"more","event_id":"e1"})"));
    m_call->note(json(R"({"type":"agent_progress","job_id":42,"text":"tool","event_type":"tool_search"})"));
    m_call->note(json(R"({"type":"agent_progress","job_id":42})"));
    ASSERT_EQ(state().steps.size(), 1);
    // Refers into the live list, so send no further notes while it is in use.
    const Call::Step &step = state().steps.first();
    EXPECT_EQ(step.title, u"Research"_s);
    EXPECT_EQ(step.detail, u"tool"_s);
    ASSERT_EQ(step.events.size(), 2);
    EXPECT_EQ(step.events.at(0).text, u"go"_s);
    EXPECT_EQ(step.events.at(1).phase, u"tool_search"_s);
    // The trace keeps one entry per event id: e1 is there once, e2 once though its text repeats.
    ASSERT_EQ(state().trace.size(), 3);
    EXPECT_EQ(state().trace.at(0).text, u"Research: go"_s);
    EXPECT_EQ(state().trace.at(0).phase, u"SERVER"_s);
    EXPECT_EQ(state().trace.at(2).phase, u"TOOL"_s);
}

// These events carry no event id, yet each counts as a new one: the step fills to its limit of 60
// and the trace to its 200.
TEST_F(CallNotesTest, StepKeepsTheNewest60Events)
{
    for (int i = 0; i < 10000; ++i)
        m_call->note(json(
            ("{\"type\":\"agent_event\",\"task_id\":\"t\",\"text\":\"" + std::to_string(i) + "\"}").c_str()));
    ASSERT_EQ(state().steps.size(), 1);
    EXPECT_EQ(state().steps.first().events.size(), 60);
    EXPECT_EQ(state().steps.first().events.last().text, u"9999"_s);
    EXPECT_EQ(state().trace.size(), 200);
}

// The line's id is built from the job id, so a second merge for j neither adds a line nor changes
// the text. Without text the line is the title and a line break, and without a state the step
// counts as failed.
TEST_F(CallNotesTest, MergedAddsItsToolLineOnce)
{
    m_call->note(
        json(R"({"type":"agent_merged","job_id":"j","title":"Plan","state":"complete","text":"Done it"})"));
    m_call->note(json(R"({"type":"agent_merged","job_id":"j","state":"complete","text":"Again"})"));
    ASSERT_EQ(state().lines.size(), 1);
    EXPECT_EQ(state().lines.first(), (Call::Line {u"task:j"_s, u"tool"_s, u"Plan\nDone it"_s}));
    EXPECT_EQ(state().trace.first().phase, u"DONE"_s);
    m_call->note(json(R"({"type":"agent_merged","job_id":"k","title":"Quiet"})"));
    EXPECT_EQ(state().lines.last(), (Call::Line {u"task:k"_s, u"tool"_s, u"Quiet\n"_s}));
    EXPECT_EQ(state().steps.last().state, u"failed"_s);
}

TEST_F(CallNotesTest, StageLabelsFollowTheLanguage)
{
    L::setCurrent(L::Language::He);
    m_call->note(json(R"({"type":"agent_result","call_id":"c"})"));
    EXPECT_EQ(state().steps.first().phase, u"הושלם"_s);
    // SetUp restores English only for tests of this fixture, so it is put back here for any others
    // in the same run. The check above is an EXPECT, so a mismatch still reaches this line.
    L::setCurrent(L::Language::En);
}

} // namespace
