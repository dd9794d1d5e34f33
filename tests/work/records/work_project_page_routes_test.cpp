#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "app/session.h"
#include "net/api.h"
#include "standin/work/work_state.h"
#include "work/records/project_records.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace work_project_page_routes_test_file {

namespace {

// Seconds in a day, held as a double so that dividing by it keeps the fraction that rounding
// needs.
constexpr double day = 24 * 60 * 60;

QString pagePath(qint64 project)
{
    return u"webapi/projects/"_s + QString::number(project);
}

class ProjectPageRoutes : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        standin().state<WorkState>().setPace(0); // countdowns read the same before and after a write
    }

    // The outcome of one request: `body` is filled on success and `failure` on refusal, with the
    // other left empty.
    struct Answer
    {
        int status = 0;
        QJsonObject body;
        QString failure;
    };
    // Turns a refusal, which the API throws, into a plain value, so that rows can expect 403 or
    // 404 just as they expect 200. An exception of another type is not caught and fails the test.
    Answer call(const QByteArray &method, const QString &path, std::optional<QJsonObject> body = std::nullopt)
    {
        try {
            // Raw calls return only the body, so success is always noted as 200; a different
            // success status would not be seen here.
            return {200, run(API::raw(path, method, 300, std::move(body))), {}};
        } catch (const API::Failed &failed) {
            return {failed.status, {}, failed.reason};
        }
    }
    // The project as the client's screen decodes it for `user`.
    std::optional<ProjectRow> projectAs(const QString &user, qint64 id)
    {
        // The user stays signed in after the return, so a later call() goes out in that name. The
        // result is empty when the page came without a value or without a project; exceptions are
        // left to the caller.
        signIn(user);
        const auto page = run(API::page<ProjectResponse>(pagePath(id)));
        return page.value ? page.value->project : std::nullopt;
    }
    QJsonObject rawProjectAs(const QString &user, qint64 id)
    {
        signIn(user);
        // On a refusal the body is empty, and so is the object returned. Callers must check for
        // that before they look at its fields.
        return call("GET", pagePath(id)).body.value(u"project"_s).toObject();
    }
};

// ---- the writes: each changes the row the next page shows, a refusal changes nothing

using Probe = std::function<QString(const ProjectRow &)>;

// Check schedule: days, whole days to the next update (rounded), and whether it is overdue.
QString schedule(const ProjectRow &row)
{
    // Time passes between the write and the read, so the page may say slightly less than 7 days;
    // rounding brings 6.9999 back to 7. "none" stands for a project with no next update.
    const QString due
        = row.updateDueInSec ? QString::number(std::lround(*row.updateDueInSec / day)) : u"none"_s;
    // For example "3|2|due": checked every 3 days, next update in 2 days, not overdue.
    return QString::number(row.updateDays) + u'|' + due + u'|'
        + (row.updateOverdue ? u"overdue"_s : u"due"_s);
}

Probe milestone(qsizetype at)
{
    // Captures the position by value because the probe is stored in the table and called long
    // after this function has returned. A position past the end reads "none", which lets a row
    // probe project 18, whose milestone list is empty. The progress is added since a status change
    // must move it too.
    return [at](const ProjectRow &row) {
        const QString status = at < row.milestones.size() ? row.milestones.at(at).status : u"none"_s;
        return status + u'|' + QString::number(row.milestoneProgress);
    };
}

// The action's status, then the project's open actions of the user and its done ones.
Probe action(qint64 id)
{
    return [id](const ProjectRow &row) {
        const auto found = std::find_if(row.actions.cbegin(), row.actions.cend(),
            [id](const ProjectRow::Action &held) { return held.id == id; });
        // Counts that were not sent read as zeros, so the probe still gives a text to compare
        // instead of failing on an unset value.
        const ProjectRow::Counts counts = row.actionCounts.value_or(ProjectRow::Counts {});
        // For example "open|4|2": this action is open, the user has 4 open ones and 2 are done in
        // the project.
        return (found == row.actions.cend() ? u"none"_s : found->status) + u'|'
            + QString::number(counts.userOpen) + u'|' + QString::number(counts.done);
    };
}

struct WriteCase
{
    const char *name;
    QString user;
    QByteArray method;
    QString path; // after webapi/projects/
    std::optional<QJsonObject> body;
    int status;
    qint64 project; // read afterwards by `reader`
    Probe probe;
    QString expected;
    // Comes last and has a default, so most rows can leave it out. The notShared row sets it,
    // because demo gets 404 for project 33 and could not read the page to show that nothing
    // changed.
    QString reader = u"demo"_s;
};

// The routes fixture already derives from a test class, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second testing::Test base.
class ProjectPageWrites : public ProjectPageRoutes, public testing::WithParamInterface<WriteCase>
{
};

TEST_P(ProjectPageWrites, ChangeTheNextPageOrNothing)
{
    const WriteCase &row = GetParam();
    signIn(row.user);
    // The path is joined as text, not built from numbers, so rows can send malformed ones such as
    // 12/milestones/-1. A wrong status does not end the test: the page is still compared, which
    // tells a wrong reply from a wrong effect.
    EXPECT_EQ(call(row.method, u"webapi/projects/"_s + row.path, row.body).status, row.status);
    // Signs in as the reader, so it has to come after the write, which must go out as the row's
    // own user.
    const auto project = projectAs(row.reader, row.project);
    ASSERT_TRUE(project);
    EXPECT_EQ(row.probe(*project), row.expected);
}

// Takes any JSON value so that rows can send wrong ones: 0, -2, 2.5 and the text "7" are all
// refused with 400 and leave "3|2|due". An accepted value restarts the countdown at its full
// length, so 7 gives "7|7|due", and the overdue project 15 is no longer overdue after 2.
QJsonObject days(const QJsonValue &value)
{
    return {{u"update_days"_s, value}};
}

QJsonObject status(const QJsonValue &value)
{
    return {{u"status"_s, value}};
}

// The demo's other user: a member of project 12, where writes get 403, and the owner of project
// 30, where they succeed.
const QString member = u"member"_s;

// The roof project (12) is due in 2 days on a 3-day schedule; of its six milestones two are done
// (33%), the sixth in a word outside the vocabulary; the user has 4 open actions, 2 actions are done.
INSTANTIATE_TEST_SUITE_P(Recalibrate, ProjectPageWrites,
    testing::Values(WriteCase {"sevenDays", u"demo"_s, "POST", u"12/recalibrate"_s, days(7), 200, 12,
                        schedule, u"7|7|due"_s},
        WriteCase {
            "oneDay", u"demo"_s, "POST", u"12/recalibrate"_s, days(1), 200, 12, schedule, u"1|1|due"_s},
        WriteCase {"overdueRescheduled", u"demo"_s, "POST", u"15/recalibrate"_s, days(2), 200, 15, schedule,
            u"2|2|due"_s},
        WriteCase {"zero", u"demo"_s, "POST", u"12/recalibrate"_s, days(0), 400, 12, schedule, u"3|2|due"_s},
        WriteCase {
            "negative", u"demo"_s, "POST", u"12/recalibrate"_s, days(-2), 400, 12, schedule, u"3|2|due"_s},
        WriteCase {
            "fraction", u"demo"_s, "POST", u"12/recalibrate"_s, days(2.5), 400, 12, schedule, u"3|2|due"_s},
        WriteCase {
            "asText", u"demo"_s, "POST", u"12/recalibrate"_s, days(u"7"_s), 400, 12, schedule, u"3|2|due"_s},
        WriteCase {
            "noBody", u"demo"_s, "POST", u"12/recalibrate"_s, std::nullopt, 400, 12, schedule, u"3|2|due"_s},
        WriteCase {
            "byGet", u"demo"_s, "GET", u"12/recalibrate"_s, std::nullopt, 405, 12, schedule, u"3|2|due"_s},
        WriteCase {"aMember", member, "POST", u"12/recalibrate"_s, days(7), 403, 12, schedule, u"3|2|due"_s},
        WriteCase {
            "sharedWithMe", u"demo"_s, "POST", u"30/recalibrate"_s, days(1), 403, 30, schedule, u"7|4|due"_s},
        WriteCase {"notShared", u"demo"_s, "POST", u"33/recalibrate"_s, days(1), 404, 33, schedule,
            u"0|none|due"_s, member},
        WriteCase {"theMembersOwn", member, "POST", u"30/recalibrate"_s, days(14), 200, 30, schedule,
            u"14|14|due"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Progress is the share of done milestones, rounded: 2 of 6 is 33, a third one done makes 50, and
// taking one back leaves 1 of 6, so 17. Positions count from zero, which makes 5 the last and 6 a
// 404. An unknown status already stored can be replaced, but an unknown one cannot be written, and
// the match includes letter case. The refused rows expect the starting status and 33 or, in the
// empty project 18, 50.
INSTANTIATE_TEST_SUITE_P(Milestones, ProjectPageWrites,
    testing::Values(WriteCase {"thirdDone", u"demo"_s, "POST", u"12/milestones/2"_s, status(u"done"_s), 200,
                        12, milestone(2), u"done|50"_s},
        WriteCase {"unknownWordReplaced", u"demo"_s, "POST", u"12/milestones/5"_s, status(u"planned"_s), 200,
            12, milestone(5), u"planned|33"_s},
        WriteCase {"doneTakenBack", u"demo"_s, "POST", u"12/milestones/0"_s, status(u"missed"_s), 200, 12,
            milestone(0), u"missed|17"_s},
        WriteCase {"sameStatusAgain", u"demo"_s, "POST", u"12/milestones/1"_s, status(u"done"_s), 200, 12,
            milestone(1), u"done|33"_s},
        WriteCase {"pastTheEnd", u"demo"_s, "POST", u"12/milestones/6"_s, status(u"done"_s), 404, 12,
            milestone(5), u"on_hold|33"_s},
        WriteCase {"negative", u"demo"_s, "POST", u"12/milestones/-1"_s, status(u"done"_s), 404, 12,
            milestone(0), u"done|33"_s},
        WriteCase {"notANumber", u"demo"_s, "POST", u"12/milestones/two"_s, status(u"done"_s), 404, 12,
            milestone(2), u"doing|33"_s},
        WriteCase {"noPosition", u"demo"_s, "POST", u"12/milestones"_s, status(u"done"_s), 404, 12,
            milestone(2), u"doing|33"_s},
        WriteCase {"deeper", u"demo"_s, "POST", u"12/milestones/2/status"_s, status(u"done"_s), 404, 12,
            milestone(2), u"doing|33"_s},
        WriteCase {"noneListed", u"demo"_s, "POST", u"18/milestones/0"_s, status(u"done"_s), 404, 18,
            milestone(0), u"none|50"_s},
        WriteCase {"outsideTheVocabulary", u"demo"_s, "POST", u"12/milestones/2"_s, status(u"blocked"_s), 400,
            12, milestone(2), u"doing|33"_s},
        WriteCase {"letterCase", u"demo"_s, "POST", u"12/milestones/2"_s, status(u"Done"_s), 400, 12,
            milestone(2), u"doing|33"_s},
        WriteCase {"statusAsNumber", u"demo"_s, "POST", u"12/milestones/2"_s, status(3), 400, 12,
            milestone(2), u"doing|33"_s},
        WriteCase {"noStatus", u"demo"_s, "POST", u"12/milestones/2"_s, QJsonObject(), 400, 12, milestone(2),
            u"doing|33"_s},
        WriteCase {"byGet", u"demo"_s, "GET", u"12/milestones/2"_s, std::nullopt, 405, 12, milestone(2),
            u"doing|33"_s},
        WriteCase {"aMember", member, "POST", u"12/milestones/2"_s, status(u"done"_s), 403, 12, milestone(2),
            u"doing|33"_s},
        WriteCase {"sharedWithMe", u"demo"_s, "POST", u"30/milestones/1"_s, status(u"done"_s), 403, 30,
            milestone(1), u"doing|33"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Marking 1202 done moves it from one count to the other: "open|4|2" becomes "done|3|3". Reopening
// 1204 takes one from the done count and leaves the user's four open ones as they were. Action 902
// belongs to project 9 but is sent under project 12; the row reads project 9 afterwards, to show
// that the action was not changed through the wrong project.
INSTANTIATE_TEST_SUITE_P(Actions, ProjectPageWrites,
    testing::Values(WriteCase {"markDone", u"demo"_s, "POST", u"12/actions/1202"_s, status(u"done"_s), 200,
                        12, action(1202), u"done|3|3"_s},
        WriteCase {"reopen", u"demo"_s, "POST", u"12/actions/1204"_s, status(u"open"_s), 200, 12,
            action(1204), u"open|4|1"_s},
        WriteCase {"unblock", u"demo"_s, "POST", u"12/actions/1209"_s, status(u"doing"_s), 200, 12,
            action(1209), u"doing|4|2"_s},
        WriteCase {"unknownAction", u"demo"_s, "POST", u"12/actions/9999"_s, status(u"done"_s), 404, 12,
            action(1202), u"open|4|2"_s},
        WriteCase {"anotherProjectsAction", u"demo"_s, "POST", u"12/actions/902"_s, status(u"done"_s), 404, 9,
            action(902), u"open|1|1"_s},
        WriteCase {"notANumber", u"demo"_s, "POST", u"12/actions/a1202"_s, status(u"done"_s), 404, 12,
            action(1202), u"open|4|2"_s},
        WriteCase {"unknownWord", u"demo"_s, "POST", u"12/actions/1202"_s, status(u"finished"_s), 400, 12,
            action(1202), u"open|4|2"_s},
        WriteCase {"noBody", u"demo"_s, "POST", u"12/actions/1202"_s, std::nullopt, 400, 12, action(1202),
            u"open|4|2"_s},
        WriteCase {"aMember", member, "POST", u"12/actions/1202"_s, status(u"done"_s), 403, 12, action(1202),
            u"open|4|2"_s},
        WriteCase {"sharedWithMe", u"demo"_s, "POST", u"30/actions/3004"_s, status(u"done"_s), 403, 30,
            action(3004), u"open|1|1"_s},
        WriteCase {"theMembersOwn", member, "POST", u"30/actions/3004"_s, status(u"done"_s), 200, 30,
            action(3004), u"done|0|2"_s},
        WriteCase {"unknownProject", u"demo"_s, "POST", u"999/actions/1202"_s, status(u"done"_s), 404, 12,
            action(1202), u"open|4|2"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectPageRoutes, TheReloadAfterAWriteReadsTheNewPage)
{
    // The screen reloads with the digest of what it holds: a write must change the page it gets.
    signIn();
    const auto before = run(API::page<ProjectResponse>(pagePath(12)));
    ASSERT_TRUE(before.value && before.value->project);
    // Fixes the starting point; without it the check for "done" below could pass on a milestone
    // that was done all along.
    EXPECT_EQ(before.value->project->milestones.at(2).status, u"doing"_s);
    ASSERT_EQ(call("POST", u"webapi/projects/12/milestones/2"_s, status(u"done"_s)).status, 200);
    const auto after = run(API::page<ProjectResponse>(pagePath(12)));
    // The digest tells a changed page from a held one. If it stayed the same, a reload could not
    // show that the milestone had moved.
    EXPECT_NE(after.digest, before.digest);
    ASSERT_TRUE(after.value && after.value->project);
    // The status and the progress are both read from the new page: three of six milestones done
    // make 50.
    EXPECT_EQ(after.value->project->milestones.at(2).status, u"done"_s);
    EXPECT_EQ(after.value->project->milestoneProgress, 50);
}

TEST_F(ProjectPageRoutes, AMembersRefusalSaysWhy)
{
    signIn(member);
    const Answer answer = call("POST", u"webapi/projects/12/actions/1202"_s, status(u"done"_s));
    EXPECT_EQ(answer.status, 403);
    // The server's own sentence has to come through as the failure text, not just the status.
    EXPECT_EQ(answer.failure, u"Only the project's owner can do that."_s);
}

// ---- the demo's pages

TEST_F(ProjectPageRoutes, EveryListedProjectDecodesAsTheScreenReadsIt)
{
    for (const QString &user : {u"demo"_s, member}) {
        signIn(user);
        const QJsonObject listed = call("GET", u"webapi/projects"_s).body;
        QList<qint64> ids;
        // Archived projects are included, since their pages must open as well.
        for (const QString &list : {u"projects"_s, u"archived"_s}) {
            for (const QJsonValue &row : listed.value(list).toArray())
                ids.append(row.toObject().value(u"id"_s).toInteger());
        }
        // Guards the loop below: with an empty list it would check nothing and still pass.
        ASSERT_GE(ids.size(), 4) << user.toStdString();
        for (const qint64 id : std::as_const(ids)) {
            std::optional<ProjectRow> project;
            // `project` is declared outside the macro, whose statement has a scope of its own. If
            // the call throws, it stays empty and the next line ends the test, naming the user and
            // the id.
            EXPECT_NO_THROW(project = projectAs(user, id)) << user.toStdString() << " " << id;
            ASSERT_TRUE(project) << user.toStdString() << " " << id;
            EXPECT_EQ(project->id, id);
        }
    }
}

TEST_F(ProjectPageRoutes, EveryListedFileIsServed)
{
    // Both are read as demo: project 12, which is demo's own, and project 30, which is shared with
    // demo, so files are fetched under both roles.
    for (const auto &[user, id] : {std::pair {u"demo"_s, qint64(12)}, std::pair {u"demo"_s, qint64(30)}}) {
        const auto project = projectAs(user, id);
        ASSERT_TRUE(project);
        // Without at least one file the loop would pass without having fetched anything.
        ASSERT_FALSE(project->files.isEmpty());
        for (const ProjectRow::File &file : project->files) {
            // Uses the id from the decoded page, so a file that is listed but has no content
            // behind it fails here.
            const QString path = pagePath(id) + u"/files/"_s + QString::number(file.id);
            QByteArray bytes;
            EXPECT_NO_THROW(bytes = run(API::fetch(path))) << path.toStdString();
            EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
        }
    }
}

struct RichCase
{
    const char *name;
    QString user;
    qint64 project;
    // Gets the raw JSON, not the decoded record, since some checks ask whether a key was sent at
    // all or which JSON kind it has. `now` is the server state's time, in the same seconds as the
    // page's dates.
    std::function<bool(const QJsonObject &project, double now)> holds;
};

class RichProjectPage : public ProjectPageRoutes, public testing::WithParamInterface<RichCase>
{
};

TEST_P(RichProjectPage, Holds)
{
    const QJsonObject project = rawProjectAs(GetParam().user, GetParam().project);
    // An empty object means the page was refused or came without a project; stopping here keeps
    // that apart from demo data that fails its check.
    ASSERT_FALSE(project.isEmpty());
    EXPECT_TRUE(GetParam().holds(project, standin().state<WorkState>().now()));
}

QList<QJsonObject> listOf(const QJsonObject &project, const QString &key)
{
    // A key that is absent or not a list gives an empty result, and an element that is not an
    // object becomes an empty one. Checks built on all_of therefore need their own test for
    // emptiness, since all_of is true for no rows.
    QList<QJsonObject> rows;
    for (const QJsonValue &value : project.value(key).toArray())
        rows.append(value.toObject());
    return rows;
}

bool anyOf(const QList<QJsonObject> &rows, const std::function<bool(const QJsonObject &)> &holds)
{
    return std::any_of(rows.cbegin(), rows.cend(), holds);
}

bool milestonesInEveryState(const QJsonObject &project, double)
{
    QSet<QString> states;
    for (const QJsonObject &milestone : listOf(project, u"milestones"_s))
        states.insert(milestone.value(u"status"_s).toString());
    const QSet<QString> known {u"planned"_s, u"doing"_s, u"done"_s, u"missed"_s};
    // Wants the four known words and at least one more, so the page also shows how an unknown
    // status is handled. Project 12 has "on_hold" at position 5, which makes five distinct words
    // against four.
    return states.contains(known) && states.size() > known.size();
}

bool actionsOfBothOwners(const QJsonObject &project, double)
{
    const QList<QJsonObject> actions = listOf(project, u"actions"_s);
    const auto some
        = [&actions](const std::function<bool(const QJsonObject &)> &holds) { return anyOf(actions, holds); };
    // Each condition may be met by a different action; together they ask for the full mix on one
    // page. An absent every_days reads as 0, so the fifth condition wants an action with a cadence
    // in words but no interval in days.
    return some([](const QJsonObject &a) { return a.value(u"owner"_s) == u"agent"_s; })
        && some([](const QJsonObject &a) { return a.value(u"owner"_s) == u"user"_s; })
        && some([](const QJsonObject &a) { return !a.value(u"plan"_s).toString().isEmpty(); })
        && some([](const QJsonObject &a) { return a.value(u"plan"_s).toString().isEmpty(); })
        && some([](const QJsonObject &a) {
               return a.value(u"every_days"_s).toInteger() == 0
                   && !a.value(u"cadence"_s).toString().isEmpty();
           })
        && some([](const QJsonObject &a) { return a.value(u"every_days"_s).toInteger() == 1; })
        && some([](const QJsonObject &a) { return a.value(u"every_days"_s).toInteger() > 1; })
        && some([](const QJsonObject &a) { return a.contains(u"due_at"_s); })
        && some([](const QJsonObject &a) { return a.contains(u"last_run_at"_s); });
}

bool actionsInEveryStateWord(const QJsonObject &project, double)
{
    QSet<QString> seen;
    for (const QJsonObject &a : listOf(project, u"actions"_s))
        seen.insert(a.value(u"owner"_s).toString() + u':' + a.value(u"status"_s).toString());
    // Owner and status are joined so that the pairs count, not the words alone: "user:blocked"
    // must occur, and an agent's blocked action would not stand in for it.
    return seen.contains(QSet<QString> {u"agent:doing"_s, u"user:doing"_s, u"agent:done"_s, u"user:done"_s,
        u"agent:open"_s, u"user:open"_s, u"user:blocked"_s});
}

bool fifteenUpdatesOfEveryScalar(const QJsonObject &project, double)
{
    const QList<QJsonObject> updates = listOf(project, u"updates"_s);
    QSet<int> kinds;
    bool whole = false, fraction = false;
    for (const QJsonObject &update : updates) {
        const QJsonObject metrics = update.value(u"metrics"_s).toObject();
        for (auto it = metrics.begin(); it != metrics.end(); ++it) {
            kinds.insert(int(it.value().type()));
            // JSON has one number type, so whole and fractional values are told apart by comparing
            // with the floor. The conditional picks which flag to set: 1200 sets `whole`, 0.25
            // sets `fraction`.
            if (it.value().isDouble())
                (std::floor(it.value().toDouble()) == it.value().toDouble() ? whole : fraction) = true;
        }
    }
    // The count must be exactly 15, while the kinds may be spread over different updates. Null
    // counts as a kind to be present, which an absent key would not satisfy.
    return updates.size() == 15 && whole && fraction
        && kinds.contains(
            QSet<int> {QJsonValue::String, QJsonValue::Double, QJsonValue::Bool, QJsonValue::Null});
}

bool filesOfSeveralTypes(const QJsonObject &project, double)
{
    QSet<QString> kinds;
    bool noted = false, bare = false;
    for (const QJsonObject &file : listOf(project, u"files"_s)) {
        const QString type = file.value(u"content_type"_s).toString();
        // Other types are grouped by the part before the slash, so "image/png" counts as "image".
        // PDF is picked out first, as "application/pdf" would otherwise read "application". The
        // empty entry in the set below asks for a file without a content type.
        kinds.insert(type.contains(u"pdf"_s) ? u"pdf"_s : type.section(u'/', 0, 0));
        (file.value(u"note"_s).toString().isEmpty() ? bare : noted) = true;
    }
    return noted && bare
        && kinds.contains(QSet<QString> {u"pdf"_s, u"image"_s, u"video"_s, u"audio"_s, u"text"_s, QString()});
}

// Due days lie ahead of the demo's start and past events behind it.
bool datesAroundNow(const QJsonObject &project, double now)
{
    bool ahead = false;
    for (const QString &list : {u"milestones"_s, u"actions"_s}) {
        for (const QJsonObject &row : listOf(project, list)) {
            // One future due day is enough, but a single run in the future fails the whole check.
            // Absent times read as 0, so they neither count as ahead nor fail.
            if (row.value(u"due_at"_s).toDouble() > now)
                ahead = true;
            if (row.value(u"last_run_at"_s).toDouble() > now)
                return false;
        }
    }
    const QList<QJsonObject> updates = listOf(project, u"updates"_s);
    return ahead && std::all_of(updates.cbegin(), updates.cend(), [now](const QJsonObject &update) {
        const double at = update.value(u"created_at"_s).toDouble();
        // The lower bound also catches an update without a time: it reads as 0, far more than a
        // year ago. An update made exactly now is accepted.
        return at > now - 365 * day && at <= now;
    });
}

bool indicatorsWithTargets(const QJsonObject &project, double)
{
    const QList<QJsonObject> kpis = listOf(project, u"kpis"_s);
    // The size test asks for two indicators and also keeps all_of from passing on an empty list.
    return kpis.size() >= 2 && std::all_of(kpis.cbegin(), kpis.cend(), [](const QJsonObject &kpi) {
        return !kpi.value(u"target"_s).toString().isEmpty() && !kpi.value(u"health"_s).toString().isEmpty();
    });
}

bool scheduleGoalContextAndTeam(const QJsonObject &project, double)
{
    return project.value(u"update_days"_s).toInteger() > 0 && project.value(u"update_due_in_sec"_s).isDouble()
        && !project.value(u"goal"_s).toString().isEmpty() && !project.value(u"context"_s).toString().isEmpty()
        && project.value(u"team"_s).isObject();
}

bool progressFollowsTheMilestones(const QJsonObject &project, double)
{
    const QList<QJsonObject> milestones = listOf(project, u"milestones"_s);
    const auto done = std::count_if(milestones.cbegin(), milestones.cend(),
        [](const QJsonObject &milestone) { return milestone.value(u"status"_s) == u"done"_s; });
    // The emptiness test must come first, as it keeps the division below from dividing by zero.
    // With 2 of 6 done, 200 / 6 is 33.3 and rounds to 33, the same figure the milestone writes
    // expect.
    return !milestones.isEmpty()
        && project.value(u"milestone_progress"_s).toInteger()
        == std::llround(double(done) * 100 / double(milestones.size()));
}

bool roleIs(const QJsonObject &project, const QString &role)
{
    // A page without a team gives an undefined role, which equals no text, so the result is false
    // and not an error.
    return project.value(u"team"_s).toObject().value(u"role"_s) == role;
}

// Project 12 is read once as its owner and once as a member: the role differs, and for the member
// the project sits in workspace -1, the one that holds shared projects. Project 30 is held to a
// shorter list, with at least two updates instead of exactly fifteen.
INSTANTIATE_TEST_SUITE_P(Demo, RichProjectPage,
    testing::Values(RichCase {"roofMilestones", u"demo"_s, 12, milestonesInEveryState},
        RichCase {"roofActions", u"demo"_s, 12, actionsOfBothOwners},
        RichCase {"roofActionStates", u"demo"_s, 12, actionsInEveryStateWord},
        RichCase {"roofUpdates", u"demo"_s, 12, fifteenUpdatesOfEveryScalar},
        RichCase {"roofFiles", u"demo"_s, 12, filesOfSeveralTypes},
        RichCase {"roofDates", u"demo"_s, 12, datesAroundNow},
        RichCase {"roofIndicators", u"demo"_s, 12, indicatorsWithTargets},
        RichCase {"roofProgress", u"demo"_s, 12, progressFollowsTheMilestones},
        RichCase {"roofForItsOwner", u"demo"_s, 12,
            [](const QJsonObject &p, double now) {
                return scheduleGoalContextAndTeam(p, now) && roleIs(p, u"owner"_s);
            }},
        RichCase {"roofForTheMember", member, 12,
            [](const QJsonObject &p, double now) {
                return scheduleGoalContextAndTeam(p, now) && roleIs(p, u"member"_s)
                    && p.value(u"workspace_id"_s) == -1;
            }},
        RichCase {"tripForTheMember", u"demo"_s, 30,
            [](const QJsonObject &p, double now) {
                return scheduleGoalContextAndTeam(p, now) && roleIs(p, u"member"_s)
                    && indicatorsWithTargets(p, now) && progressFollowsTheMilestones(p, now)
                    && datesAroundNow(p, now) && !listOf(p, u"files"_s).isEmpty()
                    && listOf(p, u"updates"_s).size() >= 2;
            }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace work_project_page_routes_test_file
