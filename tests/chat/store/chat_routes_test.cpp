#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/activity_records.h"
#include "core/chat_scope.h"
#include "net/api.h"
#include "standin/chat/chat_demo.h"
#include "standin/chat/chat_state.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace chat_routes_test_file {

namespace {

// Milliseconds that send() waits. qWaitFor keeps the event loop turning meanwhile, without which
// the reply would not finish.
constexpr int deadline = 2000;
const QString owner = u"demo"_s;
const QString mainChat = ChatState::mainChat.toString();

// An empty tasks list asks for no task states, and activity_since=0 starts the activity from its
// beginning. The scope adds the conversation to the path; the default one means the main chat.
QString pagePath(qint64 since, const ChatScope &scope = {})
{
    return scope.path(u"webapi/messages?since=%1&tasks=&activity_since=0"_s.arg(since));
}

// A refused request comes out of run() as API::Failed, which statusOf relies on. The page is
// returned by value, so it does not depend on the result object that held it.
MessagesFeed fetch(const QString &path)
{
    return *run(API::page<MessagesFeed>(path)).value;
}

// The status the client's page fetch fails with; 200 when it does not fail.
int statusOf(const QString &path)
{
    try {
        fetch(path);
    } catch (const API::Failed &failed) {
        return failed.status;
    }
    // Only API::Failed becomes a status. Another exception passes through and fails the test, so
    // it is not mistaken for an answer.
    return 200;
}

// Pages from the start as the client's refresh takes them: on while the server says there is
// more, from the cursor it gave.
QList<MessagesFeed> follow(const ChatScope &scope = {})
{
    QList<MessagesFeed> pages;
    qint64 since = 0;
    // The first page is fetched before any check, so an empty chat yields one empty page rather
    // than no page. The limit of 100 pages keeps a server that keeps promising more from hanging
    // the test.
    do {
        pages.append(fetch(pagePath(since, scope)));
        since = pages.last().cursor;
    } while (pages.last().hasMore.value_or(false) && pages.size() < 100);
    return pages;
}

// Page order is kept, so for a walk from the start of a chat without gaps, index i holds seq i +
// 1. Several tests index by seq - 1 on that ground.
QList<ChatMessage> messagesOf(const QList<MessagesFeed> &pages)
{
    QList<ChatMessage> all;
    for (const MessagesFeed &page : pages)
        all.append(page.messages);
    return all;
}

// A page of what the agent does; "since" is past every message, which these pages do not look at.
QString activityPath(qint64 activitySince, const QString &tasks = {}, const ChatScope &scope = {})
{
    // With the default tasks the parameter is sent empty, which leaves task states out:
    // activityPath(2) gives "since=100000&tasks=&activity_since=2". Tests that check states must
    // pass the numbers.
    return scope.path(
        u"webapi/messages?since=100000&tasks=%1&activity_since=%2"_s.arg(tasks).arg(activitySince));
}

// Pages as the client's refresh takes them: on while either cursor has more, from the cursors given.
QList<MessagesFeed> followAll(const ChatScope &scope = {}, const QString &tasks = {})
{
    QList<MessagesFeed> pages;
    qint64 since = 0;
    qint64 activitySince = 0;
    // Both cursors move in the same request. When one list runs out first, its cursor stays at the
    // end and its part of later pages is empty, so nothing is collected twice while the other list
    // goes on.
    do {
        pages.append(fetch(
            scope.path(u"webapi/messages?since=%1&tasks=%2&activity_since=%3"_s.arg(since).arg(tasks).arg(
                activitySince))));
        since = pages.last().cursor;
        // A page without an activity cursor gives -1, which ends the loop; otherwise the next
        // request would carry a negative cursor.
        activitySince = pages.last().activityCursor.value_or(-1);
    } while ((pages.last().hasMore.value_or(false) || pages.last().activityHasMore.value_or(false))
        && activitySince >= 0 && pages.size() < 100);
    return pages;
}

QList<ActivityUpdate> activityOf(const QList<MessagesFeed> &pages)
{
    QList<ActivityUpdate> all;
    // Activity is optional in a page, and a page without it counts as one with no records.
    for (const MessagesFeed &page : pages)
        all.append(page.activity.value_or(QList<ActivityUpdate>()));
    return all;
}

// What a raw post brought back. The status is 0 when there was no HTTP response, and json is empty
// when the body is not a JSON object, so checks on either fail plainly.
struct Answer
{
    int status = 0;
    QJsonObject json;
};

class ChatRoutes : public StandinTest
{
protected:
    // A reference into the running server's own state: what a test changes here shows in the next
    // fetch, with no request needed to put it there.
    ChatState &chats() { return standin().state<ChatState>(); }

    // A request the client would never send, so it goes around the client's calls.
    Answer send(const QString &path, const QByteArray &contentType, const QByteArray &body)
    {
        // The path is joined with a slash, so callers pass it without a leading one.
        QNetworkRequest request(QUrl(standin().base().toString() + u'/' + path));
        // This network manager knows nothing of the client's session, so the cookie is set by
        // hand. The post is therefore made as whoever signed in last.
        request.setRawHeader("Cookie", "qv_web_session=" + session().cookie.toLatin1());
        // The header is passed on as given and not derived from the body, which lets the dictation
        // rows declare a boundary that does not match.
        request.setRawHeader("Content-Type", contentType);
        // post() leaves deleting the reply to the caller; the unique_ptr does so once the status
        // and body have been copied out.
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
        const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, deadline);
        // gtest's ASSERT macros return from a void function only, so this one, which returns a
        // value, has to use EXPECT and carry on.
        EXPECT_TRUE(finished) << "no reply within the deadline";
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
    }

    // Goes through send() and not API::post, because a refused vote should come back as a status
    // to compare, such as 403, and not as an exception. An empty vote is the way to withdraw one.
    Answer vote(qint64 seq, const QString &vote)
    {
        const QJsonObject body {
            {u"seq"_s, seq}, {u"vote"_s, vote}, {u"want"_s, u""_s}, {u"level"_s, u""_s}, {u"note"_s, u""_s}};
        return send(u"webapi/router/feedback"_s, "application/json", QJsonDocument(body).toJson());
    }

    ChatMessage messageAt(qint64 seq, const ChatScope &scope = {})
    {
        // A page holds the messages after its cursor, so the wanted one comes first when asked
        // from one below: seq 10 is fetched with since=9.
        const MessagesFeed page = fetch(pagePath(seq - 1, scope));
        EXPECT_FALSE(page.messages.isEmpty());
        // An empty page has already failed the check above; the blank message lets the caller go
        // on without reading from an empty list.
        return page.messages.isEmpty() ? ChatMessage() : page.messages.first();
    }

private:
    QNetworkAccessManager m_network;
};

// ---- pages

struct PagingCase
{
    // Becomes the end of the test's name, so within a table it must be unique and made of letters
    // and digits. The same holds for the names in the other tables.
    const char *name;
    int messages;
    // Expected sizes in the order the pages come. They add up to the number of messages, and an
    // empty chat still has one page of size 0.
    QList<int> pageSizes;
};

// Joins the shared fixture with gtest's parameter interface, so a TEST_P has both the helpers and
// its row. The other table-driven classes are built the same way.
class RoutesPaging : public ChatRoutes, public testing::WithParamInterface<PagingCase>
{
};

TEST_P(RoutesPaging, PagesOfTwoHundredReachTheEndInOrder)
{
    const PagingCase &row = GetParam();
    signIn(owner);
    // Without the demo messages, the appended ones take seq 1 to N, and the sums on cursors below
    // depend on that.
    chats().clear(owner, mainChat);
    for (int i = 1; i <= row.messages; ++i)
        chats().append(owner, mainChat, {{u"role"_s, u"user"_s}, {u"text"_s, u"m%1"_s.arg(i)}});

    const QList<MessagesFeed> pages = follow();
    // Has to be an ASSERT: the loop indexes pageSizes by page, and a longer list of pages would
    // read past its end.
    ASSERT_EQ(pages.size(), row.pageSizes.size());
    // Counts on across page borders, so a message lost or repeated at a border shows. With 201
    // messages the first page covers 1 to 200 and ends at cursor 200, and the second holds 201
    // alone.
    qint64 next = 1;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const MessagesFeed &page = pages[i];
        EXPECT_EQ(page.messages.size(), row.pageSizes[i]) << "page " << i;
        // hasMore is optional, and comparing it with a bool also fails when it is missing. With
        // exactly 200 messages it must be false, so a full page alone is not a sign of more.
        EXPECT_EQ(page.hasMore, i + 1 < pages.size()) << "page " << i;
        EXPECT_EQ(page.conversationId, mainChat);
        EXPECT_FALSE(page.projectId.has_value());
        for (const ChatMessage &message : page.messages)
            EXPECT_EQ(message.seq, next++);
        // For the empty chat next is still 1, so the expected cursor is 0, the value that was
        // asked with.
        EXPECT_EQ(page.cursor, next - 1) << "the cursor is the page's last seq";
    }
    // Asked again from the end: nothing new, and the cursor stays where it was.
    const MessagesFeed after = fetch(pagePath(row.messages));
    EXPECT_TRUE(after.messages.isEmpty());
    EXPECT_EQ(after.cursor, row.messages);
    EXPECT_EQ(after.hasMore, false);
}

// The rows sit on and just past the page size of 200, where a wrong comparison would give an extra
// empty page or drop the last message.
INSTANTIATE_TEST_SUITE_P(Rows, RoutesPaging,
    testing::Values(PagingCase {"empty", 0, {0}}, PagingCase {"one", 1, {1}},
        PagingCase {"exactlyAPage", 200, {200}}, PagingCase {"onePastAPage", 201, {200, 1}},
        PagingCase {"twoAndABit", 401, {200, 200, 1}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatRoutes, CursorsNeverGoBelowWhatTheClientHolds)
{
    signIn(owner);
    // A client that holds more than the server has (a chat reset under it) keeps its cursor.
    const MessagesFeed past = fetch(u"webapi/messages?since=5000&tasks=1,2&activity_since=7000"_s);
    EXPECT_TRUE(past.messages.isEmpty());
    EXPECT_EQ(past.cursor, 5000);
    EXPECT_EQ(past.hasMore, false);
    // The activity list has to be present though it is empty, unlike live and task states, which
    // are left out when there is nothing to tell.
    EXPECT_TRUE(past.activity && past.activity->isEmpty());
    EXPECT_EQ(past.activityCursor, 7000);
    EXPECT_EQ(past.activityHasMore, false);
    // A message added after the client's cursor arrives on its next page.
    const qint64 seq = chats().append(owner, mainChat, {{u"role"_s, u"assistant"_s}, {u"text"_s, u"late"_s}});
    const MessagesFeed next = fetch(pagePath(seq - 1));
    ASSERT_EQ(next.messages.size(), 1);
    EXPECT_EQ(next.messages.first().text, u"late"_s);
    // The demo chat is not cleared in this test, so there is an earlier message to compare times
    // with.
    EXPECT_GT(next.messages.first().createdAt, messageAt(seq - 1).createdAt) << "a new message sorts last";
}

struct QueryCase
{
    const char *name;
    // Put after the "?" as it stands, so percent escapes are sent just as written.
    QString query;
};

class RoutesRefusedQuery : public ChatRoutes, public testing::WithParamInterface<QueryCase>
{
};

TEST_P(RoutesRefusedQuery, AnswersBadRequest)
{
    // Signing in first makes the refusal one of the query and not of a missing session.
    signIn(owner);
    EXPECT_EQ(statusOf(u"webapi/messages?"_s + GetParam().query), 400);
}

// "%205" is a space followed by 5, not the number 205, and the twenty nines are more than a signed
// 64-bit integer holds. The conversation rows keep one rule: a project chat needs both ids and
// they must agree on a number, while the main chat takes no project id.
INSTANTIATE_TEST_SUITE_P(Rows, RoutesRefusedQuery,
    testing::Values(QueryCase {"sinceWord", u"since=abc"_s}, QueryCase {"sinceNegative", u"since=-1"_s},
        QueryCase {"sinceFraction", u"since=1.5"_s}, QueryCase {"sinceEmpty", u"since="_s},
        QueryCase {"sinceBlank", u"since=%205"_s}, QueryCase {"sinceHuge", u"since=99999999999999999999"_s},
        QueryCase {"activityWord", u"since=0&activity_since=x"_s},
        QueryCase {"projectWithoutId", u"since=0&conversation_id=project:12"_s},
        QueryCase {"idWithoutProject", u"since=0&project_id=12"_s},
        QueryCase {"idsDisagree", u"since=0&conversation_id=project:12&project_id=9"_s},
        QueryCase {"idNotANumber", u"since=0&conversation_id=project:abc&project_id=abc"_s},
        QueryCase {"mainWithId", u"since=0&conversation_id=main&project_id=12"_s},
        QueryCase {"otherConversation", u"since=0&conversation_id=side"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- project chats

TEST_F(ChatRoutes, ProjectChatsAreSeparateConversations)
{
    signIn(owner);
    const ChatScope roof {12};
    const ChatScope garden {9};
    const QList<MessagesFeed> roofPages = follow(roof);
    // Each project chat fits in one page, so the count taken from the first page is the count of
    // the whole chat.
    ASSERT_EQ(roofPages.size(), 1);
    EXPECT_EQ(roofPages.first().conversationId, u"project:12"_s);
    EXPECT_EQ(roofPages.first().projectId, 12);
    const qint64 roofCount = roofPages.first().messages.size();
    const qint64 gardenCount = messagesOf(follow(garden)).size();
    EXPECT_TRUE(roofCount >= 20 && roofCount <= 40) << roofCount;
    EXPECT_TRUE(gardenCount >= 20 && gardenCount <= 40) << gardenCount;

    // A message of one project's chat shows there only.
    chats().append(owner, ChatState::projectChat(12), {{u"role"_s, u"user"_s}, {u"text"_s, u"only roof"_s}});
    EXPECT_EQ(messagesOf(follow(roof)).last().text, u"only roof"_s);
    // Compared with the count taken before the append, so a message that leaked into the other
    // project would make it one larger.
    EXPECT_EQ(messagesOf(follow(garden)).size(), gardenCount);
    EXPECT_NE(messagesOf(follow()).last().text, u"only roof"_s);
    // Naming the main chat is the same as naming none.
    const MessagesFeed named = fetch(u"webapi/messages?since=0&conversation_id=main"_s);
    EXPECT_EQ(named.conversationId, mainChat);
    EXPECT_EQ(named.messages.first().text, fetch(pagePath(0)).messages.first().text);
    // A project nobody wrote in is an empty chat of its own.
    const MessagesFeed empty = fetch(pagePath(0, ChatScope {77}));
    EXPECT_TRUE(empty.messages.isEmpty());
    EXPECT_EQ(empty.conversationId, u"project:77"_s);
}

// ---- route vote

TEST_F(ChatRoutes, VoteIsRecordedAndCleared)
{
    signIn(owner);
    const QList<ChatMessage> all = messagesOf(follow());
    // Takes a card without a vote, so that the "down" read back later can only come from this
    // test's post.
    const auto card = std::find_if(all.begin(), all.end(),
        [](const ChatMessage &message) { return message.isRouteCard() && !message.routeVote; });
    ASSERT_NE(card, all.end());
    // The card's seq is its address in every later request; the list it was found in is a snapshot
    // and does not show votes made afterwards.
    const qint64 seq = card->seq;

    // As the client sends it: the five fields and the rating's entries beside them.
    const QJsonObject body {{u"seq"_s, seq}, {u"vote"_s, u"down"_s}, {u"want"_s, u"fast"_s},
        {u"level"_s, u"low"_s}, {u"note"_s, u"too slow"_s},
        {u"aspects"_s, QJsonObject {{u"lane"_s, u"down"_s}}}};
    // Sent the client's own way, to show that the extra "aspects" entry does not get the vote
    // refused.
    const QJsonObject reply = run(API::post(u"webapi/router/feedback"_s, body));
    EXPECT_EQ(reply.value(u"ok"_s), QJsonValue(true));
    EXPECT_EQ(messageAt(seq).routeVote, u"down"_s);
    // Seqs are counted per conversation, so the same number names another message in project 12.
    // That chat must reach this seq, as messageAt fails on an empty page.
    EXPECT_FALSE(messageAt(seq, ChatScope {12}).routeVote) << "votes are on the main chat";

    EXPECT_EQ(vote(seq, u"up"_s).status, 200);
    EXPECT_EQ(messageAt(seq).routeVote, u"up"_s);
    const Answer cleared = vote(seq, u""_s);
    EXPECT_EQ(cleared.status, 200);
    EXPECT_EQ(cleared.json.value(u"ok"_s), QJsonValue(true));
    EXPECT_FALSE(messageAt(seq).routeVote) << "an empty vote withdraws it";
    // Read from the stored list, where index seq - 1 holds the message. Withdrawing must remove
    // the key; an empty string left behind would not do.
    EXPECT_FALSE(chats().messages(owner, mainChat).at(seq - 1).contains(u"route_vote"_s));
}

struct FeedbackCase
{
    const char *name;
    // Raw bytes and not a JSON object, so that a row can send a body that does not parse.
    QByteArray body;
    int status;
};

class RoutesFeedback : public ChatRoutes, public testing::WithParamInterface<FeedbackCase>
{
};

TEST_P(RoutesFeedback, TakesOnlyAVoteOnAMessageItHas)
{
    const FeedbackCase &row = GetParam();
    signIn(owner);
    // Index 9 is seq 10, the message the rows name. The copy is taken before the post so that a
    // refused vote can be compared with the whole message.
    const QJsonObject before = chats().messages(owner, mainChat).at(9);
    const Answer answer = send(u"webapi/router/feedback"_s, "application/json", row.body);
    EXPECT_EQ(answer.status, row.status);
    const QJsonObject after = chats().messages(owner, mainChat).at(9);
    if (row.status == 200) {
        EXPECT_EQ(after.value(u"route_vote"_s), QJsonValue(u"up"_s));
    } else {
        EXPECT_EQ(after, before) << "a refused vote changes nothing";
    }
}

// JSON has a single number type, so 10.0 is as good as 10, while 10.5 is no seq and 1e300 is whole
// but far outside 64-bit integers. A body of the wrong shape gives 400; a proper one that names a
// message the chat lacks gives 404.
INSTANTIATE_TEST_SUITE_P(Rows, RoutesFeedback,
    testing::Values(
        FeedbackCase {"plain", R"({"seq": 10, "vote": "up", "want": "", "level": "", "note": ""})", 200},
        FeedbackCase {"wholeFloatSeq", R"({"seq": 10.0, "vote": "up"})", 200},
        FeedbackCase {"notJson", "up", 400}, FeedbackCase {"array", R"([10, "up"])", 400},
        FeedbackCase {"noSeq", R"({"vote": "up"})", 400},
        FeedbackCase {"seqAsText", R"({"seq": "10", "vote": "up"})", 400},
        FeedbackCase {"seqWithFraction", R"({"seq": 10.5, "vote": "up"})", 400},
        FeedbackCase {"seqPastExactIntegers", R"({"seq": 1e300, "vote": "up"})", 400},
        FeedbackCase {"voteAsNumber", R"({"seq": 10, "vote": 1})", 400},
        FeedbackCase {"noVote", R"({"seq": 10})", 400},
        FeedbackCase {"unknownMessage", R"({"seq": 99999, "vote": "up"})", 404}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- dictation

struct DictationCase
{
    const char *name;
    QByteArray contentType;
    QByteArray body;
    int status;
};

// The boundary is fixed here and must match formType. The name of the recording's part can be
// changed, so a row can send a form whose file is not called "audio".
QByteArray form(const QList<std::pair<QString, QString>> &fields, const QString &part = u"audio"_s)
{
    // The recording is only the start of a WAV header with no sound after it, and the accepted
    // rows show that this is enough for the route.
    return API::multipartBody(u"qvp-B"_s, part, "RIFF----WAVEfmt ", u"note.wav"_s, u"audio/wav"_s, fields);
}

const QByteArray formType = "multipart/form-data; boundary=qvp-B";
// submit "0" is what makes an upload a dictation. The rows below with "1", or with no submit
// field, are refused.
const QList<std::pair<QString, QString>> dictation {
    {u"submit"_s, u"0"_s}, {u"device"_s, u"iphone-native"_s}, {u"peak"_s, u"0.42"_s}};

class RoutesDictation : public ChatRoutes, public testing::WithParamInterface<DictationCase>
{
};

TEST_P(RoutesDictation, AnswersTextOnlyForADictation)
{
    const DictationCase &row = GetParam();
    signIn(owner);
    const Answer answer = send(u"webapi/voice"_s, row.contentType, row.body);
    EXPECT_EQ(answer.status, row.status);
    // Compared as a JSON bool, so a reply without "ok" fails on refusals too, where it has to be
    // an explicit false.
    EXPECT_EQ(answer.json.value(u"ok"_s), QJsonValue(row.status == 200));
    if (row.status == 200) {
        EXPECT_FALSE(answer.json.value(u"text"_s).toString().trimmed().isEmpty());
    } else {
        EXPECT_FALSE(answer.json.value(u"error"_s).toString().isEmpty());
        EXPECT_FALSE(answer.json.contains(u"text"_s));
    }
}

// A quoted boundary means the same without its quotes, and a multipart body may have text before
// its first boundary, so both are accepted. The closing "--qvp-B--" is nine bytes long, so cutting
// twelve off the end removes it and leaves a form that does not finish.
INSTANTIATE_TEST_SUITE_P(Rows, RoutesDictation,
    testing::Values(DictationCase {"dictation", formType, form(dictation), 200},
        DictationCase {"quotedBoundary", R"(multipart/form-data; boundary="qvp-B")", form(dictation), 200},
        DictationCase {"preamble", formType, "ignored\r\n" + form(dictation), 200},
        DictationCase {
            "voiceNote", formType, form({{u"submit"_s, u"1"_s}, {u"device"_s, u"iphone-native"_s}}), 400},
        DictationCase {"noSubmit", formType, form({{u"device"_s, u"iphone-native"_s}}), 400},
        DictationCase {"noRecording", formType, form(dictation, u"file"_s), 400},
        DictationCase {"otherBoundary", "multipart/form-data; boundary=qvp-C", form(dictation), 400},
        DictationCase {"noBoundary", "multipart/form-data", form(dictation), 400},
        DictationCase {"notAForm", "application/json", R"({"submit": "0"})", 400},
        DictationCase {"cutShort", formType, form(dictation).chopped(12), 400}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatRoutes, ClientUploadOfADictationIsHeard)
{
    signIn(owner);
    // upload() returns a pointer whose type is erased, and static_pointer_cast checks nothing. The
    // type in the cast must stay the same as the one given to Decoder::of.
    const auto heard = std::static_pointer_cast<const QJsonValue>(
        run(API::upload(u"webapi/voice"_s, u"audio"_s, QByteArray(2048, '\x01'), u"note.wav"_s,
            u"audio/wav"_s, dictation, std::nullopt, {}, Decoder::of<QJsonValue>())));
    EXPECT_EQ(heard->toObject().value(u"ok"_s), QJsonValue(true));
    EXPECT_FALSE(heard->toObject().value(u"text"_s).toString().isEmpty());
}

// ---- runs and activity

TEST_F(ChatRoutes, AStartedRunIsLiveWithItsLatestTextAndLogsEachStep)
{
    signIn(owner);
    // Starts the numbering afresh, so the question below gets seq 1, the one the run is placed
    // under, and the run's records count from 1.
    chats().clear(owner, mainChat);
    chats().append(owner, mainChat, {{u"role"_s, u"user"_s}, {u"text"_s, u"Sum up the report"_s}});
    chats().startRun(owner, mainChat, u"run_a"_s, u"#42"_s, 1, 2);

    const MessagesFeed started = fetch(activityPath(0, u"42"_s));
    ASSERT_TRUE(started.live.has_value());
    // Compares the whole lane: id, label, no text yet, the message it follows and the attempt. A
    // second lane in the list would fail it as well.
    EXPECT_EQ(*started.live, (QList<LiveLane> {{u"run_a"_s, u"#42"_s, {}, 1, 2}}));
    EXPECT_EQ(started.runs, started.live);
    ASSERT_TRUE(started.taskStates && started.taskStates->contains(u"42"_s));
    const TaskActivityState running = started.taskStates->value(u"42"_s);
    EXPECT_EQ(running.runId, u"run_a"_s);
    EXPECT_EQ(running.status, u"running"_s);
    EXPECT_EQ(running.attempt, 2);
    // Starting a run puts it in live but logs nothing, which is why the first progress below is
    // record 1.
    EXPECT_TRUE(started.activity && started.activity->isEmpty());

    // progress() and tool() return the seq of the record they add. A run that is not there gives 0
    // and adds nothing, as the count of three records further down confirms.
    EXPECT_EQ(chats().progress(owner, mainChat, u"run_a"_s, u"Reading\n⏳ 00:10"_s), 1);
    EXPECT_EQ(chats().tool(owner, mainChat, u"run_a"_s, u"search"_s, u"report"_s, u"started"_s), 2);
    EXPECT_EQ(chats().progress(owner, mainChat, u"run_a"_s, u"Reading the report"_s), 3);
    EXPECT_EQ(chats().progress(owner, mainChat, u"run_b"_s, u"no such run"_s), 0);

    const MessagesFeed page = fetch(activityPath(0));
    ASSERT_TRUE(page.live && page.live->size() == 1);
    EXPECT_EQ(page.live->first().text, u"Reading the report"_s) << "the lane shows the latest text";
    ASSERT_TRUE(page.activity && page.activity->size() == 3);
    const QList<ActivityUpdate> &records = *page.activity;
    for (qsizetype i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].seq, i + 1);
        EXPECT_EQ(records[i].id, u"run_a"_s);
        EXPECT_EQ(records[i].label, u"#42"_s);
        EXPECT_EQ(records[i].after, 1);
        EXPECT_EQ(records[i].attempt, 2);
        EXPECT_FALSE(records[i].finished);
        EXPECT_FALSE(records[i].outcome);
    }
    // The log keeps this earlier text as it was sent, though the lane has moved on to a newer one.
    EXPECT_EQ(records[0].text, u"Reading\n⏳ 00:10"_s);
    EXPECT_FALSE(records[0].tool);
    EXPECT_TRUE(records[1].text.isEmpty());
    ASSERT_TRUE(records[1].tool);
    EXPECT_EQ(records[1].tool->name, u"search"_s);
    EXPECT_EQ(records[1].tool->summary, u"report"_s);
    EXPECT_EQ(records[1].tool->status, u"started"_s);
    EXPECT_EQ(page.activityCursor, 3);
    EXPECT_EQ(page.activityHasMore, false);
    // From a later cursor only the newer records come.
    const MessagesFeed later = fetch(activityPath(2));
    // The activity cursor works like the message cursor: asking from 2 leaves only record 3.
    ASSERT_TRUE(later.activity && later.activity->size() == 1);
    EXPECT_EQ(later.activity->first().seq, 3);
}

struct ActivityPagingCase
{
    const char *name;
    int records;
    QList<int> pageSizes;
};

class RoutesActivityPaging : public ChatRoutes, public testing::WithParamInterface<ActivityPagingCase>
{
};

TEST_P(RoutesActivityPaging, PagesOfTwoHundredReachTheEndInOrder)
{
    const ActivityPagingCase &row = GetParam();
    signIn(owner);
    chats().clear(owner, mainChat);
    // Called without an attempt, so the default applies; the run exists just to have something to
    // log under.
    chats().startRun(owner, mainChat, u"run_a"_s, u"#5"_s, 0);
    // Record i carries the text "step i.", so text and seq can be checked against each other and a
    // swapped pair would show.
    for (int i = 1; i <= row.records; ++i)
        chats().progress(owner, mainChat, u"run_a"_s, u"step %1."_s.arg(i));

    QList<MessagesFeed> pages;
    qint64 since = 0;
    // Has its own loop because activityPath skips the messages, so only the activity cursor
    // decides how many pages there are.
    do {
        pages.append(fetch(activityPath(since)));
        since = pages.last().activityCursor.value_or(-1);
    } while (pages.last().activityHasMore.value_or(false) && pages.size() < 100);
    ASSERT_EQ(pages.size(), row.pageSizes.size());
    qint64 next = 1;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QList<ActivityUpdate> records = pages[i].activity.value_or(QList<ActivityUpdate>());
        EXPECT_EQ(records.size(), row.pageSizes[i]) << "page " << i;
        EXPECT_EQ(pages[i].activityHasMore, i + 1 < pages.size()) << "page " << i;
        for (const ActivityUpdate &record : records) {
            // next runs on over all pages, as in the message test: with 450 records the third page
            // starts at 401 and its cursor ends at 450.
            EXPECT_EQ(record.seq, next);
            EXPECT_EQ(record.text, u"step %1."_s.arg(next));
            ++next;
        }
        EXPECT_EQ(pages[i].activityCursor, next - 1) << "the cursor is the page's last record";
        EXPECT_TRUE(pages[i].live && pages[i].live->size() == 1) << "every page lists the live run";
    }
    const MessagesFeed after = fetch(activityPath(row.records));
    EXPECT_TRUE(after.activity && after.activity->isEmpty());
    EXPECT_EQ(after.activityCursor, row.records);
    EXPECT_EQ(after.activityHasMore, false);
}

INSTANTIATE_TEST_SUITE_P(Rows, RoutesActivityPaging,
    testing::Values(ActivityPagingCase {"none", 0, {0}}, ActivityPagingCase {"one", 1, {1}},
        ActivityPagingCase {"exactlyAPage", 200, {200}}, ActivityPagingCase {"onePastAPage", 201, {200, 1}},
        ActivityPagingCase {"twoAndABit", 450, {200, 200, 50}}),
    [](const auto &row) { return std::string(row.param.name); });

struct EndCase
{
    const char *name;
    QString label;
    QString outcome;
    // Empty when the label holds no usable number, in which case the end must leave no task state.
    std::optional<qint64> task; // the task whose state the end sets
};

class RoutesEndRun : public ChatRoutes, public testing::WithParamInterface<EndCase>
{
};

TEST_P(RoutesEndRun, DropsTheRunFromLiveAndSetsItsTaskState)
{
    const EndCase &row = GetParam();
    signIn(owner);
    chats().clear(owner, mainChat);
    chats().startRun(owner, mainChat, u"run_a"_s, row.label, 3, 1);
    // A second run under another task shows that ending one run leaves its neighbour alone.
    chats().startRun(owner, mainChat, u"run_b"_s, u"#99"_s, 4);
    chats().progress(owner, mainChat, u"run_a"_s, u"Writing"_s);
    // The progress record is 1, so the closing record is 2. The repeated end returns 0 and logs
    // nothing, which keeps the activity at two records below.
    EXPECT_EQ(chats().endRun(owner, mainChat, u"run_a"_s, row.outcome), 2);
    EXPECT_EQ(chats().endRun(owner, mainChat, u"run_a"_s, row.outcome), 0) << "a run ends once";

    // Asks for every task a row could set, and for 0 as well, which the "#0" row must not create.
    // 99 belongs to run_b, so the reply has task states in each row.
    const MessagesFeed page = fetch(activityPath(0, u"0,7,12,42,99"_s));
    ASSERT_TRUE(page.live && page.live->size() == 1);
    EXPECT_EQ(page.live->first().id, u"run_b"_s) << "the other run stays live";
    EXPECT_EQ(page.runs, page.live);
    ASSERT_TRUE(page.activity && page.activity->size() == 2);
    const ActivityUpdate &last = page.activity->last();
    EXPECT_EQ(last.id, u"run_a"_s);
    EXPECT_EQ(last.label, row.label);
    EXPECT_EQ(last.after, 3);
    EXPECT_EQ(last.attempt, 1);
    EXPECT_TRUE(last.finished);
    EXPECT_EQ(last.outcome, row.outcome);

    ASSERT_TRUE(page.taskStates);
    QStringList keys = page.taskStates->keys();
    // Takes out run_b's own task, so that what remains was set by the run that ended.
    keys.removeOne(u"99"_s);
    if (row.task) {
        const QString key = QString::number(*row.task);
        EXPECT_EQ(keys, QStringList {key});
        const TaskActivityState state = page.taskStates->value(key);
        EXPECT_EQ(state.runId, u"run_a"_s);
        EXPECT_EQ(state.status, row.outcome);
        EXPECT_EQ(state.attempt, 1);
    } else {
        EXPECT_TRUE(keys.isEmpty()) << "a label without a number names no task";
    }
}

// Spaces around the mark and the number do not matter, and the number is read as a number: "#012"
// sets task 12 under the key "12". Zero is not a task, nor is a word or an empty label.
INSTANTIATE_TEST_SUITE_P(Rows, RoutesEndRun,
    testing::Values(EndCase {"completed", u"#42"_s, u"completed"_s, 42},
        EndCase {"errorWithSpaces", u" # 7 "_s, u"error"_s, 7},
        EndCase {"cancelledLeadingZero", u"#012"_s, u"cancelled"_s, 12},
        EndCase {"word", u"report"_s, u"completed"_s, std::nullopt},
        EndCase {"zero", u"#0"_s, u"completed"_s, std::nullopt},
        EndCase {"noLabel", u""_s, u"completed"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatRoutes, AnIdleConversationLeavesLiveOutUnlessAskedToListIt)
{
    signIn(owner);
    chats().clear(owner, mainChat);
    chats().startRun(owner, mainChat, u"run_a"_s, u"#5"_s, 0);
    chats().endRun(owner, mainChat, u"run_a"_s, u"completed"_s);
    const MessagesFeed idle = fetch(activityPath(0));
    // The list has to be missing, not empty. The second half of the test shows the other form, an
    // empty list, once the conversation is set to list itself when idle.
    EXPECT_FALSE(idle.live);
    EXPECT_FALSE(idle.runs);

    chats().setListIdle(owner, mainChat, true);
    const MessagesFeed listed = fetch(activityPath(0));
    ASSERT_TRUE(listed.live);
    EXPECT_TRUE(listed.live->isEmpty());
    EXPECT_FALSE(listed.runs) << "an empty live list comes without runs";
}

struct TaskQueryCase
{
    const char *name;
    // Added to a finished query, so it begins with "&". The empty string leaves the tasks
    // parameter out altogether.
    QString query;
    QStringList expected; // task numbers answered; none leaves task_states out
};

class RoutesTaskStates : public ChatRoutes, public testing::WithParamInterface<TaskQueryCase>
{
};

TEST_P(RoutesTaskStates, AnswersTheTasksAskedFor)
{
    const TaskQueryCase &row = GetParam();
    signIn(owner);
    // Clearing also drops the demo's tasks; otherwise the row without a list would answer more
    // than the three set here.
    chats().clear(owner, mainChat);
    for (const qint64 task : {5, 7, 12})
        chats().setTaskState(owner, mainChat, task, u"run_%1"_s.arg(task), u"running"_s);
    const MessagesFeed page = fetch(u"webapi/messages?since=0&activity_since=0"_s + row.query);
    if (row.expected.isEmpty()) {
        EXPECT_FALSE(page.taskStates);
    } else {
        ASSERT_TRUE(page.taskStates);
        // The keys are text and come in text order, so "12" stands before "5" and "7".
        EXPECT_EQ(page.taskStates->keys(), row.expected);
        // Each row that expects an answer includes task 7, so this can be checked without looking
        // at the row.
        EXPECT_EQ(page.taskStates->value(u"7"_s).runId, u"run_7"_s);
    }
}

// No tasks parameter means all tasks, while an empty one means none. Entries that are not positive
// whole numbers are skipped and the rest answered, unlike a bad since, which refuses the request.
INSTANTIATE_TEST_SUITE_P(Rows, RoutesTaskStates,
    testing::Values(TaskQueryCase {"noList", u""_s, {u"12"_s, u"5"_s, u"7"_s}},
        TaskQueryCase {"emptyList", u"&tasks="_s, {}},
        TaskQueryCase {"some", u"&tasks=7,12,99"_s, {u"12"_s, u"7"_s}},
        TaskQueryCase {"junkPassedOver", u"&tasks=7,x,,-5,1.5,12"_s, {u"12"_s, u"7"_s}},
        TaskQueryCase {"noneKnown", u"&tasks=99"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatRoutes, AnotherUsersRunsNeverAppear)
{
    signIn(owner);
    chats().startRun(owner, mainChat, u"run_owner"_s, u"#42"_s, 1);
    chats().progress(owner, mainChat, u"run_owner"_s, u"private work"_s);
    chats().startRun(owner, ChatState::projectChat(9), u"run_garden"_s, u"#43"_s, 1);

    signIn(u"member"_s);
    // Asks for the owner's task numbers outright, so the states are shown to be kept back even
    // from a user who knows them.
    const MessagesFeed quiet = fetch(activityPath(0, u"42,43"_s));
    EXPECT_FALSE(quiet.live);
    EXPECT_FALSE(quiet.runs);
    EXPECT_FALSE(quiet.taskStates);
    EXPECT_TRUE(quiet.activity && quiet.activity->isEmpty());

    // The member's own run of the same number is the member's alone.
    chats().startRun(u"member"_s, mainChat, u"run_member"_s, u"#42"_s, 1);
    chats().progress(u"member"_s, mainChat, u"run_member"_s, u"the member's work"_s);
    const MessagesFeed own = fetch(activityPath(0, u"42"_s));
    ASSERT_TRUE(own.live && own.live->size() == 1);
    EXPECT_EQ(own.live->first().id, u"run_member"_s);
    ASSERT_TRUE(own.taskStates);
    EXPECT_EQ(own.taskStates->value(u"42"_s).runId, u"run_member"_s);

    signIn(owner);
    // The owner's demo activity was not cleared, so the pages are walked to the end before
    // concluding that no record of the member's is among them.
    const QList<MessagesFeed> pages = followAll({}, u"42"_s);
    for (const ActivityUpdate &record : activityOf(pages))
        EXPECT_NE(record.id, u"run_member"_s);
    ASSERT_TRUE(pages.last().taskStates);
    EXPECT_EQ(pages.last().taskStates->value(u"42"_s).runId, u"run_owner"_s);
    for (const LiveLane &lane : pages.last().live.value_or(QList<LiveLane>()))
        EXPECT_NE(lane.id, u"run_garden"_s) << "a project's run stays in its project's chat";
}

// ---- accounts

TEST_F(ChatRoutes, AnotherUsersChatIsNeverServed)
{
    signIn(owner);
    // Read while the owner is signed in, and kept to compare with the member's messages after the
    // switch.
    const QList<ChatMessage> owners = messagesOf(follow());
    ASSERT_GE(owners.size(), 6);

    signIn(u"member"_s);
    const QList<ChatMessage> members = messagesOf(follow());
    ASSERT_GE(members.size(), 3);
    ASSERT_LE(members.size(), 10);
    for (qsizetype i = 0; i < members.size(); ++i)
        EXPECT_NE(members[i].text, owners[i].text) << "seq " << members[i].seq;
    EXPECT_TRUE(messagesOf(follow(ChatScope {12})).isEmpty()) << "the owner's project chat is the owner's";

    // Route ratings are the owner's alone: the member's vote is refused and lands nowhere.
    EXPECT_EQ(vote(2, u"down"_s).status, 403);
    EXPECT_FALSE(messageAt(2).routeVote);
    // Index 1 is seq 2, the message the member tried to rate. value() gives Undefined for a
    // missing key, so the comparison holds whether or not the demo message had a vote.
    EXPECT_EQ(chats().messages(owner, mainChat).at(1).value(u"route_vote"_s),
        owners[1].routeVote ? QJsonValue(*owners[1].routeVote) : QJsonValue(QJsonValue::Undefined));
    // Nor does a message new in the owner's chat reach the member.
    chats().append(owner, mainChat, {{u"role"_s, u"user"_s}, {u"text"_s, u"private"_s}});
    // The member's chat ends at this cursor and the owner's new message has a higher seq, so a
    // list shared between users would deliver it here.
    EXPECT_TRUE(fetch(pagePath(members.size())).messages.isEmpty());
}

// ---- demo content

TEST_F(ChatRoutes, DemoChatsDecodeAndHoldEveryKindOfMessage)
{
    signIn(owner);
    for (const ChatScope &scope : {ChatScope {}, ChatScope {12}, ChatScope {9}}) {
        const QList<ChatMessage> all = messagesOf(follow(scope));
        ASSERT_FALSE(all.isEmpty());
        for (qsizetype i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].seq, i + 1);
            if (i > 0) {
                // Times must rise strictly; equal ones would leave the order of two messages open
                // when sorted by time.
                EXPECT_GT(all[i].createdAt, all[i - 1].createdAt) << "seq " << all[i].seq;
            }
            // A reply names an earlier message and quotes it as it is.
            if (all[i].replyToId && all[i].replyToId->startsWith(u"seq:"_s)) {
                // Drops the four characters of "seq:", so "seq:17" gives 17. Text that is no
                // number gives 0, which the range check below stops before it is used as an index.
                const qint64 target = all[i].replyToId->mid(4).toLongLong();
                ASSERT_TRUE(target >= 1 && target < all[i].seq) << "seq " << all[i].seq;
                EXPECT_EQ(all[i].replyToText, all[target - 1].text);
                EXPECT_EQ(all[i].replyToRole, all[target - 1].role);
            }
        }
    }

    const QList<ChatMessage> main = messagesOf(follow());
    EXPECT_TRUE(main.size() >= 250 && main.size() <= 350) << main.size();
    QSet<QString> mimes;
    bool card = false, voted = false, task = false, telegram = false, reply = false, taskReply = false;
    bool hebrew = false, mixed = false, table = false;
    for (const ChatMessage &message : main) {
        // Keeps the part before the slash: "image/png" counts as "image". A file without a mime
        // adds an empty string, which makes the exact comparison below fail.
        for (const ChatAttachment &file : message.attachments.value_or(QList<ChatAttachment>()))
            mimes.insert(file.mime.value_or(QString()).section(u'/', 0, 0));
        card |= message.isRouteCard();
        voted |= message.isRouteCard() && message.routeVote.has_value();
        task |= message.taskNumber().has_value() && message.runId.has_value();
        telegram |= message.source == u"telegram"_s && message.tgMessageId.has_value();
        reply |= message.replyToId.has_value() && message.replyToId->startsWith(u"seq:"_s);
        taskReply |= message.replyToRole == u"task"_s;
        // Either of two letters is taken as a sign of Hebrew. Such a text with a link in it is the
        // mixed case, where both writing directions meet in one message.
        const bool hasHebrew = message.text.contains(u'ש') || message.text.contains(u'ה');
        hebrew |= hasHebrew;
        mixed |= hasHebrew && message.text.contains(u"https://"_s);
        // Looks for the separator row that a Markdown table has under its heading.
        table |= message.text.contains(u"|---"_s);
    }
    EXPECT_EQ(mimes, QSet<QString>({u"image"_s, u"application"_s, u"audio"_s}));
    EXPECT_TRUE(card && voted && task && telegram && reply && taskReply);
    EXPECT_TRUE(hebrew && mixed && table);
}

// What the records of one run add up to, read line by line and step by step.
struct RunRecords
{
    QList<ActivityUpdate> records;
    QSet<QString> lines; // non-empty lines of the texts
    QSet<QString> steps; // "name ← summary"
    QSet<QString> completeSteps;
};

RunRecords recordsOf(const QList<ActivityUpdate> &activity, const QString &id)
{
    RunRecords run;
    for (const ActivityUpdate &record : activity) {
        if (record.id != id)
            continue;
        run.records.append(record);
        for (const QString &line : record.text.split(u'\n', Qt::SkipEmptyParts))
            run.lines.insert(line);
        if (record.tool) {
            // The status is left out of the key, so the started and the complete record of a step
            // fall together. A completed step is in both sets, and equal sets mean that none was
            // left open.
            const QString step = record.tool->name + u" ← "_s + record.tool->summary;
            run.steps.insert(step);
            if (record.tool->status == u"complete"_s)
                run.completeSteps.insert(step);
        }
    }
    return run;
}

// Gives null when no message has the seq. The pointer leads into the caller's list, so that list
// must be a named variable that stays alive and unchanged while the pointer is used.
const ChatMessage *messageOf(const QList<ChatMessage> &messages, qint64 seq)
{
    const auto found = std::find_if(
        messages.begin(), messages.end(), [seq](const ChatMessage &message) { return message.seq == seq; });
    return found == messages.end() ? nullptr : &*found;
}

TEST_F(ChatRoutes, DemoChatsShowAFinishedAndARunningTask)
{
    signIn(owner);
    // The task numbers come from the labels of a first pass, as the client's list comes from its lanes.
    const QList<ActivityUpdate> first = activityOf(followAll());
    QStringList numbers;
    // Cuts the "#" off the label, so "#42" becomes "42", the form in which the tasks parameter
    // takes it. A label comes back on each of its run's records, hence the removal of duplicates.
    for (const ActivityUpdate &record : first)
        numbers.append(record.label.mid(1));
    numbers.removeDuplicates();
    ASSERT_EQ(numbers.size(), 2);

    // The second walk names the tasks found in the first, because without numbers the reply has no
    // task states.
    const QList<MessagesFeed> pages = followAll({}, numbers.join(u','));
    const QList<ChatMessage> messages = messagesOf(pages);
    const QList<ActivityUpdate> activity = activityOf(pages);
    for (qsizetype i = 0; i < activity.size(); ++i)
        EXPECT_EQ(activity[i].seq, i + 1);
    // Live lanes and task states describe the moment of the answer and are not paged, so the last
    // page is the latest view.
    const MessagesFeed &last = pages.last();

    // Finished: one run, closed as completed, under a question of the chat.
    const auto end = std::find_if(
        activity.begin(), activity.end(), [](const ActivityUpdate &record) { return record.finished; });
    ASSERT_NE(end, activity.end());
    EXPECT_EQ(end->outcome, u"completed"_s);
    const RunRecords done = recordsOf(activity, end->id);
    EXPECT_EQ(done.lines.size(), 70);
    EXPECT_EQ(done.steps.size(), 6);
    EXPECT_EQ(done.completeSteps, done.steps) << "every step it started, it finished";
    // The record's "after" is the seq of the message the run belongs under, so it must lead to an
    // existing message written by the user.
    const ChatMessage *asked = messageOf(messages, end->after);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->role, u"user"_s);
    EXPECT_TRUE(end->label.startsWith(u'#'));
    ASSERT_TRUE(last.taskStates);
    EXPECT_EQ(last.taskStates->value(end->label.mid(1)).status, u"completed"_s);

    // Running: listed live under the last question, its text in both languages with a tool line,
    // a countdown and the time so far, and records of its own that have not finished.
    ASSERT_TRUE(last.live && last.live->size() == 1);
    const LiveLane &lane = last.live->first();
    EXPECT_EQ(last.runs, last.live);
    // Searching from the back finds the newest question, which is the one the running task has to
    // stand under.
    const auto question = std::find_if(messages.rbegin(), messages.rend(),
        [](const ChatMessage &message) { return message.role == u"user"_s; });
    ASSERT_NE(question, messages.rend());
    EXPECT_EQ(lane.after, question->seq);
    const QStringList lines = lane.text.split(u'\n');
    EXPECT_TRUE(lines.contains(u"🔧 search ← quarterly report"_s));
    // The countdown runs on the stand-in's clock from the first read: a second may pass meanwhile.
    const QRegularExpression countdown(u"^⏳ 00:4[0-5]$"_s);
    EXPECT_TRUE(std::any_of(
        lines.begin(), lines.end(), [&](const QString &line) { return countdown.match(line).hasMatch(); }));
    // One or more amounts with a unit, such as "1m 20s", then perhaps a dot and more text.
    const QRegularExpression elapsed(u"^([0-9]+[hms] ?)+( · .*)?$"_s);
    EXPECT_TRUE(std::any_of(
        lines.begin(), lines.end(), [&](const QString &line) { return elapsed.match(line).hasMatch(); }));
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](const QString &line) { return line.contains(u'א'); }));
    const RunRecords running = recordsOf(activity, lane.id);
    EXPECT_GE(running.records.size(), 3);
    for (const ActivityUpdate &record : running.records)
        EXPECT_FALSE(record.finished);
    // The lane's label names its task, so the state has to lead back to the same run; a lane and a
    // state that disagree would show here.
    const TaskActivityState state = last.taskStates->value(lane.label->mid(1));
    EXPECT_EQ(state.runId, lane.id);
    EXPECT_EQ(state.status, u"running"_s);

    // Project 12: one small finished task under one of its questions, nothing live.
    const QList<MessagesFeed> roofPages = followAll(ChatScope {12}, u"311"_s);
    const QList<ActivityUpdate> roof = activityOf(roofPages);
    ASSERT_FALSE(roof.isEmpty());
    EXPECT_FALSE(roofPages.last().live);
    EXPECT_TRUE(roof.last().finished);
    EXPECT_EQ(roof.last().outcome, u"completed"_s);
    EXPECT_EQ(roof.last().label, u"#311"_s);
    const QList<ChatMessage> roofMessages = messagesOf(roofPages);
    const ChatMessage *roofAsked = messageOf(roofMessages, roof.last().after);
    ASSERT_TRUE(roofAsked);
    EXPECT_EQ(roofAsked->role, u"user"_s);
    const RunRecords draft = recordsOf(roof, roof.last().id);
    // As many records as the project has in all, so no second run is hidden among them.
    EXPECT_EQ(draft.records.size(), roof.size());
    EXPECT_FALSE(draft.lines.isEmpty());
    EXPECT_FALSE(draft.steps.isEmpty());
    ASSERT_TRUE(roofPages.last().taskStates);
    EXPECT_EQ(roofPages.last().taskStates->value(u"311"_s).status, u"completed"_s);

    // The garden and the member's chat have no agent work.
    for (const QString &user : {owner, u"member"_s}) {
        signIn(user);
        // The owner is asked about project 9 and the member about the main chat, each with a fresh
        // sign-in, since the session decides whose chat is read.
        const QList<MessagesFeed> quiet = followAll(user == owner ? ChatScope {9} : ChatScope {});
        EXPECT_TRUE(activityOf(quiet).isEmpty()) << user.toStdString();
        EXPECT_FALSE(quiet.last().live) << user.toStdString();
    }
}

TEST_F(ChatRoutes, DemoIsTheSameEveryRunAndTakesABenchmarkLength)
{
    Standin again;
    // Two servers built separately are compared whole, so the demo content may not depend on
    // chance or on the time it was made.
    EXPECT_EQ(again.state<ChatState>().chats, chats().chats);
    EXPECT_TRUE(again.state<ChatState>().activities == chats().activities);

    // The last value is the length of the owner's main chat. The checks below show that the
    // project chat and the member's chat do not grow with it.
    Standin bench(Standin::Demo {owner, u"demo-pass"_s, 450});
    ChatState &benchChats = bench.state<ChatState>();
    const QList<QJsonObject> usual = chats().messages(owner, mainChat);
    const QList<QJsonObject> longer = benchChats.messages(owner, mainChat);
    ASSERT_EQ(longer.size(), 450);
    // The usual chat must be the exact beginning of the longer one, so seqs and contents known
    // from the normal demo also hold in a benchmark.
    EXPECT_EQ(longer.mid(0, usual.size()), usual) << "the same mix, only longer";
    EXPECT_EQ(benchChats.messages(owner, ChatState::projectChat(12)),
        chats().messages(owner, ChatState::projectChat(12)));
    EXPECT_EQ(benchChats.messages(u"member"_s, mainChat), chats().messages(u"member"_s, mainChat));
    // The running task follows the chat to its new last question.
    const QList<ChatState::Run> runs = benchChats.activity(owner, mainChat).runs;
    ASSERT_EQ(runs.size(), 1);
    // "after" is a seq counted from 1, so the message lies one index lower. That it exceeds the
    // usual length shows the run moved into the added part.
    EXPECT_EQ(longer.at(runs.first().after - 1).value(u"role"_s), QJsonValue(u"user"_s));
    EXPECT_GT(runs.first().after, usual.size());
}

} // namespace

} // namespace chat_routes_test_file
