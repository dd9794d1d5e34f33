/*
 * Checks how a JSON reply becomes a typed value and how a bad reply is reported. decodeReply
 * parses the bytes and hands the root to the type's static decode, which reads its members through
 * Fields; a mismatch throws Decode::Error, which describe turns into a text with the path of the
 * bad value. Two small sample types stand in for real replies, and their encode functions close
 * the round trip.
 */
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/decode.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

struct Inner
{
    QString name;
    // Error texts call the type by this name, as in "items.1 is null, expected Inner" or
    // "Array<Inner>".
    static constexpr const char *decodeName = "Inner";
    static Inner decode(const Json &json)
    {
        Fields<Inner> f(json);
        return {f.req<QString>(u"name"_s)};
    }
    QJsonObject encode() const { return {{u"name"_s, name}}; }
    bool operator==(const Inner &) const = default;
};

// One field of every regime, in declaration order.
struct Sample
{
    QString title;
    qint64 count = 0;
    double ratio = 0;
    bool on = false;
    QList<Inner> items;
    QMap<QString, int> tally;
    // Unlike the lenient fields, a missing or null note stays distinct from an empty text.
    std::optional<QString> note;
    // The only required field of Sample, so a reply has to carry it to decode at all.
    int seq = 0;

    static constexpr const char *decodeName = "Sample";
    static Sample decode(const Json &json)
    {
        Fields<Sample> f(json);
        // Initializers in braces run from left to right, so the first bad field in this order is
        // the one reported: with both title and count wrong, title is named. The values are
        // matched to members by position, so this list has to follow the declarations.
        return {f.lax<QString>(u"title"_s), f.lax<qint64>(u"count"_s), f.lax<double>(u"ratio"_s),
            f.lax<bool>(u"on"_s), f.lax<QList<Inner>>(u"items"_s), f.lax<QMap<QString, int>>(u"tally"_s),
            f.opt<QString>(u"note"_s), f.req<int>(u"seq"_s)};
    }
    QJsonObject encode() const
    {
        QJsonObject out {{u"title"_s, title}, {u"count"_s, count}, {u"ratio"_s, ratio}, {u"on"_s, on},
            {u"items"_s, Coder<QList<Inner>>::encode(items)},
            {u"tally"_s, Coder<QMap<QString, int>>::encode(tally)}, {u"seq"_s, seq}};
        // Adds the key only when there is a value, so an absent note is left out and not written
        // as null.
        encodeOptional(out, u"note"_s, note);
        return out;
    }
    bool operator==(const Sample &) const = default;
};

// Gives the error's text, or a marker when the reply decodes, so that a reply wrongly accepted
// shows up as a plain mismatch in the row.
QString failureOf(const char *json)
{
    try {
        decodeReply<Sample>(QByteArray(json));
    } catch (const Decode::Error &error) {
        return Decode::describe(error);
    }
    return u"<decoded>"_s;
}

struct FailureCase
{
    const char *name;
    const char *json;
    QString text;
};
class DecodeFailure : public testing::TestWithParam<FailureCase>
{
};

TEST_P(DecodeFailure, NamesTheFirstBadFieldWithItsPath)
{
    EXPECT_EQ(failureOf(GetParam().json), GetParam().text);
}

// Paths join member names and list positions counted from zero, so the second item's name is
// items.1.name. A missing field is worded apart from a null one, and at the top its path is a bare
// dot and the name. 4294967296 is 2 to the power 32, too large for the 32-bit seq.
INSTANTIATE_TEST_SUITE_P(Rows, DecodeFailure,
    testing::Values(FailureCase {"laxTextAsNumber", R"({"title":5,"seq":1})", u"title is not String"_s},
        FailureCase {"missingRequiredAtTop", R"({"title":"a"})", u"missing .seq"_s},
        FailureCase {"nullRequired", R"({"seq":null})", u"seq is null, expected Int"_s},
        FailureCase {"fractionForInteger", R"({"seq":12.5})", u"seq is not Int"_s},
        FailureCase {"textForInteger", R"({"seq":"12"})", u"seq is not Int"_s},
        FailureCase {"beyondInt32", R"({"seq":4294967296})", u"seq is not Int"_s},
        FailureCase {"optionalWrongKind", R"({"note":[],"seq":1})", u"note is not String"_s},
        FailureCase {"badElementInLaxList", R"({"items":[{"name":"a"},{"name":3}],"seq":1})",
            u"items.1.name is not String"_s},
        FailureCase {"missingInElement", R"({"items":[{}],"seq":1})", u"missing items.0.name"_s},
        FailureCase {
            "nullElement", R"({"items":[{"name":"a"},null],"seq":1})", u"items.1 is null, expected Inner"_s},
        FailureCase {"elementNotObject", R"({"items":[{"name":"a"},{"name":"b"},7],"seq":1})",
            u"items.2 is not Inner"_s},
        FailureCase {"listAsObject", R"({"items":{},"seq":1})", u"items is not Array<Inner>"_s},
        FailureCase {"mapValueWrong", R"({"tally":{"a":"x"},"seq":1})", u"tally.a is not Int"_s},
        FailureCase {"firstInDeclarationOrder", R"({"title":1,"count":"x"})", u"title is not String"_s},
        FailureCase {"topLevelList", R"([1,2])", u"the reply is not an object"_s},
        FailureCase {"notJson", "<html>oops</html>", u"the reply is not JSON"_s},
        FailureCase {"truncated", R"({"title":"a","se)", u"the reply is not JSON"_s},
        // The whole reply is named as such, never by a gap or by the type it was read into.
        FailureCase {"topLevelNull", "null", u"the reply is null, expected an object"_s},
        FailureCase {"topLevelText", R"("ok")", u"the reply is not an object"_s},
        FailureCase {"emptyBody", "", u"the reply is empty"_s},
        FailureCase {"blankBody", " \n", u"the reply is empty"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A whole reply read as a list names the list it should have been, not its element type.
TEST(Decode, AWholeListReplyIsNamedAsAList)
{
    const auto failure = [](const char *json) {
        try {
            decodeReply<QList<Inner>>(QByteArray(json));
        } catch (const Decode::Error &error) {
            return Decode::describe(error);
        }
        return u"<decoded>"_s;
    };
    EXPECT_EQ(failure("{}"), u"the reply is not a list"_s);
    // For a list, null gets the same words as any other wrong kind; a reply expected to be an
    // object has a text of its own for null.
    EXPECT_EQ(failure("null"), u"the reply is not a list"_s);
    // With a list at the root the path begins with the element's position.
    EXPECT_EQ(failure("[{}]"), u"missing 0.name"_s);
}

TEST(Decode, AValueKeepsItsPathAfterItsParentsAreGone)
{
    Json leaf;
    Json member;
    {
        // The root and the values between live only inside this block. The two kept values have to
        // hold their whole path without them, or reading it below would touch destroyed objects.
        const Json top = Json::parse(R"({"a":[{"b":1},{"c":{"d":true}}]})");
        leaf = top.at(u"a"_s, "T").element(1).at(u"c"_s, "T").at(u"d"_s, "T");
        member = top.at(u"a"_s, "T").element(0).member(u"b"_s, QJsonValue(1));
    }
    EXPECT_EQ(leaf.path(), (QStringList {u"a"_s, u"1"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(member.path(), (QStringList {u"a"_s, u"0"_s, u"b"_s}));
    const Json copy = leaf;
    EXPECT_EQ(copy.path(), leaf.path());
    EXPECT_EQ(Json(QJsonValue(1), {u"x"_s}).path(), QStringList {u"x"_s});
}

TEST(Decode, LenientFieldsTakeTheirFallbackWhenMissingOrNull)
{
    const Sample missing = decodeReply<Sample>(R"({"seq":1})");
    // Null is written out for each field but the required one, which would refuse it.
    const Sample nulls = decodeReply<Sample>(
        R"({"title":null,"count":null,"ratio":null,"on":null,"items":null,"tally":null,"note":null,"seq":1})");
    const Sample explicitFallbacks
        = decodeReply<Sample>(R"({"title":"","count":0,"ratio":0,"on":false,"items":[],"tally":{},"seq":1})");
    EXPECT_EQ(missing, nulls);
    // QString treats a null and an empty text as equal, so this compares contents and not how the
    // fallback was made.
    EXPECT_EQ(missing, explicitFallbacks);
    EXPECT_TRUE(missing.title.isEmpty());
    EXPECT_FALSE(missing.note.has_value());
}

TEST(Decode, IntegersAreExactAndWholeNumbersOnly)
{
    EXPECT_EQ(decodeReply<Sample>(R"({"seq":12.0})").seq, 12);
    // This is 2 to the power 53 plus 1, which a double cannot hold: a detour through double would
    // end in 992.
    EXPECT_EQ(decodeReply<Sample>(R"({"count":9007199254740993,"seq":1})").count, 9007199254740993LL);
    // 1e20 is a whole number but lies past the 64-bit limit of about 9.22e18, so it is refused and
    // not clamped.
    EXPECT_EQ(failureOf(R"({"count":1e20,"seq":1})"), u"count is not Int"_s);
}

TEST(Decode, EncodingWritesEveryLenientFieldAndRoundTrips)
{
    // The unknown key is ignored and has no place in Sample, so it does not come back when
    // encoding.
    const Sample first = decodeReply<Sample>(R"({"items":[{"name":"x"}],"seq":3,"unknown":true})");
    const QJsonObject encoded = first.encode();
    EXPECT_TRUE(encoded.contains(u"title"_s)); // missing on the way in, written back explicitly
    EXPECT_FALSE(encoded.contains(u"note"_s));
    // Goes through real JSON bytes again, so the encoded kinds have to be ones that decode
    // accepts.
    EXPECT_EQ(decodeReply<Sample>(QJsonDocument(encoded).toJson()), first);
}

TEST(Decode, OptionalReplyAcceptsJsonNull)
{
    EXPECT_FALSE(decodeReply<std::optional<Inner>>("null").has_value());
    EXPECT_EQ(decodeReply<std::optional<Inner>>(R"({"name":"n"})")->name, u"n"_s);
    // The optional type is what lets null through; the same reply read as a plain Inner throws.
    EXPECT_THROW(decodeReply<Inner>("null"), Decode::Error);
}

} // namespace
