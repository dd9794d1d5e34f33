/*
 * Checks how JSON replies become sharing records, and which texts the interface shows for sharing
 * and its errors. The tests are table-driven: a row carries its input and expected result, and a
 * short parameterised test body runs it. Decoding rows go through checkDecodeRow, while the
 * owner-name and equality tests call decodeReply and examine the record themselves. The text rows
 * share one piece of state, the current interface language, which is set before a text is built
 * and put back to English afterwards.
 */
#include <gtest/gtest.h>

#include <QNetworkReply>
#include <QSet>

#include <stdexcept>

#include "core/lang.h"
#include "net/api.h"
#include "support/decode_rows.h"
#include "work/records/collab_records.h"

using namespace Qt::StringLiterals;

namespace collab_records_test_file {

namespace {

using TeamCase = DecodeCase<ProjectTeam>;
// A row is a name, the JSON text, the expected error text and a check on the decoded record. Rows
// that expect an error leave the check empty, and rows that should decode leave the error empty.
class TeamRows : public testing::TestWithParam<TeamCase>
{
};

TEST_P(TeamRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Absent and null fields both give the default record, so {} and a reply full of nulls compare
// equal to ProjectTeam {}. A present value of the wrong type is an error instead. The error text
// gives the path with a zero-based list index: a first member without an id is "missing
// members.0.id".
INSTANTIATE_TEST_SUITE_P(Rows, TeamRows,
    testing::Values(TeamCase {"empty", "{}", {}, [](const ProjectTeam &t) { EXPECT_EQ(t, ProjectTeam {}); }},
        TeamCase {"nulls",
            R"({"role":null,"member_count":null,"owner":null,"members":null,"invites":null,"roster":null,
                "can_invite":null,"me":null})",
            {}, [](const ProjectTeam &t) { EXPECT_EQ(t, ProjectTeam {}); }},
        TeamCase {"everyField",
            R"({"role":"owner","member_count":2.0,"owner":{"username":"dana","name":"Dana"},
                "members":[{"id":"u1","name":"Dana","username":"dana","role":"owner","you":true},{"id":"u2"}],
                "invites":[{"id":31,"username":"rina"}],
                "roster":[{"id":"u9","name":"Avi","workspace":"w","workspace_name":"Office"}],
                "can_invite":true,"me":{"username":"","needs_username":true}})",
            {},
            [](const ProjectTeam &t) {
                // The JSON holds 2.0, so a whole number written with a fraction part still counts
                // as an integer. The text "2" is refused in the memberCountAsText row.
                EXPECT_EQ(t.memberCount, 2);
                EXPECT_EQ(
                    t.members.at(0), (ProjectTeam::Member {u"u1"_s, u"Dana"_s, u"dana"_s, u"owner"_s, true}));
                // This member has nothing but an id. The other texts stay empty and the "you" flag
                // stays false, which shows that id is the one required member field.
                EXPECT_EQ(t.members.at(1), (ProjectTeam::Member {u"u2"_s, {}, {}, {}, false}));
                // Invite ids are numbers, unlike the text ids of members. The name is absent in
                // the JSON and so is expected to be empty.
                EXPECT_EQ(t.invites.at(0), (ProjectTeam::Invite {31, {}, u"rina"_s}));
                EXPECT_EQ(t.roster.at(0).workspaceName, u"Office"_s);
                EXPECT_TRUE(t.canInvite);
                // An empty username is accepted as it is and does not make the whole me record
                // count as absent.
                EXPECT_EQ(t.me, (ProjectTeam::Me {{}, true}));
            }},
        TeamCase {"memberWithoutId", R"({"members":[{"name":"Dana"}]})", u"missing members.0.id"_s, {}},
        TeamCase {"memberIdAsNumber", R"({"members":[{"id":5}]})", u"members.0.id is not String"_s, {}},
        TeamCase {"inviteIdAsText", R"({"invites":[{"id":"31"}]})", u"invites.0.id is not Int"_s, {}},
        TeamCase {"mateWithoutId", R"({"roster":[{"name":"Avi"}]})", u"missing roster.0.id"_s, {}},
        TeamCase {"memberCountAsText", R"({"member_count":"2"})", u"member_count is not Int"_s, {}},
        TeamCase {"ownerAsText", R"({"owner":"Dana"})", u"owner is not CollabPerson"_s, {}},
        TeamCase {
            "meFlagAsText", R"({"me":{"needs_username":"no"}})", u"me.needs_username is not Bool"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

using KnowledgeCase = DecodeCase<ProjectKnowledge>;
class KnowledgeRows : public testing::TestWithParam<KnowledgeCase>
{
};

TEST_P(KnowledgeRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Only id is needed here. At the top level the path before the dot is empty, so the error for a
// missing id reads "missing .id", while a bad nested field reads "author.id is not String".
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeRows,
    testing::Values(KnowledgeCase {"onlyId", R"({"id":3})", {},
                        [](const ProjectKnowledge &k) {
                            // Starting from a default record and setting only id makes the
                            // comparison also prove that the remaining compared fields kept their
                            // defaults.
                            ProjectKnowledge expected;
                            expected.id = 3;
                            EXPECT_EQ(k, expected);
                        }},
        KnowledgeCase {"anyKindAndAuthor",
            R"({"id":3,"kind":"whatever","author":{"id":"u1","name":"Dana"},"created_at":1765000000.5})", {},
            [](const ProjectKnowledge &k) {
                // The kind is stored as received, even when unknown. Choosing a label for it is
                // left to Collab::kind, which the text rows below cover.
                EXPECT_EQ(k.kind, u"whatever"_s);
                EXPECT_EQ(k.author, (ProjectKnowledge::Author {u"u1"_s, u"Dana"_s}));
                // The half second must survive decoding. An exact comparison works because a
                // double can hold this value without rounding.
                EXPECT_EQ(k.createdAt, 1765000000.5);
            }},
        KnowledgeCase {"withoutId", R"({"title":"x"})", u"missing .id"_s, {}},
        KnowledgeCase {
            "authorIdAsNumber", R"({"id":3,"author":{"id":1}})", u"author.id is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

using InviteCase = DecodeCase<ProjectInvite>;
class InviteRows : public testing::TestWithParam<InviteCase>
{
};

TEST_P(InviteRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// The projectIdAsText row carries a valid id, so the error can only come from project_id.
INSTANTIATE_TEST_SUITE_P(Rows, InviteRows,
    testing::Values(
        InviteCase {"full",
            R"({"id":4,"project_id":12,"project_title":"Roof","project_summary":"s",
                            "from":{"username":"rina","name":"Rina"}})",
            {},
            [](const ProjectInvite &i) {
                EXPECT_EQ(i, (ProjectInvite {4, 12, u"Roof"_s, u"s"_s, CollabPerson {u"rina"_s, u"Rina"_s}}));
            }},
        InviteCase {"fromNull", R"({"id":4,"from":null,"project_id":null})", {},
            [](const ProjectInvite &i) {
                // A null sender becomes an empty optional, not a person with empty names, and a
                // null project_id becomes 0.
                EXPECT_EQ(i, (ProjectInvite {4, 0, {}, {}, std::nullopt}));
            }},
        InviteCase {"idAsText", R"({"id":"4"})", u"id is not Int"_s, {}},
        InviteCase {"projectIdAsText", R"({"id":4,"project_id":"12"})", u"project_id is not Int"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct OwnerCase
{
    const char *name;
    const char *team;
    // The expected result of ownerName(); empty means that no name is to be shown.
    QString owner;
};
class OwnerName : public testing::TestWithParam<OwnerCase>
{
};

TEST_P(OwnerName, OwnerRecordThenFirstOwnerMember)
{
    EXPECT_EQ(decodeReply<ProjectTeam>(GetParam().team).ownerName(), GetParam().owner);
}

// A non-empty name in the owner record wins. Otherwise the first member whose role is exactly
// "owner" decides, even if that member's name is empty: with a nameless owner "1" before the owner
// "2" named Dana, the result is empty, not Dana. The username is not a fallback.
INSTANTIATE_TEST_SUITE_P(Rows, OwnerName,
    testing::Values(OwnerCase {"none", "{}", u""_s},
        OwnerCase {"ownerRecord",
            R"({"owner":{"name":"Rina","username":"r"},"members":[{"id":"1","role":"owner",
            "name":"Dana"}]})",
            u"Rina"_s},
        OwnerCase {"ownerMemberAfterAnother",
            R"({"members":[{"id":"1","role":"member","name":"Avi"},{"id":"2","role":"owner","name":"Dana"}]})",
            u"Dana"_s},
        OwnerCase {"emptyOwnerRecordFallsToMembers",
            R"({"owner":{"name":"","username":"rina"},"members":[{"id":"1","role":"member","name":"Avi"},
                {"id":"2","role":"owner","name":"Dana"}]})",
            u"Dana"_s},
        OwnerCase {"firstOwnerEvenWhenNameless",
            R"({"members":[{"id":"1","role":"owner","name":""},{"id":"2","role":"owner","name":"Dana"}]})",
            u""_s},
        OwnerCase {"usernameNeverUsed", R"({"owner":{"username":"rina"}})", u""_s},
        OwnerCase {"roleIsExact", R"({"members":[{"id":"1","role":"Owner","name":"Dana"}]})", u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A text of the sharing texts in one language.
struct TextCase
{
    // Becomes part of the test name, so it must be unique within the table and use only letters,
    // digits and underscores.
    const char *name;
    L::Language language;
    // A function rather than a finished string, because the rows are built before the test body
    // selects the language. Calling it later makes the text come out in the row's language.
    std::function<QString()> text;
    QString expected;
};
class CollabTexts : public testing::TestWithParam<TextCase>
{
protected:
    // The chosen language outlives the test that set it, so it is put back here. TearDown runs
    // even when the expectation failed, which keeps later tests from inheriting Hebrew or Russian.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(CollabTexts, InTheInterfaceLanguage)
{
    // This must come before text() is called, since the text depends on the current language at
    // that moment.
    L::setCurrent(GetParam().language);
    EXPECT_EQ(GetParam().text(), GetParam().expected);
}

// Builds the error and hands it straight to Collab::say without throwing it. Mind the argument
// order: the reason comes before the code, although the code is looked up first.
QString failed(int status, QString reason, QString code)
{
    return Collab::say(API::Failed(status, std::move(reason), std::move(code)));
}

using Lang = L::Language;

// An empty name selects a different sentence in sharedBy, but blanks are not trimmed, so " Dana "
// leaves two spaces after "by". Kinds and codes match by exact case: "Decision" becomes Note and
// "Team_Full" falls through to "HTTP 409". A reason is also tried as a code, so "team_full" gives
// the full sentence, while an unknown reason is shown unchanged in whichever language is set.
INSTANTIATE_TEST_SUITE_P(Rows, CollabTexts,
    testing::Values(
        TextCase {"sharedByEn", Lang::En, [] { return Collab::sharedBy(u"Dana"_s); }, u"Shared by Dana"_s},
        TextCase {"sharedByHe", Lang::He, [] { return Collab::sharedBy(u"Dana"_s); }, u"שותף על ידי Dana"_s},
        TextCase {"sharedByRu", Lang::Ru, [] { return Collab::sharedBy(u"Dana"_s); }, u"Открыл(а) Dana"_s},
        TextCase {"sharedByKeepsBlanks", Lang::En, [] { return Collab::sharedBy(u" Dana "_s); },
            u"Shared by  Dana "_s},
        TextCase {"sharedWithYouEn", Lang::En, [] { return Collab::sharedBy({}); }, u"Shared with you"_s},
        TextCase {"sharedWithYouHe", Lang::He, [] { return Collab::sharedBy({}); }, u"משותף איתך"_s},
        TextCase {"sharedWithYouRu", Lang::Ru, [] { return Collab::sharedBy({}); }, u"Доступен вам"_s},
        TextCase {"kindDecision", Lang::En, [] { return Collab::kind(u"decision"_s); }, u"Decision"_s},
        TextCase {"kindCapitalIsNote", Lang::En, [] { return Collab::kind(u"Decision"_s); }, u"Note"_s},
        TextCase {"kindBug", Lang::En, [] { return Collab::kind(u"bug"_s); }, u"Bug"_s},
        TextCase {
            "kindArchitectureHe", Lang::He, [] { return Collab::kind(u"architecture"_s); }, u"ארכיטקטורה"_s},
        TextCase {
            "kindLimitationRu", Lang::Ru, [] { return Collab::kind(u"limitation"_s); }, u"Ограничение"_s},
        TextCase {
            "kindConventionRu", Lang::Ru, [] { return Collab::kind(u"convention"_s); }, u"Соглашение"_s},
        TextCase {"kindEmptyIsNoteHe", Lang::He, [] { return Collab::kind({}); }, u"הערה"_s},
        TextCase {"kindUnknownIsNoteRu", Lang::Ru, [] { return Collab::kind(u"idea"_s); }, u"Заметка"_s},
        // the code first, then the reason, then "HTTP <status>"
        TextCase {"code", Lang::En, [] { return failed(409, u"Team is full"_s, u"team_full"_s); },
            u"The team is full."_s},
        TextCase {"reasonWhenNoCode", Lang::En, [] { return failed(409, u"team_full"_s, {}); },
            u"The team is full."_s},
        TextCase {"unknownCodeShowsTheReason", Lang::En,
            [] { return failed(409, u"already_member"_s, u"something_else"_s); }, u"already_member"_s},
        TextCase {"unknownCodeNoReason", Lang::He, [] { return failed(409, {}, u"something_else"_s); },
            u"HTTP 409"_s},
        TextCase {"nothingButStatus", Lang::Ru, [] { return failed(500, {}, {}); }, u"HTTP 500"_s},
        TextCase {"reasonSameInEveryLanguage", Lang::He, [] { return failed(400, u"Bad name"_s, {}); },
            u"Bad name"_s},
        TextCase {"codeIsExact", Lang::En, [] { return failed(409, {}, u"Team_Full"_s); }, u"HTTP 409"_s},
        TextCase {"codeHe", Lang::He, [] { return failed(404, {}, u"account_not_found"_s); },
            u"לא נמצא חשבון Palivondra עם השם או המייל הזה."_s},
        TextCase {"codeRu", Lang::Ru, [] { return failed(400, {}, u"invalid_username"_s); },
            u"От 3 до 30 латинских букв, цифр, точек или подчёркиваний."_s},
        TextCase {"ownerInvitesRu", Lang::Ru,
            [] { return failed(403, {}, u"only_the_project_owner_invites"_s); },
            u"Приглашает только владелец проекта."_s},
        TextCase {"outsideTeamEn", Lang::En, [] { return failed(403, u"nope"_s, u"outside_team"_s); },
            u"That person is not on your team. Invite them with the plus."_s},
        TextCase {"timeout", Lang::En,
            [] { return Collab::say(API::TransportError(QNetworkReply::TimeoutError)); },
            u"Cannot reach the server."_s},
        TextCase {"noConnectionHe", Lang::He,
            [] { return Collab::say(API::TransportError(QNetworkReply::ConnectionRefusedError)); },
            u"אין חיבור לשרת."_s},
        TextCase {"otherErrorRu", Lang::Ru, [] { return Collab::say(std::runtime_error("x")); },
            u"Нет связи с сервером."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ProjectTeam, EqualityAndHashCoverEveryField)
{
    // The empty me object decodes to a me that is present with default values. Were it treated as
    // absent, the reset below would change nothing and the first inequality would fail.
    const ProjectTeam base = decodeReply<ProjectTeam>(
        R"({"role":"member","member_count":1,"members":[{"id":"1","role":"owner","name":"Dana"}],"me":{}})");
    ProjectTeam noMe = base;
    noMe.me.reset();
    ProjectTeam otherName = base;
    otherName.members[0].name = u"Avi"_s;
    EXPECT_NE(base, noMe);
    EXPECT_NE(base, otherName);
    // Four values go in and base is there twice, so three remain. If equality ignored me or the
    // name inside a member, a changed copy could merge with base and the size would drop.
    EXPECT_EQ((QSet<ProjectTeam> {base, noMe, otherName, base}).size(), 3);
}

} // namespace

} // namespace collab_records_test_file
