/*
 * Checks how the admin replies are turned into records and what those records answer. The tables
 * of replies go through checkDecodeRow, each row giving a JSON text with either the exact error
 * expected or a check on the decoded record. Further tables cover the shown model names, the
 * landing figures and the hash of a person's row, and two plain tests cover shared identities and
 * a large reply. Rows do not depend on one another, so one can be added or taken out alone.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

#include "support/decode_rows.h"
#include "system/admin/admin_records.h"

using namespace Qt::StringLiterals;

namespace admin_records_test {

namespace {

// A reply that either fails as a whole with the text a user would read, or decodes and passes
// `check` (tests/support/decode_rows.h).
template <typename T> using Case = DecodeCase<T>;

// GoogleTest puts this at the end of the test's name, so a row's name has to be unique in its
// table and hold only letters, digits and underscores.
template <typename T> std::string caseName(const testing::TestParamInfo<Case<T>> &info)
{
    return info.param.name;
}

using SpacesCase = Case<WorkspacesFeed>;

// The columns are the row's name, the reply, the error expected and the check; a row fills in one
// of the last two and leaves the other empty. A list that is absent or null reads as empty, but
// one wrong value inside it fails the whole reply. Errors give the path to that value with indexes
// from zero: workspaces.0.members.1.username is the second member of the first space. Counts must
// be whole numbers that fit an integer, so "12", 1.5 and 1e300 are all turned down.
const SpacesCase spacesRows[] = {
    {"empty", "{}", {}, [](const WorkspacesFeed &f) { EXPECT_TRUE(f.workspaces.isEmpty()); }},
    {"nullList", R"({"workspaces":null})", {},
        [](const WorkspacesFeed &f) { EXPECT_TRUE(f.workspaces.isEmpty()); }},
    {"objectForList", R"({"workspaces":{}})", u"workspaces is not Array<Space>"_s, {}},
    {"spaceWithoutId", R"({"workspaces":[{"name":"x"}]})", u"missing workspaces.0.id"_s, {}},
    {"memberWithoutUsername",
        R"({"workspaces":[{"id":"w","members":[{"username":"a"},{"account_scope":"s"}]}]})",
        u"missing workspaces.0.members.1.username"_s, {}},
    {"textInNumber", R"({"workspaces":[{"id":"w","members":[{"username":"a","messages":"12"}]}]})",
        u"workspaces.0.members.0.messages is not Int"_s, {}},
    {"fractionInCount", R"({"workspaces":[{"id":"w","members":[{"username":"a","messages":1.5}]}]})",
        u"workspaces.0.members.0.messages is not Int"_s, {}},
    {"countBeyondDoublePrecision",
        R"({"workspaces":[{"id":"w","members":[{"username":"a","usage_7d":{"runs":1e300}}]}]})",
        u"workspaces.0.members.0.usage_7d.runs is not Int"_s, {}},
    {"missingUsageAndFocusAreZero",
        R"({"workspaces":[{"id":"w","members":[{"username":"a","usage_7d":null}]}]})", {},
        [](const WorkspacesFeed &f) {
            // The usage is null and the focus is absent, and both read as records of zeros. With
            // no scope given, the member is identified by the username.
            const WorkspacesFeed::Member &m = f.workspaces.at(0).members.at(0);
            EXPECT_EQ(m.usage7d, WorkspacesFeed::Usage {});
            EXPECT_EQ(m.focus, WorkspacesFeed::Focus {});
            EXPECT_EQ(m.messages, 0);
            EXPECT_EQ(m.identity(), u"a"_s);
        }},
    {"fullMember",
        R"({"workspaces":[{"id":"w","name":"W","host":"h","model":"claude-sonnet-4-20250514","unknown":1,
            "members":[{"username":"a","account_scope":"s1","messages":7,"last_active":12.5,
            "usage_7d":{"runs":3,"input_tokens":9007199254740992,"output_tokens":2,"cost_usd":0.5},
            "focus":{"judged":4,"other":1,"pending":2}}]}]})",
        {},
        [](const WorkspacesFeed &f) {
            // The reply also carries a field called "unknown", which must not fail it. The model's
            // name is shown without its date stamp.
            const WorkspacesFeed::Space &s = f.workspaces.at(0);
            EXPECT_EQ(s.modelName(), u"Sonnet 4"_s);
            const WorkspacesFeed::Member &m = s.members.at(0);
            // The scope "s1" wins over the username "a".
            EXPECT_EQ(m.identity(), u"s1"_s);
            // This is 2 to the power 53, the end of the range in which a double holds every whole
            // number exactly; it must arrive unchanged.
            EXPECT_EQ(m.usage7d.inputTokens, 9007199254740992LL);
            EXPECT_EQ(m.usage7d.costUsd, 0.5);
            EXPECT_EQ(m.focus.other, 1);
            EXPECT_EQ(m.lastActive, 12.5);
        }},
    {"subagentsNull", R"({"workspaces":[{"id":"w","subagents":null}]})", {},
        [](const WorkspacesFeed &f) { EXPECT_FALSE(f.workspaces.at(0).subagents); }},
    {"subagentsWithoutMembers",
        R"({"workspaces":[{"id":"w","subagents":{"lead_model":"m","week":{"calls":2}}}]})", {},
        [](const WorkspacesFeed &f) {
            // Absent members stay absent rather than becoming an empty map, so the two cases can
            // be told apart. The missing "all" figures, by contrast, read as zeros.
            const auto &sub = f.workspaces.at(0).subagents;
            ASSERT_TRUE(sub);
            EXPECT_FALSE(sub->members);
            EXPECT_EQ(sub->week.calls, 2);
            EXPECT_EQ(sub->all, WorkspacesFeed::Saving {});
        }},
    {"subagentsWithMembers",
        R"({"workspaces":[{"id":"w","subagents":{"members":{"dana":{"week":{"saved_usd":1.25}},"noa":{}}}}]})",
        {},
        [](const WorkspacesFeed &f) {
            // An empty object still counts as a member: "noa" is in the map with zero savings,
            // which makes the size 2.
            const auto &members = f.workspaces.at(0).subagents->members;
            ASSERT_TRUE(members);
            ASSERT_EQ(members->size(), 2);
            EXPECT_EQ(members->value(u"dana"_s).week.savedUsd, 1.25);
            EXPECT_EQ(members->value(u"noa"_s).all, WorkspacesFeed::Saving {});
        }},
};

// Holds no state; it ties the row type to the suite name that TEST_P and the instantiation below
// share.
class SpacesDecoding : public testing::TestWithParam<SpacesCase>
{
};

TEST_P(SpacesDecoding, ReadsTheReplyOrFailsItWhole)
{
    checkDecodeRow(GetParam());
}

// The record type is spelt out because the compiler cannot deduce it from the bare name of a
// function template.
INSTANTIATE_TEST_SUITE_P(Rows, SpacesDecoding, testing::ValuesIn(spacesRows), caseName<WorkspacesFeed>);

using TranscriptCase = Case<WorkspaceTranscript>;

// A message needs its seq and an attachment its id; lacking either fails the whole page, not just
// that entry. In the second row the first message is sound, so the error points at messages.1.seq.
const TranscriptCase transcriptRows[] = {
    {"empty", "{}", {},
        [](const WorkspaceTranscript &t) {
            EXPECT_FALSE(t.member);
            EXPECT_TRUE(t.messages.isEmpty());
            EXPECT_FALSE(t.hasMore);
        }},
    {"messageWithoutSeq", R"({"messages":[{"seq":1},{"text":"hi"}]})", u"missing messages.1.seq"_s, {}},
    {"fileWithoutId", R"({"messages":[{"seq":1,"attachments":[{"name":"a.png"}]}]})",
        u"missing messages.0.attachments.0.id"_s, {}},
    {"messagesNotAList", R"({"messages":"x"})", u"messages is not Array<Message>"_s, {}},
    {"page", R"({"member":{"username":"dana"},"has_more":true,"messages":[{"seq":4,"role":"user","text":"hi",
            "created_at":0,"attachments":[{"id":"f1","url":"/webapi/admin/f1"}],"focus":"other"}]})",
        {},
        [](const WorkspaceTranscript &t) {
            // Ends the check here if the member is absent, because the next line reads through it.
            ASSERT_TRUE(t.member);
            EXPECT_EQ(t.member->username, u"dana"_s);
            EXPECT_TRUE(t.hasMore);
            ASSERT_EQ(t.messages.size(), 1);
            // A message is identified by its seq.
            EXPECT_EQ(t.messages[0].identity(), 4);
            EXPECT_EQ(t.messages[0].attachments.at(0).id, u"f1"_s);
            EXPECT_EQ(t.messages[0].focus, u"other"_s);
        }},
};

class TranscriptDecoding : public testing::TestWithParam<TranscriptCase>
{
};

TEST_P(TranscriptDecoding, ReadsTheReplyOrFailsItWhole)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TranscriptDecoding, testing::ValuesIn(transcriptRows), caseName<WorkspaceTranscript>);

// Four members come down to two identities. "a" and "b" share the scope "s", and the two rows of
// "c", one with no scope and one with an empty scope, both fall back to the username.
TEST(WorkspaceIdentities, MembersOfOneScopeAreOne)
{
    const WorkspacesFeed f = decodeReply<WorkspacesFeed>(
        R"({"workspaces":[{"id":"w","members":[{"username":"a","account_scope":"s"},{"username":"b","account_scope":"s"},
            {"username":"c"},{"username":"c","account_scope":""}]}]})");
    QSet<QString> ids;
    for (const WorkspacesFeed::Member &m : f.workspaces[0].members)
        ids.insert(m.identity());
    EXPECT_EQ(ids, (QSet<QString> {u"s"_s, u"c"_s}));
    // Equal values hash alike; a changed field changes equality.
    WorkspacesFeed::Member copy = f.workspaces[0].members[0];
    EXPECT_EQ(qHash(copy), qHash(f.workspaces[0].members[0]));
    // The reply gave no message count, so the member holds 0 and setting 1 is a real change. Only
    // inequality is asked for afterwards, since different values may still share a hash.
    copy.messages = 1;
    EXPECT_NE(copy, f.workspaces[0].members[0]);
}

// A model's identifier and the text expected on screen for it.
struct NameRow
{
    const char *name;
    QString model;
    QString shown;
};

// After the "claude-" prefix, the first part is the family, shown with one leading capital; the
// remaining parts are joined with dots and a date stamp is dropped. So claude-opus-4-5-20251101
// gives "Opus 4.5", and claude-3-5-haiku-20241022 gives "3 5.haiku", because "3" stands where the
// family is expected. A name with a different prefix, one in other letter case included, is shown
// as it came, and so is one with nothing but dashes after the prefix.
const NameRow nameRows[] = {
    {"opusWithStamp", u"claude-opus-4-5-20251101"_s, u"Opus 4.5"_s},
    {"sonnetWithStamp", u"claude-sonnet-4-20250514"_s, u"Sonnet 4"_s},
    {"haiku", u"claude-haiku"_s, u"Haiku"_s},
    {"prefixAlone", u"claude-"_s, u"claude-"_s},
    {"onlyDashes", u"claude---"_s, u"claude---"_s},
    {"familyFirstWhateverItHolds", u"claude-3-5-haiku-20241022"_s, u"3 5.haiku"_s},
    {"upperFamily", u"claude-OPUS-4"_s, u"Opus 4"_s},
    {"withoutPrefix", u"gpt-5-mini"_s, u"gpt-5-mini"_s},
    {"prefixCaseMatters", u"Claude-opus-4"_s, u"Claude-opus-4"_s},
    {"empty", QString(), QString()},
};

class ModelNames : public testing::TestWithParam<NameRow>
{
};

TEST_P(ModelNames, ShowsFamilyAndVersion)
{
    EXPECT_EQ(modelName(GetParam().model), GetParam().shown);
}

// These rows are not decode cases, so caseName does not fit them and the name is taken here.
INSTANTIATE_TEST_SUITE_P(Rows, ModelNames, testing::ValuesIn(nameRows),
    [](const testing::TestParamInfo<NameRow> &info) { return std::string(info.param.name); });

using UsageCase = Case<PlanUsageFeed>;

// An account without an id and a person without any field still decode here, but a value of the
// wrong type fails the whole page. The slots are integers: 2.0 passes as 2 and 2.5 does not. The
// week's tokens are read as a double, so 1e300 is accepted there. The remaining share is 100 less
// the used percentage, so 30 used leaves 70; a remaining percentage in the reply wins over that,
// and with neither given there is no answer.
const UsageCase usageRows[] = {
    {"empty", "{}", {},
        [](const PlanUsageFeed &p) {
            EXPECT_TRUE(p.accounts.isEmpty() && p.users.isEmpty() && p.days.isEmpty());
            EXPECT_FALSE(p.meteredSince || p.generatedAt);
        }},
    {"accountsNull", R"({"accounts":null})", {},
        [](const PlanUsageFeed &p) { EXPECT_TRUE(p.accounts.isEmpty()); }},
    {"accountsObject", R"({"accounts":{}})", u"accounts is not Array<Account>"_s, {}},
    {"fractionInSlots", R"({"accounts":[{"id":"a","slots":[1,2.5]}]})", u"accounts.0.slots.1 is not Int"_s,
        {}},
    {"textInNumber", R"({"accounts":[{"id":"a","week_cost_usd":"3"}]})",
        u"accounts.0.week_cost_usd is not Double"_s, {}},
    {"wholeSlots", R"({"accounts":[{"id":"a","slots":[1,2.0]}]})", {},
        [](const PlanUsageFeed &p) {
            EXPECT_EQ(*p.accounts[0].slots, (QList<qint64> {1, 2}));
        }},
    {"accountIdentity", R"({"accounts":[{"users":null},{"id":"x","engine":"claude"}]})", {},
        [](const PlanUsageFeed &p) {
            // An account without an id has an empty identity, and its null list of users reads as
            // empty.
            EXPECT_EQ(p.accounts[0].identity(), QString());
            EXPECT_TRUE(p.accounts[0].users.isEmpty());
            EXPECT_EQ(p.accounts[1].identity(), u"x"_s);
            EXPECT_EQ(*p.accounts[1].engine, u"claude"_s);
        }},
    {"personIdentity", R"({"users":[{"scope":"s","username":"a"},{"scope":"","username":"b"},{}]})", {},
        [](const PlanUsageFeed &p) {
            // The scope identifies a person, an empty scope gives way to the username, and with
            // neither the identity is empty.
            EXPECT_EQ(p.users[0].identity(), u"s"_s);
            EXPECT_EQ(p.users[1].identity(), u"b"_s);
            EXPECT_EQ(p.users[2].identity(), QString());
        }},
    {"remainingFromUsed", R"({"accounts":[{"weekly":{"used_percent":30}}]})", {},
        [](const PlanUsageFeed &p) { EXPECT_EQ(p.accounts[0].weekly->remaining(), 70.0); }},
    {"remainingWins", R"({"accounts":[{"weekly":{"used_percent":30,"remaining_percent":50}}]})", {},
        [](const PlanUsageFeed &p) { EXPECT_EQ(p.accounts[0].weekly->remaining(), 50.0); }},
    {"remainingMissing", R"({"accounts":[{"weekly":{"status":"unavailable"}}]})", {},
        [](const PlanUsageFeed &p) { EXPECT_FALSE(p.accounts[0].weekly->remaining()); }},
    {"unmetered",
        R"({"accounts":[{"users":[{"unmetered":null},{},{"unmetered":true},{"unmetered":false}]}]})", {},
        [](const PlanUsageFeed &p) {
            // Only an explicit true makes a user unmetered; null, absent and false all count as
            // metered.
            const auto &u = p.accounts[0].users;
            EXPECT_FALSE(u[0].isUnmetered());
            EXPECT_FALSE(u[1].isUnmetered());
            EXPECT_TRUE(u[2].isUnmetered());
            EXPECT_FALSE(u[3].isUnmetered());
        }},
    {"emptyTally", R"({"users":[{"today":{},"daily":[{"day":"2026-12-19"}]}]})", {},
        [](const PlanUsageFeed &p) {
            // An empty object still makes a tally, one in which no field is filled in.
            const PlanUsageFeed::Tally &t = *p.users[0].today;
            EXPECT_FALSE(t.day || t.messages || t.runs || t.tokens || t.costUsd || t.quotaPercent);
            EXPECT_EQ(*p.users[0].daily[0].day, u"2026-12-19"_s);
        }},
    {"tokensBeyondDoublePrecision", R"({"accounts":[{"week_tokens":1e300}]})", {},
        [](const PlanUsageFeed &p) { EXPECT_EQ(*p.accounts[0].weekTokens, 1e300); }},
    {"metered", R"({"metered_since":{"claude_seats":"2026-11-01T00:00:00Z"}})", {},
        [](const PlanUsageFeed &p) {
            // The start dates are independent of each other: one may be given while the other is
            // absent.
            ASSERT_TRUE(p.meteredSince);
            EXPECT_TRUE(p.meteredSince->claudeSeats);
            EXPECT_FALSE(p.meteredSince->codexScope);
        }},
};

class UsageDecoding : public testing::TestWithParam<UsageCase>
{
};

TEST_P(UsageDecoding, ReadsThePageOrFailsItWhole)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, UsageDecoding, testing::ValuesIn(usageRows), caseName<PlanUsageFeed>);

// A person's row is kept while the person hashes the same, so every shown field must move the
// hash: a changed figure that hashed alike would leave the old figure on screen.
struct PersonChange
{
    const char *name;
    const char *user; // the person's JSON after the change
};

class PersonHash : public testing::TestWithParam<PersonChange>
{
};

// The same person is decoded twice and hashed first. That must agree, or the difference asked for
// afterwards could come from something other than the changed field.
TEST_P(PersonHash, ChangesWithEveryField)
{
    // Wraps one person's JSON in a page with a single user, so that the real decoder builds the
    // person. The result is a copy and outlives the decoded page.
    const auto person = [](const char *user) {
        return decodeReply<PlanUsageFeed>(QByteArray(R"({"users":[)") + user + "]}").users.first();
    };
    // Each row below repeats this text with one thing changed. An edit here has to be made in all
    // of them too, otherwise a row differs in more than one place and no longer shows that its own
    // field moves the hash.
    const char *base = R"({"scope":"u1","username":"dana","kind":"swe","last_active":5,
        "accounts":[{"id":"a1","engine":"claude","label":"Team"}],"today":{"messages":3},
        "week":{"messages":9},"daily":[{"day":"2026-12-19","runs":1}],"quota_by_account":[{"id":"a1","percent":2}]})";
    EXPECT_EQ(qHash(person(base)), qHash(person(base)));
    EXPECT_NE(qHash(person(base)), qHash(person(GetParam().user)));
}

// Four rows change a figure or text inside a nested record or list: today's messages from 3 to 4,
// the label from "Team" to "Other", the day's runs from 1 to 2 and the quota share from 2 to 3.
// The last two leave out the kind and the week, since a value that goes away has to move the hash
// as well.
INSTANTIATE_TEST_SUITE_P(Rows, PersonHash,
    testing::Values(
        PersonChange {"todays_messages", R"({"scope":"u1","username":"dana","kind":"swe","last_active":5,
        "accounts":[{"id":"a1","engine":"claude","label":"Team"}],"today":{"messages":4},
        "week":{"messages":9},"daily":[{"day":"2026-12-19","runs":1}],"quota_by_account":[{"id":"a1","percent":2}]})"},
        PersonChange {"account_label", R"({"scope":"u1","username":"dana","kind":"swe","last_active":5,
        "accounts":[{"id":"a1","engine":"claude","label":"Other"}],"today":{"messages":3},
        "week":{"messages":9},"daily":[{"day":"2026-12-19","runs":1}],"quota_by_account":[{"id":"a1","percent":2}]})"},
        PersonChange {"daily_runs", R"({"scope":"u1","username":"dana","kind":"swe","last_active":5,
        "accounts":[{"id":"a1","engine":"claude","label":"Team"}],"today":{"messages":3},
        "week":{"messages":9},"daily":[{"day":"2026-12-19","runs":2}],"quota_by_account":[{"id":"a1","percent":2}]})"},
        PersonChange {"quota_share", R"({"scope":"u1","username":"dana","kind":"swe","last_active":5,
        "accounts":[{"id":"a1","engine":"claude","label":"Team"}],"today":{"messages":3},
        "week":{"messages":9},"daily":[{"day":"2026-12-19","runs":1}],"quota_by_account":[{"id":"a1","percent":3}]})"},
        PersonChange {"kind_gone", R"({"scope":"u1","username":"dana","last_active":5,
        "accounts":[{"id":"a1","engine":"claude","label":"Team"}],"today":{"messages":3},
        "week":{"messages":9},"daily":[{"day":"2026-12-19","runs":1}],"quota_by_account":[{"id":"a1","percent":2}]})"},
        PersonChange {"week_absent", R"({"scope":"u1","username":"dana","kind":"swe","last_active":5,
        "accounts":[{"id":"a1","engine":"claude","label":"Team"}],"today":{"messages":3},
        "daily":[{"day":"2026-12-19","runs":1}],"quota_by_account":[{"id":"a1","percent":2}]})"}),
    [](const auto &row) { return std::string(row.param.name); });

using OverviewCase = Case<AdminOverview>;

// Both lists are required here, whereas the workspaces and usage replies read a missing list as
// empty. The error for a missing top-level field has a dot before the name, as in ".seats"; inside
// a list it carries the full path, as in seats.0.username.
const OverviewCase overviewRows[] = {
    {"withoutQuota", R"({"seats":[],"connections":[]})", {},
        [](const AdminOverview &o) { EXPECT_FALSE(o.quota); }},
    {"withoutConnections", R"({"seats":[]})", u"missing .connections"_s, {}},
    {"withoutSeats", R"({"connections":[]})", u"missing .seats"_s, {}},
    {"seatWithoutUsername", R"({"seats":[{"role":"owner"}],"connections":[]})", u"missing seats.0.username"_s,
        {}},
    {"runsBeyondDoublePrecision", R"({"seats":[{"username":"a","total_runs":1e300}],"connections":[]})",
        u"seats.0.total_runs is not Int"_s, {}},
    {"seatsLenient",
        R"({"seats":[{"username":"a","role":null}],"connections":[{"id":"c","name":null}],"quota":3})", {},
        [](const AdminOverview &o) {
            // A null role reads like an absent one, so the seat equals one built from its username
            // alone with zero runs.
            EXPECT_EQ(o.seats[0], (AdminOverview::Seat {u"a"_s, {}, {}, 0}));
            EXPECT_FALSE(o.connections[0].name);
            EXPECT_EQ(o.quota, 3);
        }},
};

class OverviewDecoding : public testing::TestWithParam<OverviewCase>
{
};

TEST_P(OverviewDecoding, ReadsTheReplyOrFailsItWhole)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, OverviewDecoding, testing::ValuesIn(overviewRows), caseName<AdminOverview>);

struct LandingRow
{
    const char *name;
    const char *metrics;
    // No value means that these metrics give no landing figures at all.
    std::optional<AdminLanding> landing;
};

// The expected figures are people, page views and leads, in that order. Every total has to be a
// whole number, even one that is not among the figures: a signup of "1" as text discards the
// landing. The people count is lenient, and absent or given as text it becomes 0. Empty totals are
// still totals and give zeros, while missing ones give no landing.
const LandingRow landingRows[] = {
    {"figures", R"({"landing":{"people":5,"totals":{"page_view":90,"lead":3,"signup":1}}})",
        AdminLanding {5, 90, 3}},
    {"withoutPeople", R"({"landing":{"totals":{"page_view":90,"lead":3}}})", AdminLanding {0, 90, 3}},
    {"peopleNotWhole", R"({"landing":{"people":"5","totals":{}}})", AdminLanding {0, 0, 0}},
    {"fractionTotal", R"({"landing":{"people":5,"totals":{"page_view":1.5}}})", std::nullopt},
    {"textTotal", R"({"landing":{"totals":{"page_view":90,"signup":"1"}}})", std::nullopt},
    {"totalBeyondDoublePrecision", R"({"landing":{"totals":{"page_view":1e300}}})", std::nullopt},
    {"withoutTotals", R"({"landing":{"people":5}})", std::nullopt},
    {"landingNotObject", R"({"landing":[1,2]})", std::nullopt},
    {"empty", "{}", std::nullopt},
};

class LandingRule : public testing::TestWithParam<LandingRow>
{
};

TEST_P(LandingRule, ShowsTheCardOnlyForWholeTotals)
{
    // A row's text has to be valid JSON: text that does not parse becomes an empty object here,
    // and a row expecting no landing would then pass for the wrong reason.
    const QJsonObject metrics = QJsonDocument::fromJson(GetParam().metrics).object();
    EXPECT_EQ(AdminLanding::of(metrics), GetParam().landing);
}

INSTANTIATE_TEST_SUITE_P(Rows, LandingRule, testing::ValuesIn(landingRows),
    [](const testing::TestParamInfo<LandingRow> &info) { return std::string(info.param.name); });

// One space with ten thousand members, each with a username and scope of its own, must come
// through with none lost.
TEST(AdminBadInput, LargeRepliesDecode)
{
    QJsonArray members;
    for (int i = 0; i < 10000; ++i)
        members.append(QJsonObject {{u"username"_s, u"m%1"_s.arg(i)}, {u"account_scope"_s, u"s%1"_s.arg(i)}});
    const QJsonObject body {
        {u"workspaces"_s, QJsonArray {QJsonObject {{u"id"_s, u"w"_s}, {u"members"_s, members}}}}};
    const WorkspacesFeed f = decodeReply<WorkspacesFeed>(QJsonDocument(body).toJson());
    EXPECT_EQ(f.workspaces[0].members.size(), 10000);
}

} // namespace

} // namespace admin_records_test
