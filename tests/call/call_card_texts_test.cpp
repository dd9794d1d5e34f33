/*
 * Checks the words, clock texts, colours and ids that the call cards derive from plain values
 * against tables of expected results, many of them in more than one language. The usual pattern is
 * a row struct, an empty fixture, one parameterised test and a list of rows whose name field
 * becomes the test name. The functions are called straight on their classes, without building a
 * card. Two things are shared by the whole process: the current language, which InLanguage
 * switches and sets back to English, and the current skin, which gives the accent and text
 * colours. Checks outside an InLanguage block count on English.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <clocale>
#include <optional>
#include <string>

#include "call/call.h"
#include "call/call_console.h"
#include "call/fast_answer_parts.h"
#include "call/lightning_search_card.h"
#include "call/voice_card.h"
#include "call/voice_fast_answer_card.h"
#include "call/voice_task_terminal.h"
#include "call/voice_trace_card.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace callCardTexts {

// Works for a row type that has a name member. GoogleTest wants these names unique within a suite
// and made of letters, digits and underscores, so a row name cannot hold spaces or dashes.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row> &row)
{
    return row.param.name;
}

// Switches the language for the life of the object. The destructor goes back to English and not to
// the language before, so a guard nested in another would leave English for the rest of the outer
// block. It has to be a named variable, as an unnamed temporary would be gone before the next
// statement.
class InLanguage
{
public:
    explicit InLanguage(L::Language language) { L::setCurrent(language); }
    ~InLanguage() { L::setCurrent(L::Language::En); }
};

// A fixed instant instead of the system clock, so a span such as start plus 4260 ms is the same in
// every run.
const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

// Builds an answer with only the basic fields filled in. Latency, effort and end time keep their
// defaults, and a test that needs them sets them afterwards.
Call::FastAnswer fast(QString state, QString stage = u"starting"_s)
{
    Call::FastAnswer answer;
    answer.id = u"abc"_s;
    answer.model = u"gpt-6-luna"_s;
    answer.state = std::move(state);
    answer.stage = std::move(stage);
    answer.startedAt = start;
    return answer;
}

// --- The quota line -----------------------------------------------------------------------------

struct QuotaCase
{
    const char *name;
    L::Language language;
    // Seconds, possibly with a fraction. The rows also pass a negative value and NaN.
    double remaining;
    double included;
    QString line;
    // Filled part of the bar, from 0 to 1.
    double share;
};
class QuotaLine : public testing::TestWithParam<QuotaCase>
{
};

TEST_P(QuotaLine, ReadsTheWholeSecondsLeftAgainstTheTotal)
{
    const QuotaCase &row = GetParam();
    // Has to be in place before quotaLine runs, which words its text in the current language.
    InLanguage language(row.language);
    EXPECT_EQ(VoiceCard::quotaLine(row.remaining), row.line);
    // The share is taken from the same whole seconds as the line, so 59.9 of 3600 counts as 59 /
    // 3600.
    EXPECT_DOUBLE_EQ(VoiceCard::quotaShare(row.remaining, row.included), row.share);
}

// Below an hour the line reads minutes and seconds, 3599 as 59:59; above it the seconds are
// dropped, so 7260.5 reads 2 h 1 m. More time than the total stops at a share of 1, as 5400 of
// 3600 does, and a total of 0 gives 1 as well, where a plain division would fail. Negative time
// and NaN both count as nothing left.
INSTANTIATE_TEST_SUITE_P(Seconds, QuotaLine,
    testing::Values(QuotaCase {"fractionDropped", L::Language::En, 59.9, 3600, u"0:59 remaining this month"_s,
                        59.0 / 3600},
        QuotaCase {"negativeIsNone", L::Language::En, -12, 3600, u"0:00 remaining this month"_s, 0},
        QuotaCase {"zero", L::Language::En, 0, 3600, u"0:00 remaining this month"_s, 0},
        QuotaCase {"noTotalFillsTheBar", L::Language::En, 30, 0, u"0:30 remaining this month"_s, 1},
        QuotaCase {"moreThanTheTotal", L::Language::En, 7260.5, 3600, u"2 h 1 m remaining this month"_s, 1},
        QuotaCase {"notANumber", L::Language::En, std::nan(""), 3600, u"0:00 remaining this month"_s, 0},
        QuotaCase {"hebrew", L::Language::He, 5400, 3600, u"1 שע׳ 30 דק׳ נותרו החודש"_s, 1},
        QuotaCase {"russian", L::Language::Ru, 3599, 7200, u"59:59 осталось в этом месяце"_s, 3599.0 / 7200}),
    rowName<QuotaCase>);

// --- Lightning: stage, steps and clock ------------------------------------------------------------

struct StageCase
{
    const char *name;
    QString state;
    QString stage;
    QString english;
    QString hebrew;
    // Search, Results, Writing, Answered.
    std::array<bool, 4> reached;
};
class LightningStage : public testing::TestWithParam<StageCase>
{
};

TEST_P(LightningStage, TextAndReachedStepsFollowStateThenStage)
{
    const StageCase &row = GetParam();
    // Built once and read under both languages, so the wording has to be chosen at the call and
    // not stored in the answer.
    const Call::FastAnswer answer = fast(row.state, row.stage);
    EXPECT_EQ(LightningSearchCard::stageText(answer), row.english);
    {
        InLanguage hebrew(L::Language::He);
        EXPECT_EQ(LightningSearchCard::stageText(answer), row.hebrew);
    }
    const auto steps = LightningSearchCard::steps();
    // An ASSERT, because the loop below indexes four entries.
    ASSERT_EQ(steps.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LightningSearchCard::reached(answer, steps.at(i).first), row.reached.at(i))
            << steps.at(i).first.toStdString();
    // A step id that is not in the list is never reached, even at the writing stage.
    EXPECT_FALSE(LightningSearchCard::reached(fast(u"running"_s, u"writing"_s), u"nonsense"_s));
}

// While running, the stage decides: searched has reached two steps and writing three. A finished
// state outranks it: done at stage writing reads Answered with all four, and failed at searching
// still marks three but not the last. An unknown state splits the two functions: queued at
// searched takes its text from the stage, yet has all four steps reached. Stage words are matched
// with their case, so Writing falls back to the starting text.
INSTANTIATE_TEST_SUITE_P(States, LightningStage,
    testing::Values(StageCase {"starting", u"running"_s, u"starting"_s, u"Starting the search…"_s,
                        u"מתחיל חיפוש…"_s, {false, false, false, false}},
        StageCase {"searching", u"running"_s, u"searching"_s, u"Searching the web…"_s, u"מחפש ברשת…"_s,
            {true, false, false, false}},
        StageCase {"searched", u"running"_s, u"searched"_s, u"Reading the results…"_s, u"קורא את התוצאות…"_s,
            {true, true, false, false}},
        StageCase {"writing", u"running"_s, u"writing"_s, u"Writing the answer…"_s, u"מנסח תשובה…"_s,
            {true, true, true, false}},
        StageCase {"unknownStage", u"running"_s, u"pondering"_s, u"Starting the search…"_s, u"מתחיל חיפוש…"_s,
            {false, false, false, false}},
        StageCase {"stageOfOtherCase", u"running"_s, u"Writing"_s, u"Starting the search…"_s,
            u"מתחיל חיפוש…"_s, {false, false, false, false}},
        StageCase {"done", u"done"_s, u"writing"_s, u"Answered"_s, u"נענה"_s, {true, true, true, true}},
        StageCase {"agent", u"agent"_s, u"starting"_s, u"Handed to a Palivondra sub-agent"_s,
            u"הועבר לסוכן של פליבונדרה"_s, {true, true, true, true}},
        StageCase {"failed", u"failed"_s, u"searching"_s, u"No verified answer"_s, u"לא נמצאה תשובה מאומתת"_s,
            {true, true, true, false}},
        StageCase {"unknownState", u"queued"_s, u"searched"_s, u"Reading the results…"_s,
            u"קורא את התוצאות…"_s, {true, true, true, true}}),
    rowName<StageCase>);

struct ClockCase
{
    const char *name;
    QString state;
    int latencyMS;
    // Milliseconds after start; nullopt leaves finishedAt at its default.
    std::optional<int> finishedAfterMS;
    int nowAfterMS;
    QString english;
};
class LightningClock : public testing::TestWithParam<ClockCase>
{
};

TEST_P(LightningClock, RunningCountsUpAndFinishedShowsTheLatency)
{
    const ClockCase &row = GetParam();
    Call::FastAnswer answer = fast(row.state);
    answer.latencyMS = row.latencyMS;
    if (row.finishedAfterMS)
        answer.finishedAt = start.addMSecs(*row.finishedAfterMS);
    EXPECT_EQ(LightningSearchCard::seconds(answer, start.addMSecs(row.nowAfterMS)), row.english);
}

// A running answer shows now minus start and ignores a latency, so 4260 ms reads 4.3 s, and a
// clock three seconds behind the start reads 0.0 s. Once finished, a latency above 0 wins: 1234 ms
// reads 1.2 s although the end lies 5000 ms after the start. With latency 0 the span to the end
// counts, 2500 ms as 2.5 s, and with no end either the text is 0.0 s. Long times stay in seconds,
// an hour being 3600.0 s.
INSTANTIATE_TEST_SUITE_P(Moments, LightningClock,
    testing::Values(ClockCase {"runningFromZero", u"running"_s, 0, std::nullopt, 0, u"0.0 s"_s},
        ClockCase {"runningCounts", u"running"_s, 0, std::nullopt, 4260, u"4.3 s"_s},
        ClockCase {"runningIgnoresALatency", u"running"_s, 900, std::nullopt, 2000, u"2.0 s"_s},
        ClockCase {"clockBehindTheStart", u"running"_s, 0, std::nullopt, -3000, u"0.0 s"_s},
        ClockCase {"finishedWithALatency", u"done"_s, 1234, 5000, 9000, u"1.2 s"_s},
        ClockCase {"latencyZeroMeasuresTheSpan", u"done"_s, 0, 2500, 9000, u"2.5 s"_s},
        ClockCase {"failedWithoutAnEnd", u"failed"_s, 0, std::nullopt, 9000, u"0.0 s"_s},
        ClockCase {"runningNeverFinishes", u"running"_s, 0, std::nullopt, 3'600'000, u"3600.0 s"_s}),
    rowName<ClockCase>);

// Russian number formats use a decimal comma, so a text built through the locale would read 1,2.
// Both Qt's default locale and that of the C library are switched, since formatting may go through
// either.
TEST(LightningClockText, KeepsItsDotUnderARussianLocaleAndSpeaksTheLanguage)
{
    const QLocale before;
    // With a null locale setlocale only reports the current one. The result is copied, because a
    // later call may overwrite the buffer it points to.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Where this locale is not installed, setlocale returns null and changes nothing; the Qt
    // default is Russian even then.
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    Call::FastAnswer answer = fast(u"done"_s);
    answer.latencyMS = 1234;
    answer.effort = u"low"_s;
    answer.model = u"claude-sonnet-4-5"_s;
    {
        InLanguage russian(L::Language::Ru);
        // Start serves as now, so the 1.2 can only come from the latency of 1234 ms.
        EXPECT_EQ(LightningSearchCard::seconds(answer, start), u"1.2 с"_s);
        EXPECT_TRUE(VoiceFastAnswerCard::badge(answer).endsWith(u"низкое усилие · 1.2 с"_s));
    }
    {
        InLanguage hebrew(L::Language::He);
        EXPECT_EQ(LightningSearchCard::seconds(answer, start), u"1.2 שנ׳"_s);
    }
    // Puts back process-wide settings for the tests that follow. The checks above are EXPECT,
    // which carry on after a failure, so these lines are still reached; an ASSERT would return
    // before them.
    std::setlocale(LC_NUMERIC, numeric.c_str());
    QLocale::setDefault(before);
}

// --- Badges --------------------------------------------------------------------------------------

struct BadgeCase
{
    const char *name;
    L::Language language;
    QString model;
    QString effort;
    int latencyMS;
    // What VoiceFastAnswerCard::badge must give; the next field is for LightningSearchCard::badge
    // on the same answer.
    QString fast;
    QString lightning;
};
class FastBadges : public testing::TestWithParam<BadgeCase>
{
};

TEST_P(FastBadges, JoinTheirNonEmptyPartsAndLeadHebrewWithAMark)
{
    const BadgeCase &row = GetParam();
    InLanguage language(row.language);
    Call::FastAnswer answer = fast(u"done"_s);
    answer.model = row.model;
    answer.effort = row.effort;
    answer.latencyMS = row.latencyMS;
    // The Hebrew badges start with U+200F, the right-to-left mark, which is invisible. Without it
    // a text that opens with Latin letters would take its direction from them. The mark is
    // expected even when no model name follows.
    EXPECT_EQ(VoiceFastAnswerCard::badge(answer), row.fast);
    EXPECT_EQ(LightningSearchCard::badge(answer), row.lightning);
}

// The fast badge joins model, speed word, effort and time and drops empty parts: no model, high
// effort and −5 ms leave just Fast. The lightning badge ignores effort and latency and keeps its
// separator even without a model. Of the effort words only low and medium show, in lower case. A
// model name with an extra ending stays as it is, while a version such as 4-5 becomes 4.5. A
// latency of 50 ms reads 0.1 s; at 0 the time is left out, where LightningSearchCard::seconds
// would say 0.0 s.
INSTANTIATE_TEST_SUITE_P(Parts, FastBadges,
    testing::Values(BadgeCase {"lunaAlone", L::Language::En, u"gpt-6-luna"_s, {}, 0, u"GPT-6 Luna · Fast"_s,
                        u"GPT-6 Luna · not a sub-agent, no task"_s},
        BadgeCase {"everyPart", L::Language::En, u"claude-sonnet-4-5"_s, u"low"_s, 1234,
            u"Claude Sonnet 4.5 · Fast · low effort · 1.2 s"_s,
            u"Claude Sonnet 4.5 · not a sub-agent, no task"_s},
        BadgeCase {"russian", L::Language::Ru, u"claude-sonnet-4-5"_s, u"low"_s, 1234,
            u"Claude Sonnet 4.5 · Быстро · низкое усилие · 1.2 с"_s,
            u"Claude Sonnet 4.5 · не субагент, без задачи"_s},
        BadgeCase {"mediumEffort", L::Language::En, u"gpt-6-luna"_s, u"medium"_s, 0,
            u"GPT-6 Luna · Fast · medium effort"_s, u"GPT-6 Luna · not a sub-agent, no task"_s},
        BadgeCase {"highEffortSaysNothing", L::Language::En, {}, u"high"_s, -5, u"Fast"_s,
            u" · not a sub-agent, no task"_s},
        BadgeCase {"effortOfOtherCase", L::Language::En, u"gpt-6-luna"_s, u"Low"_s, 0, u"GPT-6 Luna · Fast"_s,
            u"GPT-6 Luna · not a sub-agent, no task"_s},
        BadgeCase {"claudeVersionDotted", L::Language::En, u"claude-haiku-4-5"_s, {}, 0,
            u"Claude Haiku 4.5 · Fast"_s, u"Claude Haiku 4.5 · not a sub-agent, no task"_s},
        BadgeCase {"claudePrefixAlone", L::Language::En, u"claude-"_s, {}, 0, u"claude- · Fast"_s,
            u"claude- · not a sub-agent, no task"_s},
        BadgeCase {"otherModelUnchanged", L::Language::En, u"gpt-6-luna-mini"_s, {}, 50,
            u"gpt-6-luna-mini · Fast · 0.1 s"_s, u"gpt-6-luna-mini · not a sub-agent, no task"_s},
        BadgeCase {"hebrewLeadsWithAMark", L::Language::He, u"gpt-6-luna"_s, u"medium"_s, 2500,
            u"\u200FGPT-6 Luna · מהיר · חשיבה בינונית · 2.5 שנ׳"_s,
            u"\u200FGPT-6 Luna · לא סוכן, בלי משימה"_s},
        BadgeCase {"hebrewFastAlone", L::Language::He, {}, {}, 0, u"\u200Fמהיר"_s,
            u"\u200F · לא סוכן, בלי משימה"_s}),
    rowName<BadgeCase>);

// --- Fast answer card phase ------------------------------------------------------------------------

struct PhaseCase
{
    const char *name;
    QString state;
    QString english;
    QString hebrew;
    // An enum and not a Tone, so that the test looks up the real colour when it runs, under the
    // skin current at that moment.
    enum { Amber, Accent, Pink } tone;
};
class FastPhase : public testing::TestWithParam<PhaseCase>
{
};

TEST_P(FastPhase, ReadsTheStateWordExactly)
{
    const PhaseCase &row = GetParam();
    EXPECT_EQ(VoiceFastAnswerCard::phase(row.state), row.english);
    {
        InLanguage hebrew(L::Language::He);
        EXPECT_EQ(VoiceFastAnswerCard::phase(row.state), row.hebrew);
    }
    // What is neither Amber nor Pink is taken as the accent, so a further enum value would need
    // its own branch here.
    const Tone expected = row.tone == PhaseCase::Amber ? Ink::amber()
        : row.tone == PhaseCase::Pink                  ? Ink::pink()
                                                       : Skins::current().accent;
    EXPECT_EQ(VoiceFastAnswerCard::phaseTone(row.state), expected);
}

// Only done, agent and failed have words of their own; the other states, including the empty one
// and Done with a capital, read Checking… in accent. The failed text equals that of the lightning
// card in English but differs in Hebrew, so the strings cannot be copied from one table to the
// other.
INSTANTIATE_TEST_SUITE_P(States, FastPhase,
    testing::Values(PhaseCase {"done", u"done"_s, u"Answered"_s, u"נענה"_s, PhaseCase::Amber},
        PhaseCase {"agent", u"agent"_s, u"Handed to a Palivondra sub-agent"_s, u"הועבר לסוכן של פליבונדרה"_s,
            PhaseCase::Accent},
        PhaseCase {
            "failed", u"failed"_s, u"No verified answer"_s, u"לא התקבלה תשובה מאומתת"_s, PhaseCase::Pink},
        PhaseCase {"running", u"running"_s, u"Checking…"_s, u"בודק…"_s, PhaseCase::Accent},
        PhaseCase {"queued", u"queued"_s, u"Checking…"_s, u"בודק…"_s, PhaseCase::Accent},
        PhaseCase {"otherCase", u"Done"_s, u"Checking…"_s, u"בודק…"_s, PhaseCase::Accent},
        PhaseCase {"empty", {}, u"Checking…"_s, u"בודק…"_s, PhaseCase::Accent}),
    rowName<PhaseCase>);

// --- Task terminals --------------------------------------------------------------------------------

struct TagCase
{
    const char *name;
    QString phase;
    QString tag;
    enum { Accent, Green, Pink } tone;
};
class EventTag : public testing::TestWithParam<TagCase>
{
};

TEST_P(EventTag, NamesTheKindExactlyInItsColour)
{
    const TagCase &row = GetParam();
    EXPECT_EQ(VoiceTaskEventRow::tag(row.phase), row.tag);
    {
        // The tags are the same words in every language.
        InLanguage hebrew(L::Language::He);
        EXPECT_EQ(VoiceTaskEventRow::tag(row.phase), row.tag);
    }
    const Tone expected = row.tone == TagCase::Green ? Ink::green()
        : row.tone == TagCase::Pink                  ? Ink::pink()
                                                     : Skins::current().accent;
    EXPECT_EQ(VoiceTaskEventRow::tagTone(row.phase), expected);
}

// Kinds are matched as whole lower-case words. The three failed kinds share ERROR in pink, and the
// agent's result and its merge are green, while tool_completed keeps the accent although it reads
// DONE. Unknown kinds fall back to PROGRESS, the same tag as agent_progress, so a misspelt kind
// shows up as progress and not as an error.
INSTANTIATE_TEST_SUITE_P(Kinds, EventTag,
    testing::Values(TagCase {"toolStarted", u"tool_started"_s, u"TOOL START"_s, TagCase::Accent},
        TagCase {"toolCompleted", u"tool_completed"_s, u"TOOL DONE"_s, TagCase::Accent},
        TagCase {"toolFailed", u"tool_failed"_s, u"ERROR"_s, TagCase::Pink},
        TagCase {"agentFailed", u"agent_failed"_s, u"ERROR"_s, TagCase::Pink},
        TagCase {"taskFailed", u"task_failed"_s, u"ERROR"_s, TagCase::Pink},
        TagCase {"agentResult", u"agent_result"_s, u"RESULT"_s, TagCase::Green},
        TagCase {"agentMerged", u"agent_merged"_s, u"RETURNED TO VOICE"_s, TagCase::Green},
        TagCase {"taskCreated", u"task_created"_s, u"REQUEST"_s, TagCase::Accent},
        TagCase {"agentProgress", u"agent_progress"_s, u"PROGRESS"_s, TagCase::Accent},
        TagCase {"agentCall", u"agent_call"_s, u"PROGRESS"_s, TagCase::Accent},
        TagCase {"otherCase", u"Tool_Started"_s, u"PROGRESS"_s, TagCase::Accent},
        TagCase {"upperCase", u"AGENT_RESULT"_s, u"PROGRESS"_s, TagCase::Accent},
        TagCase {"empty", {}, u"PROGRESS"_s, TagCase::Accent}),
    rowName<TagCase>);

struct StateToneCase
{
    const char *name;
    QString state;
    enum { Accent, Green, Pink } tone;
};
class TerminalState : public testing::TestWithParam<StateToneCase>
{
};

TEST_P(TerminalState, ColoursTheStateWordExactly)
{
    const StateToneCase &row = GetParam();
    const Tone expected = row.tone == StateToneCase::Green ? Ink::green()
        : row.tone == StateToneCase::Pink                  ? Ink::pink()
                                                           : Skins::current().accent;
    EXPECT_EQ(VoiceTaskTerminal::stateTone(row.state), expected);
}

// Only the exact words done and failed leave the accent, so queued, calling and running look
// alike, and so does FAILED in capitals.
INSTANTIATE_TEST_SUITE_P(States, TerminalState,
    testing::Values(StateToneCase {"failed", u"failed"_s, StateToneCase::Pink},
        StateToneCase {"done", u"done"_s, StateToneCase::Green},
        StateToneCase {"running", u"running"_s, StateToneCase::Accent},
        StateToneCase {"queued", u"queued"_s, StateToneCase::Accent},
        StateToneCase {"calling", u"calling"_s, StateToneCase::Accent},
        StateToneCase {"doneOfOtherCase", u"Done"_s, StateToneCase::Accent},
        StateToneCase {"failedOfOtherCase", u"FAILED"_s, StateToneCase::Accent}),
    rowName<StateToneCase>);

struct LinkCase
{
    const char *name;
    QString taskID;
    QString page;
};
class TaskLink : public testing::TestWithParam<LinkCase>
{
};

TEST_P(TaskLink, NamesTheTaskPage)
{
    EXPECT_EQ(VoiceTaskTerminal::taskPageId(GetParam().taskID), GetParam().page);
}

// An id that already starts with p- or w- passes unchanged; the others get p- in front, so 42
// becomes p-42. The prefix is compared with its case, which turns P-9 into p-P-9.
INSTANTIATE_TEST_SUITE_P(Ids, TaskLink,
    testing::Values(LinkCase {"number", u"42"_s, u"p-42"_s}, LinkCase {"project", u"p-42"_s, u"p-42"_s},
        LinkCase {"run", u"w-7"_s, u"w-7"_s}, LinkCase {"otherPrefix", u"x-7"_s, u"p-x-7"_s},
        LinkCase {"upperCasePrefix", u"P-9"_s, u"p-P-9"_s}),
    rowName<LinkCase>);

// --- Trace dots and transcript speakers --------------------------------------------------------------

TEST(TraceDot, IsAmberOnlyForExactlyWarn)
{
    EXPECT_EQ(VoiceTraceRow::dotTone(u"WARN"_s), Ink::amber());
    // The list deduces a single element type from its entries, so the empty kind has to be spelled
    // QString() and not {}.
    for (const QString &kind :
        {u"SERVER"_s, u"AUDIO"_s, u"TOOL"_s, u"DONE"_s, u"FAST"_s, u"warn"_s, u"Warn"_s, QString()})
        EXPECT_EQ(VoiceTraceRow::dotTone(kind), Skins::current().accent) << kind.toStdString();
}

TEST(TraceClock, ShowsSecondsOnATwentyFourHourClock)
{
    const QDateTime morning(QDate(2026, 3, 4), QTime(9, 41, 7), Qt::LocalTime);
    EXPECT_EQ(VoiceTraceRow::clock(morning), u"09:41:07"_s);
    // addSecs counts elapsed seconds, so the date must be one on which local clocks do not change
    // between the two times; otherwise the hour would not be 21.
    EXPECT_EQ(VoiceTraceRow::clock(morning.addSecs(12 * 3600)), u"21:41:07"_s);
}

struct SpeakerCase
{
    const char *name;
    QString role;
    QString english;
    QString russian;
    QString hebrew;
    QString symbol;
    // Accent and Text are read from the current skin, Green from Ink.
    enum { Accent, Green, Text } tone;
};
class Speaker : public testing::TestWithParam<SpeakerCase>
{
};

TEST_P(Speaker, FollowsTheRoleWordExactly)
{
    const SpeakerCase &row = GetParam();
    // Checked ahead of the guards, while English is current. The guards sit in blocks of their
    // own, so English is back for what follows.
    EXPECT_EQ(VoiceTranscriptRow::title(row.role), row.english);
    {
        InLanguage russian(L::Language::Ru);
        EXPECT_EQ(VoiceTranscriptRow::title(row.role), row.russian);
    }
    {
        InLanguage hebrew(L::Language::He);
        EXPECT_EQ(VoiceTranscriptRow::title(row.role), row.hebrew);
    }
    EXPECT_EQ(VoiceTranscriptRow::symbol(row.role), row.symbol);
    const Tone expected = row.tone == SpeakerCase::Accent ? Skins::current().accent
        : row.tone == SpeakerCase::Green                  ? Ink::green()
                                                          : Skins::current().text;
    EXPECT_EQ(VoiceTranscriptRow::tone(row.role), expected);
}

// user and tool are matched exactly. The other roles, from assistant and model to User and TOOL,
// share one fallback of name, waveform symbol and text colour, and that name stays in Latin
// letters in all three languages.
INSTANTIATE_TEST_SUITE_P(Roles, Speaker,
    testing::Values(
        SpeakerCase {"user", u"user"_s, u"You"_s, u"Вы"_s, u"אתה"_s, u"person.fill"_s, SpeakerCase::Accent},
        SpeakerCase {"tool", u"tool"_s, u"Task result"_s, u"Результат задачи"_s, u"תוצאת משימה"_s,
            u"checkmark"_s, SpeakerCase::Green},
        SpeakerCase {"assistant", u"assistant"_s, u"Palivondra"_s, u"Palivondra"_s, u"Palivondra"_s,
            u"waveform"_s, SpeakerCase::Text},
        SpeakerCase {"journalWord", u"model"_s, u"Palivondra"_s, u"Palivondra"_s, u"Palivondra"_s,
            u"waveform"_s, SpeakerCase::Text},
        SpeakerCase {"userOfOtherCase", u"User"_s, u"Palivondra"_s, u"Palivondra"_s, u"Palivondra"_s,
            u"waveform"_s, SpeakerCase::Text},
        SpeakerCase {"toolOfOtherCase", u"TOOL"_s, u"Palivondra"_s, u"Palivondra"_s, u"Palivondra"_s,
            u"waveform"_s, SpeakerCase::Text}),
    rowName<SpeakerCase>);

// --- Source rows ---------------------------------------------------------------------------------------

struct SourceCase
{
    const char *name;
    QString title;
    QString url;
    // Whether the row can be opened. If not, it still shows its text.
    bool link;
    QString text;
};
class SourceRow : public testing::TestWithParam<SourceCase>
{
};

TEST_P(SourceRow, LinksOnlyWhatOpenAddressTakes)
{
    const SourceCase &row = GetParam();
    const FastAnswerParts::SourceRow shown = FastAnswerParts::sourceRow({row.title, row.url});
    EXPECT_EQ(shown.link, row.link);
    EXPECT_EQ(shown.text, row.text);
    // The url is filled exactly when the row is a link, so a refused address such as the
    // javascript one comes back empty and cannot be opened by whoever reads the result.
    EXPECT_EQ(shown.url.isEmpty(), !row.link);
}

// A title wins as the text. Without one the text is the host alone, with path and query left off,
// or the whole address when it has no host, as with mailto. The https and mailto rows become
// links; a missing address, the javascript, file and custom schemes, a relative path and a host
// with a space in it do not.
INSTANTIATE_TEST_SUITE_P(Sources, SourceRow,
    testing::Values(
        SourceCase {"titled", u"Forecast"_s, u"https://weather.example.com/a"_s, true, u"Forecast"_s},
        SourceCase {
            "hostFallback", {}, u"https://weather.example.com/a?b=1"_s, true, u"weather.example.com"_s},
        SourceCase {
            "wholeUrlWithoutAHost", {}, u"mailto:desk@example.com"_s, true, u"mailto:desk@example.com"_s},
        SourceCase {"noUrlIsTheGlobe", u"Notice board"_s, {}, false, u"Notice board"_s},
        SourceCase {"javascriptIsTheGlobe", u"Click me"_s, u"javascript:alert(1)"_s, false, u"Click me"_s},
        SourceCase {"fileIsTheGlobe", u"Local"_s, u"file:///etc/passwd"_s, false, u"Local"_s},
        SourceCase {"customSchemeIsTheGlobe", u"App"_s, u"vscode://open?x=1"_s, false, u"App"_s},
        SourceCase {"notAnAddress", u"Broken"_s, u"http://exa mple.com"_s, false, u"Broken"_s},
        SourceCase {"relativeIsTheGlobe", u"Relative"_s, u"/tasks/1"_s, false, u"Relative"_s}),
    rowName<SourceCase>);

} // namespace callCardTexts
