#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "standin/chat/chat_live.h"
#include "standin/chat/chat_state.h"
#include "support/json_text.h"
#include "support/standin_test.h"
#include "chat/route_support.h"

using namespace Qt::StringLiterals;

namespace live_routes_test_file {

namespace {

using routes::deadline;
using routes::mainChat;
using routes::member;
using routes::owner;
using routes::roofChat;
using routes::roofQuery;
using Client = routes::SocketClient;

// Frames and objects compared as their JSON text, so a failure shows what differs.

struct Answer
{
    // Stays 0 when no HTTP status came back, so a failed connection cannot pass for a real answer.
    // `json` is empty when the body is not a JSON object.
    int status = 0;
    QJsonObject json;
};

// Gives the tests both sides of the service: clients that go through the routes, and the state
// objects behind them. connectAs() and request() act as a named user, which lets one test mix
// several users.
class LiveRoutes : public StandinTest
{
protected:
    ChatState &chats() { return standin().state<ChatState>(); }
    ChatLive &live() { return standin().state<ChatLive>(); }

    // Opens webapi/ws with `query` as `user` (no cookie for an empty user); returns once the socket
    // is open or has ended.
    std::unique_ptr<Client> connectAs(const QString &user, const QString &query = {})
    {
        return routes::openChatSocket(standin(), user, query);
    }

    // Sends one request with the user's session cookie and blocks until the reply is in. `path`
    // has no leading slash and carries its own query, since the joined string is parsed as one
    // URL.
    Answer request(const QByteArray &method, const QString &path, const QString &user = owner)
    {
        QNetworkRequest request(QUrl(standin().base().toString() + u'/' + path));
        request.setRawHeader("Cookie", "qv_web_session=" + standin().sessionFor(user).toLatin1());
        request.setRawHeader("Content-Type", "application/json");
        std::unique_ptr<QNetworkReply> reply(
            m_network.sendCustomRequest(request, method, method == "POST" ? QByteArray("{}") : QByteArray()));
        // This has to be an EXPECT, because a fatal assertion cannot be used in a function that
        // returns a value. After a timeout the caller gets whatever had arrived, with status 0 if
        // no headers had, so its own status check fails as well.
        const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, deadline);
        EXPECT_TRUE(finished) << "no reply within the deadline";
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
    }

    // On a status other than 200 the object is still returned, so the caller's comparison shows
    // what came instead.
    QJsonObject runOf(const QString &runId, const QString &user = owner)
    {
        const Answer answer = request("GET", u"webapi/runs/"_s + runId, user);
        EXPECT_EQ(answer.status, 200) << runId.toStdString();
        return answer.json;
    }

    // The page from message `since` on, with every activity record and every task state.
    QJsonObject pageOf(qint64 since, const QString &query = {})
    {
        // `since` itself is left out: with 12 the page starts at message 13. To see an answer of a
        // known seq, callers therefore pass seq - 1. `query` comes without a leading "?" or "&".
        QString path = u"webapi/messages?since=%1&activity_since=0"_s.arg(since);
        if (!query.isEmpty())
            path += u'&' + query;
        const Answer answer = request("GET", path);
        EXPECT_EQ(answer.status, 200);
        return answer.json;
    }

    // Tells that the service is done, not that its frames have arrived; tests that read frames
    // after it wait for the client as well.
    bool waitUntilPlayed()
    {
        return QTest::qWaitFor([&] { return !live().playing(); }, deadline);
    }

private:
    QNetworkAccessManager m_network;
};

// The page keys its task states by the number as text. A missing map or task gives an empty
// object, whose fields then compare unequal to the expected strings instead of stopping the test.
QJsonObject taskState(const QJsonObject &page, qint64 task)
{
    return page.value(u"task_states"_s).toObject().value(QString::number(task)).toObject();
}

// The page may have no `live` key at all; that reads as an empty array, and so as not listed.
bool listsLive(const QJsonObject &page, const QString &runId)
{
    const QJsonArray lanes = page.value(u"live"_s).toArray();
    return std::any_of(lanes.begin(), lanes.end(),
        [&runId](const QJsonValue &lane) { return lane.toObject().value(u"id"_s) == runId; });
}

// Keeps repeats, so a size of 1 proves that the answer is on the page exactly once.
QList<QJsonObject> answersOf(const QJsonObject &page, const QString &runId)
{
    QList<QJsonObject> answers;
    for (const QJsonValue &message : page.value(u"messages"_s).toArray()) {
        if (message.toObject().value(u"run_id"_s) == runId)
            answers.append(message.toObject());
    }
    return answers;
}

// The smallest run that still has a delta: it sends run_started, delta and final, with no pause
// between them. Lane 40 shows up as label "#40" and as task 40 on the page. No attempt is set, and
// the end cases expect none in the run's status.
ChatLive::Script shortRun(const QString &runId)
{
    ChatLive::Script script;
    script.runId = runId;
    script.laneNo = 40;
    script.deltas = {u"Reading the quotes"_s};
    script.finalText = u"All three quotes are in."_s;
    script.paceMs = 0;
    return script;
}

// ---- the socket

struct RefusedSocketCase
{
    const char *name;
    QString user;
    QString query;
    int closeCode; // 0: the upgrade itself is refused, so it never opens
};

void PrintTo(const RefusedSocketCase &row, std::ostream *out)
{
    *out << row.name;
}

class LiveRoutesRefusedSocket : public LiveRoutes, public testing::WithParamInterface<RefusedSocketCase>
{
};

// A refused client ends in one of two ways: the upgrade fails and the socket never opens, or it
// opens and is then closed with a code. Both must leave nothing behind on the service.
TEST_P(LiveRoutesRefusedSocket, NeverStaysOpen)
{
    const RefusedSocketCase &row = GetParam();
    const auto client = connectAs(row.user, row.query);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->closed; }, deadline));
    // Code 0 demands that the socket never opened, any other code that it did: noCookie expects
    // `opened` false, idsDisagree expects it true.
    EXPECT_EQ(client->opened, row.closeCode != 0);
    if (row.closeCode != 0) {
        EXPECT_EQ(int(client->socket.closeCode()), row.closeCode);
    }
    // The service learns of the close in a later turn of the event loop than the client, so the
    // count is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return standin().socketCount() == 0; }, deadline));
    EXPECT_EQ(live().sockets(owner, mainChat) + live().sockets(owner, roofChat), 0);
    // The route is still there for the next client.
    EXPECT_EQ(connectAs(owner)->socket.state(), QAbstractSocket::ConnectedState);
}

// In the rows with code 1008 the two ids do not name one known conversation: project:12 with
// project 9, project:12 without a project id, project 12 without a conversation, and a
// conversation called side.
INSTANTIATE_TEST_SUITE_P(LiveRoutes, LiveRoutesRefusedSocket,
    testing::Values(RefusedSocketCase {"noCookie", QString(), QString(), 0},
        RefusedSocketCase {"idsDisagree", owner, u"conversation_id=project:12&project_id=9"_s, 1008},
        RefusedSocketCase {"projectWithoutId", owner, u"conversation_id=project:12"_s, 1008},
        RefusedSocketCase {"idWithoutProject", owner, u"project_id=12"_s, 1008},
        RefusedSocketCase {"otherConversation", owner, u"conversation_id=side"_s, 1008}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LiveRoutes, EventsReachOnlyTheSocketsOfTheirUserAndConversation)
{
    // Two sockets name the main chat in different ways, by leaving the conversation out and by
    // saying main, and must be counted together.
    const auto main = connectAs(owner);
    const auto namedMain = connectAs(owner, u"conversation_id=main"_s);
    const auto roof = connectAs(owner, roofQuery);
    const auto members = connectAs(member);
    // Checked before anything is sent: a socket that was never registered would also receive
    // nothing, and the checks for misdirected frames would prove little.
    ASSERT_EQ(live().sockets(owner, mainChat), 2);
    ASSERT_EQ(live().sockets(owner, roofChat), 1);
    ASSERT_EQ(live().sockets(member, mainChat), 1);

    // The roof run ends before the main one starts, so a frame in the wrong place can be told by
    // its run id.
    live().play(owner, roofChat, shortRun(u"run_roof"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return roof->ended(); }, deadline));
    live().play(owner, mainChat, shortRun(u"run_main"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->ended() && namedMain->ended(); }, deadline));
    // Sent in the same turns as the ones that arrived: anything misdirected would be here by now.
    ASSERT_TRUE(waitUntilPlayed());

    const QStringList run {u"run_started"_s, u"delta"_s, u"final"_s};
    EXPECT_EQ(roof->types(), run);
    EXPECT_EQ(main->types(), run);
    // Sockets of one conversation get the same frames with the same content, not just the same
    // types.
    EXPECT_EQ(jsonString(namedMain->frames), jsonString(main->frames));
    for (const QJsonObject &frame : roof->frames) {
        EXPECT_EQ(frame.value(u"conversation_id"_s), QJsonValue(roofChat));
        EXPECT_EQ(frame.value(u"run_id"_s), QJsonValue(u"run_roof"_s));
    }
    for (const QJsonObject &frame : main->frames)
        EXPECT_EQ(frame.value(u"run_id"_s), QJsonValue(u"run_main"_s));
    EXPECT_TRUE(members->frames.isEmpty()) << "another user's run";

    // Single frames too, malformed ones included, go only where they are sent.
    live().sendText(member, mainChat, u"{not json"_s);
    live().send(owner, roofChat, {{u"type"_s, u"tg_live"_s}});
    // The roof socket had three frames from its run, so the fourth is the tg_live one. The
    // member's first frame is the malformed text, which the client records as a frame although it
    // does not parse.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return roof->frames.size() == 4 && members->frames.size() == 1; }, deadline));
    EXPECT_EQ(roof->frames.last(), QJsonObject({{u"type"_s, u"tg_live"_s}}));
    // Still the three frames of its own run: neither single frame came here.
    EXPECT_EQ(main->frames.size(), 3);

    // A socket that leaves is no longer counted.
    namedMain->socket.close();
    // Falls from 2 to 1, once the service has noticed the close.
    EXPECT_TRUE(QTest::qWaitFor([&] { return live().sockets(owner, mainChat) == 1; }, deadline));
}

// ---- a played run

TEST_F(LiveRoutes, PlayedRunStreamsItsEventsAndSettlesInThePage)
{
    const auto client = connectAs(owner);
    // The seq of the last message before the run. The answer must take the next one, and a page
    // read from here on holds nothing older.
    const qint64 before = chats().lastSeq(owner, mainChat);
    ChatLive::Script script;
    script.runId = u"run_7_2"_s;
    script.laneNo = 7;
    script.userSeq = before;
    script.clientRequestId = u"req-1"_s;
    script.attempt = 2;
    script.deltas = {u"Reading the quotes"_s, u"Reading the quotes\nComparing warranties"_s};
    // The 0 ties the tool step to the first delta: its frame is expected after deltas[0] and
    // before deltas[1].
    script.tools = {{0, {u"web.search"_s, u"roof tiles"_s, u"done"_s}}};
    script.finalText = u"North Roofs is the best value."_s;
    script.voiceUrl = u"https://example.com/voice/a1.mp3?sig=x"_s;
    // Slow enough that the run's status can be read between two events.
    script.paceMs = 300;
    live().play(owner, mainChat, script);

    // Already running before the first delta: listed live, under the last message, task 7 running.
    EXPECT_TRUE(live().playing());
    // The status before any delta: there is no text yet. The later expected objects are copies of
    // this one with fields added or replaced, so label, attempt and superseded must stay the same
    // to the end.
    const QJsonObject started {{u"conversation_id"_s, mainChat}, {u"status"_s, u"running"_s},
        {u"label"_s, u"#7"_s}, {u"attempt"_s, 2}, {u"superseded"_s, false}};
    EXPECT_EQ(jsonString(runOf(script.runId)), jsonString(started));
    const QJsonObject running = pageOf(before);
    EXPECT_TRUE(listsLive(running, script.runId));
    EXPECT_EQ(taskState(running, 7).value(u"status"_s), QJsonValue(u"running"_s));

    // Two frames are run_started and the first delta. The status has to be read before the second
    // delta arrives, as its text would replace the one compared here; the pause of 300 ms leaves
    // room for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->frames.size() >= 2; }, deadline));
    QJsonObject midway = started;
    midway.insert(u"text"_s, script.deltas.first());
    EXPECT_EQ(jsonString(runOf(script.runId)), jsonString(midway));

    ASSERT_TRUE(QTest::qWaitFor([&] { return client->ended(); }, deadline));
    EXPECT_FALSE(live().playing());
    // The time cannot be known beforehand, so it is taken from the final frame; the run's status
    // and the page must then repeat the same value.
    const QJsonValue createdAt = client->frames.last().value(u"created_at"_s);
    ASSERT_TRUE(createdAt.isDouble());
    // toInteger() gives 0 for a number with a fraction, so a time such as 1.5 would be compared
    // with 0 and fail.
    EXPECT_EQ(createdAt.toDouble(), double(createdAt.toInteger())) << "whole seconds";
    const qint64 seq = before + 1;
    // Adds the three fields that all frames of this run share to the ones of a single frame. The
    // order of insertion does not matter, because QJsonObject keeps its keys sorted.
    const auto frame = [&](const QString &type, const QJsonObject &fields) {
        QJsonObject all {{u"type"_s, type}, {u"conversation_id"_s, mainChat}, {u"run_id"_s, script.runId}};
        for (auto field = fields.begin(); field != fields.end(); ++field)
            all.insert(field.key(), field.value());
        return all;
    };
    // The whole conversation on the socket, in order. A delta carries the full text so far and not
    // just the new part, which is why the second one begins with the first one's words. The final
    // has no outcome field when the run simply completed.
    const QList<QJsonObject> expected {
        frame(u"run_started"_s,
            {{u"user_seq"_s, before}, {u"client_request_id"_s, u"req-1"_s}, {u"lane_no"_s, 7}}),
        frame(u"delta"_s, {{u"label"_s, u"#7"_s}, {u"text"_s, script.deltas[0]}, {u"attempt"_s, 2}}),
        frame(u"tool"_s,
            {{u"name"_s, u"web.search"_s}, {u"summary"_s, u"roof tiles"_s}, {u"status"_s, u"done"_s}}),
        frame(u"delta"_s, {{u"label"_s, u"#7"_s}, {u"text"_s, script.deltas[1]}, {u"attempt"_s, 2}}),
        frame(u"final"_s,
            {{u"text"_s, script.finalText}, {u"seq"_s, seq}, {u"voice_url"_s, script.voiceUrl},
                {u"created_at"_s, createdAt}}),
    };
    EXPECT_EQ(jsonString(client->frames), jsonString(expected));

    // The finished status keeps what `started` had and swaps the progress text for the final one.
    QJsonObject done = started;
    done.insert(u"status"_s, u"done"_s);
    done.insert(u"text"_s, script.finalText);
    done.insert(u"outcome"_s, u"completed"_s);
    done.insert(u"seq"_s, seq);
    done.insert(u"voice_url"_s, script.voiceUrl);
    done.insert(u"created_at"_s, createdAt);
    EXPECT_EQ(jsonString(runOf(script.runId)), jsonString(done));

    // The page holds the answer once, under the final's seq, and the task has ended.
    const QJsonObject page = pageOf(before);
    const QList<QJsonObject> answers = answersOf(page, script.runId);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().value(u"seq"_s).toInteger(), seq);
    EXPECT_EQ(answers.first().value(u"role"_s), QJsonValue(u"assistant"_s));
    EXPECT_EQ(answers.first().value(u"text"_s), QJsonValue(script.finalText));
    EXPECT_EQ(answers.first().value(u"created_at"_s), createdAt);
    EXPECT_FALSE(listsLive(page, script.runId));
    // Compares the whole object, so an extra field in the task's state fails too.
    EXPECT_EQ(jsonString(taskState(page, 7)),
        jsonString({{u"run_id"_s, script.runId}, {u"status"_s, u"completed"_s}, {u"attempt"_s, 2}}));
    // Its records: two texts and a tool step under the last message before it, then the finish.
    QList<QJsonObject> records;
    // The page was asked for all activity, which can include other runs, so the records are picked
    // by run id.
    for (const QJsonValue &record : page.value(u"activity"_s).toArray()) {
        if (record.toObject().value(u"id"_s) == script.runId)
            records.append(record.toObject());
    }
    // Two deltas, one tool step and the finish make four, in the order in which the frames were
    // sent.
    ASSERT_EQ(records.size(), 4);
    // The records hang under the message before the answer, not under the answer itself.
    EXPECT_EQ(records.first().value(u"after"_s).toInteger(), before);
    EXPECT_TRUE(records[1].contains(u"tool"_s));
    EXPECT_EQ(records.last().value(u"outcome"_s), QJsonValue(u"completed"_s));
}

// Losing the sockets must not touch the run: it goes on without listeners, and its answer is found
// on the page afterwards.
TEST_F(LiveRoutes, DroppedSocketsMissTheRestWhileTheRunFinishes)
{
    const auto main = connectAs(owner);
    const auto roof = connectAs(owner, roofQuery);
    const auto members = connectAs(member);
    ChatLive::Script script = shortRun(u"run_drop"_s);
    script.deltas = {u"Reading"_s, u"Reading more"_s};
    script.dropAt = 2; // before the second delta
    live().play(owner, mainChat, script);

    // The roof socket closes as well, although the run is in the main chat: the drop takes all the
    // sockets of the user, whatever their conversation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->closed && roof->closed; }, deadline));
    ASSERT_TRUE(waitUntilPlayed());
    // Counting events from 0, run_started is 0 and the first delta is 1, so a drop at 2 lets
    // exactly these two through.
    EXPECT_EQ(main->types(), QStringList({u"run_started"_s, u"delta"_s}));
    EXPECT_EQ(members->socket.state(), QAbstractSocket::ConnectedState) << "only that user's sockets";
    // The one socket left is the member's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return standin().socketCount() == 1; }, deadline));
    EXPECT_EQ(live().sockets(owner, mainChat), 0);

    const QJsonObject run = runOf(script.runId);
    EXPECT_EQ(run.value(u"status"_s), QJsonValue(u"done"_s));
    const qint64 seq = run.value(u"seq"_s).toInteger();
    // Fatal, because the next page is read from seq - 1, which would be meaningless without an
    // answer.
    ASSERT_GT(seq, 0);
    EXPECT_EQ(answersOf(pageOf(seq - 1), script.runId).size(), 1);

    // A client that comes back gets the next run.
    const auto again = connectAs(owner);
    live().play(owner, mainChat, shortRun(u"run_after"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return again->ended(); }, deadline));
}

struct EndCase
{
    // One way for a run to end, with what each view must then show. `script` changes a shortRun()
    // before it is played, so a row states only its difference from a plain run.
    const char *name;
    std::function<void(ChatLive::Script &)> script;
    QJsonObject run; // what runs/<id> reports at the end, besides conversation_id, label, seq, created_at
    QJsonObject last; // the last frame's own fields, besides conversation_id, run_id and created_at
    QString task; // the task's status on the page
    bool answered;
};

void PrintTo(const EndCase &row, std::ostream *out)
{
    *out << row.name;
}

class LiveRoutesEnd : public LiveRoutes, public testing::WithParamInterface<EndCase>
{
};

// Fields common to all rows are checked and taken out first; what remains must equal the row's
// object exactly, so an unexpected extra field fails.
TEST_P(LiveRoutesEnd, RunStatusFrameAndPageAgree)
{
    const EndCase &row = GetParam();
    const auto client = connectAs(owner);
    const qint64 before = chats().lastSeq(owner, mainChat);
    ChatLive::Script script = shortRun(u"run_end"_s);
    row.script(script);
    live().play(owner, mainChat, script);
    // Both waits are needed: the first for the service to settle the run, the second for the last
    // frame to reach the client.
    ASSERT_TRUE(waitUntilPlayed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->ended(); }, deadline));

    QJsonObject run = runOf(script.runId);
    EXPECT_EQ(run.take(u"conversation_id"_s), QJsonValue(mainChat));
    EXPECT_EQ(run.take(u"label"_s), QJsonValue(u"#40"_s));
    EXPECT_TRUE(run.take(u"created_at"_s).isDouble());
    // A missing seq reads as 0, which stands for no answer in the checks below.
    const qint64 seq = run.take(u"seq"_s).toInteger();
    EXPECT_EQ(seq > 0, row.answered);
    EXPECT_EQ(jsonString(run), jsonString(row.run));

    QJsonObject last = client->frames.last();
    last.remove(u"conversation_id"_s);
    last.remove(u"run_id"_s);
    last.remove(u"created_at"_s);
    // Without an answer neither the frame nor the run has a seq, and 0 equals 0; with one, both
    // must name the same message.
    EXPECT_EQ(last.take(u"seq"_s).toInteger(), seq) << "the final names the answer the page holds";
    EXPECT_EQ(jsonString(last), jsonString(row.last));

    const QJsonObject page = pageOf(before);
    EXPECT_EQ(answersOf(page, script.runId).size(), row.answered ? 1 : 0);
    // Counts all messages after `before`, so a run that ends without an answer must not leave any
    // other message there either.
    EXPECT_EQ(page.value(u"messages"_s).toArray().size(), row.answered ? 1 : 0);
    EXPECT_EQ(taskState(page, 40).value(u"status"_s), QJsonValue(row.task));
    EXPECT_FALSE(listsLive(page, script.runId));
}

// An error set to an empty string still makes the run fail, only without a text. A superseded run
// keeps its text in the status, but its final frame is empty and the page gets no answer. An
// outcome of its own appears in the frame, the status and the task, where a plain run has
// "completed" in the last two only.
INSTANTIATE_TEST_SUITE_P(LiveRoutes, LiveRoutesEnd,
    testing::Values(EndCase {"error", [](ChatLive::Script &s) { s.error = u"The model is busy."_s; },
                        {{u"status"_s, u"error"_s}, {u"text"_s, u"The model is busy."_s},
                            {u"outcome"_s, u"error"_s}, {u"superseded"_s, false}},
                        {{u"type"_s, u"error"_s}, {u"error"_s, u"The model is busy."_s}}, u"error"_s, false},
        EndCase {"errorWithoutText", [](ChatLive::Script &s) { s.error = QString(); },
            {{u"status"_s, u"error"_s}, {u"outcome"_s, u"error"_s}, {u"superseded"_s, false}},
            {{u"type"_s, u"error"_s}}, u"error"_s, false},
        EndCase {"superseded", [](ChatLive::Script &s) { s.superseded = true; },
            {{u"status"_s, u"done"_s}, {u"text"_s, u"All three quotes are in."_s},
                {u"outcome"_s, u"continued"_s}, {u"superseded"_s, true}},
            {{u"type"_s, u"final"_s}, {u"text"_s, u""_s}, {u"outcome"_s, u"continued"_s}}, u"continued"_s,
            false},
        EndCase {"noAnswer", [](ChatLive::Script &s) { s.finalText.clear(); },
            {{u"status"_s, u"done"_s}, {u"outcome"_s, u"completed"_s}, {u"superseded"_s, false}},
            {{u"type"_s, u"final"_s}, {u"text"_s, u""_s}}, u"completed"_s, false},
        EndCase {"ownOutcome", [](ChatLive::Script &s) { s.outcome = u"needs_review"_s; },
            {{u"status"_s, u"done"_s}, {u"text"_s, u"All three quotes are in."_s},
                {u"outcome"_s, u"needs_review"_s}, {u"superseded"_s, false}},
            {{u"type"_s, u"final"_s}, {u"text"_s, u"All three quotes are in."_s},
                {u"outcome"_s, u"needs_review"_s}},
            u"needs_review"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

// Silence cannot be waited for, so a marker is sent after the run. Frames arrive in the order they
// were sent, so anything the run had sent would be there before the marker.
TEST_F(LiveRoutes, QuietRunSendsNothingButSettles)
{
    const auto client = connectAs(owner);
    ChatLive::Script script = shortRun(u"run_quiet"_s);
    script.quiet = true;
    live().play(owner, mainChat, script);
    ASSERT_TRUE(waitUntilPlayed());
    const QJsonObject run = runOf(script.runId);
    EXPECT_EQ(run.value(u"status"_s), QJsonValue(u"done"_s));
    EXPECT_EQ(answersOf(pageOf(run.value(u"seq"_s).toInteger() - 1), script.runId).size(), 1);
    live().sendText(owner, mainChat, u"marker"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client->frames.isEmpty(); }, deadline));
    EXPECT_EQ(client->frames.size(), 1) << "only the marker";
}

// ---- stopping a task

TEST_F(LiveRoutes, StopEndsThePlayedRunAndTheTask)
{
    const auto client = connectAs(owner);
    ChatLive::Script script = shortRun(u"run_9_1"_s);
    script.laneNo = 9;
    script.attempt = 1;
    script.paceMs = 60000; // still on its first delta when stopped
    live().play(owner, mainChat, script);
    // The one frame is run_started. Stopping before it arrived could not show that the client saw
    // the run begin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->frames.size() == 1; }, deadline));

    // The number after "p-" is the run's lane, 9 here, not its run id.
    const Answer stopped = request("POST", u"webapi/tasks/p-9/stop"_s);
    EXPECT_EQ(stopped.status, 200);
    EXPECT_EQ(stopped.json, QJsonObject({{u"ok"_s, true}}));
    EXPECT_FALSE(live().playing());
    // With a pause of 60 seconds the second frame cannot be the next delta within the test's
    // steps; it is the final that the stop brings about.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->frames.size() == 2; }, deadline));
    EXPECT_EQ(client->frames.last().value(u"type"_s), QJsonValue(u"final"_s));
    EXPECT_EQ(client->frames.last().value(u"outcome"_s), QJsonValue(u"cancelled"_s));
    EXPECT_EQ(client->frames.last().value(u"text"_s), QJsonValue(u""_s)) << "no answer to add";

    // The stopped run counts as done, with the outcome telling it apart from a completed one.
    const QJsonObject run = runOf(script.runId);
    EXPECT_EQ(run.value(u"status"_s), QJsonValue(u"done"_s));
    EXPECT_EQ(run.value(u"outcome"_s), QJsonValue(u"cancelled"_s));
    EXPECT_FALSE(run.contains(u"text"_s)) << "its progress is not an answer";
    const QJsonObject page = pageOf(0);
    EXPECT_FALSE(listsLive(page, script.runId));
    EXPECT_EQ(jsonString(taskState(page, 9)),
        jsonString({{u"run_id"_s, script.runId}, {u"status"_s, u"cancelled"_s}, {u"attempt"_s, 1}}));
}

TEST_F(LiveRoutes, StopEndsATaskOfItsConversationOnly)
{
    // The demo's running task of the main chat and the finished task 311 of project 12.
    const ChatState::Activity mainBefore = chats().activity(owner, mainChat);
    // Fatal, because the running task is read from the first run of this list.
    ASSERT_EQ(mainBefore.runs.size(), 1);
    const qint64 runningTask = *ChatState::taskNumberOf(mainBefore.runs.first().label);
    const ChatState::TaskState roofTask = chats().activity(owner, roofChat).tasks.value(311);
    // value() gives a default state for an unknown task, so the empty run id would show that the
    // demo has no task 311.
    ASSERT_FALSE(roofTask.runId.isEmpty());

    // The query picks the conversation in which the task is stopped; without one it is the main
    // chat, as in the later requests.
    EXPECT_EQ(request("POST", u"webapi/tasks/p-311/stop?"_s + roofQuery).status, 200);
    // Stopping a task that had already finished changes its status to cancelled and keeps its run
    // id.
    EXPECT_EQ(taskState(pageOf(0, roofQuery), 311).value(u"run_id"_s), QJsonValue(roofTask.runId));
    EXPECT_EQ(taskState(pageOf(0, roofQuery), 311).value(u"status"_s), QJsonValue(u"cancelled"_s));
    EXPECT_TRUE(chats().activity(owner, mainChat) == mainBefore) << "the main chat is another conversation";

    EXPECT_EQ(request("POST", u"webapi/tasks/p-%1/stop"_s.arg(runningTask)).status, 200);
    const QJsonObject page = pageOf(0);
    // With no run left, the page drops the `live` key altogether instead of sending an empty list.
    EXPECT_FALSE(page.contains(u"live"_s)) << "the running task ended";
    EXPECT_EQ(taskState(page, runningTask).value(u"status"_s), QJsonValue(u"cancelled"_s));
    EXPECT_EQ(taskState(page, runningTask).value(u"run_id"_s), QJsonValue(mainBefore.runs.first().id));

    // A task the chat never ran is reported stopped too, without a run.
    EXPECT_EQ(request("POST", u"webapi/tasks/p-77/stop"_s).status, 200);
    // The empty run id says that no run belongs to it, and there is no attempt field.
    EXPECT_EQ(jsonString(taskState(pageOf(0), 77)),
        jsonString({{u"run_id"_s, u""_s}, {u"status"_s, u"cancelled"_s}}));
}

struct RefusalCase
{
    const char *name;
    QByteArray method;
    QString path;
    QString user;
    int status;
};

void PrintTo(const RefusalCase &row, std::ostream *out)
{
    *out << row.name;
}

class LiveRoutesRefusal : public LiveRoutes, public testing::WithParamInterface<RefusalCase>
{
};

// The owner's run is played to its end first, so that the member's request meets a run that exists
// and is still answered like an unknown one.
TEST_P(LiveRoutesRefusal, ChangesNothing)
{
    const RefusalCase &row = GetParam();
    live().play(owner, mainChat, shortRun(u"run_owner"_s));
    ASSERT_TRUE(waitUntilPlayed());
    // A copy of the activities of all users and conversations, so a change in any of them shows
    // and not just one in the chat that was asked about.
    const auto before = chats().activities;
    EXPECT_EQ(request(row.method, row.path, row.user).status, row.status);
    EXPECT_TRUE(chats().activities == before);
}

// What follows "p-" must be a whole number above zero: 0, -3, two, 1.5 and nothing at all each
// give 400. Ids that disagree, which close a socket, give 400 here as well, and a stop asked for
// by GET gives 405.
INSTANTIATE_TEST_SUITE_P(LiveRoutes, LiveRoutesRefusal,
    testing::Values(RefusalCase {"anotherUsersRun", "GET", u"webapi/runs/run_owner"_s, member, 404},
        RefusalCase {"unknownRun", "GET", u"webapi/runs/run_none"_s, owner, 404},
        RefusalCase {"runWithSlash", "GET", u"webapi/runs/run_owner/x"_s, owner, 404},
        RefusalCase {"stopZero", "POST", u"webapi/tasks/p-0/stop"_s, owner, 400},
        RefusalCase {"stopNegative", "POST", u"webapi/tasks/p--3/stop"_s, owner, 400},
        RefusalCase {"stopWord", "POST", u"webapi/tasks/p-two/stop"_s, owner, 400},
        RefusalCase {"stopFraction", "POST", u"webapi/tasks/p-1.5/stop"_s, owner, 400},
        RefusalCase {"stopEmpty", "POST", u"webapi/tasks/p-/stop"_s, owner, 400},
        RefusalCase {"stopIdsDisagree", "POST",
            u"webapi/tasks/p-220/stop?conversation_id=project:12&project_id=9"_s, owner, 400},
        RefusalCase {"stopByGet", "GET", u"webapi/tasks/p-220/stop"_s, owner, 405}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the demo

TEST_F(LiveRoutes, DemoStreamsOneRunWhenTheOwnersMainChatFirstGoesLive)
{
    Standin::Demo demo;
    demo.liveRun = true;
    // A server of its own, apart from the fixture's, because liveRun is handed over when the
    // server is built.
    Standin demoStandin(demo);
    ASSERT_NE(demoStandin.start(0), 0);
    ChatState &demoChats = demoStandin.state<ChatState>();
    qint64 highest = 0;
    // Taken before any socket opens, so `highest` cannot already include the run that the test
    // waits for.
    const ChatState::Activity activity = demoChats.activity(owner, mainChat);
    for (auto task = activity.tasks.cbegin(); task != activity.tasks.cend(); ++task)
        highest = std::max(highest, task.key());

    // Another user's socket and a project's socket do not start it.
    const auto open = [&demoStandin](const QString &user, const QString &query, Client &client) {
        // connectAs() goes to the fixture's server, so the address and cookie for this one are put
        // together here. The session must come from the same server that is asked to accept it.
        QUrl url = demoStandin.base();
        url.setScheme(u"ws"_s);
        url.setPath(u"/webapi/ws"_s);
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setRawHeader("Cookie", "qv_web_session=" + demoStandin.sessionFor(user).toLatin1());
        client.socket.open(request);
        return QTest::qWaitFor(
            [&] { return client.socket.state() == QAbstractSocket::ConnectedState; }, deadline);
    };
    // Declared after the server, so the sockets are destroyed before it.
    Client members, roof, main;
    // The order matters: the owner's main chat comes last, so a run started by either of the first
    // two sockets would already exist by then and spoil the checks below.
    ASSERT_TRUE(open(member, {}, members));
    ASSERT_TRUE(open(owner, roofQuery, roof));
    ASSERT_TRUE(open(owner, {}, main));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.frames.isEmpty(); }, deadline));
    const QJsonObject started = main.frames.first();
    EXPECT_EQ(started.value(u"type"_s), QJsonValue(u"run_started"_s));
    // The new run takes the number after the highest task: if that were 311, lane 312 and label
    // "#312".
    EXPECT_EQ(started.value(u"lane_no"_s).toInteger(), highest + 1);
    const QList<ChatState::Run> runs = demoChats.activity(owner, mainChat).runs;
    // The demo's own run and one new one; a run started by another socket in this chat would make
    // three.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs.last().id, started.value(u"run_id"_s).toString());
    EXPECT_EQ(runs.last().label, u"#%1"_s.arg(highest + 1));
    EXPECT_TRUE(demoStandin.state<ChatLive>().playing());
    EXPECT_TRUE(members.frames.isEmpty() && roof.frames.isEmpty());
}

} // namespace

} // namespace live_routes_test_file
