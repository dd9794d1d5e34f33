/*
 * Checks the sentences and labels RouterText builds from passes, votes, learning counters and page
 * payloads, mostly by comparing whole strings. Each test fills a plain struct, calls the function
 * under test and compares, with no window or service involved. Fields left unset are part of the
 * input, because absent, empty and zero do not always read the same. Inserted values are expected
 * inside the marks that w adds, and the English fixture fixes the language for the phrases around
 * them.
 */
#include <gtest/gtest.h>

#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/router/rux_router_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace rux_router_text_test {

namespace {

// Puts the text between a left-to-right isolate (U+2066) and its closing mark (U+2069), so a value
// keeps its own direction inside a Hebrew sentence. w(QString()) is therefore not empty but the
// two marks alone, which several expectations below rely on for a missing value.
QString w(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

class English : public testing::Test
{
protected:
    // The language is shared by the whole process, so it is set again before each test, whatever
    // an earlier one left behind.
    void SetUp() override { L::setCurrent(L::Language::En); }
};

// Lets a table row build a pass in one expression and name just the fields that matter to it. The
// callable must take its argument by reference, or its changes would be lost with the copy.
template <typename T> RuxRouterPlugin::Pass passWith(T set)
{
    RuxRouterPlugin::Pass pass;
    set(pass);
    return pass;
}

// ---- verdict

struct VerdictRow
{
    const char *name;
    RuxRouterPlugin::Pass pass;
    QString verdict;
};

class Verdict : public English, public testing::WithParamInterface<VerdictRow>
{
};

// The rules run in the order promoted, rewrite, no edit, scored too low. The rows overlap on
// purpose: the promoted one also has the rubric "rewrite", and a full rewrite with a candidate
// score of 0.9 still reads as a rewrite.
TEST_P(Verdict, TakesTheFirstRuleThatApplies)
{
    EXPECT_EQ(RouterText::verdict(GetParam().pass), GetParam().verdict);
}

// The search for "rewrite" in the rubric is case-sensitive, so "Rewrite" goes on to the score
// sentence. An empty candidate score counts as no edit, like an absent one, while a missing
// current score still gives the sentence, with an empty pair of marks in its place.
INSTANTIATE_TEST_SUITE_P(Rows, Verdict,
    testing::Values(
        VerdictRow {"promoted", passWith([](auto &p) {
                        p.promoted = true;
                        p.score = u"0.71"_s;
                        p.candidateScore = u"0.78"_s;
                        p.rubric = u"rewrite"_s;
                    }),
            u"Improvement went live: "_s + w(u"0.78"_s) + u" against "_s + w(u"0.71"_s) + u" before"_s},
        VerdictRow {"rewrite_before_no_edit", passWith([](auto &p) {
                        p.promoted = false;
                        p.rubric = u"full rewrite"_s;
                    }),
            u"The proposal was a rewrite, so it was kept out"_s},
        VerdictRow {"rewrite_with_candidate", passWith([](auto &p) {
                        p.rubric = u"full rewrite"_s;
                        p.candidateScore = u"0.9"_s;
                    }),
            u"The proposal was a rewrite, so it was kept out"_s},
        VerdictRow {"capital_rewrite_is_no_rewrite", passWith([](auto &p) {
                        p.rubric = u"Rewrite"_s;
                        p.score = u"0.7"_s;
                        p.candidateScore = u"0.6"_s;
                    }),
            u"The proposed edit scored "_s + w(u"0.6"_s) + u", not above "_s + w(u"0.7"_s)
                + u", so the instructions stayed"_s},
        VerdictRow {"empty_candidate_no_edit", passWith([](auto &p) { p.candidateScore = u""_s; }),
            u"No edit was proposed this pass"_s},
        VerdictRow {
            "absent_candidate_no_edit", RuxRouterPlugin::Pass {}, u"No edit was proposed this pass"_s},
        VerdictRow {"otherwise_without_score", passWith([](auto &p) { p.candidateScore = u"0.6"_s; }),
            u"The proposed edit scored "_s + w(u"0.6"_s) + u", not above "_s + w(QString())
                + u", so the instructions stayed"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- outcome and why

struct OutcomeRow
{
    const char *name;
    std::optional<QString> outcome;
    std::optional<bool> promoted;
    bool failed;
    QString label;
};

class Outcome : public English, public testing::WithParamInterface<OutcomeRow>
{
};

// Failure is read from the start of the outcome and outranks promotion: "system2_timeout" with
// promoted set to true is still "Pass failed".
TEST_P(Outcome, FailedByPrefixThenPromoted)
{
    const OutcomeRow &row = GetParam();
    RuxRouterPlugin::Pass pass;
    pass.outcome = row.outcome;
    pass.promoted = row.promoted;
    EXPECT_EQ(RouterText::failed(pass), row.failed);
    EXPECT_EQ(RouterText::outcome(pass), row.label);
}

// The prefix includes the underscore and is case-sensitive. "system2_" alone is a failure, whereas
// "system2" and "System2_timeout" count as kept instructions.
INSTANTIATE_TEST_SUITE_P(Rows, Outcome,
    testing::Values(OutcomeRow {"timeout_even_promoted", u"system2_timeout"_s, true, true, u"Pass failed"_s},
        OutcomeRow {"bare_prefix", u"system2_"_s, std::nullopt, true, u"Pass failed"_s},
        OutcomeRow {"no_underscore", u"system2"_s, std::nullopt, false, u"Instructions kept"_s},
        OutcomeRow {"capital_prefix", u"System2_timeout"_s, std::nullopt, false, u"Instructions kept"_s},
        OutcomeRow {"promoted", u"promoted"_s, true, false, u"Improvement went live"_s},
        OutcomeRow {"absent", std::nullopt, std::nullopt, false, u"Instructions kept"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct WhyRow
{
    const char *name;
    std::optional<QString> trigger;
    std::optional<QString> brain;
    std::optional<QString> effort;
    QString why;
};

class Why : public English, public testing::WithParamInterface<WhyRow>
{
};

// The trigger phrase is always there, and model and effort follow it when they have text. An empty
// string is skipped together with its separator, so an empty brain with effort "low" leaves a
// single dot in the line.
TEST_P(Why, TriggerThenModelThenEffort)
{
    const WhyRow &row = GetParam();
    RuxRouterPlugin::Pass pass;
    pass.trigger = row.trigger;
    pass.brain = row.brain;
    pass.effort = row.effort;
    EXPECT_EQ(RouterText::why(pass), row.why);
}

// Triggers other than the exact "votes" and "manual" fall back to the scheduled phrase here:
// "cron", "Votes" and an absent trigger all read the same.
INSTANTIATE_TEST_SUITE_P(Rows, Why,
    testing::Values(WhyRow {"votes_with_brain", u"votes"_s, u"opus"_s, std::nullopt,
                        u"After 4 votes · "_s + w(u"opus"_s)},
        WhyRow {"manual_with_both", u"manual"_s, u"opus"_s, u"high"_s,
            u"Run by hand · "_s + w(u"opus"_s) + u" · "_s + w(u"high"_s)},
        WhyRow {
            "scheduled_effort_only", u"cron"_s, u""_s, u"low"_s, u"The every-3-days pass · "_s + w(u"low"_s)},
        WhyRow {"none", std::nullopt, std::nullopt, std::nullopt, u"The every-3-days pass"_s},
        WhyRow {"capital_votes", u"Votes"_s, std::nullopt, u""_s, u"The every-3-days pass"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- tiles, review and fallback

TEST_F(English, PassTilesAndLines)
{
    RuxRouterPlugin::Pass pass;
    EXPECT_EQ(RouterText::probeScore(pass), w(u"–"_s));
    EXPECT_EQ(RouterText::casesLearned(pass), LoopText::unknown());
    EXPECT_EQ(RouterText::votes(pass), w(u"👍 0  👎 0"_s));
    EXPECT_EQ(RouterText::review(pass), std::nullopt);
    EXPECT_EQ(RouterText::fallback(pass), std::nullopt);
    // An empty list is a known result and shows "0", whereas the absent list above shows the
    // unknown text.
    pass.casesKept = QStringList {};
    pass.votesUp = 3;
    EXPECT_EQ(RouterText::casesLearned(pass), u"0"_s);
    EXPECT_EQ(RouterText::votes(pass), w(u"👍 3  👎 0"_s));
    // A review with a count of 0 and nothing else gives no line, but one that carries just the
    // text "s" does, with its missing counts written as 0.
    pass.review = RuxRouterPlugin::Review {0, std::nullopt, std::nullopt};
    EXPECT_EQ(RouterText::review(pass), std::nullopt);
    pass.review = RuxRouterPlugin::Review {std::nullopt, std::nullopt, u"s"_s};
    EXPECT_EQ(RouterText::review(pass), u"Reviewed 0 routes, 0 looked wrong"_s);
    // The blocked names are joined inside one pair of marks. No destination is set, so the
    // sentence ends in an empty pair.
    pass.fallback = QStringList {u"a"_s, u"b"_s};
    EXPECT_EQ(RouterText::fallback(pass), w(u"a, b"_s) + u" blocked, moved to "_s + w(QString()));
}

// ---- the quick pass

struct QuickRow
{
    const char *name;
    std::optional<qint64> perPass;
    std::optional<qint64> toward;
    std::optional<qint64> left;
};

class QuickPass : public English, public testing::WithParamInterface<QuickRow>
{
};

// The count is votesPerPass minus votesTowardPass, held at 1 or more: 4 and 1 give 3, while 4 and
// 4 (0) and 4 and 9 (-5) both give 1. At 1 the sentence switches to the singular "vote". The
// learning names no effort here, so "medium" is expected.
TEST_P(QuickPass, CountsDownNeverBelowOne)
{
    const QuickRow &row = GetParam();
    RuxRouterPlugin::Learning learning;
    learning.votesPerPass = row.perPass;
    learning.votesTowardPass = row.toward;
    EXPECT_EQ(RouterText::quickPassCount(learning), row.left);
    if (row.left)
        EXPECT_EQ(RouterText::quickPass(learning),
            QString::number(*row.left)
                + (*row.left == 1 ? u" more vote to a quick pass on "_s
                                  : u" more votes to a quick pass on "_s)
                + w(u"medium"_s));
    else
        EXPECT_EQ(RouterText::quickPass(learning), std::nullopt);
}

// Absent votes toward the pass count as 0, but an absent, zero or negative votesPerPass gives no
// count at all. In the last row, 4 minus the smallest qint64 would pass the upper limit, so the
// result must stop at the largest value instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(Rows, QuickPass,
    testing::Values(QuickRow {"three_left", 4, 1, 3}, QuickRow {"reached", 4, 4, 1},
        QuickRow {"beyond", 4, 9, 1}, QuickRow {"none_toward", 4, std::nullopt, 4},
        QuickRow {"zero_per_pass", 0, 1, std::nullopt}, QuickRow {"negative_per_pass", -2, 1, std::nullopt},
        QuickRow {"absent_per_pass", std::nullopt, 1, std::nullopt},
        QuickRow {"difference_overflows", 4, std::numeric_limits<qint64>::min(),
            std::numeric_limits<qint64>::max()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(English, QuickPassNamesTheServersEffortAndNeedsLearning)
{
    // Without any learning there is no count, as opposed to a count made from default fields.
    EXPECT_EQ(RouterText::quickPassCount(std::nullopt), std::nullopt);
    RuxRouterPlugin::Learning learning;
    learning.votesPerPass = 4;
    learning.votePassEffort = u"high"_s;
    L::setCurrent(L::Language::He);
    EXPECT_EQ(RouterText::quickPass(learning), u"עוד 4 הצבעות לסבב מהיר על "_s + w(u"high"_s));
    // Puts English back, because the suites that do not use the English fixture would otherwise
    // run on in Hebrew.
    L::setCurrent(L::Language::En);
}

// ---- the page title

TEST_F(English, TitleFromTheReplyEvenWhenEmpty)
{
    EXPECT_EQ(RouterText::pageTitle(nullptr), u"Message Router Learning"_s);
    RuxRouterPluginPayload payload;
    EXPECT_EQ(RouterText::pageTitle(&payload), u"Message Router Learning"_s);
    // A title that is present but has no words counts as the server's answer and gives an empty
    // string. The built-in title stands in just for a null payload or an absent title.
    payload.plugin.title = RuxRouterPlugin::Words {};
    EXPECT_EQ(RouterText::pageTitle(&payload), QString());
    // The words are given as Hebrew, then English; with English current, the second is shown.
    payload.plugin.title = RuxRouterPlugin::Words {u"נתב"_s, u"Router"_s};
    EXPECT_EQ(RouterText::pageTitle(&payload), u"Router"_s);
}

// ---- task chains in machine texts

struct ChainRow
{
    const char *name;
    QString text;
    QString shown;
};

class TaskChains : public testing::TestWithParam<ChainRow>
{
};

// A chain is two or more "#number" items joined by slashes with nothing between. Isolating it as a
// whole keeps its items in order within right-to-left text, and a lone "#12" stays as it was.
TEST_P(TaskChains, IsolatesChainsOnly)
{
    EXPECT_EQ(RouterText::isolateTaskChains(GetParam().text), GetParam().shown);
}

// When a chain breaks off, the valid part is still isolated: "#1/#2/#x" becomes the marked "#1/#2"
// followed by a plain "/#x". Two chains in one sentence each get their own marks.
INSTANTIATE_TEST_SUITE_P(Rows, TaskChains,
    testing::Values(ChainRow {"pair", u"see #12/#15 now"_s, u"see "_s + w(u"#12/#15"_s) + u" now"_s},
        ChainRow {"single", u"see #12 now"_s, u"see #12 now"_s},
        ChainRow {"three", u"#1/#2/#3"_s, w(u"#1/#2/#3"_s)},
        ChainRow {"broken_tail", u"#1/#2/#x"_s, w(u"#1/#2"_s) + u"/#x"_s},
        ChainRow {"slash_without_hash", u"#12/15"_s, u"#12/15"_s},
        ChainRow {"hash_alone", u"# / #"_s, u"# / #"_s},
        ChainRow {"two_chains_in_hebrew", u"משימות #1/#2 ו-#3/#4"_s,
            u"משימות "_s + w(u"#1/#2"_s) + u" ו-"_s + w(u"#3/#4"_s)},
        ChainRow {"empty", QString(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TaskChainsLarge, AMegabyteOfChainsKeepsEveryCharacter)
{
    QString note;
    // Each round adds one separate pair, such as "#0/#1 x "; the " x " stops neighbouring pairs
    // from joining into one long chain.
    for (int i = 0; i < 50000; ++i)
        note += u"#"_s + QString::number(i) + u"/#"_s + QString::number(i + 1) + u" x "_s;
    const QString shown = RouterText::isolateTaskChains(note);
    // Each of the 50000 chains gains two marks, so the text must grow by exactly 100000
    // characters. Any other size means lost text or a wrong number of isolates.
    EXPECT_EQ(shown.size(), note.size() + 2 * 50000);
    EXPECT_EQ(shown.count(QChar(0x2066)), 50000);
}

// ---- rated parts and the facts line

template <typename T> RuxRouterPlugin::Vote voteWith(T set)
{
    // Works like passWith: the callable changes a default vote in place, and the fields it leaves
    // alone stay unset.
    RuxRouterPlugin::Vote vote;
    set(vote);
    return vote;
}

struct PartsRow
{
    const char *name;
    RuxRouterPlugin::Vote vote;
    std::optional<QString> parts;
};

class RatedParts : public English, public testing::WithParamInterface<PartsRow>
{
};

TEST_P(RatedParts, InTheFixedOrder)
{
    EXPECT_EQ(RouterText::ratedParts(GetParam().vote), GetParam().parts);
}

// The aspects come out as task, split, level, lane, not in the key order of the map, which would
// put lane first. Just "up" earns a thumbs up, so "meh" shows as down, and the unknown "colour" is
// dropped. Seven parts read as "6+", "was" appears for 1 part run but not for 0, and a zero in
// parts or continueTask says nothing.
INSTANTIATE_TEST_SUITE_P(Rows, RatedParts,
    testing::Values(PartsRow {"nothing", RuxRouterPlugin::Vote {}, std::nullopt},
        PartsRow {
            "empty_aspects", voteWith([](auto &v) { v.aspects = QMap<QString, QString> {}; }), std::nullopt},
        PartsRow {"order_task_split_level_lane", voteWith([](auto &v) {
                      v.aspects = QMap<QString, QString> {{u"lane"_s, u"up"_s}, {u"level"_s, u"down"_s},
                          {u"split"_s, u"meh"_s}, {u"task"_s, u"down"_s}, {u"colour"_s, u"up"_s}};
                  }),
            u"👎 task · 👎 split · 👎 level · 👍 lane"_s},
        PartsRow {"seven_parts", voteWith([](auto &v) { v.parts = 7; }), u"should be 6+ tasks"_s},
        PartsRow {"five_parts_ran_one", voteWith([](auto &v) {
                      v.parts = 5;
                      v.partsRan = 1;
                  }),
            u"should be 5 tasks (was 1)"_s},
        PartsRow {"ran_zero", voteWith([](auto &v) {
                      v.parts = 3;
                      v.partsRan = 0;
                  }),
            u"should be 3 tasks"_s},
        PartsRow {"zero_parts", voteWith([](auto &v) { v.parts = 0; }), std::nullopt},
        PartsRow {"note_and_continue", voteWith([](auto &v) {
                      v.partsNote = u"two"_s;
                      v.continueTask = 12;
                  }),
            u"✂️ two · should have continued #12"_s},
        PartsRow {"continue_zero", voteWith([](auto &v) { v.continueTask = 0; }), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(English, FactsLineAndMessage)
{
    RuxRouterPlugin::Vote vote;
    EXPECT_EQ(RouterText::facts(vote), u"Waiting for the pass"_s);
    // With neither message nor task, the label falls back to number 0, though the facts line
    // leaves the missing task out.
    EXPECT_EQ(RouterText::voteMessage(vote), u"#0"_s);
    // An empty message is treated like an absent one, so the task number takes its place.
    vote.message = u""_s;
    vote.task = 42;
    EXPECT_EQ(RouterText::voteMessage(vote), u"#42"_s);
    vote.task = 7;
    // Learned replaces the waiting text at the end of the line. The other facts come before it in
    // a fixed order: task, effort, want, level.
    vote.learned = true;
    vote.effort = u"high"_s;
    vote.want = u"split"_s;
    vote.level = u"max"_s;
    EXPECT_EQ(RouterText::facts(vote),
        u"#7 · "_s + w(u"high"_s) + u" · Should have split into tasks · should be "_s + w(u"max"_s)
            + u" · Learned"_s);
    // A want with no known phrase vanishes along with its separator; the raw code is not shown.
    vote.want = u"sideways"_s;
    EXPECT_EQ(RouterText::facts(vote),
        u"#7 · "_s + w(u"high"_s) + u" · should be "_s + w(u"max"_s) + u" · Learned"_s);
}

} // namespace

} // namespace rux_router_text_test
