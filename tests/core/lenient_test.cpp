/*
 * Checks how the Lenient readers turn JSON values and raw reals into whole numbers, reals, text
 * and write-reply verdicts, and what they give when the input does not fit. Apart from one plain
 * test, the suites are driven by tables: a row struct holds the input and the expected results, a
 * fixture carries the row, and the test body feeds the input to one or more readers. An empty
 * optional in a row mostly means the reader gives nothing, but for write replies it means the
 * reply was accepted. Rows share no state, so they can run in any order.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/decode/lenient.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace lenient_test {

namespace {

// One JSON value as the parser gives it, so integers keep the kind they came with.
QJsonValue parsed(const char *json)
{
    // The brackets let a bare scalar such as 3 be parsed as part of an array document. Malformed
    // text gives an empty array, so at(0) then yields an undefined value instead of crashing.
    return QJsonDocument::fromJson(QByteArray("[") + json + ']').array().at(0);
}

struct WholeCase
{
    const char *name;
    const char *json;
    // Compared exactly with the 64-bit reading, so a detour through double would show up in rows
    // past 2^53.
    std::optional<qint64> whole;
    std::optional<double> wholeReal;
};

class LenientWhole : public testing::TestWithParam<WholeCase>
{
};

TEST_P(LenientWhole, ReadsOnlyNumbersWithoutAFraction)
{
    const QJsonValue value = parsed(GetParam().json);
    EXPECT_EQ(Lenient::whole(value), GetParam().whole);
    EXPECT_EQ(Lenient::wholeReal(value), GetParam().wholeReal);
}

// The row name becomes part of the test name, so it must be unique within its table and hold only
// characters GoogleTest accepts there. For 18014398509481985, which is 2^54 + 1, neighbouring
// doubles are 4 apart, so the real reading lands on 18014398509481984.
INSTANTIATE_TEST_SUITE_P(Rows, LenientWhole,
    testing::Values(WholeCase {"integer", "3", 3, 3.0}, WholeCase {"realWithoutFraction", "3.0", 3, 3.0},
        WholeCase {"negative", "-5", -5, -5.0}, WholeCase {"fraction", "2.5", std::nullopt, std::nullopt},
        WholeCase {"text", R"("3")", std::nullopt, std::nullopt},
        WholeCase {"flag", "true", std::nullopt, std::nullopt},
        WholeCase {"null", "null", std::nullopt, std::nullopt},
        WholeCase {"list", "[3]", std::nullopt, std::nullopt},
        // Past 2^53 an integer as sent keeps every digit; the real reading keeps the nearest real.
        WholeCase {"beyond2pow53", "18014398509481985", 18014398509481985LL, 18014398509481984.0},
        WholeCase {
            "lowest64", "-9223372036854775808", std::numeric_limits<qint64>::min(), -9223372036854775808.0},
        // Beyond 64 bits only the real reading holds it.
        WholeCase {"beyond64Bits", "1e300", std::nullopt, 1e300}),
    [](const auto &row) { return std::string(row.param.name); });

struct WholesCase
{
    const char *name;
    const char *json;
    // An empty hash and no hash are different results: {} reads as an empty table, while a refused
    // value gives nullopt.
    std::optional<QHash<QString, qint64>> wholes;
};

class LenientWholes : public testing::TestWithParam<WholesCase>
{
};

TEST_P(LenientWholes, ReadsAnObjectOfWholeNumbersOrNothing)
{
    EXPECT_EQ(Lenient::wholes(parsed(GetParam().json)), GetParam().wholes);
}

// One bad member refuses the whole object, not just that entry: {"a":1,"b":1.5} gives nothing, not
// a table with only a. A member written 2.0 still counts as the whole number 2.
INSTANTIATE_TEST_SUITE_P(Rows, LenientWholes,
    testing::Values(
        WholesCase {"figures", R"({"a":1,"b":2.0})", QHash<QString, qint64> {{u"a"_s, 1}, {u"b"_s, 2}}},
        WholesCase {"empty", "{}", QHash<QString, qint64> {}},
        WholesCase {"oneFraction", R"({"a":1,"b":1.5})", std::nullopt},
        WholesCase {"oneText", R"({"a":1,"b":"2"})", std::nullopt},
        WholesCase {"oneNull", R"({"a":null})", std::nullopt},
        // A table of figures is read as reals elsewhere: one a real cannot hold exactly spoils it.
        WholesCase {"beyondDoublePrecision", R"({"a":18014398509481985})", std::nullopt},
        WholesCase {"list", "[1,2]", std::nullopt}, WholesCase {"number", "5", std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The decodeName text is what the failure message shows when the value is not an object, as in
// "rules.0 is not Holder".
struct Holder
{
    static constexpr const char *decodeName = "Holder";
};

struct FieldCase
{
    const char *name;
    const char *json;
    std::optional<double> value;
    // Stays empty when the read succeeds; otherwise it is the full described error, path included.
    QString failure;
};

class LenientField : public testing::TestWithParam<FieldCase>
{
};

TEST_P(LenientField, FallsBackOrFailsWithThePath)
{
    // The path given here is the prefix of the expected messages: rules and 0, then the field
    // every, come out as rules.0.every.
    const Json json(parsed(GetParam().json), {u"rules"_s, u"0"_s});
    // Both results start empty and only one gets filled: a throw leaves read without a value, and
    // a successful read leaves failure empty. Comparing both catches a wrong value as well as an
    // unexpected or missing error.
    std::optional<double> read;
    QString failure;
    try {
        read = Lenient::laxWholeReal(Fields<Holder>(json), u"every"_s);
    } catch (const Decode::Error &error) {
        failure = Decode::describe(error);
    }
    EXPECT_EQ(read, GetParam().value);
    EXPECT_EQ(failure, GetParam().failure);
}

// A missing field and an explicit null both read as 0.0, while a present value of the wrong kind
// throws. 1e300 passes because the result is a real and need not fit 64 bits.
INSTANTIATE_TEST_SUITE_P(Rows, LenientField,
    testing::Values(FieldCase {"missing", "{}", 0.0, {}}, FieldCase {"null", R"({"every":null})", 0.0, {}},
        FieldCase {"whole", R"({"every":7})", 7.0, {}}, FieldCase {"realWhole", R"({"every":7.0})", 7.0, {}},
        FieldCase {"huge", R"({"every":1e300})", 1e300, {}},
        FieldCase {"fraction", R"({"every":2.5})", std::nullopt, u"rules.0.every is not Int"_s},
        FieldCase {"text", R"({"every":"7"})", std::nullopt, u"rules.0.every is not Int"_s},
        FieldCase {"notAnObject", "[]", std::nullopt, u"rules.0 is not Holder"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct MemberCase
{
    const char *name;
    const char *json; // the member "v" of an object, or nothing for a missing member
    QString text; // with the fallback "-"
    std::optional<double> number;
    // A plain integer with no "nothing" state: values that are not numbers give 0, the same as a
    // real zero would.
    qint64 wholeOrTruncated;
};

class LenientMember : public testing::TestWithParam<MemberCase>
{
};

TEST_P(LenientMember, ReadsAMemberOfItsKindOrNothing)
{
    // An empty row text makes "{}", an object without v. The temporary string lives until the end
    // of this full expression, so the pointer from c_str() stays valid while parsed reads it.
    const QJsonObject object = parsed((std::string("{") + GetParam().json + "}").c_str()).toObject();
    EXPECT_EQ(Lenient::text(object, u"v"_s, u"-"_s), GetParam().text);
    EXPECT_EQ(Lenient::number(object, u"v"_s), GetParam().number);
    EXPECT_EQ(Lenient::wholeOrTruncated(object.value(u"v"_s)), GetParam().wholeOrTruncated);
}

// The emptyText row shows that the fallback is for a missing or non-text member only: "" is kept
// as it is. Its expected QString() matches because QString treats null and empty as equal in
// comparison.
INSTANTIATE_TEST_SUITE_P(Rows, LenientMember,
    testing::Values(MemberCase {"missing", "", u"-"_s, std::nullopt, 0},
        MemberCase {"text", R"("v":"ok")", u"ok"_s, std::nullopt, 0},
        MemberCase {"emptyText", R"("v":"")", QString(), std::nullopt, 0},
        MemberCase {"null", R"("v":null)", u"-"_s, std::nullopt, 0},
        MemberCase {"flag", R"("v":true)", u"-"_s, std::nullopt, 0},
        MemberCase {"integer", R"("v":12)", u"-"_s, 12.0, 12},
        MemberCase {"fraction", R"("v":-2.75)", u"-"_s, -2.75, -2},
        // An integer as sent keeps every digit; a real past 64 bits holds at the end of the range.
        MemberCase {
            "beyond2pow53", R"("v":18014398509481985)", u"-"_s, 18014398509481984.0, 18014398509481985LL},
        MemberCase {"beyond64Bits", R"("v":1e300)", u"-"_s, 1e300, std::numeric_limits<qint64>::max()},
        MemberCase {"belowLowest", R"("v":-1e300)", u"-"_s, -1e300, std::numeric_limits<qint64>::min()}),
    [](const auto &row) { return std::string(row.param.name); });

// NaN has no nearest whole number and gives 0, while the infinities are held at the ends of the
// range. The limits need handling before any cast, since converting an out-of-range double to an
// integer is undefined in C++.
TEST(LenientTruncated, CutsTowardsZeroWithinSixtyFourBits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Lenient::truncated(2.9), 2);
    EXPECT_EQ(Lenient::truncated(-2.9), -2);
    EXPECT_EQ(Lenient::truncated(nan), 0);
    EXPECT_EQ(Lenient::truncated(infinity), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Lenient::truncated(-infinity), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Lenient::truncated(9223372036854775808.0), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Lenient::truncated(-9223372036854775808.0), std::numeric_limits<qint64>::min());
}

struct CutCase
{
    const char *name;
    double value;
    qint64 truncated; // held at the range's end
    std::optional<qint64> truncatedWithin; // none past it
};

class LenientCut : public testing::TestWithParam<CutCase>
{
};

// The two cuts must agree inside the range and part only outside it: for 1e300 truncated gives the
// highest value and truncatedWithin gives nothing.
TEST_P(LenientCut, TowardsZeroClampedOrRefusedPastSixtyFourBits)
{
    EXPECT_EQ(Lenient::truncated(GetParam().value), GetParam().truncated);
    EXPECT_EQ(Lenient::truncatedWithin(GetParam().value), GetParam().truncatedWithin);
}

// This value, 2^63 - 1, has no exact double and rounds up to 2^63 when converted, so a bound check
// against the converted value must treat equality as out of range.
constexpr qint64 highest = std::numeric_limits<qint64>::max();
constexpr qint64 lowest = std::numeric_limits<qint64>::min();
constexpr double pastTop = 9223372036854775808.0; // 2^63, the first real past the range

// The rows sit right at the edges. Doubles just below 2^63 are 1024 apart, so 9223372036854774784
// is the last one that fits; -2^63 itself fits exactly, and the next double down is 2048 lower.
// The -0.5 row tells cutting towards zero from rounding down, which would give -1.
INSTANTIATE_TEST_SUITE_P(Values, LenientCut,
    testing::Values(CutCase {"fraction", 2.9, 2, 2}, CutCase {"negativeFraction", -2.9, -2, -2},
        CutCase {"belowOne", -0.5, 0, 0},
        CutCase {"lastBelowTop", 9223372036854774784.0, 9223372036854774784LL, 9223372036854774784LL},
        CutCase {"top", pastTop, highest, std::nullopt}, CutCase {"bottom", -pastTop, lowest, lowest},
        CutCase {"pastBottom", -9223372036854777856.0, lowest, std::nullopt},
        CutCase {"huge", 1e300, highest, std::nullopt},
        CutCase {"hugeNegative", -1e300, lowest, std::nullopt},
        CutCase {"infinity", std::numeric_limits<double>::infinity(), highest, std::nullopt},
        CutCase {"negativeInfinity", -std::numeric_limits<double>::infinity(), lowest, std::nullopt},
        CutCase {"nan", std::numeric_limits<double>::quiet_NaN(), 0, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct WriteReplyCase
{
    const char *name;
    const char *json;
    // No value means accepted. An empty string is still a refusal, only one without words.
    std::optional<QString> refusal;
};

class LenientWriteReply : public testing::TestWithParam<WriteReplyCase>
{
};

// Both readers are checked on the same reply, so accepted must be true exactly when refusal gives
// nothing.
TEST_P(LenientWriteReply, OnlyABooleanTrueOkIsAccepted)
{
    const QJsonObject reply = QJsonDocument::fromJson(GetParam().json).object();
    EXPECT_EQ(Lenient::refusal(reply, u"not saved"_s), GetParam().refusal);
    EXPECT_EQ(Lenient::accepted(reply), !GetParam().refusal.has_value());
}

// Only the boolean true accepts; "true", 1, null and a missing ok all refuse. The error member is
// used when it is text, even empty text, and otherwise the fallback "not saved" stands in, as for
// {"code":3}. With ok true, an error member is ignored.
INSTANTIATE_TEST_SUITE_P(Replies, LenientWriteReply,
    testing::Values(WriteReplyCase {"ok", R"({"ok":true})", std::nullopt},
        WriteReplyCase {"okWithError", R"({"ok":true,"error":"ignored"})", std::nullopt},
        WriteReplyCase {"refusedWithWhy", R"({"ok":false,"error":"Too long"})", u"Too long"_s},
        WriteReplyCase {"refusedEmptyWhy", R"({"ok":false,"error":""})", u""_s},
        WriteReplyCase {"refusedWithoutWhy", R"({"ok":false})", u"not saved"_s},
        WriteReplyCase {"whyNotText", R"({"ok":false,"error":{"code":3}})", u"not saved"_s},
        WriteReplyCase {"empty", R"({})", u"not saved"_s},
        WriteReplyCase {"okAsText", R"({"ok":"true","error":"Odd"})", u"Odd"_s},
        WriteReplyCase {"okAsNumber", R"({"ok":1})", u"not saved"_s},
        WriteReplyCase {"okNull", R"({"ok":null})", u"not saved"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace lenient_test
