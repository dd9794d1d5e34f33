#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "net/api.h"
#include "standin/chat/chat_state.h"
#include "standin/work/work_projects.h"
#include "standin/work/work_state.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace work_projects_test {

using standin::WorkProjects;

namespace {

const QString listPath = u"webapi/projects"_s;

// The outcome of one request as plain values, so that a test can compare a refusal without
// catching exceptions. A success fills the body; a refusal leaves it empty.
struct Answer
{
    int status = 0;
    QJsonObject body;
    QString failure; // the client's text of a refusal
    QString code;
};

// ---- what the client's records demand of the page: required keys present with their kind, lenient
// ones absent, null or of their kind. Each fault names its path.

using Kind = bool (QJsonValue::*)() const;

// One expected key of a JSON object. The kind is a pointer to one of QJsonValue's own type tests,
// such as &QJsonValue::isDouble, which check() calls on the value it finds.
struct Key
{
    const char *name;
    Kind kind;
    bool required = false;
};

bool isWhole(const QJsonValue &value)
{
    return value.isDouble() && std::floor(value.toDouble()) == value.toDouble();
}

// Adds to faults and carries on rather than stopping, so one run shows all that is wrong with an
// object. Keys that are not in the list are ignored, which lets the server send more than the
// client reads.
void check(const QJsonObject &object, std::initializer_list<Key> keys, const QString &at, QStringList &faults)
{
    for (const Key &key : keys) {
        const QString name = QString::fromLatin1(key.name);
        const QJsonValue value = object.value(name);
        // Null and absent count as the same. Either is a fault for a required key and fine for a
        // lenient one, and the type test is skipped so that a key is not reported twice.
        if (value.isUndefined() || value.isNull()) {
            if (key.required)
                faults.append(at + u'.' + name + u" missing"_s);
            continue;
        }
        // With the key id of kind isDouble, the value "12" in quotes adds "projects[0].id of the
        // wrong kind".
        if (!(value.*key.kind)())
            faults.append(at + u'.' + name + u" of the wrong kind"_s);
    }
}

// Runs a check on each object in a list. A list that is absent or not an array reads as empty and
// adds nothing here; for a project row's own lists, check() has already judged the kind.
void checkList(const QJsonObject &object, const char *name, const QString &at, QStringList &faults,
    const std::function<void(const QJsonObject &, const QString &)> &each)
{
    const QJsonArray list = object.value(QString::fromLatin1(name)).toArray();
    for (qsizetype index = 0; index < list.size(); ++index) {
        // Builds the path a fault is reported under: at "projects[2]", the first entry of actions
        // becomes "projects[2].actions[0]".
        const QString here = at + u'.' + QString::fromLatin1(name) + u'[' + QString::number(index) + u']';
        if (!list.at(index).isObject())
            faults.append(here + u" not an object"_s);
        else
            each(list.at(index).toObject(), here);
    }
}

// Collects the faults of one project row, from a list or from the project's own page. Of the
// top-level keys only id is required; the others may be absent or null but must not be of another
// kind.
QStringList faultsOfProject(const QJsonObject &row, const QString &at)
{
    QStringList faults;
    using V = QJsonValue;
    check(row,
        {{"id", &V::isDouble, true}, {"workspace_id", &V::isDouble}, {"automations", &V::isArray},
            {"connections", &V::isArray}, {"device_notes", &V::isString}, {"supplier_notes", &V::isString},
            {"title", &V::isString}, {"summary", &V::isString}, {"context", &V::isString},
            {"goal", &V::isString}, {"status", &V::isString}, {"archived_at", &V::isDouble},
            {"update_days", &V::isDouble}, {"milestone_progress", &V::isDouble},
            {"update_due_in_sec", &V::isDouble}, {"update_overdue", &V::isBool}, {"stalled", &V::isBool},
            {"last_progress_at", &V::isDouble}, {"kpis", &V::isArray}, {"milestones", &V::isArray},
            {"actions", &V::isArray}, {"updates", &V::isArray}, {"files", &V::isArray}, {"app", &V::isObject},
            {"action_counts", &V::isObject}, {"last_update", &V::isObject}, {"last_message", &V::isObject},
            {"team", &V::isObject}, {"knowledge", &V::isArray}},
        at, faults);
    // These four must be whole numbers, while times such as update_due_in_sec may have a fraction.
    // Values that are not numbers are passed over, as check() has reported them.
    for (const char *whole : {"id", "workspace_id", "update_days", "milestone_progress"}) {
        const QJsonValue value = row.value(QString::fromLatin1(whole));
        if (value.isDouble() && !isWhole(value))
            faults.append(at + u'.' + QString::fromLatin1(whole) + u" not whole"_s);
    }
    checkList(row, "connections", at, faults, [&](const QJsonObject &item, const QString &here) {
        check(item,
            {{"jid", &V::isString, true}, {"name", &V::isString, true}, {"kind", &V::isString, true},
                {"role", &V::isString}, {"rule", &V::isString}},
            here, faults);
    });
    // The client needs just a whole id from the entries of these lists. A missing id gives two
    // faults, "missing" and "not whole", because an undefined value fails isWhole() too.
    for (const char *list : {"actions", "updates", "files", "knowledge"}) {
        checkList(row, list, at, faults, [&](const QJsonObject &item, const QString &here) {
            check(item, {{"id", &V::isDouble, true}}, here, faults);
            if (!isWhole(item.value(u"id"_s)))
                faults.append(here + u".id not whole"_s);
        });
    }
    // A second pass over updates, for the keys that the three other lists do not share.
    checkList(row, "updates", at, faults, [&](const QJsonObject &item, const QString &here) {
        check(item, {{"created_at", &V::isDouble}, {"metrics", &V::isObject}}, here, faults);
    });
    checkList(row, "automations", at, faults, [&](const QJsonObject &item, const QString &here) {
        check(item,
            {{"key", &V::isString, true}, {"title", &V::isString, true}, {"description", &V::isString, true},
                {"kind", &V::isString, true}, {"schedule_spec", &V::isString, true},
                {"schedule", &V::isString, true}, {"timezone", &V::isString, true},
                {"enabled", &V::isBool, true}, {"next_run_at", &V::isString}},
            here, faults);
    });
    // The keys are required only within an existing message, so a project nobody has written in
    // passes without one.
    if (row.value(u"last_message"_s).isObject()) {
        check(row.value(u"last_message"_s).toObject(),
            {{"seq", &V::isDouble, true}, {"text", &V::isString, true}, {"created_at", &V::isDouble, true}},
            at + u".last_message"_s, faults);
    }
    if (row.value(u"team"_s).isObject()) {
        const QJsonObject team = row.value(u"team"_s).toObject();
        check(team, {{"role", &V::isString}, {"member_count", &V::isDouble}, {"owner", &V::isObject}}, at,
            faults);
        checkList(
            team, "members", at + u".team"_s, faults, [&](const QJsonObject &item, const QString &here) {
                // A member's id is a string, unlike an invitation's, which is a number.
                check(item, {{"id", &V::isString, true}, {"you", &V::isBool}}, here, faults);
            });
        checkList(
            team, "invites", at + u".team"_s, faults, [&](const QJsonObject &item, const QString &here) {
                check(item, {{"id", &V::isDouble, true}}, here, faults);
            });
    }
    return faults;
}

QStringList faultsOfPage(const QJsonObject &page)
{
    QStringList faults;
    using V = QJsonValue;
    for (const QString &list : {u"projects"_s, u"archived"_s}) {
        const QJsonArray rows = page.value(list).toArray();
        // An entry that is not an object turns into an empty one here and so shows up as, for
        // example, "projects[3].id missing".
        for (qsizetype index = 0; index < rows.size(); ++index)
            faults += faultsOfProject(rows.at(index).toObject(), list + u'[' + QString::number(index) + u']');
    }
    checkList(page, "workspaces", {}, faults, [&](const QJsonObject &item, const QString &here) {
        check(item, {{"id", &V::isDouble, true}, {"name", &V::isString, true}}, here, faults);
    });
    checkList(page, "invites", {}, faults, [&](const QJsonObject &item, const QString &here) {
        check(item, {{"id", &V::isDouble, true}, {"project_id", &V::isDouble}, {"from", &V::isObject}}, here,
            faults);
    });
    return faults;
}

// ---- the fixture

class ProjectsService : public StandinTest
{
protected:
    // An absent body and an empty JSON object stay different requests, and the noBody and noAnswer
    // rows further down depend on that.
    Answer call(const QByteArray &method, const QString &path, std::optional<QJsonObject> body = std::nullopt)
    {
        // The fixture's clock runs a hundred times fast: 300 s is run()'s own 3 s deadline, so a busy
        // machine's slow answer is not taken for a time-out.
        try {
            // The client returns only the body of a successful answer, so 200 here means that no
            // exception was thrown.
            return {200, run(API::raw(path, method, 300, std::move(body))), {}, {}};
        } catch (const API::Failed &failed) {
            return {failed.status, {}, failed.reason, failed.code};
        } catch (const API::Unauthorized &) {
            return {401, {}, {}, {}};
        }
    }
    // Signs in as the user and stays signed in, so a call() after it runs as that user. A refused
    // request gives an empty page, on which no project is found.
    QJsonObject page(const QString &user)
    {
        signIn(user);
        return call("GET", listPath).body;
    }
    // Where the user's page lists the project: "projects", "archived" or "" for nowhere.
    QString placeOf(const QString &user, qint64 id)
    {
        const QJsonObject listed = page(user);
        for (const QString &list : {u"projects"_s, u"archived"_s}) {
            for (const QJsonValue &row : listed.value(list).toArray()) {
                if (row.toObject().value(u"id"_s).toInteger() == id)
                    return list;
            }
        }
        return {};
    }
    // Like placeOf(), but returns the row itself. std::nullopt means that the project is in
    // neither list, which keeps it apart from a row that is there but empty.
    std::optional<QJsonObject> rowOf(const QString &user, qint64 id)
    {
        const QJsonObject listed = page(user);
        for (const QString &list : {u"projects"_s, u"archived"_s}) {
            for (const QJsonValue &row : listed.value(list).toArray()) {
                if (row.toObject().value(u"id"_s).toInteger() == id)
                    return row.toObject();
            }
        }
        return std::nullopt;
    }
};

QList<QJsonObject> rowsOf(const QJsonObject &page, const QString &list = u"projects"_s)
{
    QList<QJsonObject> rows;
    for (const QJsonValue &row : page.value(list).toArray())
        rows.append(row.toObject());
    return rows;
}

// False for an empty list, so a page without projects cannot satisfy a case built on this.
bool any(const QList<QJsonObject> &rows, const std::function<bool(const QJsonObject &)> &holds)
{
    return std::any_of(rows.cbegin(), rows.cend(), holds);
}

// ---- the page

TEST_F(ProjectsService, EveryAccountsPageHoldsWhatTheClientDecodes)
{
    // An account added while the server runs must get a page of the same shape as the two built-in
    // ones.
    standin().addUser(u"carol"_s, u"carol-pass"_s);
    for (const QString &user : {u"demo"_s, u"member"_s, u"carol"_s}) {
        const QJsonObject listed = page(user);
        EXPECT_EQ(faultsOfPage(listed), QStringList()) << user.toStdString();
        // Every account has a real "Personal projects" and the shared workspace.
        const QJsonArray spaces = listed.value(u"workspaces"_s).toArray();
        // At least two entries are needed for first() and last() below to be valid and to be
        // different workspaces.
        ASSERT_GE(spaces.size(), 2) << user.toStdString();
        EXPECT_EQ(spaces.first().toObject().value(u"name"_s), u"Personal projects"_s);
        EXPECT_GT(spaces.first().toObject().value(u"id"_s).toInteger(), 0);
        EXPECT_EQ(spaces.last().toObject(), (QJsonObject {{u"id"_s, -1}, {u"name"_s, u"Shared with me"_s}}));
    }
}

// A claim about one user's page, as a function that says whether it holds. The function gives no
// detail on failure, so the row's name has to tell what was expected.
struct HoldsCase
{
    const char *name;
    QString user;
    std::function<bool(const QJsonObject &page)> holds;
};

class ProjectsDemo : public ProjectsService, public testing::WithParamInterface<HoldsCase>
{
};

TEST_P(ProjectsDemo, PageShows)
{
    EXPECT_TRUE(GetParam().holds(page(GetParam().user)));
}

INSTANTIATE_TEST_SUITE_P(Pages, ProjectsDemo,
    testing::Values(HoldsCase {"eightToTwelveProjects", u"demo"_s,
                        [](const QJsonObject &page) {
                            // Active and archived projects count together towards the limits.
                            const auto total = rowsOf(page).size() + rowsOf(page, u"archived"_s).size();
                            return total >= 8 && total <= 12;
                        }},
        HoldsCase {"twoNamedWorkspacesWithProjects", u"demo"_s,
            [](const QJsonObject &page) {
                QSet<qint64> used;
                for (const QJsonObject &row : rowsOf(page))
                    used.insert(row.value(u"workspace_id"_s).toInteger());
                const QJsonArray spaces = page.value(u"workspaces"_s).toArray();
                // The size is tested first, and && stops there if it is wrong, so at(0) and at(1)
                // cannot run past the end. Each of the three workspaces, the shared one under -1
                // included, must hold at least one active project.
                return spaces.size() == 3 && used.contains(spaces.at(0).toObject().value(u"id"_s).toInteger())
                    && used.contains(spaces.at(1).toObject().value(u"id"_s).toInteger()) && used.contains(-1);
            }},
        HoldsCase {"sharedByAMember", u"demo"_s,
            [](const QJsonObject &page) {
                // All the conditions must be met by one and the same row; spread over several rows
                // they would not count.
                return any(rowsOf(page), [](const QJsonObject &row) {
                    const QJsonObject team = row.value(u"team"_s).toObject();
                    return row.value(u"workspace_id"_s) == -1 && team.value(u"role"_s) == u"member"_s
                        && !team.value(u"owner"_s).toObject().value(u"name"_s).toString().isEmpty();
                });
            }},
        HoldsCase {"archivedOnes", u"demo"_s,
            [](const QJsonObject &page) {
                const auto archived = rowsOf(page, u"archived"_s);
                // std::all_of is true for an empty list, so the size is tested as well.
                return archived.size() >= 2
                    && std::all_of(archived.cbegin(), archived.cend(), [](const QJsonObject &row) {
                           return row.value(u"status"_s) == u"archived"_s
                               && row.value(u"archived_at"_s).toDouble() > 0;
                       });
            }},
        HoldsCase {"overdueOnes", u"demo"_s,
            [](const QJsonObject &page) {
                // The flag and the countdown have to agree within a row: an overdue project has a
                // negative number of seconds left.
                return any(rowsOf(page), [](const QJsonObject &row) {
                    return row.value(u"update_overdue"_s).toBool()
                        && row.value(u"update_due_in_sec"_s).toDouble() < 0;
                });
            }},
        HoldsCase {"dueOnes", u"demo"_s,
            [](const QJsonObject &page) {
                return any(rowsOf(page), [](const QJsonObject &row) {
                    // Comparing with false rather than negating toBool() requires the key to be
                    // present, since an undefined value is not equal to false.
                    return row.value(u"update_overdue"_s) == false
                        && row.value(u"update_due_in_sec"_s).toDouble() > 0;
                });
            }},
        HoldsCase {"stalledOnes", u"demo"_s,
            [](const QJsonObject &page) {
                return any(
                    rowsOf(page), [](const QJsonObject &row) { return row.value(u"stalled"_s).toBool(); });
            }},
        HoldsCase {"actionCountsFollowTheActions", u"demo"_s,
            [](const QJsonObject &page) {
                return any(rowsOf(page), [](const QJsonObject &row) {
                    const QJsonObject counts = row.value(u"action_counts"_s).toObject();
                    return counts.value(u"running"_s).toInteger() > 0
                        && counts.value(u"user_open"_s).toInteger() > 0
                        && counts.value(u"done"_s).toInteger() > 0;
                });
            }},
        HoldsCase {"richRows", u"demo"_s,
            [](const QJsonObject &page) {
                const auto rows = rowsOf(page);
                // Tells whether some row has content under the key, be it an object or an array.
                // Different keys may be satisfied by different rows, and a value of another kind
                // counts as empty.
                const auto has = [&rows](const QString &key) {
                    return any(rows, [&key](const QJsonObject &row) {
                        const QJsonValue value = row.value(key);
                        return value.isObject() ? !value.toObject().isEmpty() : !value.toArray().isEmpty();
                    });
                };
                return has(u"last_update"_s) && has(u"last_message"_s) && has(u"app"_s) && has(u"team"_s)
                    && has(u"knowledge"_s) && has(u"automations"_s) && has(u"connections"_s)
                    && has(u"files"_s) && has(u"kpis"_s) && has(u"milestones"_s);
            }},
        HoldsCase {"mixedDirectionTitles", u"demo"_s,
            [](const QJsonObject &page) {
                return any(rowsOf(page), [](const QJsonObject &row) {
                    const QString title = row.value(u"title"_s).toString();
                    // U+05DE is the Hebrew letter mem, so a title with both it and a Latin K mixes
                    // right-to-left and left-to-right text.
                    return title.contains(QChar(0x05DE)) && title.contains(u'K');
                });
            }},
        HoldsCase {"invitedByAnotherAccount", u"demo"_s,
            [](const QJsonObject &page) {
                const QJsonArray invites = page.value(u"invites"_s).toArray();
                return invites.size() == 1
                    && invites.first().toObject().value(u"from"_s).toObject().value(u"username"_s)
                    == u"member"_s
                    && !invites.first().toObject().value(u"project_title"_s).toString().isEmpty();
            }},
        HoldsCase {"theMemberOwnsTheSharedOne", u"member"_s,
            [](const QJsonObject &page) {
                return any(rowsOf(page), [](const QJsonObject &row) {
                    const QJsonObject team = row.value(u"team"_s).toObject();
                    // The owner finds the project in a workspace of their own with a positive id,
                    // whereas an account it is shared with finds it under -1.
                    return row.value(u"workspace_id"_s).toInteger() > 0 && team.value(u"role"_s) == u"owner"_s
                        && team.value(u"member_count"_s) == 1 && team.value(u"can_invite"_s) == true;
                });
            }},
        HoldsCase {"theMemberSeesOnlyWhatIsSharedWithThem", u"member"_s,
            [](const QJsonObject &page) {
                // Each project is written as id@workspace, so the comparison pins ids, workspaces
                // and order together. 12@-1 is demo's project shared with the member; the other
                // three stand in the member's own workspace 41.
                QStringList seen;
                for (const QJsonObject &row : rowsOf(page))
                    seen.append(QString::number(row.value(u"id"_s).toInteger()) + u'@'
                        + QString::number(row.value(u"workspace_id"_s).toInteger()));
                return seen == QStringList {u"12@-1"_s, u"30@41"_s, u"33@41"_s, u"34@41"_s}
                && rowsOf(page, u"archived"_s).isEmpty();
            }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectsService, ADueUpdateFallsOverdueAsTheClockMoves)
{
    WorkState &clock = standin().state<WorkState>();
    // With the pace at 0 the clock moves only through advance(), so the time the requests take
    // does not disturb the countdown.
    clock.setPace(0);
    const auto before = rowOf(u"demo"_s, 12);
    ASSERT_TRUE(before);
    const double due = before->value(u"update_due_in_sec"_s).toDouble();
    ASSERT_GT(due, 0);
    // Going 60 seconds beyond the due time must leave about -60: with 3600 seconds to go, the
    // clock moves by 3660.
    clock.advance(due + 60);
    const auto after = rowOf(u"demo"_s, 12);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->value(u"update_overdue"_s).toBool());
    EXPECT_NEAR(after->value(u"update_due_in_sec"_s).toDouble(), -60, 1);
}

TEST_F(ProjectsService, TheLastMessageIsTheChatsLatest)
{
    ChatState &chats = standin().state<ChatState>();
    // The message goes straight into the chat state, not through a request, and the next fetch of
    // the page has to show it with the sequence number append() returned.
    const qint64 seq = chats.append(u"demo"_s, ChatState::projectChat(12),
        QJsonObject {{u"role"_s, u"assistant"_s}, {u"text"_s, u"The builder comes at nine."_s}});
    const auto row = rowOf(u"demo"_s, 12);
    ASSERT_TRUE(row);
    const QJsonObject said = row->value(u"last_message"_s).toObject();
    EXPECT_EQ(said.value(u"seq"_s).toInteger(), seq);
    EXPECT_EQ(said.value(u"text"_s), u"The builder comes at nine."_s);
}

// ---- archive, restore, delete and the project page

struct ManageCase
{
    const char *name;
    QString user;
    QByteArray method;
    QString path; // after webapi/projects/
    int status;
    qint64 project; // whose place is checked afterwards
    QString place; // "projects", "archived" or "" (gone)
    QString failure = {}; // the client's reason, when checked
};

class ProjectsManage : public ProjectsService, public testing::WithParamInterface<ManageCase>
{
};

// The status alone does not show what happened, so the project's place is read from a fresh page,
// and the whole page must still decode. Where the path names no existing project, the row watches
// project 9 or leaves a bystander to be checked the same way: it must not move.
TEST_P(ProjectsManage, ChangesOnlyWhatTheRequestNames)
{
    signIn(GetParam().user);
    const Answer answer = call(GetParam().method, u"webapi/projects/"_s + GetParam().path);
    EXPECT_EQ(answer.status, GetParam().status);
    // The text is compared only in rows that give one; the other refusals are checked by status
    // alone.
    if (!GetParam().failure.isEmpty()) {
        EXPECT_EQ(answer.failure, GetParam().failure);
    }
    EXPECT_EQ(placeOf(GetParam().user, GetParam().project), GetParam().place);
    EXPECT_EQ(faultsOfPage(page(GetParam().user)), QStringList());
}

// The client's failure text is the refusal's detail where there is one, as for project 23, and the
// bare error code otherwise, as for project 12.
const QString busyDetail = u"Two tasks are still running in this project. Stop them, then delete it."_s;

// Archiving an archived project or restoring an active one succeeds and changes nothing. Deleting
// needs exactly confirm=delete and is refused with 409 while work is running, though archiving is
// not. A project shared with the user gives 403, because they can see it but do not own it; one
// they cannot see gives 404, the same as an unknown id. A wrong method on a known path gives 405.
INSTANTIATE_TEST_SUITE_P(Actions, ProjectsManage,
    testing::Values(ManageCase {"archive", u"demo"_s, "POST", u"9/archive"_s, 200, 9, u"archived"_s},
        ManageCase {"archiveTwice", u"demo"_s, "POST", u"4/archive"_s, 200, 4, u"archived"_s},
        ManageCase {"restore", u"demo"_s, "POST", u"4/restore"_s, 200, 4, u"projects"_s},
        ManageCase {"restoreActive", u"demo"_s, "POST", u"9/restore"_s, 200, 9, u"projects"_s},
        ManageCase {"delete", u"demo"_s, "DELETE", u"26?confirm=delete"_s, 200, 26, QString()},
        ManageCase {"deleteArchived", u"demo"_s, "DELETE", u"7?confirm=delete"_s, 200, 7, QString()},
        ManageCase {"deleteUnconfirmed", u"demo"_s, "DELETE", u"26"_s, 400, 26, u"projects"_s},
        ManageCase {"deleteOtherConfirm", u"demo"_s, "DELETE", u"26?confirm=yes"_s, 400, 26, u"projects"_s},
        ManageCase {"busyBareCode", u"demo"_s, "DELETE", u"12?confirm=delete"_s, 409, 12, u"projects"_s,
            u"project_has_running_work"_s},
        ManageCase {"busyWithDetail", u"demo"_s, "DELETE", u"23?confirm=delete"_s, 409, 23, u"projects"_s,
            busyDetail},
        ManageCase {"busyArchives", u"demo"_s, "POST", u"12/archive"_s, 200, 12, u"archived"_s},
        ManageCase {"sharedWithMe", u"demo"_s, "POST", u"30/archive"_s, 403, 30, u"projects"_s},
        ManageCase {"sharedDelete", u"demo"_s, "DELETE", u"30?confirm=delete"_s, 403, 30, u"projects"_s},
        ManageCase {"anothersOwn", u"member"_s, "POST", u"9/archive"_s, 404, 9, QString()},
        ManageCase {"unknown", u"demo"_s, "DELETE", u"99?confirm=delete"_s, 404, 9, u"projects"_s},
        ManageCase {"notANumber", u"demo"_s, "POST", u"nine/archive"_s, 404, 9, u"projects"_s},
        ManageCase {"trailingLetters", u"demo"_s, "POST", u"9x/archive"_s, 404, 9, u"projects"_s},
        ManageCase {"negative", u"demo"_s, "POST", u"-9/archive"_s, 404, 9, u"projects"_s},
        ManageCase {"fraction", u"demo"_s, "POST", u"9.0/archive"_s, 404, 9, u"projects"_s},
        ManageCase {"emptyId", u"demo"_s, "POST", u"/archive"_s, 404, 9, u"projects"_s},
        ManageCase {"otherAction", u"demo"_s, "POST", u"9/Archive"_s, 404, 9, u"projects"_s},
        ManageCase {"deeper", u"demo"_s, "POST", u"9/archive/now"_s, 404, 9, u"projects"_s},
        ManageCase {"archiveByGet", u"demo"_s, "GET", u"9/archive"_s, 405, 9, u"projects"_s},
        ManageCase {"deleteByPost", u"demo"_s, "POST", u"9?confirm=delete"_s, 405, 9, u"projects"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectsService, ARestoredProjectGetsItsStatusBack)
{
    signIn(u"demo"_s);
    ASSERT_EQ(call("POST", u"webapi/projects/21/archive"_s).status, 200);
    // Archiving overwrites the visible status, so the earlier one has to be remembered for the
    // restore to bring back on_track.
    EXPECT_EQ(rowOf(u"demo"_s, 21)->value(u"status"_s), u"archived"_s);
    ASSERT_EQ(call("POST", u"webapi/projects/21/restore"_s).status, 200);
    const auto row = rowOf(u"demo"_s, 21);
    EXPECT_EQ(row->value(u"status"_s), u"on_track"_s);
    EXPECT_EQ(row->value(u"archived_at"_s).toDouble(), 0);
}

// One request for a single project, with the account that makes it and the workspace that account
// should see it in.
struct ProjectPageCase
{
    const char *name;
    QString user;
    qint64 id;
    int status;
    qint64 workspace; // as the user sees it
};

class ProjectsPage : public ProjectsService, public testing::WithParamInterface<ProjectPageCase>
{
};

TEST_P(ProjectsPage, AnswersTheProjectAsTheListShowsIt)
{
    standin().state<WorkState>().setPace(0); // the countdowns of both answers agree
    signIn(GetParam().user);
    const Answer answer = call("GET", u"webapi/projects/"_s + QString::number(GetParam().id));
    EXPECT_EQ(answer.status, GetParam().status);
    // The refused rows end here, so the 0 they give as workspace is never compared.
    if (answer.status != 200)
        return;
    const QJsonObject project = answer.body.value(u"project"_s).toObject();
    EXPECT_EQ(faultsOfProject(project, u"project"_s), QStringList());
    EXPECT_EQ(project.value(u"workspace_id"_s).toInteger(), GetParam().workspace);
    // The project's own page and the list must agree key for key. If the list lacks the project,
    // the comparison is with an empty object and fails, instead of reading an optional that holds
    // nothing.
    EXPECT_EQ(project, rowOf(GetParam().user, GetParam().id).value_or(QJsonObject()));
}

// Project 30 appears twice on purpose: its workspace is -1 for demo, with whom it is shared, and
// 41 for the member who owns it.
INSTANTIATE_TEST_SUITE_P(Projects, ProjectsPage,
    testing::Values(ProjectPageCase {"own", u"demo"_s, 21, 200, 31},
        ProjectPageCase {"withItsChat", u"demo"_s, 12, 200, 31},
        ProjectPageCase {"archived", u"demo"_s, 4, 200, 31},
        ProjectPageCase {"sharedWithMe", u"demo"_s, 30, 200, -1},
        ProjectPageCase {"sharedByMe", u"member"_s, 30, 200, 41},
        ProjectPageCase {"anothers", u"member"_s, 21, 404, 0},
        ProjectPageCase {"missing", u"demo"_s, 999, 404, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- invitations

struct InviteCase
{
    const char *name;
    QString user;
    QString path; // after webapi/collab/invites/
    // std::nullopt sends the request without a body; an empty object sends one that lacks the
    // answer.
    std::optional<QJsonObject> body;
    int status;
    QString place; // where the invited project stands on demo's page afterwards
    bool pending; // demo's invitation is still listed
};

class ProjectsInvite : public ProjectsService, public testing::WithParamInterface<InviteCase>
{
};

TEST_P(ProjectsInvite, AnswersOnlyTheInvitedAccountsOwnInvitation)
{
    signIn(GetParam().user);
    EXPECT_EQ(call("POST", u"webapi/collab/invites/"_s + GetParam().path, GetParam().body).status,
        GetParam().status);
    // This switches the session to demo whoever made the request, because the invitation and
    // project 33 are both judged from demo's page.
    const QJsonObject listed = page(u"demo"_s);
    EXPECT_EQ(!listed.value(u"invites"_s).toArray().isEmpty(), GetParam().pending);
    EXPECT_EQ(placeOf(u"demo"_s, 33), GetParam().place);
    // An empty place means that demo did not join, so there is no row to look at below.
    if (GetParam().place.isEmpty())
        return;
    // Joined: the project moved into Shared with me, the owner sees a member and no open invitation.
    const auto joined = rowOf(u"demo"_s, 33);
    EXPECT_EQ(joined->value(u"workspace_id"_s), -1);
    EXPECT_EQ(joined->value(u"team"_s).toObject().value(u"role"_s), u"member"_s);
    // Signs in as the member, the project's owner, to check the other side of the same change.
    const QJsonObject team = rowOf(u"member"_s, 33)->value(u"team"_s).toObject();
    // The owner is not counted: with demo joined, the count is 1.
    EXPECT_EQ(team.value(u"member_count"_s), 1);
    EXPECT_TRUE(team.value(u"invites"_s).toArray().isEmpty());
}

const QJsonObject accept {{u"accept"_s, true}};
const QJsonObject decline {{u"accept"_s, false}};

// Another account's invitation is answered with 404, just like an unknown one. A body without a
// true or false under accept is refused with 400, text such as "yes" included, and the invitation
// stays open so that it can still be answered.
INSTANTIATE_TEST_SUITE_P(Answers, ProjectsInvite,
    testing::Values(InviteCase {"join", u"demo"_s, u"501"_s, accept, 200, u"projects"_s, false},
        InviteCase {"decline", u"demo"_s, u"501"_s, decline, 200, QString(), false},
        InviteCase {"someoneElses", u"member"_s, u"501"_s, accept, 404, QString(), true},
        InviteCase {"unknown", u"demo"_s, u"599"_s, accept, 404, QString(), true},
        InviteCase {"notANumber", u"demo"_s, u"five"_s, accept, 404, QString(), true},
        InviteCase {"deeper", u"demo"_s, u"501/x"_s, accept, 404, QString(), true},
        InviteCase {
            "answerAsText", u"demo"_s, u"501"_s, QJsonObject {{u"accept"_s, u"yes"_s}}, 400, QString(), true},
        InviteCase {"noAnswer", u"demo"_s, u"501"_s, QJsonObject(), 400, QString(), true},
        InviteCase {"noBody", u"demo"_s, u"501"_s, std::nullopt, 400, QString(), true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectsService, AnInvitationIsAnsweredOnce)
{
    signIn(u"demo"_s);
    ASSERT_EQ(call("POST", u"webapi/collab/invites/501"_s, accept).status, 200);
    // The first answer uses the invitation up, so a later decline finds nothing and cannot undo
    // the joining.
    EXPECT_EQ(call("POST", u"webapi/collab/invites/501"_s, decline).status, 404);
    EXPECT_EQ(placeOf(u"demo"_s, 33), u"projects"_s);
    // The service's own record holds the accepted answer alone; the refused second one left no
    // entry.
    EXPECT_EQ(standin().state<WorkProjects>().answered, QStringList {u"501:accept"_s});
}

// ---- workspaces

struct WorkspaceCase
{
    const char *name;
    std::optional<QJsonObject> body;
    int status;
    // The name as the server should keep it, which may differ from the one sent. Refused rows
    // leave it empty, and it is not read for them.
    QString stored;
};

class ProjectsWorkspace : public ProjectsService, public testing::WithParamInterface<WorkspaceCase>
{
};

TEST_P(ProjectsWorkspace, MakesANewWorkspaceOfTheAccount)
{
    signIn(u"demo"_s);
    const Answer answer = call("POST", u"webapi/project-workspaces"_s, GetParam().body);
    EXPECT_EQ(answer.status, GetParam().status);
    const QJsonArray spaces = page(u"demo"_s).value(u"workspaces"_s).toArray();
    if (answer.status != 200) {
        // The three workspaces demo starts with, so a refused request has added none.
        EXPECT_EQ(spaces.size(), 3);
        return;
    }
    const QJsonObject made = answer.body.value(u"workspace"_s).toObject();
    // The answer must already carry the stored name, not the one that was sent.
    EXPECT_EQ(made.value(u"name"_s), GetParam().stored);
    // Listed before Shared with me, under an id no other workspace has.
    ASSERT_EQ(spaces.size(), 4);
    EXPECT_EQ(spaces.at(2).toObject(), made);
    // Index 2 is the new workspace itself, so it is left out.
    for (const qsizetype other : {0, 1, 3})
        EXPECT_NE(spaces.at(other).toObject().value(u"id"_s), made.value(u"id"_s));
    // The member's workspaces are their own.
    EXPECT_EQ(page(u"member"_s).value(u"workspaces"_s).toArray().size(), 2);
}

// White space around a name is cut off, so "  Clients \n" is stored as "Clients", while the spaces
// inside the Hebrew name stay. A name of nothing but white space is refused like a missing one,
// and the number 5 is not turned into text.
INSTANTIATE_TEST_SUITE_P(Names, ProjectsWorkspace,
    testing::Values(WorkspaceCase {"plain", QJsonObject {{u"name"_s, u"Clients"_s}}, 200, u"Clients"_s},
        WorkspaceCase {"padded", QJsonObject {{u"name"_s, u"  Clients \n"_s}}, 200, u"Clients"_s},
        WorkspaceCase {
            "hebrew", QJsonObject {{u"name"_s, u"לקוחות – Clients"_s}}, 200, u"לקוחות – Clients"_s},
        WorkspaceCase {"blank", QJsonObject {{u"name"_s, u" \t"_s}}, 400, QString()},
        WorkspaceCase {"number", QJsonObject {{u"name"_s, 5}}, 400, QString()},
        WorkspaceCase {"noName", QJsonObject(), 400, QString()},
        WorkspaceCase {"noBody", std::nullopt, 400, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- a stand-in whose owner has another name

TEST_F(ProjectsService, AnOwnerOfAnotherNameGetsTheDemo)
{
    // A second server, run beside the fixture's own, whose owner is called olga instead of demo.
    Standin other(u"olga"_s, u"olga-pass"_s);
    ASSERT_NE(other.start(0), 0);
    // From here on the client talks to the second server. The user and cookie are set by hand
    // because the cookie has to come from the server that will check it.
    API::setBaseForTesting(other.base());
    session().user = u"olga"_s;
    session().cookie = other.sessionFor(u"olga"_s);
    const Answer answer = call("GET", listPath);
    ASSERT_EQ(answer.status, 200);
    // The same lower bound and the same single invitation as for demo, so the demo content goes to
    // the owner whatever the account is called.
    EXPECT_GE(rowsOf(answer.body).size(), 8);
    EXPECT_EQ(answer.body.value(u"invites"_s).toArray().size(), 1);
    // The member's shared project names the owner by the new name.
    session().user = u"member"_s;
    session().cookie = other.sessionFor(u"member"_s);
    const Answer member = call("GET", u"webapi/projects/30"_s);
    const QJsonArray members = member.body.value(u"project"_s)
                                   .toObject()
                                   .value(u"team"_s)
                                   .toObject()
                                   .value(u"members"_s)
                                   .toArray();
    // Both entries must be there before at(1) is read.
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members.at(1).toObject().value(u"username"_s), u"olga"_s);
    // Points the client back at the fixture's server before the second one is destroyed at the end
    // of this scope; otherwise later requests would go to a server that no longer exists.
    API::setBaseForTesting(standin().base());
}

} // namespace

} // namespace work_projects_test
