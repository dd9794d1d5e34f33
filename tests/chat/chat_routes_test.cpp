/*
 * Checks the chat routes of the Standin server over HTTP: reading messages page by page, voting on
 * a route card, and dictation. Ordinary requests go through the client's API calls and decoders,
 * while send posts raw bodies to reach the refusals. A test signs in first, because the session's
 * cookie decides whose chat is served, and then compares the replies with the ChatState that the
 * server keeps in this same process. Tables of rows drive the parameterized fixtures, and a row's
 * name becomes the suffix of its test. The last tests hold the seeded demo chats to their shape
 * and to being repeatable.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/activity_records.h"
#include "core/chat_scope.h"
#include "net/api.h"
#include "standin/chat_demo.h"
#include "standin/chat_state.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

// Milliseconds that send waits for its reply.
constexpr int deadline = 2000;
const QString owner = u"demo"_s;
const QString mainChat = ChatState::mainChat.toString();

QString pagePath(qint64 since, const ChatScope &scope = {})
{
    // The scope adds what names a project's chat, so one query text serves both kinds of chat; a
    // default scope means the main chat.
    return scope.path(u"webapi/messages?since=%1&tasks=&activity_since=0"_s.arg(since));
}

MessagesFeed fetch(const QString &path)
{
    // The value is dereferenced without a check, so this relies on a refused request leaving run
    // as API::Failed, which is what statusOf catches.
    return *run(API::page<MessagesFeed>(path)).value;
}

// The status the client's page fetch fails with; 200 when it does not fail.
int statusOf(const QString &path)
{
    // Only API::Failed becomes a status. Another exception passes through and fails the test by
    // itself.
    try {
        fetch(path);
    } catch (const API::Failed &failed) {
        return failed.status;
    }
    return 200;
}

// Pages from the start as the client's refresh takes them: on while the server says there is
// more, from the cursor it gave.
QList<MessagesFeed> follow(const ChatScope &scope = {})
{
    // The loop asks at least once, so an empty chat gives one page without messages rather than no
    // page. With 201 messages, since=0 brings 1 to 200 and cursor 200, then since=200 brings 201
    // and no more. A missing hasMore counts as the end, and the limit of 100 pages ends the loop
    // if the server keeps promising more.
    QList<MessagesFeed> pages;
    qint64 since = 0;
    do {
        pages.append(fetch(pagePath(since, scope)));
        since = pages.last().cursor;
    } while (pages.last().hasMore.value_or(false) && pages.size() < 100);
    return pages;
}

QList<ChatMessage> messagesOf(const QList<MessagesFeed> &pages)
{
    // Page order is kept, so for a chat read from its start the message at index i should have seq
    // i + 1. Later tests index by that.
    QList<ChatMessage> all;
    for (const MessagesFeed &page : pages)
        all.append(page.messages);
    return all;
}

struct Answer
{
    // Stays 0 when no HTTP status arrived, which matches none of the expected statuses. A body
    // that is not a JSON object likewise leaves json empty.
    int status = 0;
    QJsonObject json;
};

class ChatRoutes : public StandinTest
{
protected:
    // The server's live state, not a copy: what a test appends or clears here is what the next
    // request sees.
    ChatState &chats() { return standin().state<ChatState>(); }

    // A request the client would never send, so it goes around the client's calls.
    Answer send(const QString &path, const QByteArray &contentType, const QByteArray &body)
    {
        QNetworkRequest request(QUrl(standin().base().toString() + u'/' + path));
        // Nothing else puts the session on this raw request, so signIn must have run before send.
        // The cookie also picks the account whose chat is touched.
        request.setRawHeader("Cookie", "qv_web_session=" + session().cookie.toLatin1());
        request.setRawHeader("Content-Type", contentType);
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
        // Waiting this way keeps the event loop turning, which the network manager needs to
        // deliver the reply.
        const bool finished = QTest::qWaitFor([&] { return reply->isFinished(); }, deadline);
        // A fatal assertion cannot be used in a function that returns a value. After a timeout the
        // status reads 0, so the caller's own check fails too.
        EXPECT_TRUE(finished) << "no reply within the deadline";
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
    }

    Answer vote(qint64 seq, const QString &vote)
    {
        // An empty vote is a valid value here: it withdraws the vote given earlier.
        const QJsonObject body {
            {u"seq"_s, seq}, {u"vote"_s, vote}, {u"want"_s, u""_s}, {u"level"_s, u""_s}, {u"note"_s, u""_s}};
        return send(u"webapi/router/feedback"_s, "application/json", QJsonDocument(body).toJson());
    }

    ChatMessage messageAt(qint64 seq, const ChatScope &scope = {})
    {
        // The since cursor is exclusive, so asking from seq - 1 puts the wanted message first: for
        // seq 10 the query is since=9.
        const MessagesFeed page = fetch(pagePath(seq - 1, scope));
        EXPECT_FALSE(page.messages.isEmpty());
        // The failed expectation above does not stop the test, so an empty message stands in for
        // first(), which must not be called on an empty list.
        return page.messages.isEmpty() ? ChatMessage() : page.messages.first();
    }

private:
    QNetworkAccessManager m_network;
};

// ---- pages

struct PagingCase
{
    const char *name;
    int messages;
    // One entry per expected page. An empty chat still has one page, hence {0} and not {}.
    QList<int> pageSizes;
};

class RoutesPaging : public ChatRoutes, public testing::WithParamInterface<PagingCase>
{
};

TEST_P(RoutesPaging, PagesOfTwoHundredReachTheEndInOrder)
{
    const PagingCase &row = GetParam();
    signIn(owner);
    // The demo account starts with a seeded chat. Clearing it makes the messages below number from
    // 1, which the seq checks count on.
    chats().clear(owner, mainChat);
    for (int i = 1; i <= row.messages; ++i)
        chats().append(owner, mainChat, {{u"role"_s, u"user"_s}, {u"text"_s, u"m%1"_s.arg(i)}});

    const QList<MessagesFeed> pages = follow();
    // Fatal, because the loop reads row.pageSizes at each page's index.
    ASSERT_EQ(pages.size(), row.pageSizes.size());
    // Runs on across the pages, so a message skipped or repeated at a page boundary shows. With
    // 201 messages it is 201 after the first page, whose cursor must be 200, and 202 after the
    // second, whose cursor must be 201.
    qint64 next = 1;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const MessagesFeed &page = pages[i];
        EXPECT_EQ(page.messages.size(), row.pageSizes[i]) << "page " << i;
        // hasMore is optional, so this also requires the field to be present: a last page that
        // leaves it out fails.
        EXPECT_EQ(page.hasMore, i + 1 < pages.size()) << "page " << i;
        EXPECT_EQ(page.conversationId, mainChat);
        EXPECT_FALSE(page.projectId.has_value());
        for (const ChatMessage &message : page.messages)
            EXPECT_EQ(message.seq, next++);
        EXPECT_EQ(page.cursor, next - 1) << "the cursor is the page's last seq";
    }
    // Asked again from the end: nothing new, and the cursor stays where it was.
    const MessagesFeed after = fetch(pagePath(row.messages));
    EXPECT_TRUE(after.messages.isEmpty());
    EXPECT_EQ(after.cursor, row.messages);
    EXPECT_EQ(after.hasMore, false);
}

INSTANTIATE_TEST_SUITE_P(Rows, RoutesPaging,
    testing::Values(PagingCase {"empty", 0, {0}}, PagingCase {"one", 1, {1}},
        PagingCase {"exactlyAPage", 200, {200}}, PagingCase {"onePastAPage", 201, {200, 1}},
        PagingCase {"twoAndABit", 401, {200, 200, 1}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatRoutes, CursorsNeverGoBelowWhatTheClientHolds)
{
    signIn(owner);
    // A client that holds more than the server has (a chat reset under it) keeps its cursor.
    const MessagesFeed past = fetch(u"webapi/messages?since=5000&tasks=1,2&activity_since=17"_s);
    EXPECT_TRUE(past.messages.isEmpty());
    EXPECT_EQ(past.cursor, 5000);
    EXPECT_EQ(past.hasMore, false);
    // The activity cursor is handed back in the same way as the message cursor.
    EXPECT_EQ(past.activityCursor, 17);
    // A message added after the client's cursor arrives on its next page.
    const qint64 seq = chats().append(owner, mainChat, {{u"role"_s, u"assistant"_s}, {u"text"_s, u"late"_s}});
    // One below the new seq is the cursor of a client that held everything before it.
    const MessagesFeed next = fetch(pagePath(seq - 1));
    ASSERT_EQ(next.messages.size(), 1);
    EXPECT_EQ(next.messages.first().text, u"late"_s);
    // Needs a message before the appended one, which the seeded chat provides.
    EXPECT_GT(next.messages.first().createdAt, messageAt(seq - 1).createdAt) << "a new message sorts last";
}

struct QueryCase
{
    const char *name;
    QString query;
};

class RoutesRefusedQuery : public ChatRoutes, public testing::WithParamInterface<QueryCase>
{
};

TEST_P(RoutesRefusedQuery, AnswersBadRequest)
{
    signIn(owner);
    // The query goes out as written. In sinceBlank, %20 decodes to a space before the 5, which a
    // lenient number parser would skip over.
    EXPECT_EQ(statusOf(u"webapi/messages?"_s + GetParam().query), 400);
}

// sinceHuge does not fit in 64 bits. In idNotANumber the two ids agree with each other, so the
// refusal has to come from the id not being a number; idsDisagree is the reverse, with two good
// numbers that differ.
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
    ASSERT_EQ(roofPages.size(), 1);
    EXPECT_EQ(roofPages.first().conversationId, u"project:12"_s);
    EXPECT_EQ(roofPages.first().projectId, 12);
    const qint64 roofCount = roofPages.first().messages.size();
    // Counted before the append below, so that the garden chat can be shown not to have grown.
    const qint64 gardenCount = messagesOf(follow(garden)).size();
    EXPECT_TRUE(roofCount >= 20 && roofCount <= 40) << roofCount;
    EXPECT_TRUE(gardenCount >= 20 && gardenCount <= 40) << gardenCount;

    // A message of one project's chat shows there only.
    chats().append(owner, ChatState::projectChat(12), {{u"role"_s, u"user"_s}, {u"text"_s, u"only roof"_s}});
    EXPECT_EQ(messagesOf(follow(roof)).last().text, u"only roof"_s);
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
    // A card without a vote is chosen so that the vote read back later can only come from this
    // test.
    const auto card = std::find_if(all.begin(), all.end(),
        [](const ChatMessage &message) { return message.isRouteCard() && !message.routeVote; });
    ASSERT_NE(card, all.end());
    const qint64 seq = card->seq;

    // As the client sends it: the five fields and the rating's entries beside them.
    const QJsonObject body {{u"seq"_s, seq}, {u"vote"_s, u"down"_s}, {u"want"_s, u"fast"_s},
        {u"level"_s, u"low"_s}, {u"note"_s, u"too slow"_s},
        {u"aspects"_s, QJsonObject {{u"lane"_s, u"down"_s}}}};
    const QJsonObject reply = run(API::post(u"webapi/router/feedback"_s, body));
    EXPECT_EQ(reply.value(u"ok"_s), QJsonValue(true));
    EXPECT_EQ(messageAt(seq).routeVote, u"down"_s);
    // messageAt expects a message at this seq in the project's chat too, so the first unvoted card
    // has to lie within that chat's length.
    EXPECT_FALSE(messageAt(seq, ChatScope {12}).routeVote) << "votes are on the main chat";

    // A second vote on the same message replaces the first one.
    EXPECT_EQ(vote(seq, u"up"_s).status, 200);
    EXPECT_EQ(messageAt(seq).routeVote, u"up"_s);
    const Answer cleared = vote(seq, u""_s);
    EXPECT_EQ(cleared.status, 200);
    EXPECT_EQ(cleared.json.value(u"ok"_s), QJsonValue(true));
    EXPECT_FALSE(messageAt(seq).routeVote) << "an empty vote withdraws it";
    // Stored messages are indexed from 0 and seqs start at 1. Withdrawing must remove the key
    // itself, not leave an empty string under it.
    EXPECT_FALSE(chats().messages(owner, mainChat).at(seq - 1).contains(u"route_vote"_s));
}

struct FeedbackCase
{
    const char *name;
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
    // Index 9 is seq 10, the message that the rows vote on. It is copied before the request so
    // that a refusal can be compared field for field.
    const QJsonObject before = chats().messages(owner, mainChat).at(9);
    const Answer answer = send(u"webapi/router/feedback"_s, "application/json", row.body);
    EXPECT_EQ(answer.status, row.status);
    const QJsonObject after = chats().messages(owner, mainChat).at(9);
    if (row.status == 200) {
        // Each row that expects 200 votes "up", so the value can be fixed here.
        EXPECT_EQ(after.value(u"route_vote"_s), QJsonValue(u"up"_s));
    } else {
        EXPECT_EQ(after, before) << "a refused vote changes nothing";
    }
}

// JSON does not tell 10.0 from 10, so both pass, while 10.5 is no seq. 1e300 is a whole number,
// yet far outside 64 bits. A well-formed vote on a message the chat does not hold answers 404
// rather than 400.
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

QByteArray form(const QList<std::pair<QString, QString>> &fields, const QString &part = u"audio"_s)
{
    // The boundary given here must be the one in formType, or the rows meant to pass would be
    // refused. The part name is a parameter so that a row can send the recording under a wrong
    // one.
    return API::multipartBody(u"qvp-B"_s, part, "RIFF----WAVEfmt ", u"note.wav"_s, u"audio/wav"_s, fields);
}

const QByteArray formType = "multipart/form-data; boundary=qvp-B";
// submit=0 is what makes the upload a dictation; the voiceNote row sends 1 and noSubmit leaves it
// out, and both are refused.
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
    // The ok field must agree with the HTTP status in both directions.
    EXPECT_EQ(answer.json.value(u"ok"_s), QJsonValue(row.status == 200));
    if (row.status == 200) {
        // Trimmed first, so a reply of blanks does not count as text.
        EXPECT_FALSE(answer.json.value(u"text"_s).toString().trimmed().isEmpty());
    } else {
        EXPECT_FALSE(answer.json.value(u"error"_s).toString().isEmpty());
        EXPECT_FALSE(answer.json.contains(u"text"_s));
    }
}

// Multipart allows a quoted boundary and text ahead of the first delimiter, so those two rows
// pass. cutShort drops the last 12 bytes, where the closing delimiter stands.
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
    // upload hands its result back with the type erased. The cast is unchecked, so its type must
    // be the one given to Decoder::of.
    const auto heard = std::static_pointer_cast<const QJsonValue>(
        run(API::upload(u"webapi/voice"_s, u"audio"_s, QByteArray(2048, '\x01'), u"note.wav"_s,
            u"audio/wav"_s, dictation, std::nullopt, {}, Decoder::of<QJsonValue>())));
    EXPECT_EQ(heard->toObject().value(u"ok"_s), QJsonValue(true));
    EXPECT_FALSE(heard->toObject().value(u"text"_s).toString().isEmpty());
}

// ---- accounts

TEST_F(ChatRoutes, AnotherUsersChatIsNeverServed)
{
    signIn(owner);
    const QList<ChatMessage> owners = messagesOf(follow());
    ASSERT_GE(owners.size(), 6);

    // Replaces the session, so the fetches and votes below act as the member.
    signIn(u"member"_s);
    const QList<ChatMessage> members = messagesOf(follow());
    ASSERT_GE(members.size(), 3);
    ASSERT_LE(members.size(), 10);
    for (qsizetype i = 0; i < members.size(); ++i)
        EXPECT_NE(members[i].text, owners[i].text) << "seq " << members[i].seq;
    EXPECT_TRUE(messagesOf(follow(ChatScope {12})).isEmpty()) << "the owner's project chat is the owner's";

    // The member's vote lands on the member's own message of that seq.
    EXPECT_EQ(vote(2, u"down"_s).status, 200);
    EXPECT_EQ(messageAt(2).routeVote, u"down"_s);
    // owners[1] is seq 2 as it was read before the member voted. value() gives Undefined for a
    // missing key, so when the owner had no vote, this holds only if none has appeared.
    EXPECT_EQ(chats().messages(owner, mainChat).at(1).value(u"route_vote"_s),
        owners[1].routeVote ? QJsonValue(*owners[1].routeVote) : QJsonValue(QJsonValue::Undefined));
    // Nor does a message new in the owner's chat reach the member.
    chats().append(owner, mainChat, {{u"role"_s, u"user"_s}, {u"text"_s, u"private"_s}});
    // The member's count equals the member's last seq, so this asks for anything newer.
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
                EXPECT_GT(all[i].createdAt, all[i - 1].createdAt) << "seq " << all[i].seq;
            }
            // A reply names an earlier message and quotes it as it is.
            if (all[i].replyToId && all[i].replyToId->startsWith(u"seq:"_s)) {
                // "seq:" is four characters long, so "seq:17" gives 17.
                const qint64 target = all[i].replyToId->mid(4).toLongLong();
                // Fatal, because target is used as an index just below. It also rules out a reply
                // to itself or to a later message.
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
        for (const ChatAttachment &file : message.attachments.value_or(QList<ChatAttachment>()))
            mimes.insert(file.mime.value_or(QString()).section(u'/', 0, 0));
        card |= message.isRouteCard();
        voted |= message.isRouteCard() && message.routeVote.has_value();
        task |= message.taskNumber().has_value() && message.runId.has_value();
        telegram |= message.source == u"telegram"_s && message.tgMessageId.has_value();
        reply |= message.replyToId.has_value() && message.replyToId->startsWith(u"seq:"_s);
        taskReply |= message.replyToRole == u"task"_s;
        // Two common letters serve as a cheap test for Hebrew text.
        const bool hasHebrew = message.text.contains(u'ש') || message.text.contains(u'ה');
        hebrew |= hasHebrew;
        mixed |= hasHebrew && message.text.contains(u"https://"_s);
        // The start of the separator line under a Markdown table's header.
        table |= message.text.contains(u"|---"_s);
    }
    // An exact set: a missing kind fails, and so does a new one or a file without a mime type,
    // which adds an empty string.
    EXPECT_EQ(mimes, QSet<QString>({u"image"_s, u"application"_s, u"audio"_s}));
    EXPECT_TRUE(card && voted && task && telegram && reply && taskReply);
    EXPECT_TRUE(hebrew && mixed && table);
}

TEST_F(ChatRoutes, DemoIsTheSameEveryRunAndTakesABenchmarkLength)
{
    Standin again;
    // Compares whole states, so nothing may be written to this test's own chats before this point.
    EXPECT_EQ(again.state<ChatState>().chats, chats().chats);

    // The 450 sets the length of the owner's main chat. The project chats and the member's chat
    // are compared below to show that they keep their usual size.
    Standin bench(Standin::Demo {owner, u"demo-pass"_s, 450});
    ChatState &benchChats = bench.state<ChatState>();
    const QList<QJsonObject> usual = chats().messages(owner, mainChat);
    const QList<QJsonObject> longer = benchChats.messages(owner, mainChat);
    ASSERT_EQ(longer.size(), 450);
    EXPECT_EQ(longer.mid(0, usual.size()), usual) << "the same mix, only longer";
    EXPECT_EQ(benchChats.messages(owner, ChatState::projectChat(12)),
        chats().messages(owner, ChatState::projectChat(12)));
    EXPECT_EQ(benchChats.messages(u"member"_s, mainChat), chats().messages(u"member"_s, mainChat));
}

} // namespace
