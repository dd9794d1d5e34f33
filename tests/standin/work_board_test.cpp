#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "core/run_records.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "standin/work/work_analytics.h"
#include "standin/work/work_board.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace work_board_test {

using standin::WorkAnalytics;
using standin::WorkBoard;

namespace {

const QString boardPath = u"webapi/board"_s;
const QString analyticsPath = u"webapi/tasks/analytics"_s;

// One shape for success and refusal, so that a test can compare statuses without catching
// exceptions. On a refusal the body stays empty.
struct Answer
{
    int status = 0;
    QJsonObject body;
    QString failure; // the client's text of a refusal
};

class WorkRoutesTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        standin::workBoardRoutes(standin());
        standin::workAnalyticsRoutes(standin());
        // The demo's fixed board page answers before any route; these tests are about the route.
        standin().removePage(boardPath);
    }

    Answer call(const QByteArray &method, const QString &path, std::optional<QJsonObject> body = std::nullopt)
    {
        // The fixture's clock runs a hundred times fast: 300 s is run()'s own 3 s deadline, so a busy
        // machine's slow answer is not taken for a time-out.
        try {
            // A call that returns normally is recorded as 200; other statuses arrive as
            // exceptions. Unauthorized is a type of its own and carries no text here, so a 401 has
            // an empty failure.
            return {200, run(API::raw(path, method, 300, std::move(body))), {}};
        } catch (const API::Failed &failed) {
            return {failed.status, {}, failed.text()};
        } catch (const API::Unauthorized &) {
            return {401, {}, {}};
        }
    }
    Answer decide(const QString &id, const QString &decision)
    {
        // The id is escaped into a single path segment. If pathSegment gives nothing, the path
        // ends after "approvals/" and names no approval.
        return call("POST", u"webapi/board/approvals/"_s + pathSegment(id).value_or(QString()),
            QJsonObject {{u"decision"_s, decision}});
    }
    QStringList pendingIds()
    {
        QStringList ids;
        for (const QJsonObject &approval : standin().state<WorkBoard>().pending)
            ids.append(approval.value(u"id"_s).toString());
        return ids;
    }
};

// ---- the board

struct AccessCase
{
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold nothing but letters and digits, as GoogleTest demands.
    const char *name;
    QString user; // empty: signed out
    int status;
};

class BoardAccess : public WorkRoutesTest, public testing::WithParamInterface<AccessCase>
{
};

TEST_P(BoardAccess, OnlyTheOwnerReadsTheBoard)
{
    // The signed-out row skips signIn altogether, which is what makes the client's call end in a
    // 401.
    if (!GetParam().user.isEmpty())
        signIn(GetParam().user);
    const Answer answer = call("GET", boardPath);
    EXPECT_EQ(answer.status, GetParam().status);
    // A refusal carries no board, so there is nothing to decode in the 403 and 401 rows.
    if (answer.status != 200)
        return;
    // The client's own record reads it, every approval whole.
    const BoardFeed board = BoardFeed::decode(Json(answer.body));
    EXPECT_EQ(board.running.size(), 1);
    QStringList risks;
    // The flags gather over the whole list: some approval must have bold marks, some a link and
    // some Hebrew text, but not necessarily the same one. The two code points looked for are the
    // letters alef and resh.
    bool marked = false, linked = false, hebrew = false;
    for (const Approval &approval : board.pending) {
        risks.append(approval.risk);
        const QString text = approval.what + approval.why;
        marked = marked || text.contains(u"**"_s);
        linked = linked || text.contains(u"https://"_s);
        hebrew = hebrew || text.contains(QChar(0x05D0)) || text.contains(QChar(0x05E8));
        EXPECT_TRUE(approval.action && approval.source && approval.createdAt) << approval.id.toStdString();
    }
    // Both "high" and "High" must survive decoding, so the risk reaches the client with its letter
    // case as sent.
    EXPECT_TRUE(risks.contains(u"high"_s) && risks.contains(u"High"_s) && risks.contains(u"low"_s));
    EXPECT_TRUE(marked && linked && hebrew);
}

INSTANTIATE_TEST_SUITE_P(Accounts, BoardAccess,
    testing::Values(AccessCase {"owner", u"demo"_s, 200}, AccessCase {"member", u"member"_s, 403},
        AccessCase {"signedOut", QString(), 401}),
    [](const auto &row) { return std::string(row.param.name); });

// One POST to the approvals path with its expected outcome. The path is taken as written, without
// escaping, so that a row can name a deeper path on purpose.
struct DecisionCase
{
    const char *name;
    QString user;
    QString path; // after webapi/board/approvals/
    std::optional<QJsonObject> body;
    int status;
    bool removed; // ap-77 leaves the board
};

class BoardDecision : public WorkRoutesTest, public testing::WithParamInterface<DecisionCase>
{
};

TEST_P(BoardDecision, TakesOnlyAWellFormedDecisionOnAListedApproval)
{
    signIn(GetParam().user);
    const Answer answer = call("POST", u"webapi/board/approvals/"_s + GetParam().path, GetParam().body);
    EXPECT_EQ(answer.status, GetParam().status);
    // Checks the id as well as the count. The board starts with four approvals, so a decision
    // leaves three, and a refusal that removed some other approval would still be noticed.
    EXPECT_EQ(!pendingIds().contains(u"ap-77"_s), GetParam().removed);
    EXPECT_EQ(pendingIds().size(), GetParam().removed ? 3 : 4);
}

// The decision must be exactly "approve" or "deny": another word, a capital letter, a boolean or
// no body at all gives 400. A bad target gives 404, and a member is turned away with 403 although
// the body is well formed.
INSTANTIATE_TEST_SUITE_P(Decisions, BoardDecision,
    testing::Values(DecisionCase {"approve", u"demo"_s, u"ap-77"_s,
                        QJsonObject {{u"decision"_s, u"approve"_s}}, 200, true},
        DecisionCase {"deny", u"demo"_s, u"ap-77"_s, QJsonObject {{u"decision"_s, u"deny"_s}}, 200, true},
        DecisionCase {
            "reject", u"demo"_s, u"ap-77"_s, QJsonObject {{u"decision"_s, u"reject"_s}}, 400, false},
        DecisionCase {
            "capitalised", u"demo"_s, u"ap-77"_s, QJsonObject {{u"decision"_s, u"Approve"_s}}, 400, false},
        DecisionCase {"notText", u"demo"_s, u"ap-77"_s, QJsonObject {{u"decision"_s, true}}, 400, false},
        DecisionCase {"noBody", u"demo"_s, u"ap-77"_s, std::nullopt, 400, false},
        DecisionCase {
            "unknownId", u"demo"_s, u"ap-404"_s, QJsonObject {{u"decision"_s, u"approve"_s}}, 404, false},
        DecisionCase {
            "deeperPath", u"demo"_s, u"ap-77/x"_s, QJsonObject {{u"decision"_s, u"approve"_s}}, 404, false},
        DecisionCase {
            "member", u"member"_s, u"ap-77"_s, QJsonObject {{u"decision"_s, u"approve"_s}}, 403, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WorkRoutesTest, AnIdWithPathCharactersIsOneSegment)
{
    // Each special character would change the meaning of a raw URL: "/" splits segments, "?"
    // starts the query, "#" the fragment and "%" an escape. The approval is put straight into the
    // state, since the tests have no route that creates one.
    const QString id = u"ap/../81?x#y%"_s;
    standin().state<WorkBoard>().pending.append(WorkBoard::approval(id, u"Send"_s, QString(), u"low"_s));
    signIn(u"demo"_s);
    // Unescaped, the id would name a deeper path; it never decides anything.
    EXPECT_EQ(
        call("POST", u"webapi/board/approvals/ap/81"_s, QJsonObject {{u"decision"_s, u"approve"_s}}).status,
        404);
    EXPECT_EQ(decide(id, u"approve"_s).status, 200);
    EXPECT_FALSE(pendingIds().contains(id));
    // Comparing the whole list shows that the earlier 404 recorded nothing. The entry holds the id
    // in its decoded form, followed by a colon and the decision.
    EXPECT_EQ(standin().state<WorkBoard>().decided, QStringList {id + u":approve"_s});
}

struct RefusalCase
{
    const char *name;
    int status;
    QString reason;
    QString shown;
};

class BoardRefusal : public WorkRoutesTest, public testing::WithParamInterface<RefusalCase>
{
};

// The scripted refusal is used up by the first decision. The approval must still be pending after
// it, otherwise the second, identical decision could not succeed.
TEST_P(BoardRefusal, RefusesOnceThenTakesTheDecision)
{
    signIn(u"demo"_s);
    standin().state<WorkBoard>().refuse(GetParam().status, GetParam().reason);
    const Answer refused = decide(u"ap-77"_s, u"approve"_s);
    EXPECT_EQ(refused.status, GetParam().status);
    EXPECT_EQ(refused.failure, GetParam().shown);
    EXPECT_TRUE(pendingIds().contains(u"ap-77"_s));
    EXPECT_EQ(decide(u"ap-77"_s, u"approve"_s).status, 200);
    EXPECT_FALSE(pendingIds().contains(u"ap-77"_s));
}

INSTANTIATE_TEST_SUITE_P(Refusals, BoardRefusal,
    testing::Values(
        RefusalCase {"withReason", 409, u"This approval has expired"_s, u"This approval has expired"_s},
        RefusalCase {"withoutReason", 409, QString(), u"HTTP 409"_s},
        RefusalCase {"serverFault", 500, QString(), u"HTTP 500"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the analytics page

enum class Kind { Integer, Real, Window, Days, Groups, Verified, Longest, Cost };

// JSON has one number type, so 5 and 5.0 both pass while 5.5 does not. Text and booleans fail the
// isDouble test before any arithmetic.
bool isInteger(const QJsonValue &value)
{
    return value.isDouble() && std::floor(value.toDouble()) == value.toDouble();
}
// Null is allowed where a figure may not exist, such as a median over no tasks. A key that is
// absent is a different matter, and strayOf reports it.
bool optionalInteger(const QJsonValue &value)
{
    return value.isNull() || isInteger(value);
}

// Every key of `object` is one of `keys`, every value of its kind; returns the first that is not.
QString strayOf(const QJsonObject &object, const QStringList &keys,
    const std::function<bool(const QString &, const QJsonValue &)> &fits)
{
    // Two passes are needed: the first finds unknown keys and values of the wrong kind, the second
    // finds keys that never appeared. An empty result means the object matches exactly.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!keys.contains(it.key()) || !fits(it.key(), it.value()))
            return it.key();
    }
    for (const QString &key : keys) {
        if (!object.contains(key))
            return u"missing "_s + key;
    }
    return {};
}

// Faults are reported by their top-level key. A text total inside the week, for example, comes
// back as "week", since the nested checks answer no more than yes or no.
QString strayInPage(const QJsonObject &page)
{
    const QStringList windowKeys {
        u"total"_s, u"completed"_s, u"attention"_s, u"running"_s, u"success_pct"_s, u"median_sec"_s};
    const auto window = [&](const QJsonValue &value) {
        return value.isObject()
            && strayOf(value.toObject(), windowKeys, [](const QString &, const QJsonValue &v) {
                   return optionalInteger(v);
               }).isEmpty();
    };
    // The size must match exactly: a shorter or longer list is a fault even if each item is well
    // formed. The name field must be text, and the remaining fields are integers or null.
    const auto list = [](const QJsonValue &value, const QString &name, const QStringList &counts, int size) {
        if (!value.isArray() || value.toArray().size() != size)
            return false;
        for (const QJsonValue &item : value.toArray()) {
            if (!item.isObject())
                return false;
            const QString stray = strayOf(item.toObject(), QStringList {name} + counts,
                [&name](const QString &key, const QJsonValue &v) {
                    return key == name ? v.isString() : optionalInteger(v);
                });
            if (!stray.isEmpty())
                return false;
        }
        return true;
    };
    // The object itself is required, though either of its numbers may be null.
    const auto pair = [](const QJsonValue &value, const QStringList &keys) {
        return value.isObject() && strayOf(value.toObject(), keys, [](const QString &, const QJsonValue &v) {
            return optionalInteger(v);
        }).isEmpty();
    };
    const QStringList groupCounts {
        u"total"_s, u"completed"_s, u"attention"_s, u"success_pct"_s, u"median_sec"_s};
    return strayOf(page,
        {u"today"_s, u"week"_s, u"previous_week"_s, u"month"_s, u"all_time"_s, u"days"_s, u"engines"_s,
            u"efforts"_s, u"sources"_s, u"busiest_hour"_s, u"busiest_hour_tasks"_s, u"verified"_s,
            u"longest"_s, u"cost"_s},
        [&](const QString &key, const QJsonValue &value) {
            if (key == u"today"_s || key == u"week"_s || key == u"previous_week"_s || key == u"month"_s)
                return window(value);
            if (key == u"days"_s)
                return list(value, u"day"_s, {u"total"_s, u"completed"_s, u"attention"_s}, 14);
            if (key == u"engines"_s)
                return list(value, u"name"_s, groupCounts, 7);
            if (key == u"efforts"_s || key == u"sources"_s)
                return list(value, u"name"_s, groupCounts, 5);
            if (key == u"verified"_s)
                return pair(value, {u"verified"_s, u"total"_s});
            if (key == u"longest"_s)
                return pair(value, {u"number"_s, u"elapsed_sec"_s});
            if (key == u"cost"_s) {
                const QJsonObject cost = value.toObject();
                // The size of three together with three named fields rules out extra keys without
                // a call to strayOf. The amounts may be fractions, but the number of tasks may
                // not.
                return value.isObject() && cost.size() == 3 && cost.value(u"usd"_s).isDouble()
                    && cost.value(u"median_usd"_s).isDouble() && isInteger(cost.value(u"tasks"_s));
            }
            // Reached by all_time, busiest_hour and busiest_hour_tasks. These are bare numbers,
            // and null is refused for them.
            return isInteger(value);
        });
}

// Adds the totals from index `from` to the end. With fourteen days, 7 gives the last seven and 13
// just the last day. An item without a numeric total adds 0.
qint64 sumOf(const QJsonArray &list, qsizetype from = 0)
{
    qint64 sum = 0;
    for (qsizetype i = from; i < list.size(); ++i)
        sum += list[i].toObject().value(u"total"_s).toInteger();
    return sum;
}

struct ZoneCase
{
    const char *name;
    QString query; // as the client sends it
    // For queries the service cannot use, this is UTC, the zone it falls back to.
    QByteArray zone; // the zone whose date ends the days
};

class AnalyticsZones : public WorkRoutesTest, public testing::WithParamInterface<ZoneCase>
{
};

TEST_P(AnalyticsZones, AnswersAStrictPageWhoseDaysEndTodayInTheZone)
{
    signIn(u"member"_s);
    const QTimeZone zone(GetParam().zone);
    ASSERT_TRUE(zone.isValid());
    // The date is taken on both sides of the request because midnight in the zone may pass while
    // it runs. Either date is then a correct last day.
    const QDate before = QDateTime::currentDateTime().toTimeZone(zone).date();
    const Answer answer = call("GET", analyticsPath + GetParam().query);
    const QDate after = QDateTime::currentDateTime().toTimeZone(zone).date();
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(strayInPage(answer.body), QString());

    const QJsonArray days = answer.body.value(u"days"_s).toArray();
    ASSERT_EQ(days.size(), 14);
    const QDate last = QDate::fromString(days.last().toObject().value(u"day"_s).toString(), u"yyyy-MM-dd"_s);
    EXPECT_TRUE(last == before || last == after) << last.toString(Qt::ISODate).toStdString();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QString day = days[i].toObject().value(u"day"_s).toString();
        // The days must be consecutive and ascending: index 0 is thirteen days before the last,
        // and index 13 is the last itself.
        EXPECT_EQ(QDate::fromString(day, u"yyyy-MM-dd"_s), last.addDays(i - 13)) << day.toStdString();
    }
}

// Signs in the Etc names are reversed, so Etc/GMT+12 is twelve hours behind UTC and Etc/GMT-14
// fourteen ahead. At any hour at least one of them has a date other than UTC's, so ignoring the
// zone would fail a row. Names that are unknown or missing are answered in UTC and not refused.
INSTANTIATE_TEST_SUITE_P(Zones, AnalyticsZones,
    testing::Values(ZoneCase {"utc", u"?tz=UTC"_s, "UTC"},
        ZoneCase {"encodedPlus", u"?tz=Etc%2FGMT%2B12"_s, "Etc/GMT+12"},
        ZoneCase {"farEast", u"?tz=Etc%2FGMT-14"_s, "Etc/GMT-14"},
        // The query is read as a form, as the service reads it: an unencoded "+" is a space.
        ZoneCase {"plusUnencoded", u"?tz=Etc/GMT+12"_s, "UTC"},
        ZoneCase {"unknown", u"?tz=Mars%2FOlympus"_s, "UTC"},
        ZoneCase {"pathLike", u"?tz=..%2F..%2Fetc%2Fpasswd"_s, "UTC"},
        ZoneCase {"missing", QString(), "UTC"}),
    [](const auto &row) { return std::string(row.param.name); });

struct ScopeCase
{
    const char *name;
    // Appended after "?tz=UTC", so it is either empty or begins with "&".
    QString query;
    int status;
};

class AnalyticsScopes : public WorkRoutesTest, public testing::WithParamInterface<ScopeCase>
{
};

TEST_P(AnalyticsScopes, AnswersEachChatScopeWithFiguresThatAgree)
{
    signIn(u"demo"_s);
    const Answer answer = call("GET", analyticsPath + u"?tz=UTC"_s + GetParam().query);
    ASSERT_EQ(answer.status, GetParam().status);
    if (answer.status != 200)
        return;
    EXPECT_EQ(strayInPage(answer.body), QString());
    const QJsonObject &page = answer.body;
    const QJsonArray days = page.value(u"days"_s).toArray();
    const qint64 week = page.value(u"week"_s).toObject().value(u"total"_s).toInteger();
    // Days 7 to 13 make up this week and days 0 to 6 the previous one, whose sum is the total of
    // all fourteen less this week's.
    EXPECT_EQ(week, sumOf(days, 7));
    EXPECT_EQ(page.value(u"previous_week"_s).toObject().value(u"total"_s).toInteger(), sumOf(days) - week);
    // Engines, efforts and sources are three ways of dividing the same week, so each list must add
    // up to its total.
    for (const char *groups : {"engines", "efforts", "sources"})
        EXPECT_EQ(sumOf(page.value(QLatin1String(groups)).toArray()), week) << groups;
    EXPECT_EQ(page.value(u"today"_s).toObject().value(u"total"_s).toInteger(), sumOf(days, 13));
}

// A project's chat needs both parameters, and they must name the same project: 12 with 12 is
// answered, while 12 with 9, or a project_id alone, is a 400.
INSTANTIATE_TEST_SUITE_P(Scopes, AnalyticsScopes,
    testing::Values(ScopeCase {"main", QString(), 200},
        ScopeCase {"project", u"&conversation_id=project:12&project_id=12"_s, 200},
        ScopeCase {"mismatched", u"&conversation_id=project:12&project_id=9"_s, 400},
        ScopeCase {"projectIdAlone", u"&project_id=12"_s, 400}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WorkRoutesTest, TheProjectsFiguresAreItsOwn)
{
    signIn(u"demo"_s);
    const Answer main = call("GET", analyticsPath + u"?tz=UTC"_s);
    const Answer project = call("GET", analyticsPath + u"?tz=UTC&conversation_id=project:12&project_id=12"_s);
    // Both statuses are asserted first, because a refused call has an empty body, which would
    // differ from a full page and let the comparisons below pass for the wrong reason.
    ASSERT_EQ(main.status, 200);
    ASSERT_EQ(project.status, 200);
    EXPECT_NE(main.body.value(u"days"_s), project.body.value(u"days"_s));
    EXPECT_NE(main.body.value(u"all_time"_s), project.body.value(u"all_time"_s));
}

TEST_F(WorkRoutesTest, OneScriptedBrokenPageSendsACountAsText)
{
    signIn(u"demo"_s);
    // A count of pages to spoil: the first GET uses it up and the second is whole again. The
    // spoiled page still answers 200, so it takes the shape check to notice it.
    standin().state<WorkAnalytics>().broken = 1;
    const Answer broken = call("GET", analyticsPath + u"?tz=UTC"_s);
    ASSERT_EQ(broken.status, 200);
    EXPECT_TRUE(broken.body.value(u"week"_s).toObject().value(u"total"_s).isString());
    EXPECT_EQ(strayInPage(broken.body), u"week"_s);
    const Answer next = call("GET", analyticsPath + u"?tz=UTC"_s);
    EXPECT_EQ(strayInPage(next.body), QString());
}

} // namespace

} // namespace work_board_test
