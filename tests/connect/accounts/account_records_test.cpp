/*
 * Decodes JSON replies into the Claude and Codex pool records and checks either the decoded values
 * or the text of the failure. The two decode tables feed checkDecodeRow: a row gives a name, a
 * reply, the failure text it expects and a check of the decoded record, and fills just one of the
 * last two. Further tests cover a reply of plain null and the equality of slots. The tables depend
 * on that equality too, since several of their checks compare a whole slot with an expected one.
 */
#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "connect/accounts/account_records.h"
#include "support/decode_rows.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// ---- the Claude pool

using ClaudeCase = DecodeCase<ClaudePool>;
// Carries no state; it gives the Claude table a suite name of its own, apart from the Codex rows.
class ClaudePoolRows : public testing::TestWithParam<ClaudeCase>
{
};

TEST_P(ClaudePoolRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Shared by the row for an empty object and the row for an object of nulls, which holds the two to
// the same result. The text comparisons accept a null or an empty QString, as Qt treats the two as
// equal.
void expectEmptyPool(const ClaudePool &p)
{
    EXPECT_FALSE(p.visible || p.admin);
    EXPECT_EQ(p.scope, QString());
    EXPECT_EQ(p.mode, QString());
    EXPECT_TRUE(p.slots.isEmpty());
    EXPECT_TRUE(p.seats.isEmpty());
    EXPECT_EQ(p.maxSlots, 0);
}

// A failure text is the path to the bad value, with list positions counted from zero, then the
// type it should have had: the fractional time in the second slot gives slots.1.walled_until. The
// number rows mark the edges of the integer fields. 4294967296 is 2^32 and does not fit a 32-bit
// slot number, while 4102444800, above the signed 32-bit limit of 2147483647, must fit a time.
// Text that looks like a number or a flag is refused, so "3" is no slot number and "true" is no
// flag.
INSTANTIATE_TEST_SUITE_P(Rows, ClaudePoolRows,
    testing::Values(ClaudeCase {"empty", "{}", {}, expectEmptyPool},
        ClaudeCase {"nullIsMissing",
            R"({"visible":null,"admin":null,"scope":null,"mode":null,"slots":null,"max_slots":null,"seats":null})",
            {}, expectEmptyPool},
        ClaudeCase {"everyField",
            R"({"visible":true,"admin":true,"scope":"owner","mode":"byo","max_slots":3,"later":{"x":1},
                "slots":[{"routing":"morrow_only","slot":2,"system":false,"connected":true,"email":"a@b.c",
                          "plan":"max","label":"Desk","status":"walled","walled_until":1767225600,
                          "expires_at":1798761600,"last_error":"rate limited","removable":true,
                          "runs_system":true,"team_share":0.25,"added_later":"ignored",
                          "weekly_usage":{"status":"available","remaining_percent":42.5,
                                          "resets_at":"2026-03-01T09:30:00Z","extra":1}}],
                "seats":[{"scope":"u_7","username":"dana","mode":"shared","avatar":"x"}]})",
            {},
            [](const ClaudePool &p) {
                EXPECT_TRUE(p.visible && p.admin);
                EXPECT_EQ(p.scope, u"owner"_s);
                EXPECT_EQ(p.mode, u"byo"_s);
                EXPECT_EQ(p.maxSlots, 3);
                // Asserted and not merely expected, because at(0) below needs an element to be
                // there. A failed ASSERT returns from this lambda alone.
                ASSERT_EQ(p.slots.size(), 1);
                // Filled by position, so the values follow the order in which ClaudeSlot declares
                // its fields, and a field inserted in the middle shifts all after it. The two
                // times are easy to swap: walled_until comes first, then expires_at.
                const ClaudeSlot expected {u"morrow_only"_s, 2, false, true, u"a@b.c"_s, u"max"_s, u"Desk"_s,
                    u"walled"_s, 1767225600, 1798761600, u"rate limited"_s, true, true, 0.25,
                    AccountWeeklyUsage {u"available"_s, 42.5, u"2026-03-01T09:30:00Z"_s}};
                // Comparing the whole slot also shows that the unknown keys added_later and extra
                // neither fail the reply nor change the record.
                EXPECT_EQ(p.slots.at(0), expected);
                ASSERT_EQ(p.seats.size(), 1);
                // The outer parentheses are needed: the preprocessor does not see braces as
                // grouping and would split the macro's arguments at the commas inside them.
                EXPECT_EQ(p.seats.at(0), (ClaudeSeat {u"u_7"_s, u"dana"_s, u"shared"_s}));
            }},
        // No word is filled in for a missing routing or status: both stay empty like any text.
        ClaudeCase {"slotWithEveryFieldMissing", R"({"slots":[{}]})", {},
            [](const ClaudePool &p) {
                ASSERT_EQ(p.slots.size(), 1);
                EXPECT_EQ(p.slots.at(0), ClaudeSlot {});
                EXPECT_EQ(p.slots.at(0).routing, QString());
                // A share that was not sent stays without a value. It must not become 0, which the
                // equality rows further down treat as different.
                EXPECT_FALSE(p.slots.at(0).teamShare);
                EXPECT_FALSE(p.slots.at(0).weeklyUsage);
            }},
        ClaudeCase {"slotWithEveryFieldNull",
            R"({"slots":[{"routing":null,"slot":null,"system":null,"connected":null,"email":null,"plan":null,
                "label":null,"status":null,"walled_until":null,"expires_at":null,"last_error":null,
                "removable":null,"runs_system":null,"team_share":null,"weekly_usage":null}]})",
            {}, [](const ClaudePool &p) { EXPECT_EQ(p.slots.at(0), ClaudeSlot {}); }},
        ClaudeCase {"wholeNumberWrittenWithFraction",
            R"({"max_slots":2.0,"slots":[{"slot":1.0,"walled_until":1.0}]})", {},
            [](const ClaudePool &p) {
                // 2.0 is a whole number, so an integer field takes it; the rows with 1.5 show that
                // a real fraction is refused.
                EXPECT_EQ(p.maxSlots, 2);
                EXPECT_EQ(p.slots.at(0).slot, 1);
                EXPECT_EQ(p.slots.at(0).walledUntil, 1);
            }},
        ClaudeCase {"timeBeyond2038", R"({"slots":[{"walled_until":4102444800}]})", {},
            [](const ClaudePool &p) { EXPECT_EQ(p.slots.at(0).walledUntil, 4102444800); }},
        ClaudeCase {"weeklyUsageMembersNull",
            R"({"slots":[{"weekly_usage":{"status":null,"remaining_percent":null,"resets_at":null}}]})", {},
            [](const ClaudePool &p) { EXPECT_EQ(p.slots.at(0).weeklyUsage, AccountWeeklyUsage {}); }},
        // One bad slot fails the pool that holds it.
        ClaudeCase {"fractionalWalledUntil", R"({"slots":[{"slot":1},{"slot":2,"walled_until":1.5}]})",
            u"slots.1.walled_until is not Int"_s, {}},
        ClaudeCase {"fractionalExpiresAt", R"({"slots":[{"expires_at":1767225600.5}]})",
            u"slots.0.expires_at is not Int"_s, {}},
        ClaudeCase {"slotAsText", R"({"slots":[{"slot":"3"}]})", u"slots.0.slot is not Int"_s, {}},
        ClaudeCase {"slotBeyondInt", R"({"slots":[{"slot":4294967296}]})", u"slots.0.slot is not Int"_s, {}},
        ClaudeCase {"teamShareAsText", R"({"slots":[{"team_share":"0.5"}]})",
            u"slots.0.team_share is not Double"_s, {}},
        ClaudeCase {"percentAsText", R"({"slots":[{"weekly_usage":{"remaining_percent":"42"}}]})",
            u"slots.0.weekly_usage.remaining_percent is not Double"_s, {}},
        ClaudeCase {"resetsAtAsNumber", R"({"slots":[{"weekly_usage":{"resets_at":1767225600}}]})",
            u"slots.0.weekly_usage.resets_at is not String"_s, {}},
        ClaudeCase {"weeklyUsageAsList", R"({"slots":[{"weekly_usage":[]}]})",
            u"slots.0.weekly_usage is not AccountWeeklyUsage"_s, {}},
        ClaudeCase {"seatsAsObject", R"({"seats":{"scope":"u_7"}})", u"seats is not Array<ClaudeSeat>"_s, {}},
        ClaudeCase {"seatModeAsFlag", R"({"seats":[{"mode":true}]})", u"seats.0.mode is not String"_s, {}},
        ClaudeCase {"maxSlotsFractional", R"({"max_slots":1.5})", u"max_slots is not Int"_s, {}},
        ClaudeCase {"visibleAsText", R"({"visible":"true"})", u"visible is not Bool"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the Codex pool

using CodexCase = DecodeCase<CodexPool>;
// A second fixture is needed because the row type differs, even though both pools hold their slots
// as ClaudeSlot.
class CodexPoolRows : public testing::TestWithParam<CodexCase>
{
};

TEST_P(CodexPoolRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// The slot rules are those of the Claude pool, so the table repeats a few of its rows and spends
// the others on pending logins and on the shape of the reply. A list element of the wrong kind is
// named by its position, as in pending_logins.0; a reply that is a list and not an object has no
// path, so its text speaks of the reply itself.
INSTANTIATE_TEST_SUITE_P(Rows, CodexPoolRows,
    testing::Values(CodexCase {"empty", "{}", {},
                        [](const CodexPool &p) {
                            EXPECT_FALSE(p.admin || p.visible);
                            EXPECT_TRUE(p.slots.isEmpty());
                            EXPECT_TRUE(p.pendingLogins.isEmpty());
                        }},
        CodexCase {"slotsAndLogins",
            R"({"admin":false,"visible":true,"max_slots":9,
                "slots":[{"slot":1,"connected":true,"email":"x@y.z","status":"reconnect",
                          "weekly_usage":{"status":"reconnect"}},{}],
                "pending_logins":[{"id":"lg_1","slot":2,"status":"pending","url":"https://auth.example/device",
                                   "code":"ABCD-1234","error":null,"later":true},{}]})",
            {},
            [](const CodexPool &p) {
                EXPECT_TRUE(p.visible);
                EXPECT_FALSE(p.admin);
                ASSERT_EQ(p.slots.size(), 2);
                EXPECT_EQ(p.slots.at(0).slot, 1);
                // The reply gave a status alone, so the percentage and the reset time must be as
                // absent as in a value made without them.
                EXPECT_EQ(p.slots.at(0).weeklyUsage, (AccountWeeklyUsage {u"reconnect"_s, {}, {}}));
                // An empty object in the list still counts as a slot, with its fields at their
                // defaults.
                EXPECT_EQ(p.slots.at(1), ClaudeSlot {});
                ASSERT_EQ(p.pendingLogins.size(), 2);
                const CodexLogin &login = p.pendingLogins.at(0);
                EXPECT_EQ(login.id, u"lg_1"_s);
                EXPECT_EQ(login.slot, 2);
                EXPECT_EQ(login.status, u"pending"_s);
                EXPECT_EQ(login.url, u"https://auth.example/device"_s);
                EXPECT_EQ(login.code, u"ABCD-1234"_s);
                EXPECT_EQ(login.error, QString());
                const CodexLogin &bare = p.pendingLogins.at(1);
                // The joined text is empty only if each of the five parts is, so one comparison
                // covers them all.
                EXPECT_EQ(bare.id + bare.status + bare.url + bare.code + bare.error, QString());
                EXPECT_EQ(bare.slot, 0);
            }},
        CodexCase {"nullIsMissing", R"({"admin":null,"visible":null,"slots":null,"pending_logins":null})", {},
            [](const CodexPool &p) {
                EXPECT_FALSE(p.admin || p.visible);
                EXPECT_TRUE(p.slots.isEmpty() && p.pendingLogins.isEmpty());
            }},
        CodexCase {"walledUntilWhole", R"({"slots":[{"walled_until":1.0}]})", {},
            [](const CodexPool &p) { EXPECT_EQ(p.slots.at(0).walledUntil, 1); }},
        CodexCase {"walledUntilFractional", R"({"slots":[{"walled_until":1.5}]})",
            u"slots.0.walled_until is not Int"_s, {}},
        CodexCase {"slotAsText", R"({"slots":[{"slot":"1"}]})", u"slots.0.slot is not Int"_s, {}},
        CodexCase {"loginSlotAsText", R"({"pending_logins":[{"slot":"2"}]})",
            u"pending_logins.0.slot is not Int"_s, {}},
        CodexCase {
            "loginAsText", R"({"pending_logins":["lg_1"]})", u"pending_logins.0 is not CodexLogin"_s, {}},
        CodexCase {"poolAsList", "[]", u"the reply is not an object"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// A reply of JSON null read as "maybe a pool" is no pool, not an empty one and not a failure;
// read as a pool it fails.
TEST(CodexPoolNull, IsNoPoolOnlyWhenAllowed)
{
    EXPECT_FALSE(decodeReply<std::optional<CodexPool>>("null"));
    // An empty object is a pool with default fields: whether there is a pool depends on the object
    // being there, not on what it holds.
    EXPECT_TRUE(decodeReply<std::optional<CodexPool>>("{}"));
    EXPECT_EQ(failureOf<CodexPool>("null"), u"the reply is null, expected an object"_s);
}

// ---- equality of slots

struct SameCase
{
    const char *name;
    // Both texts are the JSON of a single slot, not of a pool.
    const char *left;
    const char *right;
    bool equal;
};

class SlotEquality : public testing::TestWithParam<SameCase>
{
};

TEST_P(SlotEquality, CoversEveryField)
{
    // Both sides pass through the decoder, so a row tests what two replies mean and not how they
    // are spelled.
    const auto left = decodeReply<ClaudeSlot>(QByteArray(GetParam().left));
    const auto right = decodeReply<ClaudeSlot>(QByteArray(GetParam().right));
    // The outcome of == is compared with the row's flag, so a row can demand a difference as well
    // as a match.
    EXPECT_EQ(left == right, GetParam().equal);
}

// Absent and zero are kept apart: a share of 0 differs from none, and an empty weekly_usage object
// differs from a missing one. Numbers compare by value, so 42 equals 42.0. resets_at compares as
// text, so one instant written with and without milliseconds counts as a difference.
INSTANTIATE_TEST_SUITE_P(Rows, SlotEquality,
    testing::Values(SameCase {"teamShareZeroIsPresent", R"({"team_share":0})", "{}", false},
        SameCase {"teamShareZeroAndNull", R"({"team_share":0})", R"({"team_share":null})", false},
        SameCase {"teamShareAsNumber", R"({"team_share":1})", R"({"team_share":1.0})", true},
        SameCase {"expiresAtOnly", R"({"slot":1,"expires_at":100})", R"({"slot":1,"expires_at":101})", false},
        SameCase {"nullAndMissing", R"({"email":null,"walled_until":null})", "{}", true},
        SameCase {"unknownKeys", R"({"slot":1,"later":"x"})", R"({"slot":1})", true},
        SameCase {"emptyUsageIsPresent", R"({"weekly_usage":{}})", "{}", false},
        SameCase {"percentAsNumber", R"({"weekly_usage":{"remaining_percent":42}})",
            R"({"weekly_usage":{"remaining_percent":42.0}})", true},
        SameCase {"resetsAt", R"({"weekly_usage":{"resets_at":"2026-03-01T09:30:00Z"}})",
            R"({"weekly_usage":{"resets_at":"2026-03-01T09:30:00.000Z"}})", false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
