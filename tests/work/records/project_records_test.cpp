/*
 * Checks how JSON replies decode into project records, and how those records compare, hash and
 * label themselves. Most tests are tables: a decode row holds a name, a body, the expected failure
 * text and a check for the decoded value, and a row that expects a failure leaves the check empty.
 * Failure texts give the dotted path of the bad field, list positions included, so the tables also
 * fix which field is reported first. Labels depend on the shared interface language, which is put
 * back to English after each label test.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/lang.h"
#include "support/decode_rows.h"
#include "work/records/project_records.h"

using namespace Qt::StringLiterals;

namespace project_records_test_file {

namespace {

// A page of one project with every kind of field, nested records and lists included.
const char *richPage = R"({"projects":[{"id":41,"workspace_id":3,
    "automations":[{"key":"weekly","title":"Weekly check","description":"","kind":"cron",
        "schedule_spec":"0 9 * * 1","schedule":"Mondays at 9","timezone":"Asia/Jerusalem","enabled":true,
        "next_run_at":"2026-12-21T09:00:00+02:00"}],
    "connections":[{"jid":"972500000001@s.whatsapp.net","name":"Dana","kind":"person","role":"supplier",
        "rule":"only mornings"},{"jid":"1203@g.us","name":"Builders","kind":"group"}],
    "device_notes":"d","supplier_notes":"s","title":"Kitchen","summary":"New kitchen","context":"c",
    "goal":"g","status":"active","archived_at":0,"update_days":7,"milestone_progress":40.0,
    "update_due_in_sec":-7200.5,"update_overdue":true,"stalled":true,"last_progress_at":1765000000.25,
    "kpis":[{"key":"budget","label":"Budget","current":"12k","target":"15k","health":"ok"}],
    "milestones":[{"title":"Plan","target":"drawings","due_at":1766000000,"status":"done"},{"title":"Build"}],
    "actions":[{"id":5,"owner":"agent","phase":"1","title":"Call","plan":"p","status":"doing",
        "cadence":"weekly","every_days":7,"due_at":1766000000,"last_run_at":1765000000}],
    "updates":[{"id":9,"summary":"On track","changes":"none","health":"ok","created_at":1765000000,
        "metrics":{"spent":1200,"share":0.25}}],
    "files":[{"id":11,"name":"plan.pdf","content_type":"application/pdf","size":9007199254740993,"note":"n"}],
    "app":{"title":"Kitchen app","subtitle":"sub","pages":3,"tabs":["Home","Photos"],"updated_at":1765000000,
        "gallery_items":12,"gallery_title":"Photos"},
    "action_counts":{"agent_open":2,"user_open":1,"running":1,"done":4},
    "last_update":{"summary":"On track","health":"ok","created_at":1765000000},
    "last_message":{"seq":88,"text":"Quote arrived","created_at":1765000100.5},
    "team":{"role":"member","member_count":2,"owner":{"username":"rina","name":"Rina"}},
    "knowledge":[{"id":2,"kind":"decision","title":"Oak","can_delete":true}],
    "unknown":{"ignored":true}}]})";

// The expected result for a project that sends nothing but its id. Comparing whole records against
// it proves that absent and null fields both end at the defaults, without naming each field.
ProjectRow onlyId(qint64 id)
{
    ProjectRow row;
    row.id = id;
    return row;
}

using FeedCase = DecodeCase<ProjectsFeed>;
class ProjectsFeedRows : public testing::TestWithParam<FeedCase>
{
};

TEST_P(ProjectsFeedRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Three kinds of field behave differently. A required one, such as an id, fails when absent
// ("missing ...") and when null ("is null, expected Int"). A lenient one falls back to its default
// and an optional one stays unset in both cases, yet either still fails on a value of another
// kind. Positions in paths count from zero: projects.1.connections.0.jid is the first connection
// of the second project. In the last row the body sends `knowledge` before `title`, but the error
// names `title`: the decoder's own field order decides, not the body's.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectsFeedRows,
    testing::Values(
        // lenient lists of the page
        FeedCase {"emptyPage", "{}", {}, [](const ProjectsFeed &p) { EXPECT_EQ(p, ProjectsFeed {}); }},
        FeedCase {"nullLists", R"({"projects":null,"archived":null,"workspaces":null,"invites":null})", {},
            [](const ProjectsFeed &p) { EXPECT_EQ(p, ProjectsFeed {}); }},
        FeedCase {"projectsAsObject", R"({"projects":{}})", u"projects is not Array<ProjectRow>"_s, {}},
        // required, optional and lenient fields of a project
        FeedCase {"onlyId", R"({"projects":[{"id":7}]})", {},
            [](const ProjectsFeed &p) { EXPECT_EQ(p.projects, QList<ProjectRow> {onlyId(7)}); }},
        FeedCase {"everyLenientAndOptionalFieldNull",
            R"({"projects":[{"id":7,"workspace_id":null,"automations":null,"connections":null,
                "device_notes":null,"supplier_notes":null,"title":null,"summary":null,"context":null,
                "goal":null,"status":null,"archived_at":null,"update_days":null,"milestone_progress":null,
                "update_due_in_sec":null,"update_overdue":null,"stalled":null,"last_progress_at":null,
                "kpis":null,"milestones":null,"actions":null,"updates":null,"files":null,"app":null,
                "action_counts":null,"last_update":null,"last_message":null,"team":null,"knowledge":null}]})",
            {}, [](const ProjectsFeed &p) { EXPECT_EQ(p.projects, QList<ProjectRow> {onlyId(7)}); }},
        FeedCase {"nestedLenientFieldsNull",
            R"({"projects":[{"id":7,"kpis":[{"key":null}],"milestones":[{"status":null,"due_at":null}],
                "actions":[{"id":1,"every_days":null,"due_at":null}],"updates":[{"id":2,"metrics":null}],
                "files":[{"id":3,"size":null}],"app":{"tabs":null},"action_counts":{},"last_update":{}}]})",
            {},
            [](const ProjectsFeed &p) {
                const ProjectRow &r = p.projects.at(0);
                // An element whose fields are all null or absent stays in the list as a default
                // record; it is not dropped.
                EXPECT_EQ(r.kpis, QList<ProjectRow::KPI> {ProjectRow::KPI {}});
                EXPECT_EQ(r.milestones, QList<ProjectRow::Milestone> {ProjectRow::Milestone {}});
                // The expected records are filled by position, so inserting or moving a member of
                // the struct changes what these lists mean. A null every_days reads as 0.
                EXPECT_EQ(r.actions.at(0), (ProjectRow::Action {1, {}, {}, {}, {}, {}, {}, 0, {}, {}}));
                EXPECT_EQ(r.updates.at(0), (ProjectRow::Update {2, {}, {}, {}, 0, {}}));
                EXPECT_EQ(r.files.at(0), (ProjectRow::File {3, {}, {}, 0, {}}));
                // An object that was sent empty, or with only null fields, gives a present record
                // full of defaults. That is not the same as an unset one, so these comparisons
                // would fail if the decoder dropped it.
                EXPECT_EQ(r.app, ProjectAppSummary {});
                EXPECT_EQ(r.actionCounts, ProjectRow::Counts {});
                EXPECT_EQ(r.lastUpdate, ProjectRow::Digest {});
            }},
        FeedCase {"everyField", richPage, {},
            [](const ProjectsFeed &p) {
                const ProjectRow &r = p.projects.at(0);
                EXPECT_EQ(r.workspaceId, 3);
                EXPECT_EQ(r.automations.at(0).nextRunAt, u"2026-12-21T09:00:00+02:00"_s);
                // ASSERT leaves only this lambda, which is enough to keep at(1) below from
                // reaching past the end of a short list.
                ASSERT_EQ(r.connections.size(), 2);
                EXPECT_FALSE(r.connections.at(0).isGroup());
                EXPECT_TRUE(r.connections.at(1).isGroup());
                // The second connection sends no role. That field is lenient and reads as empty
                // text, unlike `jid` and `kind`, whose absence fails the page.
                EXPECT_TRUE(r.connections.at(1).role.isEmpty());
                EXPECT_EQ(r.milestoneProgress, 40); // a whole number written 40.0
                EXPECT_EQ(r.updateDueInSec, -7200.5);
                EXPECT_TRUE(r.updateOverdue && r.stalled);
                EXPECT_EQ(r.lastProgressAt, 1765000000.25);
                EXPECT_EQ(r.milestones.at(0).dueAt, 1766000000.0);
                // The second milestone has only a title. Its due time must stay unset instead of
                // becoming 0, which would be a real moment in 1970.
                EXPECT_FALSE(r.milestones.at(1).dueAt);
                EXPECT_EQ(r.actions.at(0).everyDays, 7);
                // Metrics are kept as text whatever kind was sent, so the number 1200 comes back
                // as "1200".
                EXPECT_EQ(r.updates.at(0).metrics.value(u"spent"_s).text, u"1200"_s);
                EXPECT_EQ(r.files.at(0).size, 9007199254740993); // beyond 2^53, kept exact
                EXPECT_EQ(r.app->tabs, (QStringList {u"Home"_s, u"Photos"_s}));
                EXPECT_EQ(r.app->galleryItems, 12);
                // In the order of the body: two open for the agent, one open for the user, one
                // running, four done.
                EXPECT_EQ(r.actionCounts, (ProjectRow::Counts {2, 1, 1, 4}));
                EXPECT_EQ(r.lastMessage, (ProjectRow::MessageDigest {88, u"Quote arrived"_s, 1765000100.5}));
                EXPECT_EQ(r.team->role, u"member"_s);
                // The owner is sent with both the username "rina" and the name "Rina"; the name
                // wins.
                EXPECT_EQ(r.team->ownerName(), u"Rina"_s);
                EXPECT_EQ(r.knowledge.at(0).kind, u"decision"_s);
                EXPECT_TRUE(r.knowledge.at(0).canDelete);
            }},
        FeedCase {"archivedAndWorkspacesAndInvites",
            R"({"archived":[{"id":8,"status":"archived","archived_at":1765000000}],
                "workspaces":[{"id":1,"name":"Personal projects"},{"id":-1,"name":"Shared"}],
                "invites":[{"id":4,"project_id":12,"project_title":"Roof","from":{"name":"Rina"}}]})",
            {},
            [](const ProjectsFeed &p) {
                EXPECT_EQ(p.archived.at(0).archivedAt, 1765000000.0);
                // A negative workspace id is valid input and decodes like any other;
                // WorkspaceLabel below shows that -1 gets a label of its own.
                EXPECT_EQ(
                    p.workspaces, (QList<ProjectWorkspace> {{1, u"Personal projects"_s}, {-1, u"Shared"_s}}));
                EXPECT_EQ(p.invites.at(0).projectId, 12);
                // The inviter is sent with a name alone, so the other member stays at its default
                // and the invite still decodes.
                EXPECT_EQ(p.invites.at(0).from, (CollabPerson {{}, u"Rina"_s}));
            }},
        FeedCase {"idMissing", R"({"projects":[{"title":"x"}]})", u"missing projects.0.id"_s, {}},
        FeedCase {"idAsText", R"({"projects":[{"id":"7"}]})", u"projects.0.id is not Int"_s, {}},
        FeedCase {"idWithFraction", R"({"projects":[{"id":7.5}]})", u"projects.0.id is not Int"_s, {}},
        FeedCase {"idNull", R"({"projects":[{"id":null}]})", u"projects.0.id is null, expected Int"_s, {}},
        FeedCase {"lenientTextOfOtherKind", R"({"projects":[{"id":7,"title":5}]})",
            u"projects.0.title is not String"_s, {}},
        FeedCase {"lenientFlagOfOtherKind", R"({"projects":[{"id":7,"stalled":"yes"}]})",
            u"projects.0.stalled is not Bool"_s, {}},
        FeedCase {"optionalOfOtherKind", R"({"projects":[{"id":7,"update_due_in_sec":"soon"}]})",
            u"projects.0.update_due_in_sec is not Double"_s, {}},
        FeedCase {"sizeAtTheTopOf64Bits",
            R"({"projects":[{"id":7,"files":[{"id":1,"size":9223372036854775807}]}]})", {},
            [](const ProjectsFeed &p) {
                // 2^63 - 1 has to be read as an integer all the way: a double would round it up to
                // 2^63, which no longer fits. The next row sends exactly 2^63 and must be refused,
                // neither wrapped to a negative size nor clamped.
                EXPECT_EQ(p.projects.at(0).files.at(0).size, std::numeric_limits<qint64>::max());
            }},
        FeedCase {"sizeBeyond64Bits",
            R"({"projects":[{"id":7,"files":[{"id":1,"size":9223372036854775808}]}]})",
            u"projects.0.files.0.size is not Int"_s, {}},
        FeedCase {"sizeFar", R"({"projects":[{"id":7,"files":[{"id":1,"size":1e300}]}]})",
            u"projects.0.files.0.size is not Int"_s, {}},
        // one element without its identity fails the whole page, not only its project
        FeedCase {"connectionWithoutJid",
            R"({"projects":[{"id":1},{"id":7,"connections":[{"name":"Dana","kind":"person"}]}]})",
            u"missing projects.1.connections.0.jid"_s, {}},
        FeedCase {"actionWithoutId", R"({"projects":[{"id":7,"actions":[{"id":1},{"title":"Call"}]}]})",
            u"missing projects.0.actions.1.id"_s, {}},
        FeedCase {"updateWithoutId", R"({"projects":[{"id":7,"updates":[{"summary":"x"}]}]})",
            u"missing projects.0.updates.0.id"_s, {}},
        FeedCase {"fileWithoutId", R"({"archived":[{"id":7,"files":[{"name":"a.pdf"}]}]})",
            u"missing archived.0.files.0.id"_s, {}},
        FeedCase {"connectionWithoutKind",
            R"({"projects":[{"id":7,"connections":[{"jid":"j","name":"n"}]}]})",
            u"missing projects.0.connections.0.kind"_s, {}},
        FeedCase {"lastMessageWithoutTime", R"({"projects":[{"id":7,"last_message":{"seq":1,"text":"hi"}}]})",
            u"missing projects.0.last_message.created_at"_s, {}},
        FeedCase {"badAutomation",
            R"({"projects":[{"id":7,"automations":[{"key":"k","title":"t","description":"","kind":"once",
                "schedule_spec":"","schedule":"","timezone":"UTC"}]}]})",
            u"missing projects.0.automations.0.enabled"_s, {}},
        FeedCase {"teamMemberWithoutId", R"({"projects":[{"id":7,"team":{"members":[{"name":"Dana"}]}}]})",
            u"missing projects.0.team.members.0.id"_s, {}},
        FeedCase {"inviteWithoutId", R"({"invites":[{"project_id":3}]})", u"missing invites.0.id"_s, {}},
        FeedCase {"workspaceWithoutName", R"({"workspaces":[{"id":3}]})", u"missing workspaces.0.name"_s, {}},
        FeedCase {"workspaceNameNull", R"({"workspaces":[{"id":3,"name":null}]})",
            u"workspaces.0.name is null, expected String"_s, {}},
        FeedCase {"metricOfEveryKindNeverFails",
            R"({"projects":[{"id":7,"updates":[{"id":1,"metrics":{"a":12,"b":0.25,"c":true,"d":"late",
                "e":null,"f":[1]}}]}]})",
            {},
            [](const ProjectsFeed &p) {
                // The texts are collected in iteration order, so the expected list relies on the
                // metrics coming back in key order, a to f. No kind of value fails: true reads
                // "yes", while null and the list [1] read as empty text. The container itself is
                // still strict, as the metricsAsList row shows.
                QStringList texts;
                for (const LooseText &value : p.projects.at(0).updates.at(0).metrics)
                    texts.append(value.text);
                EXPECT_EQ(texts, (QStringList {u"12"_s, u"0.25"_s, u"yes"_s, u"late"_s, {}, {}}));
            }},
        FeedCase {"metricsAsList", R"({"projects":[{"id":7,"updates":[{"id":1,"metrics":[]}]}]})",
            u"projects.0.updates.0.metrics is not Dictionary<String, LooseText>"_s, {}},
        FeedCase {"firstBadFieldInOrder", R"({"projects":[{"id":7,"knowledge":5,"title":2}]})",
            u"projects.0.title is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// The one-key replies: what each gives for a body, as "project <id>", "workspace <id>",
// "none" or the failure text.
struct ReplyCase
{
    const char *name;
    // A plain function pointer, so that each row can name its own instantiation of readReply and
    // three unrelated reply types share one table.
    QString (*read)(const QByteArray &);
    const char *json;
    QString expected;
};
class OneKeyReplies : public testing::TestWithParam<ReplyCase>
{
};

// Folds success and failure into one string, so a single comparison covers both. `if constexpr` is
// needed because the reply types have different members: the branches not chosen are never
// compiled for T. The last branch takes every type not named above it, so a reply type without a
// `workspace` needs a branch of its own.
template <typename T> QString readReply(const QByteArray &json)
{
    try {
        const T reply = decodeReply<T>(json);
        if constexpr (std::is_same_v<T, ProjectResponse>)
            return reply.project ? u"project "_s + QString::number(reply.project->id) : u"none"_s;
        else if constexpr (std::is_same_v<T, ProjectReply>)
            return u"project "_s + QString::number(reply.project.id);
        else
            return u"workspace "_s + QString::number(reply.workspace.id);
    } catch (const Decode::Error &error) {
        // Only decoding errors become text. Another exception passes through and fails the test
        // instead of being compared.
        return Decode::describe(error);
    }
}

TEST_P(OneKeyReplies, ReadOrFail)
{
    EXPECT_EQ(GetParam().read(GetParam().json), GetParam().expected);
}

// The same body means different things to two types: without a project, ProjectResponse is a valid
// "none", while ProjectReply fails. Unknown keys such as "extra" are ignored. A missing key is
// reported as the path of its parent, a dot and the key; at the top level the parent's path is
// empty, hence "missing .project" with its leading dot.
INSTANTIATE_TEST_SUITE_P(Rows, OneKeyReplies,
    testing::Values(ReplyCase {"pageEmpty", readReply<ProjectResponse>, "{}", u"none"_s},
        ReplyCase {"pageNull", readReply<ProjectResponse>, R"({"project":null})", u"none"_s},
        ReplyCase {"page", readReply<ProjectResponse>, R"({"project":{"id":7},"extra":1})", u"project 7"_s},
        ReplyCase {"pageBadProject", readReply<ProjectResponse>, R"({"project":{"id":"7"}})",
            u"project.id is not Int"_s},
        ReplyCase {"pageAsList", readReply<ProjectResponse>, "[]", u"the reply is not an object"_s},
        ReplyCase {"creationEmpty", readReply<ProjectReply>, "{}", u"missing .project"_s},
        ReplyCase {"creationNull", readReply<ProjectReply>, R"({"project":null})",
            u"project is null, expected ProjectRow"_s},
        ReplyCase {"creation", readReply<ProjectReply>, R"({"project":{"id":12}})", u"project 12"_s},
        ReplyCase {"workspaceEmpty", readReply<WorkspaceCreated>, "{}", u"missing .workspace"_s},
        ReplyCase {"workspace", readReply<WorkspaceCreated>, R"({"workspace":{"id":5,"name":"Home"}})",
            u"workspace 5"_s},
        ReplyCase {"workspaceIdAsText", readReply<WorkspaceCreated>,
            R"({"workspace":{"id":"5","name":"Home"}})", u"workspace.id is not Int"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct LooseCase
{
    const char *name;
    const char *json;
    QString text;
};
class LooseTextKinds : public testing::TestWithParam<LooseCase>
{
};

TEST_P(LooseTextKinds, AnyValueReadsAsText)
{
    // Each body is a bare JSON value with no object around it, so the conversion is checked apart
    // from the record that holds the metrics.
    EXPECT_EQ(Json::parse(GetParam().json).as<LooseText>().text, GetParam().text);
}

// A number that is whole and fits 64 bits is written as an integer, however it was sent: 3.0 gives
// "3" and -0.0 gives "0". Anything else takes the shortest form that reads back as the same
// double, so 2^63, one past the range, turns into 9.223372036854776e+18. Strings are not
// interpreted: "007" keeps its zeros. Null, lists and objects have no text of their own and read
// as empty.
INSTANTIATE_TEST_SUITE_P(Rows, LooseTextKinds,
    testing::Values(LooseCase {"string", R"("late")", u"late"_s}, LooseCase {"emptyString", R"("")", u""_s},
        LooseCase {"stringOfDigitsUnchanged", R"("007")", u"007"_s}, LooseCase {"whole", "42", u"42"_s},
        LooseCase {"negativeWhole", "-3", u"-3"_s}, LooseCase {"wholeWrittenWithFraction", "3.0", u"3"_s},
        LooseCase {"negativeZero", "-0.0", u"0"_s},
        LooseCase {"wholeBeyond2To53", "9007199254740993", u"9007199254740993"_s},
        LooseCase {"largest64Bit", "9223372036854775807", u"9223372036854775807"_s},
        LooseCase {"smallest64Bit", "-9223372036854775808", u"-9223372036854775808"_s},
        LooseCase {"fraction", "2.5", u"2.5"_s}, LooseCase {"quarter", "0.25", u"0.25"_s},
        LooseCase {"shortestRoundTrip", "0.1", u"0.1"_s}, LooseCase {"tooLargeForWhole", "1e20", u"1e+20"_s},
        LooseCase {"justBeyond64Bits", "9223372036854775808", u"9.223372036854776e+18"_s},
        LooseCase {"tiny", "1e-7", u"1e-07"_s}, LooseCase {"yes", "true", u"yes"_s},
        LooseCase {"no", "false", u"no"_s}, LooseCase {"null", "null", u""_s},
        LooseCase {"list", "[1]", u""_s}, LooseCase {"object", R"({"a":1})", u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ProjectRow, EqualityAndHashCoverNestedRecordsAndOrder)
{
    const ProjectRow rich = decodeReply<ProjectsFeed>(richPage).projects.at(0);
    // Starts as an untouched copy, and equal records must have equal hashes, or a QSet would store
    // the same project twice.
    ProjectRow same = rich;
    EXPECT_EQ(same, rich);
    EXPECT_EQ(qHash(same), qHash(rich));

    ProjectRow reordered = rich;
    // The copied list shares its data with `rich` until this non-const access detaches it, so only
    // `reordered` changes. Swapping keeps the same elements, which shows that order counts.
    std::swap(reordered.milestones[0], reordered.milestones[1]);
    EXPECT_NE(reordered, rich);

    ProjectRow teamChanged = rich;
    // Changes one text three levels down, inside the owner of the team, to show that comparison
    // reaches nested optional records.
    teamChanged.team->owner->name = u"Dana"_s;
    EXPECT_NE(teamChanged, rich);

    ProjectRow metricChanged = rich;
    // The key set stays the same and only one value changes, from "1200" to "1300", so comparing
    // keys alone would not notice it.
    metricChanged.updates[0].metrics[u"spent"_s] = {u"1300"_s};
    EXPECT_NE(metricChanged, rich);

    // An absent digest and an empty one are different projects.
    ProjectRow emptyDigest = onlyId(7);
    emptyDigest.lastUpdate = ProjectRow::Digest {};
    EXPECT_NE(emptyDigest, onlyId(7));

    const QSet<ProjectRow> set {rich, same, reordered, teamChanged, metricChanged, emptyDigest, onlyId(7)};
    // Seven records go in and six remain: `same` falls together with `rich`. The two projects with
    // id 7 stay apart, since one has an empty digest and the other none; a comparison by id would
    // merge them, along with the four built from `rich`.
    EXPECT_EQ(set.size(), 6);
}

struct LabelCase
{
    const char *name;
    L::Language language;
    ProjectWorkspace workspace;
    QString label;
};
class WorkspaceLabel : public testing::TestWithParam<LabelCase>
{
protected:
    // Runs after each row, failed ones included, so a Hebrew or Russian row cannot leak its
    // language into tests that expect English.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(WorkspaceLabel, NameFirstThenSharedThenAsStored)
{
    // Set before label() is called, since the label is worked out for the language current at that
    // moment.
    L::setCurrent(GetParam().language);
    EXPECT_EQ(GetParam().workspace.label(), GetParam().label);
}

// The rules apply in order. The exact name "Personal projects" is translated first, even with id
// -1. Next, id -1 gets the shared label whatever its stored name is, so "x" reads "Доступные мне"
// in Russian. Other names are shown as stored, and a lower-case "personal projects" counts as
// another name, since the match is exact.
INSTANTIATE_TEST_SUITE_P(Rows, WorkspaceLabel,
    testing::Values(
        LabelCase {"personalEn", L::Language::En, {4, u"Personal projects"_s}, u"Personal projects"_s},
        LabelCase {"personalHe", L::Language::He, {4, u"Personal projects"_s}, u"פרויקטים אישיים"_s},
        LabelCase {"personalRu", L::Language::Ru, {4, u"Personal projects"_s}, u"Личные проекты"_s},
        LabelCase {"nameBeforeSharedId", L::Language::He, {-1, u"Personal projects"_s}, u"פרויקטים אישיים"_s},
        LabelCase {"sharedEn", L::Language::En, {-1, u""_s}, u"Shared with me"_s},
        LabelCase {"sharedHe", L::Language::He, {-1, u"Shared"_s}, u"שותפו איתי"_s},
        LabelCase {"sharedRu", L::Language::Ru, {-1, u"x"_s}, u"Доступные мне"_s},
        LabelCase {"otherNameAsStored", L::Language::He, {9, u"Garden"_s}, u"Garden"_s},
        LabelCase {"caseMatters", L::Language::Ru, {9, u"personal projects"_s}, u"personal projects"_s}),
    [](const auto &row) { return std::string(row.param.name); });

using AutomationCase = DecodeCase<ProjectAutomation>;
class AutomationRows : public testing::TestWithParam<AutomationCase>
{
};

TEST_P(AutomationRows, StrictRecord)
{
    checkDecodeRow(GetParam());
}

// Seven keys as adjacent literals, joined by the compiler with the pieces each row puts around
// them. It has to be a macro, since only literals join this way, not a variable. It holds no
// braces and ends without a comma, so a row opens with "{" and begins its own part with ",".
#define AUTOMATION_KEYS                                                                                      \
    R"("key":"k1","title":"Digest","description":"Daily","kind":"cron","schedule_spec":"0 8 * * *",)"        \
    R"("schedule":"Every day at 8","timezone":"Europe/Moscow")"

// Here only next_run_at may be absent or null, and both leave it unset. It is kept as the text
// that was sent, with no date parsing, so "2026-12-18T08:00:00Z" comes back letter for letter and
// a number of seconds is refused. Other keys fail when absent or null, unlike the lenient fields
// of a project.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationRows,
    testing::Values(
        AutomationCase {"withoutNextRun", "{" AUTOMATION_KEYS R"(,"enabled":false})", {},
            [](const ProjectAutomation &a) {
                // Filled by position in the order of the struct's members, so reordering them
                // breaks this row even when decoding still works.
                EXPECT_EQ(a,
                    (ProjectAutomation {u"k1"_s, u"Digest"_s, u"Daily"_s, u"cron"_s, u"0 8 * * *"_s,
                        u"Every day at 8"_s, u"Europe/Moscow"_s, false, std::nullopt}));
            }},
        AutomationCase {"nextRunNull", "{" AUTOMATION_KEYS R"(,"enabled":true,"next_run_at":null})", {},
            [](const ProjectAutomation &a) { EXPECT_FALSE(a.nextRunAt); }},
        AutomationCase {"nextRun",
            "{" AUTOMATION_KEYS R"(,"enabled":true,"next_run_at":"2026-12-18T08:00:00Z"})", {},
            [](const ProjectAutomation &a) { EXPECT_EQ(a.nextRunAt, u"2026-12-18T08:00:00Z"_s); }},
        AutomationCase {"withoutEnabled", "{" AUTOMATION_KEYS "}", u"missing .enabled"_s, {}},
        AutomationCase {"enabledNull", "{" AUTOMATION_KEYS R"(,"enabled":null})",
            u"enabled is null, expected Bool"_s, {}},
        AutomationCase {
            "enabledAsText", "{" AUTOMATION_KEYS R"(,"enabled":"true"})", u"enabled is not Bool"_s, {}},
        AutomationCase {"nextRunAsNumber", "{" AUTOMATION_KEYS R"(,"enabled":true,"next_run_at":1766044800})",
            u"next_run_at is not String"_s, {}},
        // no key is lenient: an empty description must still be sent
        AutomationCase {"withoutDescription",
            R"({"key":"k","title":"t","kind":"once","schedule_spec":"","schedule":"","timezone":"UTC","enabled":true})",
            u"missing .description"_s, {}},
        AutomationCase {"titleNull",
            R"({"key":"k","title":null,"description":"","kind":"once","schedule_spec":"","schedule":"",
                "timezone":"UTC","enabled":true})",
            u"title is null, expected String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

#undef AUTOMATION_KEYS // in a unity build the later files of the batch share this unit

TEST(ProjectAutomation, EqualityAndHashCoverThePresenceOfTheNextRun)
{
    const ProjectAutomation base {u"k"_s, u"t"_s, {}, u"once"_s, {}, {}, u"UTC"_s, true, std::nullopt};
    ProjectAutomation withEmptyNextRun = base;
    // Present but empty, unlike `base`, where no next run is set. The two must stay apart in both
    // comparison and hash.
    withEmptyNextRun.nextRunAt = QString();
    EXPECT_NE(base, withEmptyNextRun);
    EXPECT_NE(qHash(base), qHash(withEmptyNextRun));
    ProjectAutomation disabled = base;
    disabled.enabled = false;
    // Four values go in and three remain, since `base` is listed twice. `disabled` differs from it
    // in one flag alone.
    EXPECT_EQ((QSet<ProjectAutomation> {base, withEmptyNextRun, disabled, base}).size(), 3);
}

} // namespace

} // namespace project_records_test_file
