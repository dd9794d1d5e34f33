#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

#include "call/call.h"
#include "call/call_audio.h"
#include "call/call_card_sections.h"
#include "call/call_card_source.h"
#include "call/call_console.h"
#include "call/call_log.h"
#include "call/fast_answer_parts.h"
#include "call/lightning_search_card.h"
#include "call/voice_card.h"
#include "call/voice_fast_answer_card.h"
#include "call/voice_task_terminal.h"
#include "call/voice_trace_card.h"
#include "call/voice_tuning.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/pill.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "standin/call_routes.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace callCardsCall {

using Kind = Call::Phase::Kind;

// Text that is not a JSON object gives an empty object and no error, so a slip in a literal shows
// up only as a frame without a type.
QJsonObject frame(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// The call page's cards in their column, over the page's call.
class CardColumn
{
public:
    explicit CardColumn(Call &call)
        : source(&call)
    {
        // Made without a parent: setWidget below hands it to the scroll area, which then deletes
        // it together with the cards in its layout.
        auto *inside = new QWidget;
        auto *column = new QVBoxLayout(inside);
        column->setSpacing(20);
        lightning = new LightningSection(&source);
        voice = new VoiceCard(&source);
        trace = new VoiceTraceCard(&source);
        fast = new FastResponsesSection(&source);
        tasks = new VoiceTasksSection(&source);
        console = new CallConsole(&source);
        // The braces need one element type and the cards are of six classes, hence the casts to
        // QWidget.
        for (QWidget *card :
            {static_cast<QWidget *>(lightning), static_cast<QWidget *>(voice), static_cast<QWidget *>(trace),
                static_cast<QWidget *>(fast), static_cast<QWidget *>(tasks), static_cast<QWidget *>(console)})
            column->addWidget(card);
        column->addStretch(1);
        // The column is filled before this call because QScrollArea wants the widget's layout in
        // place when it takes the widget.
        page.setWidget(inside);
        page.setWidgetResizable(true);
        page.resize(420, 900);
        page.show();
        // Lets the show and layout events run, so that isVisible and the sizes mean something from
        // the first check on.
        QCoreApplication::processEvents();
    }
    // Looks a task up by its step's id, which for a job's frames is the job_id as text. Gives null
    // when there is no such task, so callers assert before they use it.
    VoiceTaskTerminal *terminal(const QString &id) const
    {
        for (VoiceTaskTerminal *terminal : tasks->terminals())
            if (terminal->step().id == id)
                return terminal;
        return nullptr;
    }

    // Members go in reverse order: the page and the cards inside it are destroyed before the
    // source whose address the cards were given.
    CallCardSource source;
    QScrollArea page;
    // Borrowed pointers: the widget tree under the page owns the cards.
    LightningSection *lightning;
    VoiceCard *voice;
    VoiceTraceCard *trace;
    FastResponsesSection *fast;
    VoiceTasksSection *tasks;
    CallConsole *console;
};

class CallCardsCallTest : public StandinTest
{
protected:
    // The motion switch, the tuning, the audio session and the two fake pointers belong to the
    // whole process, so what is set here is put back in TearDown or the next test would inherit
    // it. The language is simply set afresh.
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn(u"demo"_s);
        L::setCurrent(L::Language::En);
        Motion::setReduced(true);
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
        AudioSession::shared().setDevicesForTesting(
            {{AudioSession::InputPort::BuiltInMic, u"Built-in Audio"_s, "alsa_input.builtin"}},
            {{AudioSession::Port::Speaker, u"Built-in Audio"_s, "alsa_output.builtin"}});
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
        // Made last, when the fakes are installed, so no part of the call's life runs without
        // them.
        m_call = std::make_unique<Call>(ChatScope {});
    }
    void TearDown() override
    {
        // The call goes first, while its microphone and player fakes are still installed; only
        // then are the pointers to them cleared.
        m_call.reset();
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
        Motion::setReduced(false);
        StandinTest::TearDown();
    }
    // The service's side of the socket. Its script has to be set before openReady connects.
    CallLine &line() { return standin().state<CallLine>(); }
    Call &call() { return *m_call; }
    // Takes the call through its opening by hand: phase, route, audio, then the socket. The audio
    // callback drops the recorded bytes, as no test here looks at them. A failed assert leaves
    // this helper, not the test that called it.
    void openReady()
    {
        call().setPhaseForTesting({Kind::Connecting, {}});
        call().applyRoute(true);
        call().audio().start([](QByteArray) {});
        call().connectWire();
        ASSERT_TRUE(waitUntil([&] { return call().ready(); }));
    }

    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
    std::unique_ptr<Call> m_call;
};

TEST_F(CallCardsCallTest, TheScriptedCallFillsEveryCard)
{
    // The cards are built before the call connects, so they have to keep up with each change
    // instead of drawing one finished state.
    line().setScript({}, CallLine::liveScript(2));
    CardColumn cards(call());
    openReady();
    ASSERT_TRUE(waitUntil(
        [&] { return call().state().fastAnswers.size() == 4 && call().state().lines.size() == 4; }));
    // A separate wait, because last() needs an element and only the first wait makes sure of four.
    ASSERT_TRUE(waitUntil([&] {
        const auto &answers = call().state().fastAnswers;
        return !answers.last().queries.isEmpty();
    }));

    // Trace: the service's ready line, tasks, tools, fast answers and the failed one's warning.
    QStringList kinds;
    for (const Call::Event &event : call().state().trace)
        kinds.append(event.phase);
    for (const QString &kind : {u"SERVER"_s, u"TOOL"_s, u"DONE"_s, u"FAST"_s, u"WARN"_s})
        EXPECT_TRUE(kinds.contains(kind)) << kind.toStdString();
    // Held against the state's own size, so the script can gain events without a new number here.
    EXPECT_EQ(cards.trace->findChild<QLabel *>(u"voice.trace.count"_s)->text(),
        QString::number(call().state().trace.size()));

    // Tasks: one returned to the call with its link, one failed under its run's id.
    EXPECT_EQ(cards.tasks->pill()->text(), u"2"_s);
    VoiceTaskTerminal *flights = cards.terminal(u"call-flights"_s);
    VoiceTaskTerminal *invoice = cards.terminal(u"call-invoice"_s);
    ASSERT_TRUE(flights && invoice);
    EXPECT_EQ(flights->step().state, u"done"_s);
    // The button's object name ends in the id it leads to: 42 for this task, w-7 for the failed
    // one.
    auto *link = flights->findChild<QAbstractButton *>(u"voice.task.result.42"_s);
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(invoice->step().state, u"failed"_s);
    EXPECT_TRUE(invoice->findChild<QAbstractButton *>(u"voice.task.result.w-7"_s)->isVisible());
    EXPECT_EQ(VoiceTaskEventRow::tag(invoice->step().events.last().phase), u"ERROR"_s);

    // Fast answers: the newest runs on top, the rest newest first.
    LightningSearchCard *newest = cards.lightning->card();
    EXPECT_TRUE(cards.lightning->isVisible());
    EXPECT_EQ(newest->answer().id, u"fast-museum"_s);
    EXPECT_TRUE(newest->ticking());
    EXPECT_EQ(LightningSearchCard::stageText(newest->answer()), u"Searching the web…"_s);
    // Four answers less the one on the lightning card leaves three.
    EXPECT_EQ(cards.fast->pill()->text(), u"3"_s);
    ASSERT_EQ(cards.fast->cards().size(), 3);
    // Index i here is record 2 - i of the state: the third record comes first and the weather, the
    // first record, last.
    EXPECT_EQ(cards.fast->cards().at(0)->answer().state, u"agent"_s);
    EXPECT_EQ(cards.fast->cards().at(1)->answer().state, u"failed"_s);
    EXPECT_EQ(cards.fast->cards().at(1)->answer().error, u"No two sources agreed on the tide times."_s);
    VoiceFastAnswerCard *weather = cards.fast->cards().at(2);
    EXPECT_EQ(weather->answer().latencyMS, 1234);
    const auto rows = weather->findChild<FastSources *>()->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows.at(0)->row().link);
    EXPECT_FALSE(rows.at(1)->row().link); // no address
    EXPECT_EQ(rows.at(2)->row().text, u"news.example.org"_s); // no title: the host
    EXPECT_FALSE(rows.at(3)->row().link); // a script address is refused

    // Console: both speakers and the task that came back.
    const auto &lines = call().state().lines;
    EXPECT_EQ(lines.at(0).role, u"user"_s);
    EXPECT_EQ(lines.at(2).role, u"tool"_s);
    EXPECT_EQ(cards.console->findChild<QLabel *>(u"voice.console.count"_s)->text(), u"4"_s);
}

TEST_F(CallCardsCallTest, BadFramesLeaveTheFallbacksAndThePageResponsive)
{
    CardColumn cards(call());
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    qint64 slowest = 0;
    // Times one frame together with a turn of the event loop, so the cards' redraw counts as well
    // as the change of state, and keeps the slowest.
    const auto absorbTimed = [&](const QJsonObject &event) {
        const ThreadClock one;
        call().absorb(event);
        QCoreApplication::processEvents();
        slowest = std::max(slowest, one.elapsed());
    };
    absorbTimed(frame(R"({"type":"no_such_frame","text":"ignored"})"));
    absorbTimed(frame(R"({"text":"no type at all"})"));
    absorbTimed(frame(R"({"type":"agent_event","text":"no ids"})"));
    // Wrong types in each field: the numeric job_id still names a task, found below as "7", while
    // the title falls back.
    absorbTimed(frame(R"({"type":"agent_event","job_id":7,"title":12,"text":["x"],"event_type":5})"));
    absorbTimed(frame(R"({"type":"fast_response_started","query":42,"model":7})"));
    // Each event has an id of its own, so the 60 left of these 500 come from the cap and not from
    // repeats being dropped.
    for (int i = 0; i < 500; ++i)
        absorbTimed(QJsonObject {{u"type"_s, u"agent_progress"_s}, {u"job_id"_s, u"busy"_s},
            {u"event_type"_s, u"tool_started"_s}, {u"text"_s, u"Step "_s + QString::number(i)},
            {u"event_id"_s, u"busy-"_s + QString::number(i)}});
    // No turn of the event loop in between: the cards meet the whole burst inside the next timed
    // frame.
    for (int i = 0; i < 10000; ++i)
        call().absorb(
            QJsonObject {{u"type"_s, u"error"_s}, {u"detail"_s, u"Warning "_s + QString::number(i)}});
    absorbTimed(frame(R"({"type":"fast_response_started","call_id":"long","query":"Tell me everything"})"));
    absorbTimed(QJsonObject {{u"type"_s, u"fast_response_finished"_s}, {u"call_id"_s, u"long"_s},
        {u"answer"_s, QString(100 * 1024, u'a')},
        {u"sources"_s, QJsonArray {QJsonObject {{u"title"_s, 3}}}}});
    // A newer answer takes the lightning card, which moves the long one to the top of the older
    // answers, where it is checked below.
    absorbTimed(frame(R"({"type":"fast_response_started","call_id":"forever","query":"Never finishes"})"));
    QCoreApplication::processEvents();

    const Call::State &state = call().state();
    EXPECT_EQ(state.trace.size(), 200);
    EXPECT_EQ(cards.trace->findChild<QLabel *>(u"voice.trace.count"_s)->text(), u"200"_s);
    VoiceTaskTerminal *busy = cards.terminal(u"busy"_s);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->step().events.size(), 60);
    EXPECT_EQ(busy->step().title, u"Palivondra"_s);
    VoiceTaskTerminal *numbers = cards.terminal(u"7"_s);
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->step().title, u"Palivondra"_s); // a number is no title
    // The answer that never finishes keeps its clock going and nothing else.
    LightningSearchCard *newest = cards.lightning->card();
    EXPECT_EQ(newest->answer().id, u"forever"_s);
    EXPECT_TRUE(newest->ticking());
    EXPECT_EQ(LightningSearchCard::stageText(newest->answer()), u"Starting the search…"_s);
    const auto &older = cards.fast->cards();
    ASSERT_FALSE(older.isEmpty());
    EXPECT_EQ(older.first()->answer().answer.size(), 100 * 1024);
    EXPECT_TRUE(older.first()->answer().sources.isEmpty()); // a source of numbers has neither part

    // An empty journal only has to be taken without trouble; nothing is checked after it but the
    // timing.
    call().applyJournal(frame(R"({"messages":[]})"));
    EXPECT_LT(slowest, 2000) << "one frame held the page for " << slowest << " ms";
}

TEST_F(CallCardsCallTest, AJournalRoleOfAnotherCaseSpeaksAsTheAgent)
{
    // Applied before the cards exist, so they must draw a state they did not see arrive. Four
    // messages make three lines: the one without an id stays, the one whose role is a number is
    // dropped.
    call().applyJournal(frame(R"({"messages":[{"id":"m1","role":"User","text":"Hello **there**"},
        {"id":"m2","role":"user","text":"Hi"},{"role":"tool","text":"Done"},{"role":3,"text":"skipped"}]})"));
    CardColumn cards(call());
    ASSERT_TRUE(waitUntil([&] { return cards.console->findChildren<VoiceTranscriptRow *>().size() >= 3; }));
    const auto rows = cards.console->findChildren<VoiceTranscriptRow *>();
    ASSERT_EQ(rows.size(), 3);
    // Titles come from the state's lines, which are in order; the order of row widgets among their
    // parent's children is not relied on.
    QStringList titles;
    for (const Call::Line &line : call().state().lines)
        titles.append(VoiceTranscriptRow::title(line.role));
    EXPECT_EQ(titles, (QStringList {u"Palivondra"_s, u"You"_s, u"Task result"_s}));
}

} // namespace callCardsCall
