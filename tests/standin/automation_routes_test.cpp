#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "standin/standin.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace automation_routes_test {

namespace {

// Encodes the UTF-8 bytes of the id, a slash included, so the result is one path segment. It is
// plain ASCII, which makes the Latin-1 conversion lossless.
QString escaped(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The row of that id in a list of the reply; an empty object when it is not listed.
QJsonObject rowOf(const QJsonObject &reply, const QString &list, const QJsonValue &id)
{
    for (const QJsonValue &row : reply.value(list).toArray()) {
        // JSON values compare by type as well as content: 7 does not match "7". Callers pass a
        // number for own automations and text for the other lists.
        if (row.toObject().value(u"id"_s) == id)
            return row.toObject();
    }
    return {};
}

// Keeps the order of the reply, so tests can compare positions as well as membership.
QStringList idsOf(const QJsonObject &reply, const QString &list)
{
    QStringList ids;
    for (const QJsonValue &row : reply.value(list).toArray()) {
        const QJsonValue id = row.toObject().value(u"id"_s);
        // toString() on a JSON number gives an empty string, so numeric ids are converted
        // separately; 7 becomes "7".
        ids.append(id.isDouble() ? QString::number(id.toInteger()) : id.toString());
    }
    return ids;
}

class AutomationRoutes : public RouteTest
{
protected:
    // A status other than 200 is recorded as a failure but does not stop the test; the caller then
    // works on whatever the body parses to.
    QJsonObject feed(const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", u"webapi/automations"_s, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    QJsonObject archive(const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", u"webapi/automations/archive"_s, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
};

// What each kind of user sees; only the owner has the service's own jobs.
struct ShapeCase
{
    const char *user;
    qsizetype automations;
    qsizetype schedules;
    qsizetype oneOffs;
    qsizetype recommendations;
    qsizetype systemJobs; // -1: no "system_automations" key at all
    qsizetype archived;
};

// The demo user has rows in every list, member and stranger have the same small set, and many has
// nothing but 61 one-offs.
const ShapeCase shapes[] = {
    {"demo", 3, 5, 4, 3, 3, 4},
    {"member", 1, 1, 0, 3, -1, 0},
    {"stranger", 1, 1, 0, 3, -1, 0},
    {"many", 0, 0, 61, 0, -1, 0},
};

// Runs all users in one test, with the user's name in the trace so that a failure can be placed.
TEST_F(AutomationRoutes, EachUserGetsTheListsOfTheirKind)
{
    EXPECT_TRUE(standin().hasUser(u"many"_s)); // the demo can sign in as "many" / "many-pass"
    for (const ShapeCase &c : shapes) {
        SCOPED_TRACE(c.user);
        const QString user = QString::fromLatin1(c.user);
        const QJsonObject reply = feed(user);
        for (const auto &[key, size] :
            {std::pair {u"automations"_s, c.automations}, std::pair {u"schedules"_s, c.schedules},
                std::pair {u"one_offs"_s, c.oneOffs}, std::pair {u"recommendations"_s, c.recommendations}}) {
            // Tested before the size because toArray() turns a missing or mistyped value into an
            // empty list, which would satisfy an expected size of 0.
            ASSERT_TRUE(reply.value(key).isArray()) << key.toStdString();
            EXPECT_EQ(reply.value(key).toArray().size(), size) << key.toStdString();
        }
        // A missing key and an empty list are different answers: users without system jobs must
        // not get the key at all.
        if (c.systemJobs < 0)
            EXPECT_FALSE(reply.contains(u"system_automations"_s));
        else
            EXPECT_EQ(reply.value(u"system_automations"_s).toArray().size(), c.systemJobs);
        EXPECT_EQ(archive(user).value(u"archive"_s).toArray().size(), c.archived);

        // Own automations are numbered; every other record is named by text, and ids are unique.
        for (const QJsonValue &row : reply.value(u"automations"_s).toArray())
            EXPECT_TRUE(row.toObject().value(u"id"_s).isDouble());
        for (const QString &list : {u"schedules"_s, u"one_offs"_s, u"recommendations"_s}) {
            for (const QJsonValue &row : reply.value(list).toArray())
                EXPECT_TRUE(row.toObject().value(u"id"_s).isString()) << list.toStdString();
            const QStringList ids = idsOf(reply, list);
            // A set drops duplicates, so equal sizes mean that no id occurs twice.
            EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size()) << list.toStdString();
        }
        for (const QJsonValue &rec : reply.value(u"recommendations"_s).toArray())
            EXPECT_TRUE(rec.toObject().value(u"apps"_s).isArray());
    }
}

// Every time in the owner's reply carries its zone and parses, except the one left without on purpose.
TEST_F(AutomationRoutes, OwnerTimesCarryAZoneExceptTheDeliberateOne)
{
    QJsonObject reply = feed();
    // Placing the archive beside the feed's lists lets the loop below cover both replies.
    reply.insert(u"archive"_s, archive().value(u"archive"_s));
    QStringList zoneless;
    int times = 0;
    for (const QString &list : {u"schedules"_s, u"one_offs"_s, u"system_automations"_s, u"archive"_s}) {
        for (const QJsonValue &row : reply.value(list).toArray()) {
            for (const QString &key :
                {u"next_run_at"_s, u"run_at"_s, u"expires_at"_s, u"last_run_at"_s, u"archived_at"_s}) {
                const QString text = row.toObject().value(key).toString();
                // A row carries only some of these keys; a missing one reads as empty text and is
                // skipped, not counted as a bad time.
                if (text.isEmpty())
                    continue;
                ++times;
                const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
                EXPECT_TRUE(when.isValid()) << text.toStdString();
                // A zone is recognised by a final Z or a plus sign. Looking for a minus sign would
                // not work, because the date itself contains hyphens.
                if (!text.endsWith(u'Z') && !text.contains(u'+'))
                    zoneless.append(row.toObject().value(u"id"_s).toString() + u' ' + key);
            }
        }
    }
    // Guards against passing with nothing checked, as would happen if the lists or keys were
    // renamed.
    EXPECT_GT(times, 15);
    EXPECT_EQ(zoneless, QStringList {u"local/next next_run_at"_s});
}

// Pins the particular rows that other tests and the page rely on, looked up by id so that their
// order does not matter.
TEST_F(AutomationRoutes, OwnerFixtureHasEveryKindOfRow)
{
    const QJsonObject reply = feed();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto when = [](const QJsonObject &row, const QString &key) {
        return QDateTime::fromString(row.value(key).toString(), Qt::ISODate);
    };

    EXPECT_EQ(rowOf(reply, u"automations"_s, 7).value(u"run_count"_s).toInt(), 14);
    EXPECT_EQ(rowOf(reply, u"automations"_s, 7).value(u"schedule_display"_s).toString(), u"Daily 08:00"_s);

    EXPECT_TRUE(rowOf(reply, u"schedules"_s, u"sch-morning"_s).value(u"enabled"_s).toBool());
    EXPECT_FALSE(rowOf(reply, u"schedules"_s, u"weekly report"_s).value(u"enabled"_s).toBool());
    const QDateTime expires = when(rowOf(reply, u"schedules"_s, u"sch-trial"_s), u"expires_at"_s);
    // Compared with the present time, since the fixture's times are relative: the trial must still
    // be running and end within three days.
    EXPECT_TRUE(expires > now && expires < now.addDays(3));
    const QJsonObject managed = rowOf(reply, u"schedules"_s, u"sch-service"_s);
    // Comparing with a JSON false makes a missing key fail; toBool() would read false in both
    // cases.
    EXPECT_EQ(managed.value(u"editable"_s), QJsonValue(false));
    EXPECT_FALSE(managed.value(u"edit_note"_s).toString().isEmpty());

    struct OneOffCase
    {
        QString id;
        QString state;
        int ahead; // 1: run_at ahead of now, -1: behind
    };
    // Two cancelled rows are needed, one whose time is still ahead and one whose time has passed.
    // The first, once-call, is also the one restored in the write table.
    for (const OneOffCase &c :
        {OneOffCase {u"תזכורת-רופא"_s, u"pending"_s, 1}, OneOffCase {u"once-call"_s, u"cancelled"_s, 1},
            OneOffCase {u"once-parcel"_s, u"cancelled"_s, -1},
            OneOffCase {u"once-report"_s, u"done"_s, -1}}) {
        SCOPED_TRACE(c.id.toStdString());
        const QJsonObject row = rowOf(reply, u"one_offs"_s, c.id);
        EXPECT_EQ(row.value(u"state"_s).toString(), c.state);
        // Both sides are booleans, so the one comparison covers times ahead of now and times
        // behind it.
        EXPECT_EQ(when(row, u"run_at"_s) > now, c.ahead > 0);
    }

    const QJsonObject inbox = rowOf(reply, u"recommendations"_s, u"rec-inbox"_s);
    EXPECT_EQ(inbox.value(u"apps"_s).toArray().size(), 2);
    EXPECT_EQ(inbox.value(u"apps"_s).toArray().first().toObject().value(u"slug"_s).toString(), u"gmail"_s);

    const QJsonObject picks = rowOf(reply, u"system_automations"_s, u"daily-picks"_s);
    // The day is compared in UTC, because now was taken as UTC.
    EXPECT_EQ(picks.value(u"ready_day"_s).toString(), now.date().toString(Qt::ISODate));
    EXPECT_FALSE(picks.value(u"name_en"_s).toString().isEmpty());
    EXPECT_FALSE(picks.value(u"schedule_en"_s).toString().isEmpty());
    EXPECT_FALSE(picks.value(u"action_en"_s).toString().isEmpty());
    EXPECT_FALSE(
        rowOf(reply, u"system_automations"_s, u"nightly-backup"_s).value(u"error"_s).toString().isEmpty());
}

TEST_F(AutomationRoutes, ArchiveHoldsEveryReason)
{
    QStringList reasons;
    for (const QJsonValue &row : archive().value(u"archive"_s).toArray())
        reasons.append(row.toObject().value(u"archive_reason"_s).toString());
    // Compares the order as well, so each of the four reasons occurs once and in this sequence.
    EXPECT_EQ(reasons, (QStringList {u"expired"_s, u"deleted"_s, u"finished"_s, u"superseded"_s}));
}

// Each write and what the next reading shows of it.
struct WriteCase
{
    // Printed for a failing row. It may hold spaces and commas because it is not used as a test
    // name.
    const char *name;
    QByteArray method;
    QString path;
    // Left empty when the request needs no content; the test then sends an empty JSON object.
    QJsonObject body;
    // Gets the feed and the archive as read after the write, so a check sees only what was really
    // stored.
    std::function<void(const QJsonObject &feed, const QJsonObject &archive)> check;
};

// Paths are written as they go over the wire, escapes included, while the checks look rows up by
// the plain id. For example, weekly%20report in the path is "weekly report" in the feed.
const WriteCase writes[] = {
    {"run", "POST", u"webapi/automations/7/run"_s, {},
        [](const QJsonObject &f, const QJsonObject &) {
            // One more than the 14 runs the demo data starts with.
            EXPECT_EQ(rowOf(f, u"automations"_s, 7).value(u"run_count"_s).toInt(), 15);
        }},
    {"pause", "POST", u"webapi/automations/system/sch-morning/enabled"_s, {{u"enabled"_s, false}},
        [](const QJsonObject &f, const QJsonObject &) {
            // The default of true makes a missing row or key fail; with the usual default of false
            // the check would pass on nothing.
            EXPECT_FALSE(rowOf(f, u"schedules"_s, u"sch-morning"_s).value(u"enabled"_s).toBool(true));
        }},
    {"resume, space escaped", "POST", u"webapi/automations/system/weekly%20report/enabled"_s,
        {{u"enabled"_s, true}},
        [](const QJsonObject &f, const QJsonObject &) {
            EXPECT_TRUE(rowOf(f, u"schedules"_s, u"weekly report"_s).value(u"enabled"_s).toBool());
        }},
    {"pause, slash escaped", "POST", u"webapi/automations/system/local%2Fnext/enabled"_s,
        {{u"enabled"_s, false}},
        [](const QJsonObject &f, const QJsonObject &) {
            // The escaped slash must be decoded into the id local/next, not looked up as the
            // literal text local%2Fnext.
            EXPECT_FALSE(rowOf(f, u"schedules"_s, u"local/next"_s).value(u"enabled"_s).toBool(true));
        }},
    {"resume, bare slash", "POST", u"webapi/automations/system/local/next/enabled"_s, {{u"enabled"_s, true}},
        [](const QJsonObject &f, const QJsonObject &) {
            // Here the id fills two segments, so the route has to take everything between system/
            // and /enabled as one id.
            EXPECT_TRUE(rowOf(f, u"schedules"_s, u"local/next"_s).value(u"enabled"_s).toBool());
        }},
    {"cancel, Hebrew id", "POST", u"webapi/automations/system/"_s + escaped(u"תזכורת-רופא"_s) + u"/enabled"_s,
        {{u"enabled"_s, false}},
        [](const QJsonObject &f, const QJsonObject &) {
            const QJsonObject row = rowOf(f, u"one_offs"_s, u"תזכורת-רופא"_s);
            // Switching a one-off off is a cancellation: its state changes together with its
            // enabled flag.
            EXPECT_EQ(row.value(u"state"_s).toString(), u"cancelled"_s);
            EXPECT_FALSE(row.value(u"enabled"_s).toBool(true));
        }},
    {"restore", "POST", u"webapi/automations/system/once-call/enabled"_s, {{u"enabled"_s, true}},
        [](const QJsonObject &f, const QJsonObject &) {
            // The reverse of cancelling: a one-off whose time is still ahead goes back to pending.
            EXPECT_EQ(rowOf(f, u"one_offs"_s, u"once-call"_s).value(u"state"_s).toString(), u"pending"_s);
        }},
    {"delete own", "DELETE", u"webapi/automations/12"_s, {},
        [](const QJsonObject &f, const QJsonObject &) {
            EXPECT_EQ(idsOf(f, u"automations"_s), (QStringList {u"7"_s, u"31"_s}));
        }},
    {"delete schedule, bare slash", "DELETE", u"webapi/automations/system/local/next"_s, {},
        [](const QJsonObject &f, const QJsonObject &a) {
            EXPECT_FALSE(idsOf(f, u"schedules"_s).contains(u"local/next"_s));
            // A deleted schedule moves to the front of the archive, with a reason and a time
            // added.
            const QJsonObject first = a.value(u"archive"_s).toArray().first().toObject();
            EXPECT_EQ(first.value(u"id"_s).toString(), u"local/next"_s);
            EXPECT_EQ(first.value(u"archive_reason"_s).toString(), u"deleted"_s);
            EXPECT_FALSE(first.value(u"archived_at"_s).toString().isEmpty());
        }},
    {"delete one-off", "DELETE", u"webapi/automations/system/once-parcel"_s, {},
        [](const QJsonObject &f, const QJsonObject &a) {
            EXPECT_FALSE(idsOf(f, u"one_offs"_s).contains(u"once-parcel"_s));
            // Still the four entries of the demo data: deleting this already cancelled one-off
            // adds nothing to the archive, unlike deleting a schedule.
            EXPECT_EQ(a.value(u"archive"_s).toArray().size(), 4);
        }},
    {"create from an idea", "POST", u"webapi/automations"_s,
        {{u"apps"_s, QJsonArray {QJsonObject {{u"slug"_s, u"gmail"_s}, {u"name"_s, u"Gmail"_s}}}},
            {u"title"_s, u"Sort new mail into labels"_s}, {u"description"_s, u""_s}, {u"trigger"_s, u"t"_s},
            {u"action"_s, u"a"_s}, {u"schedule"_s, u"manual"_s}, {u"rec_id"_s, u"rec-inbox"_s},
            {u"rec_impact"_s, u"high"_s}},
        [](const QJsonObject &f, const QJsonObject &) {
            // The new automation is added at the end with id 32, one above the highest existing
            // id, 31.
            EXPECT_EQ(idsOf(f, u"automations"_s), (QStringList {u"7"_s, u"12"_s, u"31"_s, u"32"_s}));
            const QJsonObject made = rowOf(f, u"automations"_s, 32);
            EXPECT_EQ(made.value(u"title"_s).toString(), u"Sort new mail into labels"_s);
            // The default of -1 tells a stored count of 0 from a missing one.
            EXPECT_EQ(made.value(u"run_count"_s).toInt(-1), 0);
            // Creating from an idea uses it up: rec-inbox, named by rec_id in the request, is gone
            // from the recommendations.
            EXPECT_EQ(idsOf(f, u"recommendations"_s), (QStringList {u"rec-invoices"_s, u"rec-bare"_s}));
        }},
};

using rows::PrintTo; // a failing row prints as its name

class AutomationWrites : public AutomationRoutes, public testing::WithParamInterface<WriteCase>
{
};

// Each case starts from the demo data: the fixture gives every case a stand-in of its own.
TEST_P(AutomationWrites, ShowInTheNextReading)
{
    const WriteCase &c = GetParam();
    const Answer answer
        = send(c.method, c.path, u"demo"_s, c.body.isEmpty() ? QByteArray("{}") : jsonText(c.body));
    // Stops here on a refusal, since the row's check would otherwise report misleading differences
    // in the lists.
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(answer.body).isObject());
    c.check(feed(), archive());
    // The change belongs to the owner alone.
    EXPECT_EQ(feed(u"member"_s).value(u"automations"_s).toArray().size(), 1);
}

// No name generator is given, so the tests are numbered; the row names hold spaces and commas,
// which test names may not.
INSTANTIATE_TEST_SUITE_P(All, AutomationWrites, testing::ValuesIn(writes));

// Refusals leave every list as it was.
struct RefusalCase
{
    const char *name;
    QByteArray method;
    QString path;
    // Raw bytes, not a QJsonObject as in WriteCase, so that rows can send malformed JSON or a
    // list.
    QByteArray body;
    int status;
    const char *user = "demo"; // empty: no session
};

// The statuses follow one scheme: 401 without a session, 405 for a known path with the wrong
// method, 404 for an id the user does not have, 400 for an unusable body and 403 for a managed
// schedule. Another user's automation answers 404, the same as one that does not exist. Each
// create row with an object body spoils a single field, so the refusal can be put down to that
// field.
const RefusalCase refusals[] = {
    {"no session, read", "GET", u"webapi/automations"_s, {}, 401, ""},
    {"no session, archive", "GET", u"webapi/automations/archive"_s, {}, 401, ""},
    {"no session, run", "POST", u"webapi/automations/7/run"_s, "{}", 401, ""},
    {"no session, delete", "DELETE", u"webapi/automations/system/sch-morning"_s, {}, 401, ""},
    {"put on the list", "PUT", u"webapi/automations"_s, "{}", 405},
    {"post on the archive", "POST", u"webapi/automations/archive"_s, "{}", 405},
    {"read a run", "GET", u"webapi/automations/7/run"_s, {}, 405},
    {"delete a run", "DELETE", u"webapi/automations/7/run"_s, {}, 405},
    {"read an enable", "GET", u"webapi/automations/system/sch-morning/enabled"_s, {}, 405},
    {"post on an automation", "POST", u"webapi/automations/7"_s, "{}", 405},
    {"post on a job", "POST", u"webapi/automations/system/sch-morning"_s, "{}", 405},
    {"unknown own id", "POST", u"webapi/automations/99/run"_s, "{}", 404},
    {"own id with a zero", "POST", u"webapi/automations/07/run"_s, "{}", 404},
    {"own id as a word", "DELETE", u"webapi/automations/seven"_s, {}, 404},
    {"another user's automation", "POST", u"webapi/automations/7/run"_s, "{}", 404, "member"},
    {"unknown job", "DELETE", u"webapi/automations/system/nope"_s, {}, 404},
    {"unknown job, Hebrew", "POST", u"webapi/automations/system/%D7%A9%D7%9C%D7%95%D7%9D/enabled"_s,
        R"({"enabled":true})", 404},
    {"unknown job, space", "POST", u"webapi/automations/system/sch%20morning/enabled"_s,
        R"({"enabled":true})", 404},
    {"unknown job, escaped slash", "DELETE", u"webapi/automations/system/sch-morning%2Fx"_s, {}, 404},
    {"enabled as text", "POST", u"webapi/automations/system/sch-morning/enabled"_s, R"({"enabled":"no"})",
        400},
    {"enabled missing", "POST", u"webapi/automations/system/sch-morning/enabled"_s, "{}", 400},
    {"enabled body not JSON", "POST", u"webapi/automations/system/sch-morning/enabled"_s, "enabled", 400},
    {"create without rec_id", "POST", u"webapi/automations"_s,
        R"({"apps":[],"title":"x","description":"","trigger":"","action":"","schedule":"manual","rec_impact":""})",
        400},
    {"create with a numeric title", "POST", u"webapi/automations"_s,
        R"({"apps":[],"title":5,"description":"","trigger":"","action":"","schedule":"manual","rec_id":"rec-bare","rec_impact":""})",
        400},
    {"create with apps not a list", "POST", u"webapi/automations"_s,
        R"({"apps":{},"title":"x","description":"","trigger":"","action":"","schedule":"manual","rec_id":"rec-bare","rec_impact":""})",
        400},
    {"create with an app lacking its slug", "POST", u"webapi/automations"_s,
        R"({"apps":[{"name":"Gmail"}],"title":"x","description":"","trigger":"","action":"","schedule":"manual","rec_id":"rec-bare","rec_impact":""})",
        400},
    {"create with a list body", "POST", u"webapi/automations"_s, "[]", 400},
    {"pause a managed schedule", "POST", u"webapi/automations/system/sch-service/enabled"_s,
        R"({"enabled":false})", 403},
    {"delete a managed schedule", "DELETE", u"webapi/automations/system/sch-service"_s, {}, 403},
};

TEST_F(AutomationRoutes, RefusalsChangeNothing)
{
    const QJsonObject before = feed();
    const QJsonObject archivedBefore = archive();
    for (const RefusalCase &c : refusals) {
        SCOPED_TRACE(c.name);
        const Answer answer = send(c.method, c.path, QString::fromLatin1(c.user), c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
    }
    // Whole replies are compared, times included, which works only because those times do not move
    // between readings.
    EXPECT_EQ(feed(), before);
    EXPECT_EQ(archive(), archivedBefore);
}

// The page's handling of a refused write is tested with a scripted answer; the route is untouched.
TEST_F(AutomationRoutes, ScriptedConflictAnswersEmptyAndRunsNothing)
{
    // Applies to one request only, so the second run below reaches the real route.
    standin().answer(u"webapi/automations/7/run"_s, 409, "", "application/json", 1);
    const Answer refused = send("POST", u"webapi/automations/7/run"_s, u"demo"_s, "{}");
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(refused.body.isEmpty());
    // Still 14: the scripted answer replaced the route, so the refused run was not counted.
    EXPECT_EQ(rowOf(feed(), u"automations"_s, 7).value(u"run_count"_s).toInt(), 14);
    EXPECT_EQ(send("POST", u"webapi/automations/7/run"_s, u"demo"_s, "{}").status, 200);
    EXPECT_EQ(rowOf(feed(), u"automations"_s, 7).value(u"run_count"_s).toInt(), 15);
}

// Times are fixed when a user's data is made, so an unchanged page reads the same and the
// page cache can be answered "not modified".
TEST_F(AutomationRoutes, UnchangedPageReadsTheSame)
{
    const Answer first = send("GET", u"webapi/automations"_s);
    ASSERT_EQ(first.status, 200);
    // Compares the raw bytes, so a change in key order or formatting would fail as well as a
    // change in values.
    EXPECT_EQ(send("GET", u"webapi/automations"_s).body, first.body);
}

} // namespace

} // namespace automation_routes_test
