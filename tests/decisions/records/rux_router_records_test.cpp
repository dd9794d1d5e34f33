/*
 * Checks how a router plugin reply is decoded and how a Hebrew and English text pair is shown.
 * Each decoding row changes one value of a shared baseline reply; checkReplyRow then compares the
 * failure text or, when none is expected, hands the decoded payload to the row's check. Those
 * checks reach into the payload through small accessors that need the nested records to be
 * present. The tests of the pair set the shared current language before asking for the text, and
 * their fixture puts English back afterwards.
 */
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "decisions/records/rux_router_records.h"
#include "decisions/records/reply_rows.h"
#include "support/decode_rows.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace rux_router_records_test {

namespace {

// A small reply that touches every record of it; each row changes one value.
const char *const baseline = R"({
  "plugin": {
    "name": "rux-router",
    "title": {"he": "נתב", "en": "Router"},
    "summary": {"en": "Picks the route"},
    "features": [{"he": "א", "en": "a"}],
    "process": [{"title": {"en": "Gather"}, "detail": {"he": "", "en": "Votes gather"}}],
    "learning": {
      "every_days": 3, "next_pass": "2026-12-20T09:00:00Z", "votes_per_pass": 4,
      "vote_pass_effort": "medium", "votes_toward_pass": 2,
      "votes": {"up": 5, "down": 2, "waiting": 1},
      "passes": [
        {"at": "2026-12-18T09:00:00Z", "outcome": "system2_timeout", "score": "0.81",
         "candidate_score": "0.84", "rubric": "rewrite", "promoted": false, "cases_kept": ["a", "b"],
         "cases_dropped": 1, "notes": "#12/#15", "review": {"routes": 10, "wrong": 2, "summary": "s"},
         "votes_up": 3, "votes_down": 1, "trigger": "votes", "effort": "high",
         "error": {"title": "Timed out", "category": "timeout"}, "brain": "opus", "fallback": ["sonnet"]}
      ],
      "recent_votes": [
        {"seq": 41, "vote": "down", "want": "split", "lane": "task", "task": 12, "message": "m",
         "learned": true, "effort": "low", "level": "high", "note": "n", "case": "c",
         "aspects": {"lane": "up", "split": "down"}, "parts": 3, "parts_ran": 1, "parts_note": "p",
         "continue_task": 15}
      ]
    }
  }
})";

using Row = ReplyRow<RuxRouterPluginPayload>;
class RouterReply : public testing::TestWithParam<Row>
{
};

TEST_P(RouterReply, DecodesWholeOrFailsAtTheFirstBadField)
{
    // The baseline is parsed afresh for each row, so no row sees another's change. For a row
    // without a failure, failureOf must give an empty text before decodeReply runs for the check.
    checkReplyRow(baseline, GetParam());
}

// Dereferences learning without testing it, so it suits only rows that leave that record in place.
// plugin_empty, whose reply has no learning key, compares the whole plugin instead.
const RuxRouterPlugin::Learning &learning(const RuxRouterPluginPayload &p)
{
    return *p.plugin.learning;
}
// The baseline holds a single pass, so 0 is the only valid index. The result refers into p and is
// valid no longer than p.
const RuxRouterPlugin::Pass &firstPass(const RuxRouterPluginPayload &p)
{
    return learning(p).passes->at(0);
}
const RuxRouterPlugin::Vote &firstVote(const RuxRouterPluginPayload &p)
{
    return learning(p).recentVotes->at(0);
}

// In score_as_number the path splits into plugin, learning, passes, 0 and score; "0" indexes the
// list, the text "0.81" becomes the number 0.81, and decoding must name that path as not String
// rather than convert it. The effect of null depends on the place: the required plugin and seq, or
// a record in a list, fail with the expected type, a text in a list fails as not String, and the
// optional error becomes absent. A wrong type fails even in an optional field.
INSTANTIATE_TEST_SUITE_P(Rows, RouterReply,
    testing::Values(Row {"baseline", "", {}, {},
                        [](const RuxRouterPluginPayload &p) {
                            EXPECT_EQ(p.plugin.name, u"rux-router"_s);
                            EXPECT_EQ(p.plugin.title->he, u"נתב"_s);
                            // The baseline summary has no he key, which must decode to no value
                            // rather than to empty text.
                            EXPECT_EQ(p.plugin.summary->he, std::nullopt);
                            // Here he is present but empty and must stay a value; an absent one
                            // would not equal the empty string.
                            EXPECT_EQ(p.plugin.process->at(0).detail->he, u""_s);
                            EXPECT_EQ(learning(p).votes->waiting, 1);
                            EXPECT_EQ(firstPass(p).score, u"0.81"_s);
                            EXPECT_EQ(firstPass(p).casesKept, (QStringList {u"a"_s, u"b"_s}));
                            EXPECT_EQ(firstPass(p).review->wrong, 2);
                            EXPECT_EQ(firstPass(p).error->title, u"Timed out"_s);
                            EXPECT_EQ(firstPass(p).fallback, QStringList {u"sonnet"_s});
                            EXPECT_EQ(firstVote(p).seq, 41);
                            // Filled from the JSON key "case", a reserved word in C++ that cannot
                            // be a member name.
                            EXPECT_EQ(firstVote(p).routeCase, u"c"_s);
                            EXPECT_EQ(firstVote(p).aspects->value(u"split"_s), u"down"_s);
                            EXPECT_EQ(firstVote(p).continueTask, 15);
                        }},
        Row {"plugin_empty", "plugin", QJsonObject {}, {},
            [](const RuxRouterPluginPayload &p) { EXPECT_EQ(p.plugin, RuxRouterPlugin {}); }},
        Row {"plugin_missing", "plugin", removedKey, u"missing .plugin"_s, {}},
        Row {"plugin_null", "plugin", QJsonValue::Null, u"plugin is null, expected RuxRouterPlugin"_s, {}},
        Row {"plugin_list", "plugin", QJsonArray {}, u"plugin is not RuxRouterPlugin"_s, {}},
        Row {"vote_without_seq", "plugin.learning.recent_votes.0.seq", removedKey,
            u"missing plugin.learning.recent_votes.0.seq"_s, {}},
        Row {"vote_seq_null", "plugin.learning.recent_votes.0.seq", QJsonValue::Null,
            u"plugin.learning.recent_votes.0.seq is null, expected Int"_s, {}},
        Row {"vote_seq_fraction", "plugin.learning.recent_votes.0.seq", 4.5,
            u"plugin.learning.recent_votes.0.seq is not Int"_s, {}},
        Row {"score_as_number", "plugin.learning.passes.0.score", 0.81,
            u"plugin.learning.passes.0.score is not String"_s, {}},
        Row {"candidate_score_as_number", "plugin.learning.passes.0.candidate_score", 1,
            u"plugin.learning.passes.0.candidate_score is not String"_s, {}},
        Row {"cases_kept_as_number", "plugin.learning.passes.0.cases_kept", 2,
            u"plugin.learning.passes.0.cases_kept is not Array<String>"_s, {}},
        Row {"cases_dropped_as_list", "plugin.learning.passes.0.cases_dropped", QJsonArray {},
            u"plugin.learning.passes.0.cases_dropped is not Int"_s, {}},
        Row {"promoted_as_text", "plugin.learning.passes.0.promoted", u"true"_s,
            u"plugin.learning.passes.0.promoted is not Bool"_s, {}},
        Row {"null_pass", "plugin.learning.passes.0", QJsonValue::Null,
            u"plugin.learning.passes.0 is null, expected RuxRouterPlugin.Pass"_s, {}},
        Row {"null_feature", "plugin.features.0", QJsonValue::Null,
            u"plugin.features.0 is null, expected RuxRouterPlugin.Words"_s, {}},
        Row {"null_case", "plugin.learning.passes.0.cases_kept.1", QJsonValue::Null,
            u"plugin.learning.passes.0.cases_kept.1 is not String"_s, {}},
        Row {"aspect_not_text", "plugin.learning.recent_votes.0.aspects.lane", true,
            u"plugin.learning.recent_votes.0.aspects.lane is not String"_s, {}},
        Row {"aspects_empty", "plugin.learning.recent_votes.0.aspects", QJsonObject {}, {},
            [](const RuxRouterPluginPayload &p) {
                // An empty object gives a present but empty map; an absent value would not equal
                // it.
                EXPECT_EQ(firstVote(p).aspects, (QMap<QString, QString> {}));
            }},
        Row {"error_null", "plugin.learning.passes.0.error", QJsonValue::Null, {},
            [](const RuxRouterPluginPayload &p) { EXPECT_EQ(firstPass(p).error, std::nullopt); }},
        Row {"error_wrong_shape", "plugin.learning.passes.0.error", u"boom"_s,
            u"plugin.learning.passes.0.error is not AppErrorPayload"_s, {}},
        Row {"error_title_number", "plugin.learning.passes.0.error.title", 3,
            u"plugin.learning.passes.0.error.title is not String"_s, {}},
        Row {"review_empty", "plugin.learning.passes.0.review", QJsonObject {}, {},
            [](const RuxRouterPluginPayload &p) {
                // An empty object still makes a review with default fields, so it stays distinct
                // from a missing review.
                EXPECT_EQ(firstPass(p).review, RuxRouterPlugin::Review {});
            }},
        Row {"ru_key_ignored", "plugin.title.ru", u"Маршрутизатор"_s, {},
            [](const RuxRouterPluginPayload &p) {
                EXPECT_EQ(p.plugin.title, (RuxRouterPlugin::Words {u"נתב"_s, u"Router"_s}));
            }},
        Row {"unknown_key_ignored", "plugin.learning.passes.0.colour", u"red"_s, {},
            [](const RuxRouterPluginPayload &p) { EXPECT_EQ(firstPass(p).brain, u"opus"_s); }},
        Row {"passes_without_at_share_identity", "plugin.learning.passes.0.at", removedKey, {},
            [](const RuxRouterPluginPayload &p) {
                // The other fields of this pass are still filled, yet the identity is empty: none
                // of them replaces the removed "at".
                EXPECT_EQ(firstPass(p).identity(), QString());
                // A pass with no fields gives the same identity, so identity() cannot tell two
                // passes without "at" apart.
                EXPECT_EQ(RuxRouterPlugin::Pass {}.identity(), firstPass(p).identity());
            }}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers text that is not JSON, JSON whose top level is a list, and an object without the required
// plugin. Only the presence of a failure text is checked, not its wording.
TEST(RouterReplyBody, ANonObjectBodyFailsWhole)
{
    EXPECT_FALSE(failureOf<RuxRouterPluginPayload>("<html><body>502</body></html>").isEmpty());
    EXPECT_FALSE(failureOf<RuxRouterPluginPayload>("[]").isEmpty());
    EXPECT_FALSE(failureOf<RuxRouterPluginPayload>("{}").isEmpty());
}

// ---- the text of a pair for the reader's language

struct WordsRow
{
    const char *name;
    // No value means an absent text and allows the fallback to the other language; an empty text
    // is a value and is shown as it is.
    std::optional<QString> he;
    std::optional<QString> en;
    L::Language language;
    QString shown;
};

class WordsShown : public testing::TestWithParam<WordsRow>
{
protected:
    // The current language outlives a single test. TearDown also runs after a failed expectation,
    // so the next test starts in English either way.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(WordsShown, PicksByLanguage)
{
    const WordsRow &row = GetParam();
    // shown() takes no language and reads the current one, so this must come first.
    L::setCurrent(row.language);
    EXPECT_EQ((RuxRouterPlugin::Words {row.he, row.en}.shown()), row.shown);
}

// Hebrew and English each take their own text and fall back to the other. Russian looks the
// English text up in a table, so "Tasks" becomes "Задачи", while "Nothing like this" has no entry
// and is shown unchanged. Without English, Russian falls back to Hebrew; with neither text the
// result is empty.
INSTANTIATE_TEST_SUITE_P(Rows, WordsShown,
    testing::Values(WordsRow {"both_in_hebrew", u"משימות"_s, u"Tasks"_s, L::Language::He, u"משימות"_s},
        WordsRow {"both_in_english", u"משימות"_s, u"Tasks"_s, L::Language::En, u"Tasks"_s},
        WordsRow {"both_in_russian_from_table", u"משימות"_s, u"Tasks"_s, L::Language::Ru, u"Задачи"_s},
        WordsRow {
            "russian_without_entry", u"א"_s, u"Nothing like this"_s, L::Language::Ru, u"Nothing like this"_s},
        WordsRow {"empty_hebrew_wins", u""_s, u"Tasks"_s, L::Language::He, u""_s},
        WordsRow {"only_english_in_hebrew", std::nullopt, u"Tasks"_s, L::Language::He, u"Tasks"_s},
        WordsRow {"only_hebrew_in_english", u"משימות"_s, std::nullopt, L::Language::En, u"משימות"_s},
        WordsRow {"only_hebrew_in_russian", u"משימות"_s, std::nullopt, L::Language::Ru, u"משימות"_s},
        WordsRow {"neither_in_hebrew", std::nullopt, std::nullopt, L::Language::He, u""_s},
        WordsRow {"neither_in_russian", std::nullopt, std::nullopt, L::Language::Ru, u""_s}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace rux_router_records_test
