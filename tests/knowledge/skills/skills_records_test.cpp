/*
 * Checks how the JSON reply behind the skills overview becomes a SkillsOverview, and what is
 * derived from it: row identities, the node lookup, and the label and tone of a maturity key. A
 * large table pairs JSON texts with either the expected error or a check of the decoded value.
 * Smaller tests decode a reply directly, and the last one fetches a full overview through the API
 * in a signed-in fixture. Across the table, missing or null sections fall back to defaults, while
 * a value of the wrong type fails the whole reply.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "knowledge/skills/skills_records.h"
#include "net/api.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace skills_records_test {

namespace {

// ---- the overview reply

using OverviewCase = DecodeCase<SkillsOverview>;
class SkillsOverviewRows : public testing::TestWithParam<OverviewCase>
{
};

// A row holds a name, the JSON text, the expected error and a check. Rows that must decode have an
// empty error and a check; rows that must fail have the error text and no check.
TEST_P(SkillsOverviewRows, DecodeWholeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Equality with a default object would also hold if the defaults themselves were wrong, so a few
// of them are pinned to zero or empty as well.
void isEmptyOverview(const SkillsOverview &overview)
{
    EXPECT_EQ(overview, SkillsOverview {});
    EXPECT_EQ(overview.totals.skills, 0);
    EXPECT_TRUE(overview.benchmark.ts.isEmpty());
    EXPECT_EQ(overview.benchmark.baseline.queries, 0);
}

// Errors give the dotted path of the bad field, with list positions counted from zero:
// "pending_rows.1.id" is the id of the second row, and the valid first row and totals do not save
// the reply. Numbers are judged by value, so 12.0 is accepted as an integer while 12.5 and the
// text "12" are not. Unknown keys are skipped at any depth, but null as a list element is an
// error, unlike null for a whole section.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsOverviewRows,
    testing::Values(OverviewCase {"emptyObjectIsTheEmptyOverview", "{}", {}, isEmptyOverview},
        OverviewCase {"twelveNullsAreTheEmptyOverview",
            R"({"totals":null,"status":null,"graph":null,"patterns":null,"top_used":null,"recent":null,
                "growth":null,"keywords":null,"benchmark":null,"wiki_log":null,"impact":null,
                "pending_rows":null})",
            {}, isEmptyOverview},
        OverviewCase {"oneCounterTheRestZero", R"({"totals":{"skills":12}})", {},
            [](const SkillsOverview &o) {
                // Compares the whole struct, so the counters absent from the JSON are checked to
                // have kept their defaults.
                SkillsOverview::Totals expected;
                expected.skills = 12;
                EXPECT_EQ(o.totals, expected);
            }},
        OverviewCase {"wholeRealCountsAsInteger", R"({"totals":{"skills":12.0}})", {},
            [](const SkillsOverview &o) { EXPECT_EQ(o.totals.skills, 12); }},
        OverviewCase {"fractionFails", R"({"totals":{"skills":12.5}})", u"totals.skills is not Int"_s, {}},
        OverviewCase {"textCounterFails", R"({"totals":{"skills":"12"}})", u"totals.skills is not Int"_s, {}},
        OverviewCase {"integerReadsAsReal", R"({"benchmark":{"baseline":{"recall_at_3":1}}})", {},
            [](const SkillsOverview &o) {
                // JSON 1 has no decimal point, yet has to be accepted for a field that holds a
                // real number. The full comparison also shows that the other arms stayed at their
                // defaults.
                SkillsOverview::Benchmark expected;
                expected.baseline.recallAt3 = 1.0;
                EXPECT_EQ(o.benchmark, expected);
                EXPECT_TRUE(o.benchmark.ts.isEmpty());
            }},
        OverviewCase {"graphWithoutNodes", R"({"graph":{}})", {},
            [](const SkillsOverview &o) { EXPECT_TRUE(o.graph.nodes.isEmpty()); }},
        OverviewCase {"graphWithNullNodes", R"({"graph":{"nodes":null,"edges":[{"source":"a"}]}})", {},
            [](const SkillsOverview &o) { EXPECT_TRUE(o.graph.nodes.isEmpty()); }},
        OverviewCase {
            "nodeWithoutId", R"({"graph":{"nodes":[{"label":"x"}]}})", u"missing graph.nodes.0.id"_s, {}},
        OverviewCase {"nodeWithNumericId", R"({"graph":{"nodes":[{"id":7}]}})",
            u"graph.nodes.0.id is not String"_s, {}},
        OverviewCase {"maturityWithoutCount", R"({"status":[{"key":"established"}]})", {},
            [](const SkillsOverview &o) {
                // A missing count becomes 0, whereas a missing key is an error, as the next case
                // shows.
                const SkillsOverview::Maturity row {u"established"_s, 0};
                EXPECT_EQ(o.status, QList<SkillsOverview::Maturity> {row});
            }},
        OverviewCase {"maturityWithoutKey", R"({"status":[{"count":3}]})", u"missing status.0.key"_s, {}},
        OverviewCase {"numericMonth", R"({"growth":[{"month":202501,"minted":4}]})",
            u"growth.0.month is not String"_s, {}},
        OverviewCase {"numericScore", R"({"impact":[{"skill":"x","score":0.8}]})",
            u"impact.0.score is not String"_s, {}},
        OverviewCase {"scoreAsText", R"({"impact":[{"skill":"x","score":"0.8"}]})", {},
            [](const SkillsOverview &o) {
                ASSERT_EQ(o.impact.size(), 1);
                EXPECT_EQ(o.impact[0].score, u"0.8"_s);
                // The identity joins at and skill with a slash. With at missing, just "/x"
                // remains.
                EXPECT_EQ(o.impact[0].id(), u"/x"_s);
            }},
        OverviewCase {"pendingWithoutId",
            R"({"totals":{"skills":3},"pending_rows":[{"id":"a"},{"title":"b"}]})",
            u"missing pending_rows.1.id"_s, {}},
        OverviewCase {"rowPatternNull", R"({"top_used":[{"id":"a","pattern":null}]})", {},
            [](const SkillsOverview &o) {
                // Stops the case before an index into an empty list. The pattern was null in the
                // JSON and reads as empty text; an object in its place fails.
                ASSERT_EQ(o.topUsed.size(), 1);
                EXPECT_TRUE(o.topUsed[0].pattern.isEmpty());
            }},
        OverviewCase {"rowPatternObject", R"({"top_used":[{"id":"a","pattern":{}}]})",
            u"top_used.0.pattern is not String"_s, {}},
        OverviewCase {
            "patternNull", R"({"patterns":[null]})", u"patterns.0 is null, expected SkillPattern"_s, {}},
        OverviewCase {"patternEmptyObject", R"({"patterns":[{}]})", {},
            [](const SkillsOverview &o) { EXPECT_EQ(o.patterns, QList<SkillPattern> {SkillPattern {}}); }},
        OverviewCase {"rowWithoutId", R"({"recent":[{"title":"t"}]})", u"missing recent.0.id"_s, {}},
        OverviewCase {"memberNotText", R"({"patterns":[{"members":["a",3]}]})",
            u"patterns.0.members.1 is not String"_s, {}},
        OverviewCase {"notAnObject", R"([1,2])", u"the reply is not an object"_s, {}},
        OverviewCase {"unknownKeysIgnored", R"({"extra":{"deep":[1]},"totals":{"skills":2,"more":"x"}})", {},
            [](const SkillsOverview &o) { EXPECT_EQ(o.totals.skills, 2); }},
        OverviewCase {"everySection",
            R"({"totals":{"skills":2,"maintainer_entries":1,"pending":1},
                "status":[{"key":"candidate","count":2}],
                "graph":{"nodes":[{"id":"s1","kind":"skill","label":"Draft","status":"demoted","size":2,"reuse":4}]},
                "patterns":[{"id":"p","title":"P","status":"established","signals":5,"may_mint":true,
                    "members":["s1"],"member_count":1,"member_reuse":4,"first_seen":"2025-01-02"}],
                "top_used":[{"id":"s1","title":"Draft","reuse":4,"demoted":true,"injectable":false}],
                "growth":[{"month":"2025-01","minted":2}],"keywords":[{"word":"mail","count":3}],
                "benchmark":{"ts":"yesterday","wiki":{"queries":40,"mean_context_chars":1830.9},
                    "delta_wiki_vs_baseline":{"dead_slot_points":-0.04,"shelf_entries_removed":3}},
                "wiki_log":[{"at":"t1","pages_written":2}],
                "impact":[{"at":"t1","skill":"s1","outcome":"accepted","score":"0.9","note":"n"}],
                "pending_rows":[{"id":"c","days":3,"first_seen":"2025-01-05"}]})",
            {},
            [](const SkillsOverview &o) {
                EXPECT_EQ(o.totals.maintainerEntries, 1);
                EXPECT_EQ(o.status[0].count, 2);
                // Listed in the order id, kind, label, status, size, reuse. Size 2 and reuse 4
                // differ, so mixing up the two counters would be noticed.
                const SkillsOverview::Node node {u"s1"_s, u"skill"_s, u"Draft"_s, u"demoted"_s, 2, 4};
                EXPECT_EQ(o.graph.nodes, QList<SkillsOverview::Node> {node});
                // The JSON key is "signals"; the field has another name, so a reader that matched
                // names alone would leave it at zero.
                EXPECT_EQ(o.patterns[0].signalCount, 5);
                EXPECT_TRUE(o.patterns[0].mayMint);
                EXPECT_EQ(o.patterns[0].members, QStringList {u"s1"_s});
                EXPECT_EQ(o.patterns[0].firstSeen, u"2025-01-02"_s);
                EXPECT_TRUE(o.topUsed[0].demoted);
                EXPECT_FALSE(o.topUsed[0].injectable);
                // A growth row is identified by its month.
                EXPECT_EQ(o.growth[0].id(), u"2025-01"_s);
                EXPECT_EQ(o.keywords[0].count, 3);
                EXPECT_DOUBLE_EQ(o.benchmark.wiki.meanContextChars, 1830.9);
                // A difference may be negative, so the sign has to survive decoding.
                EXPECT_DOUBLE_EQ(o.benchmark.deltaWikiVsBaseline.deadSlotPoints, -0.04);
                EXPECT_EQ(o.benchmark.deltaWikiVsBaseline.shelfEntriesRemoved, 3);
                EXPECT_EQ(o.wikiLog[0].pagesWritten, 2);
                EXPECT_EQ(o.impact[0].id(), u"t1/s1"_s);
                EXPECT_EQ(o.pendingRows[0].firstSeen, u"2025-01-05"_s);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- identities and the graph lookup

TEST(SkillsOverviewIdentity, ProposalsAndBuildsShareIdentitiesButStayApart)
{
    // The first two proposals differ just in their note, the two builds just in their pattern
    // count, and the third proposal is an empty object.
    const auto o = decodeReply<SkillsOverview>(R"({"impact":[{"at":"t1","skill":"s1","note":"a"},
        {"at":"t1","skill":"s1","note":"b"},{}],"wiki_log":[{"at":"t","patterns":1},{"at":"t","patterns":2}]})");
    ASSERT_EQ(o.impact.size(), 3);
    // Equal identities on unequal rows: an identity is not unique within a list, so code that used
    // it as a key would lose one of the two.
    EXPECT_EQ(o.impact[0].id(), o.impact[1].id());
    EXPECT_NE(o.impact[0], o.impact[1]);
    // Unequal values may share a hash in general; this pair must not, which shows that the note
    // takes part in the hash.
    EXPECT_NE(qHash(o.impact[0]), qHash(o.impact[1]));
    // With both parts empty, the separator is all that is left of the identity.
    EXPECT_EQ(o.impact[2].id(), u"/"_s);
    ASSERT_EQ(o.wikiLog.size(), 2);
    EXPECT_EQ(o.wikiLog[0].id(), o.wikiLog[1].id());
    EXPECT_NE(o.wikiLog[0], o.wikiLog[1]);
}

// Three nodes with two distinct ids give a lookup of two entries, while the node list itself keeps
// all three. A plain QHash::insert() replaces an existing entry and would leave "second" under
// "a", so the lookup must not overwrite.
TEST(SkillsOverviewIdentity, LookupKeepsTheFirstOfTwoNodesWithOneId)
{
    const auto o = decodeReply<SkillsOverview>(
        R"({"graph":{"nodes":[{"id":"a","label":"first"},{"id":"b"},{"id":"a","label":"second"}]}})");
    EXPECT_EQ(o.graph.nodes.size(), 3);
    const QHash<QString, SkillsOverview::Node> byId = o.graph.lookup();
    EXPECT_EQ(byId.size(), 2);
    EXPECT_EQ(byId.value(u"a"_s).label, u"first"_s);
}

// ---- maturity

struct MaturityCase
{
    const char *name;
    QString key;
    L::Language language;
    QString label;
    // Names a tone instead of storing one. Case values are created when the tests are registered;
    // the real Tone is looked up in the test body, from the skin current at that moment.
    enum { Green, Amber, Accent2 } tone;
};
// Some cases switch the process-wide language, so it is set back to English after each one.
class Maturity : public testing::TestWithParam<MaturityCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// Keys are matched exactly, including case: "Established" with a capital, "emerging" and an empty
// key all end up as unproven with the second accent. The label follows the language, while the
// tone depends on the key alone.
TEST_P(Maturity, LabelAndToneByExactKey)
{
    const MaturityCase &row = GetParam();
    L::setCurrent(row.language);
    EXPECT_EQ(maturityLabel(row.key), row.label);
    // Anything that is neither Green nor Amber falls through to accent2, so a new enum value would
    // need its own branch here.
    const Tone expected = row.tone == MaturityCase::Green ? Ink::green()
        : row.tone == MaturityCase::Amber                 ? Ink::amber()
                                                          : Skins::current().accent2;
    EXPECT_EQ(maturityTone(row.key), expected);
}

INSTANTIATE_TEST_SUITE_P(Values, Maturity,
    testing::Values(MaturityCase {"established", u"established"_s, L::Language::En, u"Established"_s,
                        MaturityCase::Green},
        MaturityCase {"candidate", u"candidate"_s, L::Language::En, u"Candidate"_s, MaturityCase::Amber},
        MaturityCase {
            "capitalIsUnproven", u"Established"_s, L::Language::En, u"Unproven"_s, MaturityCase::Accent2},
        MaturityCase {"unproven", u"unproven"_s, L::Language::En, u"Unproven"_s, MaturityCase::Accent2},
        MaturityCase {"emptyKey", {}, L::Language::En, u"Unproven"_s, MaturityCase::Accent2},
        MaturityCase {
            "hebrewEstablished", u"established"_s, L::Language::He, u"מבוסס"_s, MaturityCase::Green},
        MaturityCase {"hebrewOther", u"emerging"_s, L::Language::He, u"לא מוכח"_s, MaturityCase::Accent2},
        MaturityCase {
            "russianCandidate", u"candidate"_s, L::Language::Ru, u"Кандидат"_s, MaturityCase::Amber},
        MaturityCase {
            "russianOther", u"emerging"_s, L::Language::Ru, u"Не доказан"_s, MaturityCase::Accent2}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the stand-in's overview, as the dashboard will fetch it

class SkillsOverviewFetch : public SignedInTest
{
};

// Checks the fetched overview as a whole: exact totals, all three maturity labels, and references
// between its sections. The numbers 60 and 10 belong to the demo data and have to change together
// with it.
TEST_F(SkillsOverviewFetch, DemoOverviewDecodesWithEverySection)
{
    const auto page = run(API::page<SkillsOverview>(u"webapi/skills/overview"_s));
    // Refers into page, which therefore has to stay alive until the end of the test.
    const SkillsOverview &o = *page.value;
    EXPECT_EQ(o.totals.skills, 60);
    EXPECT_EQ(o.patterns.size(), 10);
    // A set, because several keys may share the label for unproven; what counts is that each of
    // the three labels occurs.
    QSet<QString> labels;
    for (const SkillsOverview::Maturity &row : o.status)
        labels.insert(maturityLabel(row.key));
    EXPECT_EQ(labels, (QSet<QString> {u"Established"_s, u"Candidate"_s, u"Unproven"_s}));
    // A missing arm decodes without an error and leaves queries at 0, so a positive number shows
    // that each of the four was really filled.
    for (const SkillsOverview::Arm &arm :
        {o.benchmark.baseline, o.benchmark.gated, o.benchmark.mintGated, o.benchmark.wiki})
        EXPECT_GT(arm.queries, 0);
    // Each pattern member has to be the id of a node in the graph, so that a member can be
    // resolved to its label through the lookup.
    const QHash<QString, SkillsOverview::Node> byId = o.graph.lookup();
    for (const SkillPattern &pattern : o.patterns)
        for (const QString &member : pattern.members)
            EXPECT_TRUE(byId.contains(member)) << member.toStdString();
    // Missing lists would decode as empty without an error, so their presence has to be checked
    // explicitly.
    EXPECT_FALSE(o.topUsed.isEmpty());
    EXPECT_FALSE(o.pendingRows.isEmpty());
}

} // namespace

} // namespace skills_records_test
