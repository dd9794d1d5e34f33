/*
 * Table-driven checks of how the server's JSON becomes a KnowledgeMap or a KnowledgeEnvelope, and
 * of the texts a KnowledgeSource gives. Each decode row pairs a reply with either a check on the
 * decoded value or the exact text of the expected error, and one shared helper runs both kinds.
 * The error texts carry the path to the bad value, such as nodes.1.id, so changing a field's name
 * or type in the records changes them too. The source rows switch the global interface language,
 * which their fixture puts back after each one.
 */
#include <gtest/gtest.h>

#include "core/lang.h"
#include "knowledge/graph/knowledge_records.h"
#include "support/decode_rows.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// ---- the graph as the server sends it

using MapCase = DecodeCase<KnowledgeMap>;
// The fixture holds nothing; it exists so that the rows below have a suite name of their own. The
// same holds for the envelope fixture further down.
class KnowledgeMapRows : public testing::TestWithParam<MapCase>
{
};

TEST_P(KnowledgeMapRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// A row is a name, the reply, the expected error and a check. An empty error means the reply must
// decode; rows that expect an error leave the check empty. Edge ends have two spellings, source or
// from and target or to: the first wins when both are given, and a null first one gives way to the
// second. When neither is there, the error names the second, so {"source":"a"} gives "missing
// edges.0.to".
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeMapRows,
    testing::Values(MapCase {"emptyIsTheStartingMap", "{}", {},
                        [](const KnowledgeMap &map) { EXPECT_EQ(map, KnowledgeMap {}); }},
        MapCase {"nullsTakeTheirFallbacks",
            R"({"nodes":null,"edges":null,"total_nodes":null,"total_edges":null,"graph_available":null,
                "truncated":null})",
            {}, [](const KnowledgeMap &map) { EXPECT_EQ(map, KnowledgeMap {}); }},
        MapCase {"fullReply",
            R"({"nodes":[{"id":"ada","label":"Ada","kind":"person","status":"established",
                "created":"2025-03-01","description":"A friend","degree":3,"size":2.0}],
                "edges":[{"source":"ada","target":"acme","created":"2025-03-02","label":"works at"}],
                "total_nodes":900,"total_edges":1800,"graph_available":false,"truncated":true})",
            {},
            [](const KnowledgeMap &map) {
                // The fields are filled by position: id, label, kind, status, created,
                // description, degree, size. Adding or reordering fields in the record shifts
                // these values. The reply writes size as 2.0, which still decodes to the whole
                // number 2, unlike the 1.5 of a later row.
                const KnowledgeNode ada {
                    u"ada"_s, u"Ada"_s, u"person"_s, u"established"_s, u"2025-03-01"_s, u"A friend"_s, 3, 2};
                // By position again: source, target, created, label. The target "acme" has no node
                // in this reply, and the edge is expected all the same.
                const KnowledgeEdge edge {u"ada"_s, u"acme"_s, u"2025-03-02"_s, u"works at"_s};
                EXPECT_EQ(map.nodes, QList<KnowledgeNode> {ada});
                EXPECT_EQ(map.edges, QList<KnowledgeEdge> {edge});
                EXPECT_EQ(map.totalNodes, 900);
                EXPECT_EQ(map.totalEdges, 1800);
                EXPECT_EQ(map.graphAvailable, false);
                EXPECT_TRUE(map.truncated);
            }},
        MapCase {"nodeWithOnlyItsId", R"({"nodes":[{"id":"x","label":null,"degree":null}]})", {},
            [](const KnowledgeMap &map) {
                // A default node with its id set stands for all the fallbacks at once: the null
                // label, the null degree and the absent fields must leave the defaults untouched.
                KnowledgeNode bare;
                bare.id = u"x"_s;
                EXPECT_EQ(map.nodes, QList<KnowledgeNode> {bare});
            }},
        MapCase {"edgeWrittenFromTo", R"({"edges":[{"from":"a","to":"b"}]})", {},
            [](const KnowledgeMap &map) {
                const KnowledgeEdge edge {u"a"_s, u"b"_s, {}, {}};
                EXPECT_EQ(map.edges, QList<KnowledgeEdge> {edge});
            }},
        MapCase {"nullSourceFallsBackToFrom",
            R"({"edges":[{"source":null,"from":"a","to":"b","target":null}]})", {},
            [](const KnowledgeMap &map) {
                const KnowledgeEdge edge {u"a"_s, u"b"_s, {}, {}};
                EXPECT_EQ(map.edges, QList<KnowledgeEdge> {edge});
            }},
        MapCase {"sourceWinsOverFrom", R"({"edges":[{"source":"s","from":"f","target":"t","to":"o"}]})", {},
            [](const KnowledgeMap &map) {
                // The reply gives four different letters, so a mix-up of the spellings would show:
                // s and t must come through, f and o must not.
                const KnowledgeEdge edge {u"s"_s, u"t"_s, {}, {}};
                EXPECT_EQ(map.edges, QList<KnowledgeEdge> {edge});
            }},
        MapCase {"edgesToUnknownNodesAreKept",
            R"({"nodes":[{"id":"a"}],"edges":[{"source":"a","target":"ghost"}]})", {},
            [](const KnowledgeMap &map) { EXPECT_EQ(map.edges.size(), 1); }},
        MapCase {"edgeWithoutATarget", R"({"edges":[{"source":"a"}]})", u"missing edges.0.to"_s, {}},
        MapCase {
            "edgeWithoutASource", R"({"edges":[{"target":"b","to":"b"}]})", u"missing edges.0.from"_s, {}},
        MapCase {"edgeEndOfTheWrongType", R"({"edges":[{"source":7,"target":"b"}]})",
            u"edges.0.source is not String"_s, {}},
        MapCase {"edgeLabelOfTheWrongType", R"({"edges":[{"source":"a","target":"b","label":1}]})",
            u"edges.0.label is not String"_s, {}},
        MapCase {"nodeWithoutId", R"({"nodes":[{"id":"a"},{"label":"no id"}]})", u"missing nodes.1.id"_s, {}},
        MapCase {"nodeIdNull", R"({"nodes":[{"id":null}]})", u"nodes.0.id is null, expected String"_s, {}},
        MapCase {
            "degreeAsText", R"({"nodes":[{"id":"a","degree":"3"}]})", u"nodes.0.degree is not Int"_s, {}},
        // A fraction is no count: the reply fails rather than rounding it.
        MapCase {
            "sizeWithAFraction", R"({"nodes":[{"id":"a","size":1.5}]})", u"nodes.0.size is not Int"_s, {}},
        MapCase {
            "graphAvailableAsText", R"({"graph_available":"yes"})", u"graph_available is not Bool"_s, {}},
        MapCase {"nodesNotAList", R"({"nodes":{"id":"a"}})", u"nodes is not Array<KnowledgeNode>"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the skills overview, read for its graph only

using EnvelopeCase = DecodeCase<KnowledgeEnvelope>;
class KnowledgeEnvelopeRows : public testing::TestWithParam<EnvelopeCase>
{
};

TEST_P(KnowledgeEnvelopeRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Members besides the graph are ignored, whatever their shape, but the graph itself is required:
// both its absence and a null fail. At the top level the path before the dot is empty, hence
// "missing .graph".
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeEnvelopeRows,
    testing::Values(
        EnvelopeCase {"graphAmongOtherMembers",
            R"({"skills":[{"id":"s1"}],"counts":{"a":1},"graph":{"nodes":[{"id":"s1","kind":"skill"}]}})", {},
            [](const KnowledgeEnvelope &envelope) {
                // An ASSERT, since the next line reads element 0 and must not run on an empty
                // list.
                ASSERT_EQ(envelope.graph.nodes.size(), 1);
                EXPECT_EQ(envelope.graph.nodes.at(0).kind, u"skill"_s);
            }},
        EnvelopeCase {"withoutGraph", R"({"skills":[]})", u"missing .graph"_s, {}},
        EnvelopeCase {"graphNull", R"({"graph":null})", u"graph is null, expected KnowledgeMap"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- which graph

struct SourceCase
{
    const char *name;
    KnowledgeSource source;
    L::Language language;
    QString raw;
    QString title;
    // Only the start of the note is compared, so the rest of its wording may change without
    // touching the rows.
    QString notePrefix;
};
class KnowledgeSourceTexts : public testing::TestWithParam<SourceCase>
{
protected:
    // The language is shared by the whole process. Without this, the row after a Hebrew or Russian
    // one, or another suite's test, would read its texts in that language.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(KnowledgeSourceTexts, NameTheGraphInTheInterfaceLanguage)
{
    const SourceCase &row = GetParam();
    // Set before any text is read, because title() and note() are expected to follow the current
    // language. raw() is not: the Hebrew row still expects "memory".
    L::setCurrent(row.language);
    EXPECT_EQ(row.source.raw(), row.raw);
    EXPECT_EQ(row.source.title(), row.title);
    EXPECT_TRUE(row.source.note().startsWith(row.notePrefix)) << row.source.note().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeSourceTexts,
    testing::Values(SourceCase {"memoryEnglish", KnowledgeSource::Memory, L::Language::En, u"memory"_s,
                        u"Memory graph"_s, u"Growth follows the first recorded connection."_s},
        SourceCase {"skillsEnglish", KnowledgeSource::Skills, L::Language::En, u"skills"_s, u"Skills graph"_s,
            u"Skills by creation date"_s},
        SourceCase {"memoryHebrew", KnowledgeSource::Memory, L::Language::He, u"memory"_s, u"גרף הזיכרון"_s,
            u"צמיחה לפי הקשר"_s},
        SourceCase {"skillsRussian", KnowledgeSource::Skills, L::Language::Ru, u"skills"_s, u"Граф навыков"_s,
            u"Навыки по дате создания"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
