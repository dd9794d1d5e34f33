/*
 * Exercises the task list, task page and stop routes of an in-process server over HTTP, checking
 * the status codes and JSON they answer. Each test starts its own server with the demo's pace at
 * zero, so demo tasks move only when a test advances the clock, while chat runs go at a pace of
 * their own. Most tests pick a task from the list by its state, act on its key and read it again.
 * Reading is not neutral: once a stop was asked, reads of the task's page bring it to its end, so
 * the number and order of requests matter there.
 */
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "standin/chat/chat_live.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "standin/standin.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace work_routes_test {

namespace {

// In milliseconds. It bounds a single reply in send() as well as the whole wait for a chat run to
// complete.
constexpr int deadline = 2000;
using Headers = QList<std::pair<QByteArray, QByteArray>>;

// The session cookie is made for this user and the chat state is read under the same name, so
// direct access and HTTP requests see the same data.
const QString owner = u"demo"_s;
// Both ids must name the same project; a pair that disagrees is answered with 400.
const QString roofQuery = u"conversation_id=project:12&project_id=12"_s;
// Each scope's list must hold at least one task in each of these states.
const QStringList everyState {u"running"_s, u"queued"_s, u"starting"_s, u"stopping"_s, u"cancelling"_s,
    u"completed"_s, u"failed"_s, u"cancelled"_s};

struct Answer
{
    // Stays 0 when no HTTP status arrived, as after a timeout, so it never equals an expected
    // code.
    int status = 0;
    QByteArray body;
    // A body that is not a JSON object gives an empty object, so a later lookup yields a default
    // value instead of failing here.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// The path with the scope's query, joined as the client joins it.
QString scoped(const QString &path, const QString &query)
{
    // An empty query stands for the main chat's scope and leaves the path untouched.
    if (query.isEmpty())
        return path;
    // "webapi/tasks" gets its query after "?", while a path that already has one, such as
    // "webapi/tasks/p-5?thread=1", gets it after "&".
    return path + (path.contains(u'?') ? u'&' : u'?') + query;
}

// googletest builds a new fixture for each test, parameter rows included, so a task stopped or
// moved in one test is untouched in the next.
class WorkRoutes : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs against a server that did
        // not start.
        ASSERT_NE(m_standin.start(), 0);
        work().setPace(0); // the demo moves only when a test moves the clock
    }

    Standin &standin() { return m_standin; }
    WorkState &work() { return m_standin.state<WorkState>(); }
    ChatState &chats() { return m_standin.state<ChatState>(); }

    // Sends one request as the owner and blocks until the reply is finished or the deadline
    // passes. The body goes out with POST only; other methods send none, whatever the caller
    // passed.
    Answer send(const QByteArray &method, const QString &path, const Headers &extra = {},
        const QByteArray &body = "{}")
    {
        // Strict parsing takes the path as written instead of repairing it, which matters for the
        // rows that test odd keys and escapes.
        QNetworkRequest request(QUrl(m_standin.base().toString() + u'/' + path, QUrl::StrictMode));
        // Manual cookie handling keeps the manager's cookie jar out of it: the header set below is
        // the only cookie sent, and nothing a reply sets is carried into the next request.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setRawHeader("Cookie", "qv_web_session=" + m_standin.sessionFor(owner).toLatin1());
        request.setRawHeader("Content-Type", "application/json");
        // The extra headers come last, so one with the same name as a default above replaces it.
        for (const auto &[name, value] : extra)
            request.setRawHeader(name, value);
        QNetworkReply *reply
            = m_nam.sendCustomRequest(request, method, method == "POST" ? body : QByteArray());
        // Replies are not deleted one by one; they live until the manager is destroyed with the
        // fixture.
        reply->setParent(&m_nam);
        // A reply that is already finished will not emit finished() again, and waiting for it
        // would use up the whole deadline.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // The loop is the timer's context object, so a timer still pending when the reply
            // arrives first is dropped together with the loop.
            QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a timeout the caller still gets an answer, with status 0.
        EXPECT_TRUE(reply->isFinished()) << "no reply within the deadline";
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }

    QJsonObject listOf(const QString &query = {})
    {
        const Answer answer = send("GET", scoped(u"webapi/tasks"_s, query));
        EXPECT_EQ(answer.status, 200);
        return answer.json();
    }
    // The task as the page of that key answers it; empty when it does not answer 200.
    QJsonObject taskOf(const QString &key, const QString &query = {})
    {
        const Answer answer = send("GET", scoped(u"webapi/tasks/"_s + key, query));
        return answer.status == 200 ? answer.json().value(u"task"_s).toObject() : QJsonObject();
    }
    // The first listed task of the demo's own that fits. The chat's tasks are passed over: they
    // follow the chat's runs, and their place in the list follows the demo chat's times, which
    // keep the wall clock's time of day (its last question is the newest task once a day).
    QJsonObject firstWhere(const std::function<bool(const QJsonObject &)> &fits, const QString &query = {})
    {
        // Collects the task numbers the chat knows, both from the recorded tasks and from run
        // labels that hold a number, since either may be the one place a number appears.
        QSet<qint64> chatNumbers;
        for (const ChatState::Activity &activity : chats().activities.value(owner)) {
            for (auto task = activity.tasks.cbegin(); task != activity.tasks.cend(); ++task)
                chatNumbers.insert(task.key());
            for (const ChatState::Run &run : activity.runs) {
                if (const auto number = ChatState::taskNumberOf(run.label))
                    chatNumbers.insert(*number);
            }
        }
        const QJsonArray tasks = listOf(query).value(u"tasks"_s).toArray();
        for (const QJsonValue &value : tasks) {
            const QJsonObject task = value.toObject();
            // A task without a number cannot be matched this way and goes straight to the test of
            // fits.
            if (task.contains(u"number"_s) && chatNumbers.contains(task.value(u"number"_s).toInteger()))
                continue;
            if (fits(task))
                return task;
        }
        // When nothing fits, the caller gets an empty object whose state and id read as empty
        // strings, so a test that depends on a match should assert it first.
        return {};
    }
    QJsonObject firstIn(const QString &state, const QString &query = {})
    {
        return firstWhere(
            [&state](const QJsonObject &task) { return task.value(u"state"_s) == state; }, query);
    }
    int stopStatus(const QString &key, const QString &query = {})
    {
        return send("POST", scoped(u"webapi/tasks/%1/stop"_s.arg(key), query)).status;
    }

private:
    // Members are destroyed in reverse order, so the manager and its replies go before the server
    // they talk to.
    Standin m_standin;
    QNetworkAccessManager m_nam;
};

QString filledIn(const QString &path, const QString &key)
{
    // arg() on a text without a marker prints a warning, hence the check. It replaces only the
    // lowest numbered marker: with key "p-5", "webapi/tasks/%1%2Fstop" becomes
    // "webapi/tasks/p-5%2Fstop" and the escaped slash survives.
    return path.contains(u"%1"_s) ? path.arg(key) : path;
}

QString stateOf(const QJsonObject &task)
{
    return task.value(u"state"_s).toString();
}

// ---- the list of a scope

struct ScopeCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and use only
    // characters googletest accepts there.
    const char *name;
    QString query;
};

class WorkScopes : public WorkRoutes, public testing::WithParamInterface<ScopeCase>
{
};

TEST_P(WorkScopes, ListsTasksInEveryStateWithStatsThatAgree)
{
    const QJsonObject page = listOf(GetParam().query);
    const QJsonArray tasks = page.value(u"tasks"_s).toArray();
    EXPECT_GE(tasks.size(), 20);
    EXPECT_LE(tasks.size(), 45); // the chat's own tasks come on top of the demo's
    // A state not met yet starts at 0 when counted, and value() below also gives 0 for one that
    // never appeared.
    QHash<QString, qint64> states;
    qint64 attention = 0;
    QSet<QString> keys;
    for (const QJsonValue &value : tasks) {
        const QJsonObject task = value.toObject();
        ++states[stateOf(task)];
        attention += task.value(u"attention"_s).toBool() ? 1 : 0;
        const QString key = task.value(u"id"_s).toString();
        EXPECT_FALSE(keys.contains(key)) << qPrintable(key);
        keys.insert(key);
        // The number wins over the run id: a task numbered 5 is listed as "p-5" even if it has a
        // run id, and only a task without a number is listed as "w-" plus its run id.
        const QString expected = task.contains(u"number"_s)
            ? u"p-"_s + QString::number(task.value(u"number"_s).toInteger())
            : u"w-"_s + task.value(u"run_id"_s).toString();
        EXPECT_EQ(key, expected);
        EXPECT_GE(task.value(u"tracker"_s).toObject().value(u"total"_s).toInteger(), 1) << qPrintable(key);
    }
    for (const QString &state : everyState)
        EXPECT_GE(states.value(state), 1) << qPrintable(state);
    EXPECT_GE(attention, 1);

    const QJsonObject stats = page.value(u"stats"_s).toObject();
    EXPECT_EQ(stats.value(u"total"_s).toInteger(), tasks.size());
    EXPECT_EQ(stats.value(u"running"_s).toInteger(), states.value(u"running"_s));
    EXPECT_EQ(stats.value(u"queued"_s).toInteger(), states.value(u"queued"_s));
    EXPECT_EQ(stats.value(u"completed"_s).toInteger(), states.value(u"completed"_s));
    // Tasks in "stopping" or "cancelling" do not count as active: 3 running, 2 queued, 1 starting
    // and 1 stopping make 6, not 7.
    EXPECT_EQ(stats.value(u"active"_s).toInteger(),
        states.value(u"running"_s) + states.value(u"queued"_s) + states.value(u"starting"_s));
    EXPECT_EQ(stats.value(u"attention"_s).toInteger(), attention);
}

TEST_P(WorkScopes, BothKeyFormsAnswerTheSameTask)
{
    const QJsonArray tasks = listOf(GetParam().query).value(u"tasks"_s).toArray();
    int numbered = 0;
    for (const QJsonValue &value : tasks) {
        const QJsonObject listed = value.toObject();
        const QString key = listed.value(u"id"_s).toString();
        const QJsonObject byKey = taskOf(key, GetParam().query);
        // The run form must work for numbered tasks too, although the list gives those their "p-"
        // key. For a task without a number both requests use the same key.
        const QJsonObject byRun = taskOf(u"w-"_s + listed.value(u"run_id"_s).toString(), GetParam().query);
        ASSERT_FALSE(byKey.isEmpty()) << qPrintable(key);
        // Two separate requests can be compared whole because the demo's clock stands still
        // between them.
        EXPECT_EQ(byKey, byRun) << qPrintable(key);
        EXPECT_EQ(byKey.value(u"title"_s), listed.value(u"title"_s));
        EXPECT_EQ(byKey.value(u"state"_s), listed.value(u"state"_s));
        // The list gives only the count of steps and the page gives the steps themselves; the two
        // have to agree.
        EXPECT_EQ(byKey.value(u"tracker"_s).toObject().value(u"steps"_s).toArray().size(),
            listed.value(u"tracker"_s).toObject().value(u"total"_s).toInteger());
        numbered += listed.contains(u"number"_s) ? 1 : 0;
    }
    // Together these two checks prove that the loop met numbered and unnumbered tasks, so neither
    // key form went untested.
    EXPECT_GE(numbered, 1);
    EXPECT_LT(numbered, tasks.size()) << "some tasks have no number";
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkScopes,
    testing::Values(ScopeCase {"mainChat", {}}, ScopeCase {"roofProject", roofQuery},
        ScopeCase {"gardenProject", u"conversation_id=project:9&project_id=9"_s},
        ScopeCase {"projectWithoutChat", u"conversation_id=project:23&project_id=23"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WorkRoutes, AProjectsTaskIsNotFoundInTheMainChat)
{
    const QJsonArray roof = listOf(roofQuery).value(u"tasks"_s).toArray();
    const QJsonArray main = listOf().value(u"tasks"_s).toArray();
    QSet<QString> mainKeys;
    for (const QJsonValue &task : main)
        mainKeys.insert(task.toObject().value(u"id"_s).toString());
    int checked = 0;
    for (const QJsonValue &value : roof) {
        const QString key = value.toObject().value(u"id"_s).toString();
        // A shared key would rightly answer in the main chat, so it is skipped here. The skip
        // leaves checked below the size of the list, and the comparison after the loop then fails.
        if (mainKeys.contains(key))
            continue;
        EXPECT_EQ(send("GET", u"webapi/tasks/"_s + key).status, 404) << qPrintable(key);
        if (key.startsWith(u"w-"_s)) { // a stop by number is the chat's, which takes any number
            EXPECT_EQ(stopStatus(key), 404) << qPrintable(key);
        }
        ++checked;
    }
    EXPECT_EQ(checked, roof.size()) << "the scopes share no key";
    // Comparing the whole list shows that none of the refused stops reached a task in its own
    // scope.
    EXPECT_EQ(listOf(roofQuery).value(u"tasks"_s).toArray(), roof) << "no project task was stopped";
}

TEST_F(WorkRoutes, DisagreeingScopeIdsAreRefused)
{
    const QString query = u"conversation_id=project:12&project_id=9"_s;
    EXPECT_EQ(send("GET", scoped(u"webapi/tasks"_s, query)).status, 400);
    // The task page also answers 400, so a disagreement between the ids is not reported as a
    // missing task.
    EXPECT_EQ(send("GET", scoped(u"webapi/tasks/p-280"_s, query)).status, 400);
}

// ---- one task

struct MissingCase
{
    const char *name;
    QByteArray method;
    // May hold "%1", which is filled with the key of a running task.
    QString path;
    int status;
};

class WorkMissing : public WorkRoutes, public testing::WithParamInterface<MissingCase>
{
};

TEST_P(WorkMissing, IsRefused)
{
    // A running task is used because a stop could take effect on it, which makes a request
    // accepted by mistake visible in the last check.
    const QJsonObject running = firstIn(u"running"_s);
    const QString path = filledIn(GetParam().path, running.value(u"id"_s).toString());
    EXPECT_EQ(send(GetParam().method, path).status, GetParam().status) << qPrintable(path);
    EXPECT_EQ(stateOf(taskOf(running.value(u"id"_s).toString())), u"running"_s) << "nothing was stopped";
}

// Unknown keys, malformed keys and deeper paths give 404, while a known path asked with the wrong
// method gives 405. The escaped slash row shows the difference: a GET on ".../stop" is 405, but
// with "%2F" the text stays part of the key and the answer is 404.
INSTANTIATE_TEST_SUITE_P(Rows, WorkMissing,
    testing::Values(MissingCase {"unknownNumber", "GET", u"webapi/tasks/p-99999"_s, 404},
        MissingCase {"unknownRun", "GET", u"webapi/tasks/w-nothing"_s, 404},
        MissingCase {"numberNotANumber", "GET", u"webapi/tasks/p-abc"_s, 404},
        MissingCase {"numberZero", "GET", u"webapi/tasks/p-0"_s, 404},
        MissingCase {"otherKeyForm", "GET", u"webapi/tasks/x-1"_s, 404},
        MissingCase {"bareRunForm", "GET", u"webapi/tasks/w-"_s, 404},
        MissingCase {"deeperPath", "GET", u"webapi/tasks/%1/steps"_s, 404},
        MissingCase {"deeperThanStop", "POST", u"webapi/tasks/%1/stop/now"_s, 404},
        MissingCase {"escapedSlashInKey", "GET", u"webapi/tasks/%1%2Fstop"_s, 404},
        MissingCase {"stopOfUnknownRun", "POST", u"webapi/tasks/w-nothing/stop"_s, 404},
        MissingCase {"stopByGet", "GET", u"webapi/tasks/%1/stop"_s, 405},
        MissingCase {"postToThePage", "POST", u"webapi/tasks/%1"_s, 405},
        MissingCase {"postToTheList", "POST", u"webapi/tasks"_s, 405}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WorkRoutes, DoneStepsMostlyOpenAndTheWorkedStepIsActive)
{
    // At least one done step is required, or the checks on a done step's result and detail would
    // never run.
    const QJsonObject listed = firstWhere([](const QJsonObject &task) {
        return stateOf(task) == u"running"_s && task.value(u"tracker"_s)[u"done"_s].toInteger() > 0;
    });
    const QJsonObject task = taskOf(listed.value(u"id"_s).toString());
    const QJsonObject tracker = task.value(u"tracker"_s).toObject();
    const QJsonArray steps = tracker.value(u"steps"_s).toArray();
    const qint64 done = tracker.value(u"done"_s).toInteger();
    ASSERT_GT(done, 0);
    // A running task still has a step to work on, and this also keeps steps[done] in range below.
    ASSERT_LT(done, steps.size());
    for (qsizetype at = 0; at < steps.size(); ++at) {
        const QJsonObject step = steps[at].toObject();
        const QString expected = at < done ? u"done"_s : at == done ? u"active"_s : u"todo"_s;
        EXPECT_EQ(step.value(u"state"_s).toString(), expected) << at;
        if (at < done) {
            EXPECT_FALSE(step.value(u"result"_s).toString().isEmpty());
            EXPECT_FALSE(step.value(u"detail"_s).toString().isEmpty()) << "a done step opens";
        }
    }
    EXPECT_EQ(tracker.value(u"current"_s), steps[done].toObject().value(u"text"_s));
    const QJsonObject proof = task.value(u"proof"_s).toObject();
    // The missing entries make up the difference: a total of 4 with 3 satisfied leaves exactly
    // one.
    EXPECT_EQ(proof.value(u"missing"_s).toArray().size(),
        proof.value(u"total"_s).toInteger() - proof.value(u"satisfied"_s).toInteger());
}

// ---- the clock moves the demo

TEST_F(WorkRoutes, RunningTasksMoveAStepEveryTwentySeconds)
{
    const QJsonObject before = firstIn(u"running"_s);
    const QString key = before.value(u"id"_s).toString();
    const QJsonObject tracker = before.value(u"tracker"_s).toObject();
    const qint64 done = tracker.value(u"done"_s).toInteger();
    const qint64 total = tracker.value(u"total"_s).toInteger();
    // Taken before the clock moves, to compare with the count after running tasks have finished.
    const qint64 queued = listOf().value(u"stats"_s).toObject().value(u"queued"_s).toInteger();

    // Enough time for one step and too little for two, so done must rise by exactly one.
    work().advance(23);
    const QJsonObject moved = taskOf(key).value(u"tracker"_s).toObject();
    EXPECT_EQ(moved.value(u"done"_s).toInteger(), done + 1);
    EXPECT_NE(moved.value(u"current"_s), tracker.value(u"current"_s));

    // Allows for all the steps though one is already done, so the task surely ends: 5 steps give
    // 115 seconds.
    work().advance(23.0 * double(total));
    const QJsonObject finished = taskOf(key);
    EXPECT_EQ(stateOf(finished), u"completed"_s);
    EXPECT_EQ(finished.value(u"tracker"_s).toObject().value(u"done"_s).toInteger(), total);
    EXPECT_FALSE(finished.value(u"outcome"_s).toString().isEmpty());
    EXPECT_GT(finished.value(u"finished_at"_s).toDouble(), finished.value(u"started_at"_s).toDouble());
    EXPECT_LT(listOf().value(u"stats"_s).toObject().value(u"queued"_s).toInteger(), queued)
        << "a finished task leaves its room to a queued one";
}

// ---- conditional pages

struct HaveCase
{
    const char *name;
    QString path;
};

class WorkHave : public WorkRoutes, public testing::WithParamInterface<HaveCase>
{
};

TEST_P(WorkHave, SameCopyIs304UntilTheTaskMoves)
{
    // The list's path has no marker and comes back unchanged; only the task row uses the key.
    const QString path = filledIn(GetParam().path, firstIn(u"running"_s).value(u"id"_s).toString());
    const Answer first = send("GET", path);
    ASSERT_EQ(first.status, 200);
    // The digest is the lowercase hex SHA-256 of the exact body bytes, so the server must produce
    // the same bytes for the same state, key order included.
    const QByteArray digest = QCryptographicHash::hash(first.body, QCryptographicHash::Sha256).toHex();
    const Answer same = send("GET", path, {{"X-QV-Have", digest}});
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.isEmpty());

    // Long enough for the running task to move a step, which alters both its page and the list.
    // The old digest no longer matches and the full body comes back.
    work().advance(25);
    const Answer moved = send("GET", path, {{"X-QV-Have", digest}});
    EXPECT_EQ(moved.status, 200);
    EXPECT_NE(moved.body, first.body);
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkHave,
    testing::Values(HaveCase {"list", u"webapi/tasks"_s}, HaveCase {"task", u"webapi/tasks/%1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- stopping a demo task

struct StopCase
{
    const char *name;
    QString state;
    bool byRun; // stopped and read under "w-<run id>"
};

class WorkStop : public WorkRoutes, public testing::WithParamInterface<StopCase>
{
};

// The looks are reads of the task's page. Two of them answer "stopping" and the third answers
// "cancelled"; neither the clock nor a repeated stop takes the place of a look, so an extra read
// in between would shift the results.
TEST_P(WorkStop, ReadsStoppingThenCancelledOnTheThirdLook)
{
    const QJsonObject listed = firstIn(GetParam().state);
    ASSERT_FALSE(listed.isEmpty());
    const QString key = GetParam().byRun ? u"w-"_s + listed.value(u"run_id"_s).toString()
                                         : listed.value(u"id"_s).toString();
    // Kept from before the stop, to show at the end that no step was finished after it.
    const qint64 done = listed.value(u"tracker"_s).toObject().value(u"done"_s).toInteger();

    EXPECT_EQ(stopStatus(key), 200);
    work().advance(60); // a stopped task works no further
    EXPECT_EQ(stateOf(taskOf(key)), u"stopping"_s);
    EXPECT_EQ(stopStatus(key), 200) << "asked again on its way to a stop";
    EXPECT_EQ(stateOf(taskOf(key)), u"stopping"_s);
    const QJsonObject third = taskOf(key);
    EXPECT_EQ(stateOf(third), u"cancelled"_s);
    EXPECT_EQ(third.value(u"tracker"_s).toObject().value(u"done"_s).toInteger(), done);
    EXPECT_GT(third.value(u"finished_at"_s).toDouble(), 0);

    // Once the task is cancelled a further stop is a conflict, unlike the repeated stop above,
    // which was still accepted with 200.
    const Answer again = send("POST", u"webapi/tasks/%1/stop"_s.arg(key));
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.json().value(u"detail"_s), QJsonValue(u"This task has already finished."_s));
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkStop,
    testing::Values(StopCase {"running", u"running"_s, false}, StopCase {"runningByRun", u"running"_s, true},
        StopCase {"queued", u"queued"_s, false}, StopCase {"starting", u"starting"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WorkRoutes, UnconfirmedStopStaysStopping)
{
    work().setStopsConfirm(false);
    const QString key = firstIn(u"running"_s).value(u"id"_s).toString();
    ASSERT_EQ(stopStatus(key), 200);
    // Far more looks than the three that normally end a stop, and the hour added afterwards does
    // not end it either.
    for (int look = 0; look < 25; ++look)
        ASSERT_EQ(stateOf(taskOf(key)), u"stopping"_s) << look;
    work().advance(3600);
    EXPECT_EQ(stateOf(taskOf(key)), u"stopping"_s);
    const QJsonArray tasks = listOf().value(u"tasks"_s).toArray();
    const auto listed = std::find_if(tasks.begin(), tasks.end(),
        [&key](const QJsonValue &task) { return task.toObject().value(u"id"_s) == key; });
    // Fatal on purpose, since the iterator is dereferenced next.
    ASSERT_NE(listed, tasks.end());
    EXPECT_EQ(stateOf((*listed).toObject()), u"stopping"_s);
}

// The parameter is both the state to look for and the name of the test.
class WorkFinished : public WorkRoutes, public testing::WithParamInterface<const char *>
{
};

TEST_P(WorkFinished, StopIsRefusedWithItsReason)
{
    const QJsonObject listed = firstIn(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(listed.isEmpty());
    const QString key = listed.value(u"id"_s).toString();
    const Answer refused = send("POST", u"webapi/tasks/%1/stop"_s.arg(key));
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.json().value(u"error"_s), QJsonValue(u"task_finished"_s));
    // A refused stop leaves the task in the state it had, instead of turning a completed or failed
    // one into a cancelled one.
    EXPECT_EQ(stateOf(taskOf(key)), QString::fromLatin1(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Rows, WorkFinished, testing::Values("completed", "failed", "cancelled"),
    [](const auto &row) { return std::string(row.param); });

// ---- the chat's tasks

TEST_F(WorkRoutes, TaskOfAChatPostIsListedWithATrackerThatMoves)
{
    // The run has to be slow enough for polling to catch it at different steps, yet complete
    // within the deadline.
    standin().state<ChatSend>().runPaceMs = 120;
    const Answer posted = send("POST", u"webapi/chat"_s, {},
        R"({"text":"Plan the picnic\nfor Saturday","client_request_id":"c-1"})");
    ASSERT_EQ(posted.status, 200);
    const QString run = posted.json().value(u"run_id"_s).toString();
    ASSERT_FALSE(run.isEmpty());

    // The list follows the run from its start to its end.
    QList<qint64> seen;
    QString key;
    QJsonObject last;
    // The condition is tried again and again while events are processed in between, and each try
    // asks for the list anew. The last copy of the run's task is kept for the checks that follow.
    const bool ended = QTest::qWaitFor(
        [&] {
            const QJsonArray tasks = listOf().value(u"tasks"_s).toArray();
            for (const QJsonValue &value : tasks) {
                const QJsonObject task = value.toObject();
                if (task.value(u"run_id"_s) != run)
                    continue;
                key = task.value(u"id"_s).toString();
                last = task;
                const qint64 done = task.value(u"tracker"_s).toObject().value(u"done"_s).toInteger();
                // Only a changed count is recorded: polls that read 0, 0, 1, 1, 2 leave 0, 1, 2.
                // Two entries therefore mean real movement, and the sorted check means it never
                // went back.
                if (stateOf(task) == u"running"_s && (seen.isEmpty() || seen.last() != done))
                    seen.append(done);
            }
            return stateOf(last) == u"completed"_s;
        },
        deadline);
    ASSERT_TRUE(ended) << qPrintable(stateOf(last));
    EXPECT_TRUE(key.startsWith(u"p-"_s)) << qPrintable(key);
    EXPECT_GE(seen.size(), 2) << "the tracker moved while the run worked";
    EXPECT_TRUE(std::is_sorted(seen.cbegin(), seen.cend()));
    const QJsonObject tracker = last.value(u"tracker"_s).toObject();
    EXPECT_EQ(tracker.value(u"done"_s), tracker.value(u"total"_s));
    // The title is the first line of the post, while the request on the page keeps the full text
    // with its line break.
    EXPECT_EQ(last.value(u"title"_s), QJsonValue(u"Plan the picnic"_s));

    // Its page answers under both forms, with the thread the chat's sheet reads.
    const QJsonObject page = send("GET", u"webapi/tasks/%1?thread=1"_s.arg(key)).json();
    const QJsonObject task = page.value(u"task"_s).toObject();
    EXPECT_EQ(task.value(u"request"_s), QJsonValue(u"Plan the picnic\nfor Saturday"_s));
    EXPECT_EQ(task.value(u"state"_s), QJsonValue(u"completed"_s));
    EXPECT_EQ(taskOf(u"w-"_s + run), task);
    const QJsonArray thread = page.value(u"thread"_s).toArray();
    ASSERT_EQ(thread.size(), 2) << "the post and its answer";
    EXPECT_EQ(thread[0].toObject().value(u"role"_s), QJsonValue(u"user"_s));
    EXPECT_EQ(thread[1].toObject().value(u"run_id"_s), QJsonValue(run));
    // Without the parameter the thread is absent altogether, not merely empty.
    EXPECT_FALSE(send("GET", u"webapi/tasks/"_s + key).json().contains(u"thread"_s));
}

TEST_F(WorkRoutes, ThreadOfATaskTheChatKnowsByItsMessages)
{
    const QString chat = ChatState::mainChat.toString();
    // Empties the chat first, so the thread can hold only the two messages added here.
    chats().clear(owner, chat);
    chats().append(
        owner, chat, {{u"role"_s, u"user"_s}, {u"kind"_s, u"text"_s}, {u"text"_s, u"Fix the gate"_s}});
    // Only the answer carries the task number. The title still comes from the question before it,
    // and both messages belong to the thread.
    chats().append(owner, chat,
        {{u"role"_s, u"assistant"_s}, {u"kind"_s, u"text"_s}, {u"text"_s, u"On it"_s},
            {u"task_no"_s, u"5"_s}});
    const QJsonObject page = send("GET", u"webapi/tasks/p-5?thread=1"_s).json();
    EXPECT_EQ(page.value(u"task"_s).toObject().value(u"title"_s), QJsonValue(u"Fix the gate"_s));
    EXPECT_EQ(page.value(u"thread"_s).toArray().size(), 2);
    // A demo task has no thread in the chat.
    const QString demoKey = firstIn(u"completed"_s).value(u"id"_s).toString();
    const QJsonObject demo = send("GET", u"webapi/tasks/%1?thread=1"_s.arg(demoKey)).json();
    // Comparing with an empty array also proves that the field is present, because a missing one
    // would be undefined and not equal.
    EXPECT_EQ(demo.value(u"thread"_s), QJsonValue(QJsonArray()));
    EXPECT_FALSE(demo.value(u"task"_s).toObject().value(u"title"_s).toString().isEmpty());
}

TEST_F(WorkRoutes, ChatTaskStopsUnderItsRunIdThroughTheChat)
{
    ChatLive::Script script;
    script.runId = u"run_9_1"_s;
    // Makes the task answer as "p-9", so the test can stop it by its run id and read it by its
    // number.
    script.laneNo = 9;
    script.deltas = {u"Reading"_s};
    script.paceMs = 60000; // still on its first delta when stopped
    standin().state<ChatLive>().play(owner, ChatState::mainChat.toString(), script);
    // Confirms that the run is under way, since otherwise the stop below would prove nothing.
    ASSERT_EQ(stateOf(taskOf(u"p-9"_s)), u"running"_s);

    EXPECT_EQ(stopStatus(u"w-run_9_1"_s), 200);
    EXPECT_FALSE(standin().state<ChatLive>().playing());
    // The chat's own state is read directly, to show that the stop reached it and not just the
    // task page.
    EXPECT_EQ(chats().activity(owner, ChatState::mainChat.toString()).tasks.value(9).status, u"cancelled"_s);
    // The first look already reads "cancelled"; a chat task does not pass through the "stopping"
    // looks of a demo task.
    EXPECT_EQ(stateOf(taskOf(u"p-9"_s)), u"cancelled"_s);
}

} // namespace

} // namespace work_routes_test
