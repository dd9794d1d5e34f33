/*
 * Checks how the client asks for and reads message search, with no server involved. JSON replies
 * are decoded into hits, a hit's task number is parsed, hits are compared and hashed, and a query
 * with its scope becomes a request path. All but the comparison test are tables: a row holds input
 * and expected result, one TEST_P body runs it, and the lambda closing each instantiation names
 * the test after the row. Row names must therefore be unique within their table and hold only
 * letters, digits and underscores, as GoogleTest requires.
 */
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

#include "chat/search/search_hits.h"
#include "core/chat_scope.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace search_hits_test_file {

namespace {

// ---- decoding

using ReplyCase = DecodeCase<SearchReply>;
// A row gives its name, the JSON, the expected error and a check of the decoded reply. Rows that
// decode leave the error empty, and rows that fail leave the check empty.
class SearchReplyRows : public testing::TestWithParam<ReplyCase>
{
};

// A single bad field fails the whole reply, even when other hits are fine: in taskNoAsNumber the
// first hit is valid, yet the result is an error about hits.1, counted from zero.
TEST_P(SearchReplyRows, DecodeOrFailTheWholeSearch)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, SearchReplyRows,
    testing::Values(ReplyCase {"onlySeq", R"({"hits":[{"seq":7}]})", {},
                        [](const SearchReply &reply) {
                            // ASSERT leaves the lambda before hits[0] could be read from an empty
                            // list. Fatal assertions need a function returning void, so a check
                            // must not return a value.
                            ASSERT_EQ(reply.hits.size(), 1);
                            EXPECT_EQ(reply.hits[0], (SearchHit {7, {}, {}, 0, std::nullopt}));
                            EXPECT_EQ(reply.hits[0].task(), std::nullopt);
                        }},
        ReplyCase {"everyFieldInOrder",
            R"({"hits":[{"seq":9,"role":"user","text":"Invoice for May","created_at":1763200800.5,
                "task_no":"12","extra":[1]},{"seq":3,"role":"assistant","text":"Invoice sent"}]})",
            {},
            [](const SearchReply &reply) {
                ASSERT_EQ(reply.hits.size(), 2);
                // The unknown key "extra" is ignored. The time ends in .5, which a double holds
                // exactly, so comparing with == is reliable here.
                EXPECT_EQ(
                    reply.hits[0], (SearchHit {9, u"user"_s, u"Invoice for May"_s, 1763200800.5, u"12"_s}));
                EXPECT_EQ(reply.hits[1].seq, 3); // the server's order, not sorted
            }},
        ReplyCase {"nullsTakeTheFallbacks",
            R"({"hits":[{"seq":null,"role":null,"text":null,"created_at":null,"task_no":null}]})", {},
            [](const SearchReply &reply) {
                ASSERT_EQ(reply.hits.size(), 1);
                // Null inside a hit counts as an absent key, while null for the hits array or for
                // a whole hit is an error in the rows below.
                EXPECT_EQ(reply.hits[0], SearchHit {});
            }},
        ReplyCase {"noHits", R"({"hits":[]})", {},
            [](const SearchReply &reply) { EXPECT_TRUE(reply.hits.isEmpty()); }},
        ReplyCase {"emptyObject", "{}", u"missing .hits"_s, {}},
        ReplyCase {"hitsNull", R"({"hits":null})", u"hits is null, expected Array<SearchHit>"_s, {}},
        ReplyCase {"taskNoAsNumber", R"({"hits":[{"seq":1,"task_no":"1"},{"seq":2,"task_no":42}]})",
            u"hits.1.task_no is not String"_s, {}},
        ReplyCase {"seqAsText", R"({"hits":[{"seq":"5"}]})", u"hits.0.seq is not Int"_s, {}},
        ReplyCase {
            "timeAsText", R"({"hits":[{"created_at":"today"}]})", u"hits.0.created_at is not Double"_s, {}},
        ReplyCase {"nullHit", R"({"hits":[null]})", u"hits.0 is null, expected SearchHit"_s, {}},
        ReplyCase {"notAnObject", R"([])", u"the reply is not an object"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the task a hit belongs to

struct TaskCase
{
    const char *name;
    const char *taskNo; // the JSON value, or nullptr to leave the key out
    // Holds nullopt when the text does not count as a task number; decoding itself still succeeds.
    std::optional<qint64> task;
};
class SearchHitTask : public testing::TestWithParam<TaskCase>
{
};

TEST_P(SearchHitTask, OnlyAPositiveDecimalIsATask)
{
    const TaskCase &row = GetParam();
    // taskNo is pasted in as raw JSON, so a text row brings its own quotes: "42" with quotes gives
    // "task_no":"42", and the bare word null gives a JSON null.
    const QByteArray json = row.taskNo ? QByteArray(R"({"hits":[{"seq":1,"task_no":)") + row.taskNo + "}]}"
                                       : QByteArray(R"({"hits":[{"seq":1}]})");
    const SearchReply reply = decodeReply<SearchReply>(json);
    ASSERT_EQ(reply.hits.size(), 1);
    EXPECT_EQ(reply.hits[0].task(), row.task);
}

// A leading plus is accepted, but blanks, trailing letters and digits outside ASCII are not. The
// largest row is 2^63 - 1, the top of qint64; a longer number yields no task instead of a wrapped
// value.
INSTANTIATE_TEST_SUITE_P(Rows, SearchHitTask,
    testing::Values(TaskCase {"plain", R"("42")", 42}, TaskCase {"plusSign", R"("+42")", 42},
        TaskCase {"zero", R"("0")", std::nullopt}, TaskCase {"negative", R"("-3")", std::nullopt},
        TaskCase {"trailingLetter", R"("12a")", std::nullopt}, TaskCase {"empty", R"("")", std::nullopt},
        TaskCase {"signAlone", R"("+")", std::nullopt}, TaskCase {"blankAround", R"(" 42")", std::nullopt},
        TaskCase {"null", "null", std::nullopt}, TaskCase {"absent", nullptr, std::nullopt},
        TaskCase {"largest", R"("9223372036854775807")", 9223372036854775807LL},
        TaskCase {"pastSixtyFourBits", R"("999999999999999999999")", std::nullopt},
        TaskCase {"arabicIndicDigits", R"("٤٢")", std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// A list keyed by hits must tell apart hits that differ in any one field.
TEST(SearchHit, EqualityAndHashCoverEveryField)
{
    const SearchHit base {5, u"user"_s, u"Invoice"_s, 100.5, u"7"_s};
    QList<SearchHit> variants;
    // Each pass changes one field of a fresh copy. A new field in SearchHit needs its own case, a
    // higher bound here and a larger set size at the end.
    for (int field = 0; field < 5; ++field) {
        SearchHit other = base;
        switch (field) {
        case 0:
            other.seq = 6;
            break;
        case 1:
            other.role = u"assistant"_s;
            break;
        case 2:
            // Differs only in the case of its first letter: equality is exact, even though
            // searching ignores case.
            other.text = u"invoice"_s;
            break;
        case 3:
            // Shares its whole seconds with 100.5, so a comparison or hash that dropped the
            // fraction would be caught.
            other.createdAt = 100.25;
            break;
        case 4:
            other.taskNo = std::nullopt;
            break;
        }
        EXPECT_NE(other, base) << "field " << field;
        // Unequal values may share a hash in general; for these fixed values a difference shows
        // that the changed field feeds the hash.
        EXPECT_NE(qHash(other), qHash(base)) << "field " << field;
        variants.append(other);
    }
    const SearchHit emptyTask {5, u"user"_s, u"Invoice"_s, 100.5, u""_s};
    EXPECT_NE(emptyTask, variants[4]); // an empty task_no is not an absent one
    EXPECT_NE(qHash(emptyTask), qHash(variants[4]));

    // Five variants and the base make six; the second, equal copy of the base must be dropped.
    QSet<SearchHit> set(variants.cbegin(), variants.cend());
    set.insert(base);
    set.insert(SearchHit(base));
    EXPECT_EQ(set.size(), 6);
}

// ---- the request

struct PathCase
{
    const char *name;
    // The text as typed, before trimming and percent-encoding.
    QString query;
    // A default scope adds no project parameters to the path.
    ChatScope scope;
    QString path;
};
class SearchPath : public testing::TestWithParam<PathCase>
{
};

TEST_P(SearchPath, SendsThePhraseWhole)
{
    EXPECT_EQ(SearchHits::path(GetParam().query, GetParam().scope), GetParam().path);
}

// Characters that would end or split the q value are escaped, and a typed plus becomes %2B because
// many servers read a bare plus as a blank. Other text is escaped as its UTF-8 bytes. In
// projectWithDelimiters the typed & turns into %26, so the typed project_id=9 stays part of the
// phrase and the scope's 12 is the only project sent.
INSTANTIATE_TEST_SUITE_P(Rows, SearchPath,
    testing::Values(PathCase {"plain", u"invoice"_s, {}, u"webapi/messages/search?q=invoice"_s},
        PathCase {"queryDelimiters", u"a&b=c?d#e+f g"_s, {},
            u"webapi/messages/search?q=a%26b%3Dc%3Fd%23e%2Bf%20g"_s},
        PathCase {"trimmed", u" \t invoice \n"_s, {}, u"webapi/messages/search?q=invoice"_s},
        PathCase {"innerBlanksKept", u"due  date"_s, {}, u"webapi/messages/search?q=due%20%20date"_s},
        PathCase {"allowedInAQuery", u"a/b:c;d@e!f$g'h(i)j*k,l-m.n_o~p"_s, {},
            u"webapi/messages/search?q=a/b:c;d@e!f$g'h(i)j*k,l-m.n_o~p"_s},
        PathCase {"percentAndQuotes", u"100% \"ok\" <b>"_s, {},
            u"webapi/messages/search?q=100%25%20%22ok%22%20%3Cb%3E"_s},
        PathCase {"hebrew", u"שלום"_s, {}, u"webapi/messages/search?q=%D7%A9%D7%9C%D7%95%D7%9D"_s},
        PathCase {"emoji", u"👍"_s, {}, u"webapi/messages/search?q=%F0%9F%91%8D"_s},
        PathCase {"loneSurrogate", u"ab"_s + QChar(0xD800), {}, u"webapi/messages/search?q="_s},
        PathCase {"project", u"due date"_s, ChatScope {12},
            u"webapi/messages/search?q=due%20date&conversation_id=project:12&project_id=12"_s},
        PathCase {"projectWithDelimiters", u"a&project_id=9"_s, ChatScope {12},
            u"webapi/messages/search?q=a%26project_id%3D9&conversation_id=project:12&project_id=12"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace search_hits_test_file
