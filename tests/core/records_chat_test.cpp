/*
 * Checks ChatMessage as it is decoded from JSON, encoded back, copied, compared and asked for its
 * computed members. Row tables drive the decoding, computed-member and task-target tests, while
 * single tests follow a message through a round trip or through writes to a copy. A local identity
 * matters throughout: it is made afresh for a decoded message, takes part in equality and is left
 * out of the encoding. Tests that expect a message to equal its decoded counterpart therefore
 * carry the localID over first.
 */
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

#include "core/chat_records.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace records_chat_test {

namespace {

// Turns an encoded object back into bytes, so a round trip passes through real JSON text and not
// just through the object in memory.
QByteArray bytesOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A reply either fails with `failure`, or decodes and passes `check`.
using MessageCase = DecodeCase<ChatMessage>;
class ChatMessageRows : public testing::TestWithParam<MessageCase>
{
};

TEST_P(ChatMessageRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// The "extra" key is unknown to the record and must be skipped, whatever it contains. The second
// attachment has nothing but its file_id, which shows that the other five fields may be missing.
const char *fullMessage = R"({"seq":42,"role":"assistant","kind":"text","text":"Done","voice_file":"v.ogg",
    "run_id":"r-1","created_at":1763200800.25,"source":"telegram","client_request_id":"c-1",
    "tg_message_id":"tg-9","attachments":[{"file_id":"f1","name":"a.ogg","mime":"audio/ogg","size":123,
    "url":"/u","download_url":"/d"},{"file_id":"f2"}],"reply_to_id":"m-1","reply_to_role":"user",
    "reply_to_text":"Why?","reply_ref":"ref","task_no":"12","route_vote":"up","extra":{"ignored":[1]}})";

// A missing or null field of the message itself is tolerated, but an attachment without a file_id
// fails the whole message. In the row with three bad fields, `kind` is reported although
// route_vote and text precede it in the JSON, because the decoder's reading order decides.
INSTANTIATE_TEST_SUITE_P(Rows, ChatMessageRows,
    testing::Values(MessageCase {"emptyObject", "{}", {},
                        [](const ChatMessage &m) {
                            EXPECT_EQ(m.seq, 0);
                            EXPECT_TRUE(m.role.isEmpty());
                            EXPECT_TRUE(m.kind.isEmpty()); // the decoder does not use the "text" default
                            EXPECT_TRUE(m.text.isEmpty());
                            EXPECT_EQ(m.createdAt, 0.0);
                            EXPECT_FALSE(m.voiceFile || m.runId || m.source || m.clientRequestId
                                || m.tgMessageId || m.attachments || m.replyToId || m.replyToRole
                                || m.replyToText || m.replyRef || m.taskNo || m.routeVote);
                            // With seq 0 and no replyRef nothing else identifies the message, so
                            // id() falls back to the local name.
                            EXPECT_EQ(m.id(), m.localID);
                        }},
        MessageCase {"everyField", fullMessage, {},
            [](const ChatMessage &m) {
                EXPECT_EQ(m.seq, 42);
                EXPECT_EQ(m.role, u"assistant"_s);
                EXPECT_EQ(m.createdAt, 1763200800.25);
                EXPECT_EQ(m.voiceFile, u"v.ogg"_s);
                EXPECT_EQ(m.tgMessageId, u"tg-9"_s);
                EXPECT_EQ(m.replyToText, u"Why?"_s);
                EXPECT_EQ(m.routeVote, u"up"_s);
                ASSERT_TRUE(m.attachments);
                ASSERT_EQ(m.attachments->size(), 2);
                EXPECT_EQ(m.attachments->at(0),
                    (ChatAttachment {u"f1"_s, u"a.ogg"_s, u"audio/ogg"_s, 123, u"/u"_s, u"/d"_s}));
                EXPECT_EQ(m.attachments->at(1), (ChatAttachment {u"f2"_s, {}, {}, {}, {}, {}}));
                EXPECT_EQ(m.id(), u"seq:42"_s);
            }},
        MessageCase {"nullsAreFallbacksOrAbsent",
            R"({"seq":null,"role":null,"kind":null,"text":null,"created_at":null,"reply_ref":null,
                "attachments":null})",
            {},
            [](const ChatMessage &m) {
                EXPECT_EQ(m.seq, 0);
                EXPECT_TRUE(m.kind.isEmpty());
                EXPECT_FALSE(m.replyRef || m.attachments);
            }},
        MessageCase {"wholeNumberTimeAndLargeSeq", R"({"seq":9007199254740993,"created_at":1763200800})", {},
            [](const ChatMessage &m) {
                // This is 2^53 + 1, which a double cannot hold: passing through one would give
                // 9007199254740992. The sequence number must therefore be read as a 64-bit
                // integer.
                EXPECT_EQ(m.seq, 9007199254740993LL);
                EXPECT_EQ(m.createdAt, 1763200800.0);
            }},
        MessageCase {"seqAsText", R"({"seq":"5"})", u"seq is not Int"_s, {}},
        MessageCase {"seqWithFraction", R"({"seq":5.5})", u"seq is not Int"_s, {}},
        MessageCase {"taskNoAsNumber", R"({"task_no":5})", u"task_no is not String"_s, {}},
        MessageCase {
            "timeAsText", R"({"created_at":"2025-11-14T10:20:00Z"})", u"created_at is not Double"_s, {}},
        MessageCase {
            "firstBadFieldInOrder", R"({"route_vote":1,"text":2,"kind":3})", u"kind is not String"_s, {}},
        MessageCase {"attachmentsNotAList", R"({"attachments":{}})",
            u"attachments is not Array<ChatAttachment>"_s, {}},
        MessageCase {"attachmentWithoutFileId", R"({"attachments":[{"file_id":"f"},{"name":"x"}]})",
            u"missing attachments.1.file_id"_s, {}},
        MessageCase {"attachmentNullFileId", R"({"attachments":[{"file_id":null}]})",
            u"attachments.0.file_id is null, expected String"_s, {}},
        MessageCase {"attachmentSizeAsText", R"({"attachments":[{"file_id":"f","size":"12"}]})",
            u"attachments.0.size is not Int"_s, {}},
        MessageCase {"attachmentNotAnObject", R"({"attachments":["f"]})",
            u"attachments.0 is not ChatAttachment"_s, {}},
        MessageCase {"notAnObject", R"(["x"])", u"the reply is not an object"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ChatMessage, RoundTripKeepsEveryFieldButTheLocalID)
{
    const ChatMessage first = decodeReply<ChatMessage>(fullMessage);
    ChatMessage again = decodeReply<ChatMessage>(bytesOf(first.encode()));
    EXPECT_NE(again, first); // read back from disk, a message is a new value
    EXPECT_NE(again.localID, first.localID);
    // With the one expected difference removed, the comparison below covers the remaining fields.
    again.localID = first.localID;
    EXPECT_EQ(again, first);
    // Since the name is never written, decoding has nothing to restore it from and has to make a
    // new one.
    EXPECT_FALSE(first.encode().contains(u"localID"_s));
}

// The optional fields of copies share one value until a copy is written to: a write through one
// copy must not show in the others.
TEST(ChatMessage, AWriteThroughOneCopyLeavesTheOthersAsTheyWere)
{
    const ChatMessage first = decodeReply<ChatMessage>(fullMessage);
    ChatMessage copy = first;
    *copy.runId += u"-2"_s;
    // Writes into an element of the list, not just to the list itself, so sharing left over at
    // either level would change the name seen through `first`.
    copy.attachments->first().name = u"b.ogg"_s;
    copy.attachments->append(ChatAttachment {u"f3"_s, {}, {}, {}, {}, {}});
    // Clearing a field is a write as well: it must empty the copy's own field and leave "telegram"
    // in the original.
    copy.source.reset();
    copy.replyRef = u""_s;
    EXPECT_EQ(first.runId, u"r-1"_s);
    EXPECT_EQ(copy.runId, u"r-1-2"_s);
    ASSERT_EQ(first.attachments->size(), 2);
    EXPECT_EQ(first.attachments->first().name, u"a.ogg"_s);
    EXPECT_EQ(copy.attachments->size(), 3);
    EXPECT_EQ(first.source, u"telegram"_s);
    EXPECT_FALSE(copy.source);
    EXPECT_EQ(first.replyRef, u"ref"_s);
    // Present but empty stays apart from absent, in equality as in the encoding.
    EXPECT_TRUE(copy.replyRef.has_value());
    EXPECT_NE(copy.replyRef, std::nullopt);
    // Absence can be written as nullopt or as a default-constructed Sparse, and an empty string
    // must differ from both.
    EXPECT_NE(copy.replyRef, Sparse<QString> {});
    // The distinction has to survive encoding too: a present empty string is written as "", while
    // the cleared source leaves no key behind.
    EXPECT_EQ(copy.encode().value(u"reply_ref"_s), QJsonValue(u""_s));
    EXPECT_FALSE(copy.encode().contains(u"source"_s));
}

TEST(ChatMessage, EncodingWritesLenientFieldsAndOnlyPresentOptionals)
{
    const QJsonObject encoded = decodeReply<ChatMessage>(R"({"seq":3,"reply_ref":""})").encode();
    EXPECT_EQ(encoded.value(u"kind"_s), QJsonValue(u""_s)); // missing on the way in, written back empty
    EXPECT_EQ(encoded.value(u"text"_s), QJsonValue(u""_s));
    EXPECT_EQ(encoded.value(u"created_at"_s), QJsonValue(0.0));
    EXPECT_EQ(encoded.value(u"reply_ref"_s), QJsonValue(u""_s));
    // QJsonObject returns its keys sorted, hence the alphabetical list. The five lenient fields
    // are there although just seq was given, and reply_ref is the sole optional because it was
    // present, if empty.
    EXPECT_EQ(QStringList(encoded.keys()),
        (QStringList {u"created_at"_s, u"kind"_s, u"reply_ref"_s, u"role"_s, u"seq"_s, u"text"_s}));

    // A message made on the device survives the transcript cache with its own kind.
    ChatMessage note;
    // Replaces the "text" that a new message starts with, so the round trip would reveal a kind
    // that was lost or reset.
    note.kind = u"error"_s;
    note.text = u"Could not send"_s;
    // The size is given as 0, not left absent, and must come back as 0 for the two messages to be
    // equal.
    note.attachments = QList<ChatAttachment> {{u"f"_s, {}, {}, 0, {}, {}}};
    ChatMessage back = decodeReply<ChatMessage>(bytesOf(note.encode()));
    back.localID = note.localID;
    EXPECT_EQ(back, note);
}

TEST(ChatMessage, LocalIDsAreFreshCanonicalUuids)
{
    const ChatMessage a = decodeReply<ChatMessage>(R"({"seq":7})");
    const ChatMessage b = decodeReply<ChatMessage>(R"({"seq":7})");
    EXPECT_NE(a, b);
    // The id comes from the sequence number, so both are "seq:7", while equality also looks at the
    // local names and keeps the two values apart.
    EXPECT_EQ(a.id(), b.id());
    // Upper-case version 4 form: the third group starts with 4 and the fourth with 8, 9, A or B.
    // The anchors rule out braces or other text around it.
    const QRegularExpression uuid(u"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_s);
    EXPECT_TRUE(uuid.match(a.localID).hasMatch()) << a.localID.toStdString();
    EXPECT_NE(ChatMessage {}.localID, ChatMessage {}.localID);
    // A random name and the same name given as text are one name; a copy keeps it.
    const LocalId given(a.localID.text());
    // Equality is tried in both directions, because one side was generated and the other built
    // from text, and the result must not depend on which stands first.
    EXPECT_EQ(given, a.localID);
    EXPECT_EQ(a.localID, given);
    const ChatMessage copy = a;
    EXPECT_EQ(copy.localID.text(), a.localID.text());
    // A local name need not be a UUID: other text is accepted and returned unchanged.
    EXPECT_NE(LocalId(u"file:f1"_s), a.localID);
    EXPECT_EQ(LocalId(u"file:f1"_s).text(), u"file:f1"_s);
    EXPECT_EQ(ChatMessage {}.kind, u"text"_s);
}

// The computed members, one row per case: identity, task number and routing-card test.
struct DerivedCase
{
    const char *name;
    qint64 seq;
    QString role;
    QString kind;
    QString text;
    std::optional<QString> replyRef;
    std::optional<QString> taskNo;
    QString id; // "<local>" for the local id
    // Set when the text is a positive decimal number that fits 64 bits: "007" gives 7 and "+3"
    // gives 3, while "0", "-3", " 5", "5a" and 9223372036854775808 give none. Role and kind count
    // too: a "5" on a user message or an error note gives none.
    std::optional<qint64> taskNumber;
    // True for a stored assistant message whose text starts with the compass sign. Spaces, tabs
    // and no-break spaces may precede the sign, but not a line break, and an unstored message with
    // seq 0 does not qualify.
    bool routeCard;
};
class ChatMessageDerived : public testing::TestWithParam<DerivedCase>
{
};

TEST_P(ChatMessageDerived, IdentityTaskNumberAndRouteCard)
{
    const DerivedCase &row = GetParam();
    ChatMessage m;
    m.seq = row.seq;
    m.role = row.role;
    m.kind = row.kind;
    m.text = row.text;
    m.replyRef = row.replyRef;
    m.taskNo = row.taskNo;
    // The local name is random, so the table holds a placeholder and the real name is taken from
    // the message. A positive seq comes first, giving "seq:42" even beside a replyRef; otherwise
    // the replyRef is used, even when empty; the local name comes last, as for seq -1 without a
    // ref.
    EXPECT_EQ(m.id(), row.id == u"<local>"_s ? m.localID.text() : row.id);
    EXPECT_EQ(m.taskNumber(), row.taskNumber);
    EXPECT_EQ(m.isRouteCard(), row.routeCard);
}

const QString a = u"assistant"_s;
const QString text = u"text"_s;
// The sign lies outside the 16-bit range, so it takes two QChar units in a QString, and comparing
// a single unit with it cannot match.
const QString compass = u"\U0001F9ED Route"_s;

INSTANTIATE_TEST_SUITE_P(Rows, ChatMessageDerived,
    testing::Values(DerivedCase {"stored", 42, a, text, {}, u"r"_s, {}, u"seq:42"_s, {}, false},
        DerivedCase {"refWhenUnstored", 0, a, text, {}, u"task:3"_s, {}, u"task:3"_s, {}, false},
        DerivedCase {"emptyRefStillWins", 0, a, text, {}, u""_s, {}, u""_s, {}, false},
        DerivedCase {"negativeSeqIsLocal", -1, a, text, {}, {}, {}, u"<local>"_s, {}, false},
        DerivedCase {"leadingZeros", 1, a, text, {}, {}, u"007"_s, u"seq:1"_s, 7, false},
        DerivedCase {"plusSign", 1, a, text, {}, {}, u"+3"_s, u"seq:1"_s, 3, false},
        DerivedCase {"negative", 1, a, text, {}, {}, u"-3"_s, u"seq:1"_s, {}, false},
        DerivedCase {"zero", 1, a, text, {}, {}, u"0"_s, u"seq:1"_s, {}, false},
        DerivedCase {"leadingBlank", 1, a, text, {}, {}, u" 5"_s, u"seq:1"_s, {}, false},
        DerivedCase {"trailingLetter", 1, a, text, {}, {}, u"5a"_s, u"seq:1"_s, {}, false},
        DerivedCase {"signOnly", 1, a, text, {}, {}, u"+"_s, u"seq:1"_s, {}, false},
        DerivedCase {"emptyTaskNo", 1, a, text, {}, {}, u""_s, u"seq:1"_s, {}, false},
        DerivedCase {"nonAsciiDigit", 1, a, text, {}, {}, u"\u0665"_s, u"seq:1"_s, {}, false},
        DerivedCase {"largest", 1, a, text, {}, {}, u"9223372036854775807"_s, u"seq:1"_s,
            9223372036854775807LL, false},
        DerivedCase {"beyond64Bits", 1, a, text, {}, {}, u"9223372036854775808"_s, u"seq:1"_s, {}, false},
        DerivedCase {"errorNote", 1, a, u"error"_s, {}, {}, u"5"_s, u"seq:1"_s, {}, false},
        DerivedCase {"userMessage", 1, u"user"_s, text, compass, {}, u"5"_s, u"seq:1"_s, {}, false},
        DerivedCase {"routeCard", 3, a, text, compass, {}, {}, u"seq:3"_s, {}, true},
        DerivedCase {
            "routeCardAfterBlankAndTab", 3, a, text, u" \t\u00A0"_s + compass, {}, {}, u"seq:3"_s, {}, true},
        DerivedCase {"compassAfterLineBreak", 3, a, text, u"\n"_s + compass, {}, {}, u"seq:3"_s, {}, false},
        DerivedCase {"unstoredCard", 0, a, text, compass, {}, {}, u"<local>"_s, {}, false},
        DerivedCase {"compassLater", 3, a, text, u"Go \U0001F9ED"_s, {}, {}, u"seq:3"_s, {}, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct TargetCase
{
    const char *name;
    qint64 number;
    QString text;
    QString shown;
    QString ref;
};
class ChatMessageTaskTarget : public testing::TestWithParam<TargetCase>
{
};

TEST_P(ChatMessageTaskTarget, StandsForTheTask)
{
    // Builds a message that stands in for a task as the target of a reply, from nothing but the
    // number and text of that task.
    const ChatMessage target = ChatMessage::taskTarget(GetParam().number, GetParam().text);
    EXPECT_EQ(target.text, GetParam().shown);
    EXPECT_EQ(target.replyRef, GetParam().ref);
    // Follows from the identity rule: seq stays 0, so the replyRef serves as the id.
    EXPECT_EQ(target.id(), GetParam().ref);
    EXPECT_EQ(target.seq, 0);
    EXPECT_EQ(target.role, u"task"_s);
    EXPECT_EQ(target.kind, u"text"_s);
    EXPECT_EQ(target.createdAt, 0.0);
    // The number lives in the ref and in the shown text; taskNo stays unset, so code that needs
    // the number cannot take it from there.
    EXPECT_FALSE(target.taskNo || target.attachments || target.runId);
}

// The first line is taken before trimming: "\nBook a table" has an empty first line and shows just
// "#12", whereas trimming first would have shown the words. In "  Book \r\nx" the cut leaves a
// carriage return, which trimming removes along with the spaces. The separator appears only when
// some text remains, and a negative number is passed through as it is.
INSTANTIATE_TEST_SUITE_P(Rows, ChatMessageTaskTarget,
    testing::Values(
        TargetCase {"firstLine", 12, u"Book a table\nfor two"_s, u"#12 \u00B7 Book a table"_s, u"task:12"_s},
        TargetCase {"trimmed", 12, u"  Book \r\nx"_s, u"#12 \u00B7 Book"_s, u"task:12"_s},
        TargetCase {"emptyText", 12, u""_s, u"#12"_s, u"task:12"_s},
        TargetCase {"startsWithLineFeed", 12, u"\nBook a table"_s, u"#12"_s, u"task:12"_s},
        TargetCase {"spacesOnly", 12, u"   "_s, u"#12"_s, u"task:12"_s},
        TargetCase {"negative", -4, u"x"_s, u"#-4 \u00B7 x"_s, u"task:-4"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace records_chat_test
