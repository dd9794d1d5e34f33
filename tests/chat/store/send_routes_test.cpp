#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

#include "net/api.h"
#include "standin/chat/chat_live.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "support/json_text.h"
#include "support/standin_test.h"
#include "chat/route_support.h"

using namespace Qt::StringLiterals;

namespace send_routes_test_file {

namespace {

using routes::deadline;
using routes::mainChat;
using routes::member;
using routes::owner;
using routes::roofChat;
using routes::roofQuery;
using Client = routes::SocketClient;
// Shared by formOf(), the multipart headers and the raw socket request. Header and body must name
// the same boundary, or the form cannot be split into its parts.
const QByteArray boundary = "qvp-test";

// A turn as the client posts it; `fields` are added over the usual members.
QByteArray turn(const QString &clientRequestId, const QString &text, const QJsonObject &fields = {})
{
    QJsonObject body {{u"text"_s, text}, {u"client_request_id"_s, clientRequestId}, {u"voice_reply"_s, false},
        {u"from_voice"_s, false}, {u"reply_to_id"_s, u""_s}};
    // insert() replaces a member of the same name, so a reply_to_id passed in `fields` takes the
    // place of the empty one above.
    for (auto field = fields.begin(); field != fields.end(); ++field)
        body.insert(field.key(), field.value());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A multipart form of hand-written parts, for the forms the client's own upload never makes.
struct FormField
{
    QByteArray disposition; // what follows "form-data; "
    QByteArray data;
};

// With `closed` false the final boundary line, the one ending in two dashes, is left off, and the
// form stops after its last part as a body cut off on the way would.
QByteArray formOf(const QList<FormField> &fields, bool closed = true)
{
    QByteArray body;
    for (const FormField &field : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; " + field.disposition + "\r\n\r\n"
            + field.data + "\r\n";
    if (closed)
        body += "--" + boundary + "--\r\n";
    return body;
}

// A chat socket keeping every frame it receives.
struct Answer
{
    // Stays 0 when no status line came, since a missing attribute converts to 0.
    int status = 0;
    // An empty object when the body is not a JSON object; `raw` keeps the bytes for failure
    // messages.
    QJsonObject json;
    QByteArray raw;
    // Can differ from what Qt reported, because send() sets it when the body came short.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// post() and uploadForm() fix the path and content type and call send(), which waits on the reply
// that start() opens. These take the user per call through the session cookie; upload() goes as
// whoever signIn() last signed in.
class SendRoutes : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // Set after the base SetUp(), and before a test can post, so the runs it starts keep this
        // pace.
        sending().runPaceMs = 10;
    }

    ChatSend &sending() { return standin().state<ChatSend>(); }
    ChatState &chats() { return standin().state<ChatState>(); }

    Answer send(const QString &path, const QByteArray &contentType, const QByteArray &body,
        const QString &user = owner)
    {
        // The caller owns a reply returned by QNetworkAccessManager, and the pointer deletes it on
        // leaving, finished or not.
        std::unique_ptr<QNetworkReply> reply(start(path, contentType, body, user));
        const bool finished = waitUntil([&] { return reply->isFinished(); }, deadline);
        // An EXPECT, because ASSERT cannot return from a function that has a result. After a
        // timeout the caller still gets an Answer, filled with whatever had arrived.
        EXPECT_TRUE(finished) << "no reply within the deadline";
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.raw = reply->readAll();
        answer.json = QJsonDocument::fromJson(answer.raw).object();
        answer.error = reply->error();
        // Qt now and then ends a reply whose connection closed before the announced body came as
        // if it were whole; the app's client takes it as the lost connection it was, and so do
        // these checks.
        if (answer.error == QNetworkReply::NoError
            && API::bodyCutShort(reply->rawHeaderPairs(), "POST", answer.status, answer.raw.size()))
            answer.error = QNetworkReply::RemoteHostClosedError;
        return answer;
    }

    QNetworkReply *start(const QString &path, const QByteArray &contentType, const QByteArray &body,
        const QString &user = owner)
    {
        // Returns without waiting, which is what the test that aborts a post under way needs. The
        // caller takes over the reply.
        QNetworkRequest request(QUrl(standin().base().toString() + u'/' + path));
        request.setRawHeader("Cookie", "qv_web_session=" + standin().sessionFor(user).toLatin1());
        request.setRawHeader("Content-Type", contentType);
        return m_network.post(request, body);
    }

    Answer post(const QByteArray &body, const QString &user = owner)
    {
        return send(u"webapi/chat"_s, "application/json", body, user);
    }

    Answer uploadForm(const QByteArray &body, const QString &user = owner)
    {
        return send(u"webapi/upload"_s, "multipart/form-data; boundary=" + boundary, body, user);
    }

    // Uploads through the client's own multipart call.
    QJsonObject upload(
        const QByteArray &bytes, const QString &name, const QString &mime, const QString &localId)
    {
        // Call signIn() first, as no user is named here. The result comes back with its type
        // erased, and the cast below is valid because the decoder passed in is the one for
        // QJsonValue.
        const Erased value = run(API::upload(u"webapi/upload"_s, u"file"_s, bytes, name, mime,
            {{u"client_request_id"_s, localId}}, std::nullopt, {}, Decoder::of<QJsonValue>()));
        return std::static_pointer_cast<const QJsonValue>(value)->toObject();
    }

    std::unique_ptr<Client> connectAs(const QString &user, const QString &query = {})
    {
        return routes::openChatSocket(standin(), user, query);
    }

    // The messages of the conversation that carry that client request id.
    QList<QJsonObject> messagesOf(
        const QString &clientRequestId, const QString &user = owner, const QString &conversation = mainChat)
    {
        return routes::messagesWith(chats(), clientRequestId, user, conversation);
    }

    // The messages page from `since` on, as the client reads it.
    QJsonObject pageOf(qint64 since, const QString &query = {})
    {
        // The query is put together as text, so `query` must already be in the form of name=value
        // pairs.
        QString path = u"webapi/messages?since=%1&activity_since=0"_s.arg(since);
        if (!query.isEmpty())
            path += u'&' + query;
        QNetworkRequest request(QUrl(standin().base().toString() + u'/' + path));
        request.setRawHeader("Cookie", "qv_web_session=" + standin().sessionFor(owner).toLatin1());
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        const bool finished = waitUntil([&] { return reply->isFinished(); }, deadline);
        EXPECT_TRUE(finished) << "no page within the deadline";
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

private:
    QNetworkAccessManager m_network;
};

// ---- uploads

TEST_F(SendRoutes, UploadIsStoredOncePerUserAndClientRequestId)
{
    signIn(owner);
    const QByteArray quotes = "%PDF-1.4 three roof quotes";
    const QJsonObject first = upload(quotes, u"roof quotes.pdf"_s, u"application/pdf"_s, u"local-1"_s);
    EXPECT_EQ(first.value(u"ok"_s), QJsonValue(true));
    const QString fileId = first.value(u"file_id"_s).toString();
    EXPECT_FALSE(fileId.isEmpty());
    EXPECT_EQ(first.value(u"name"_s), QJsonValue(u"roof quotes.pdf"_s));

    // The client sends the same file again after a lost answer: the same id, nothing stored twice.
    const QJsonObject again = upload(quotes, u"roof quotes.pdf"_s, u"application/pdf"_s, u"local-1"_s);
    // Comparing the whole answer as text covers the file id as well as the name.
    EXPECT_EQ(jsonString(again), jsonString(first));
    // requests() counts arrivals and not stored files: two here for local-1, with one upload kept.
    EXPECT_EQ(sending().requests(owner, u"local-1"_s), 2);

    // A name outside ASCII has to survive the part header of the multipart form.
    const QJsonObject other = upload("PNG", u"גג.png"_s, u"image/png"_s, u"local-2"_s);
    EXPECT_EQ(other.value(u"name"_s), QJsonValue(u"גג.png"_s));
    EXPECT_NE(other.value(u"file_id"_s).toString(), fileId);

    const QList<ChatSend::Upload> taken = sending().uploads(owner);
    // Three uploads were sent and two are held, in the order they arrived. The ASSERT guards the
    // indexing below.
    ASSERT_EQ(taken.size(), 2);
    // The size and the SHA-256 digest show that the bytes arrived whole, where a matching name
    // alone would not.
    EXPECT_EQ(taken[0],
        (ChatSend::Upload {fileId, u"local-1"_s, u"roof quotes.pdf"_s, u"application/pdf"_s, quotes.size(),
            QCryptographicHash::hash(quotes, QCryptographicHash::Sha256).toHex()}));
    EXPECT_EQ(taken[1].clientRequestId, u"local-2"_s);

    // Another user's file under the same local id is a file of its own.
    signIn(member);
    // The id local-1 is reused on purpose: if uploads were looked up by id without the user, this
    // would get the owner's file id back.
    const QJsonObject members = upload("other", u"a.txt"_s, u"text/plain"_s, u"local-1"_s);
    EXPECT_NE(members.value(u"file_id"_s).toString(), fileId);
    EXPECT_EQ(sending().uploads(member).size(), 1);
    EXPECT_EQ(sending().uploads(owner).size(), 2);
}

struct RefusedUploadCase
{
    const char *name;
    QByteArray contentType; // empty: a form of `boundary`
    QByteArray body;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failure would print the struct as raw bytes.
void PrintTo(const RefusedUploadCase &row, std::ostream *out)
{
    *out << row.name;
}

class SendRoutesRefusedUpload : public SendRoutes, public testing::WithParamInterface<RefusedUploadCase>
{
};

TEST_P(SendRoutesRefusedUpload, AnswersWhyAndStoresNothing)
{
    const RefusedUploadCase &row = GetParam();
    const QByteArray type
        = row.contentType.isEmpty() ? "multipart/form-data; boundary=" + boundary : row.contentType;
    // Uses send() and not uploadForm(), which would replace the row's own content type.
    const Answer answer = send(u"webapi/upload"_s, type, row.body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.json.value(u"ok"_s), QJsonValue(false));
    EXPECT_FALSE(answer.json.value(u"error"_s).toString().isEmpty()) << answer.raw.toStdString();
    EXPECT_TRUE(sending().uploads(owner).isEmpty());
}

// cutShort carries a good id and a good file, so the lack of the closing line is what earns its
// 400. fileWithoutFilename shows in the same way that a part called file is not enough without a
// filename.
INSTANTIATE_TEST_SUITE_P(SendRoutes, SendRoutesRefusedUpload,
    testing::Values(
        RefusedUploadCase {"noFilePart", {}, formOf({{R"(name="client_request_id")", "local-1"}})},
        RefusedUploadCase {"fileWithoutFilename", {},
            formOf({{R"(name="client_request_id")", "local-1"}, {R"(name="file")", "bytes"}})},
        RefusedUploadCase {"noClientRequestId", {}, formOf({{R"(name="file"; filename="a.txt")", "bytes"}})},
        RefusedUploadCase {"emptyClientRequestId", {},
            formOf({{R"(name="client_request_id")", ""}, {R"(name="file"; filename="a.txt")", "bytes"}})},
        RefusedUploadCase {"cutShort", {},
            formOf(
                {{R"(name="client_request_id")", "local-1"}, {R"(name="file"; filename="a.txt")", "bytes"}},
                false)},
        RefusedUploadCase {"notAForm", "application/json", R"({"client_request_id":"local-1"})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SendRoutes, UploadOverTheBodyLimitIsRefusedWithoutBeingTaken)
{
    // 65,536 bytes, against a file of 2,097,152.
    standin().setBodyLimit(64 * 1024);
    // Past the limit by more than the room the stand-in leaves for the request's head.
    const QByteArray body
        = API::multipartBody(QString::fromLatin1(boundary), u"file"_s, QByteArray(2 * 1024 * 1024, 'x'),
            u"big.bin"_s, u"application/octet-stream"_s, {{u"client_request_id"_s, u"local-big"_s}});
    // Written by hand and read while it is still being sent: an HTTP client that finishes sending
    // first never reads the refusal of a connection closed under it.
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, standin().port());
    ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, deadline));
    // write() queues the bytes and they leave while waitUntil() runs events, so the slot above can
    // collect the refusal before the whole body has gone. Content-Length gives the full size, form
    // overhead included.
    socket.write("POST /webapi/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: qv_web_session="
        + standin().sessionFor(owner).toLatin1() + "\r\nContent-Type: multipart/form-data; boundary="
        + boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // A blank line ends the HTTP head, so the status line is complete by then.
    ASSERT_TRUE(waitUntil([&] { return received.contains("\r\n\r\n"); }, deadline));
    EXPECT_TRUE(received.startsWith("HTTP/1.1 413 ")) << received.left(40).toStdString();
    EXPECT_EQ(sending().requests(owner, u"local-big"_s), 0);
    EXPECT_TRUE(sending().uploads(owner).isEmpty());
}

// ---- chat posts

TEST_F(SendRoutes, PostIsTakenOnceAndPlaysOneRun)
{
    // Connected before the first post, so that the frames of its run reach this socket.
    const auto client = connectAs(owner);
    const QJsonObject before = pageOf(0);
    const qint64 lastSeq = chats().lastSeq(owner, mainChat);
    const double lastCreated = chats().messages(owner, mainChat).last().value(u"created_at"_s).toDouble();
    qint64 highestTask = 0;
    const QJsonObject states = before.value(u"task_states"_s).toObject();
    // The keys are task numbers written as text and sort as text, with "10" before "9", so the
    // highest has to be found by comparing them as numbers.
    for (auto task = states.begin(); task != states.end(); ++task)
        highestTask = std::max(highestTask, task.key().toLongLong());
    ASSERT_GT(highestTask, 0) << "the demo chat has tasks";

    const QString question = u"Please compare the three roof quotes before Friday"_s;
    const Answer first = post(turn(u"turn-1"_s, question));
    // An ASSERT, since the numbers read from a failed answer would make the checks below
    // misleading.
    ASSERT_EQ(first.status, 200) << first.raw.toStdString();
    const qint64 userSeq = first.json.value(u"user_seq"_s).toInteger();
    const QString runId = first.json.value(u"run_id"_s).toString();
    EXPECT_EQ(first.json.value(u"ok"_s), QJsonValue(true));
    EXPECT_EQ(userSeq, lastSeq + 1);
    EXPECT_FALSE(runId.isEmpty());

    // The client lost the answer and posts the turn again: the same answer, nothing new.
    const Answer repeat = post(turn(u"turn-1"_s, question));
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(jsonString(repeat.json), jsonString(first.json));
    // Both posts were counted, so the equal answers are not due to the second one never arriving.
    EXPECT_EQ(sending().posts(owner, u"turn-1"_s), 2);
    // A later turn's run starts after any run the repeat had wrongly started.
    const Answer second = post(turn(u"turn-2"_s, u"And the warranties?"_s));
    ASSERT_EQ(second.status, 200);
    const qint64 secondSeq = second.json.value(u"user_seq"_s).toInteger();
    EXPECT_GT(secondSeq, userSeq);
    ASSERT_TRUE(waitUntil([&] { return client->framesOf(u"final"_s).size() >= 2; }, deadline));

    const QList<QJsonObject> started = client->framesOf(u"run_started"_s);
    ASSERT_EQ(started.size(), 2) << "one run per turn";
    // The lane number cannot be known beforehand, so the expected frame borrows it from the
    // received one, and the checks that follow judge it separately.
    EXPECT_EQ(jsonString(started[0]),
        jsonString({{u"type"_s, u"run_started"_s}, {u"conversation_id"_s, mainChat}, {u"run_id"_s, runId},
            {u"user_seq"_s, userSeq}, {u"client_request_id"_s, u"turn-1"_s},
            {u"lane_no"_s, started[0].value(u"lane_no"_s)}}));
    const qint64 lane = started[0].value(u"lane_no"_s).toInteger();
    EXPECT_GT(lane, highestTask) << "a new task, not one the chat already shows";
    EXPECT_GT(started[1].value(u"lane_no"_s).toInteger(), lane) << "the next turn does not join it";

    // The page holds the turn once, stamped, and the run's answer after it.
    const QJsonObject page = pageOf(lastSeq);
    QList<QJsonObject> turns, answers;
    for (const QJsonValue &value : page.value(u"messages"_s).toArray()) {
        const QJsonObject message = value.toObject();
        if (message.value(u"client_request_id"_s) == u"turn-1"_s)
            turns.append(message);
        if (message.value(u"role"_s) == u"assistant"_s && message.value(u"run_id"_s) == runId)
            answers.append(message);
    }
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns[0].value(u"seq"_s).toInteger(), userSeq);
    EXPECT_EQ(turns[0].value(u"role"_s), QJsonValue(u"user"_s));
    EXPECT_EQ(turns[0].value(u"text"_s), QJsonValue(question));
    EXPECT_EQ(turns[0].value(u"run_id"_s), QJsonValue(runId));
    // turn() sends an empty reply_to_id, and the stored message must lack the member, not hold it
    // empty.
    EXPECT_FALSE(turns[0].contains(u"reply_to_id"_s)) << "it answers nothing";
    EXPECT_GT(turns[0].value(u"created_at"_s).toDouble(), lastCreated) << "it sorts last by time too";
    ASSERT_EQ(answers.size(), 1);
    // The repeat took no number: the next turn came right after the first, or after the first's
    // answer when the run was quicker than the post.
    const qint64 answerSeq = answers[0].value(u"seq"_s).toInteger();
    if (answerSeq < secondSeq) {
        EXPECT_EQ(answerSeq, userSeq + 1);
    }
    // With 40 as the last number before the test, the first turn is 41. If its answer was quicker
    // than the second post, the answer is 42 and the second turn 43; otherwise the second turn is
    // 42 and the answer comes later. A number used up by the repeat would shift both.
    EXPECT_EQ(secondSeq, answerSeq < secondSeq ? userSeq + 2 : userSeq + 1);
    const QJsonObject finished = client->framesOf(u"final"_s).first();
    EXPECT_EQ(finished.value(u"run_id"_s), QJsonValue(runId));
    EXPECT_EQ(finished.value(u"seq"_s), answers[0].value(u"seq"_s));
    EXPECT_TRUE(finished.value(u"text"_s).toString().contains(u"compare the three roof quotes"_s));

    // Another user's turn of the same id is a turn of its own.
    const Answer members = post(turn(u"turn-1"_s, u"Mine"_s), member);
    ASSERT_EQ(members.status, 200);
    EXPECT_EQ(messagesOf(u"turn-1"_s, member).size(), 1);
    EXPECT_EQ(messagesOf(u"turn-1"_s).size(), 1);
}

TEST_F(SendRoutes, ProjectPostLandsInItsConversationOnly)
{
    const auto main = connectAs(owner);
    const auto roof = connectAs(owner, roofQuery);
    // Read before the post, so that a copy landing in the main chat would show as a higher number.
    const qint64 mainBefore = chats().lastSeq(owner, mainChat);
    const Answer answer = post(turn(u"turn-roof"_s, u"Which tiles did Top Tile quote?"_s,
        {{u"conversation_id"_s, roofChat}, {u"project_id"_s, 12}}));
    ASSERT_EQ(answer.status, 200) << answer.raw.toStdString();
    // An ASSERT, because first() below needs a list that is not empty.
    ASSERT_EQ(messagesOf(u"turn-roof"_s, owner, roofChat).size(), 1);
    EXPECT_EQ(messagesOf(u"turn-roof"_s, owner, roofChat).first().value(u"seq"_s),
        answer.json.value(u"user_seq"_s));
    EXPECT_EQ(chats().lastSeq(owner, mainChat), mainBefore);

    // An empty main socket means something only once the run has ended, so the project's final
    // frame is awaited first.
    ASSERT_TRUE(waitUntil([&] { return !roof->framesOf(u"final"_s).isEmpty(); }, deadline));
    EXPECT_EQ(roof->frames.first().value(u"conversation_id"_s), QJsonValue(roofChat));
    EXPECT_EQ(roof->frames.first().value(u"client_request_id"_s), QJsonValue(u"turn-roof"_s));
    EXPECT_TRUE(main->frames.isEmpty()) << "the main chat's socket hears nothing of it";
}

struct ReplyCase
{
    const char *name;
    // The reply id, made from the chat as the test finds it.
    std::function<QString(ChatState &chats)> replyTo;
    int status;
    bool kept; // the accepted turn carries the reply id as sent
    bool quoted; // and the text of the message it answers
    bool inProject = false; // the turn is posted in project 12 rather than the main chat
};

void PrintTo(const ReplyCase &row, std::ostream *out)
{
    *out << row.name;
}

class SendRoutesReply : public SendRoutes, public testing::WithParamInterface<ReplyCase>
{
};

TEST_P(SendRoutesReply, ReplyToAMessageGoneIsRefusedAndOthersTaken)
{
    const ReplyCase &row = GetParam();
    // Some rows change the chat while making their id, by clearing it or adding messages, so this
    // has to come before the last number is read.
    const QString replyTo = row.replyTo(chats());
    const QString chat = row.inProject ? roofChat : mainChat;
    QJsonObject fields {{u"reply_to_id"_s, replyTo}};
    if (row.inProject) {
        fields.insert(u"conversation_id"_s, roofChat);
        fields.insert(u"project_id"_s, 12);
    }
    const qint64 before = chats().lastSeq(owner, chat);
    const Answer answer = post(turn(u"turn-r"_s, u"Yes, that one"_s, fields));
    ASSERT_EQ(answer.status, row.status) << answer.raw.toStdString();
    if (row.status == 409) {
        // The refusal is compared as a whole, so an extra member in it would fail as well.
        EXPECT_EQ(jsonString(answer.json),
            jsonString({{u"detail"_s, u"The message you answered is no longer there."_s},
                {u"error"_s, u"reply_target_not_found"_s}}));
        EXPECT_EQ(chats().lastSeq(owner, chat), before);
        // Refused is not remembered: the client's resend without the reply is a turn.
        fields.remove(u"reply_to_id"_s);
        // With the member taken out of `fields`, turn() falls back to its own empty reply_to_id.
        // The client request id stays the same.
        EXPECT_EQ(post(turn(u"turn-r"_s, u"Yes, that one"_s, fields)).status, 200);
        EXPECT_EQ(messagesOf(u"turn-r"_s, owner, chat).size(), 1);
        return;
    }
    const QList<QJsonObject> taken = messagesOf(u"turn-r"_s, owner, chat);
    ASSERT_EQ(taken.size(), 1);
    // value() gives Undefined for a missing member, so a row with `kept` false demands that the
    // member be absent; null would not pass.
    EXPECT_EQ(
        taken[0].value(u"reply_to_id"_s), row.kept ? QJsonValue(replyTo) : QJsonValue(QJsonValue::Undefined));
    // Rows marked `quoted` answer the message that was last before the post. after() starts past
    // the number it is given, so with 40 as the last, asking for one message after 39 returns
    // number 40.
    if (row.quoted) {
        EXPECT_EQ(taken[0].value(u"reply_to_text"_s),
            chats().after(owner, chat, before - 1, 1).first().value(u"text"_s));
    }
}

// An id that is not seq: followed by a number is taken and kept as sent, with no quoted text:
// tg:5521 and seq:latest both get 200. A numbered one must name a message in the conversation
// posted to.
INSTANTIATE_TEST_SUITE_P(SendRoutes, SendRoutesReply,
    testing::Values(ReplyCase {"messageGone", [](ChatState &) { return u"seq:99999"_s; }, 409, false, false},
        ReplyCase {"messageRemovedSinceShown",
            [](ChatState &chats) {
                // The number has to be read before clear(), while the message still exists;
                // afterwards it names one that is gone.
                const qint64 last = chats.lastSeq(owner, mainChat);
                chats.clear(owner, mainChat);
                return u"seq:"_s + QString::number(last);
            },
            409, false, false},
        ReplyCase {"messageOfAnotherConversation",
            [](ChatState &chats) {
                // Picks a number one past the project's last and fills the main chat up to it.
                // With 8 as the project's last the id is seq:9, which exists in the main chat and
                // not in the project. If the main chat already reaches that far, nothing is added.
                const qint64 past = chats.lastSeq(owner, roofChat) + 1;
                while (chats.lastSeq(owner, mainChat) < past)
                    chats.append(
                        owner, mainChat, {{u"role"_s, u"user"_s}, {u"text"_s, u"In the main chat"_s}});
                return u"seq:"_s + QString::number(past);
            },
            409, false, false, true},
        ReplyCase {"messageThere",
            [](ChatState &chats) { return u"seq:"_s + QString::number(chats.lastSeq(owner, mainChat)); }, 200,
            true, true},
        ReplyCase {"messageThereInProject",
            [](ChatState &chats) { return u"seq:"_s + QString::number(chats.lastSeq(owner, roofChat)); }, 200,
            true, true, true},
        ReplyCase {"anotherKindOfId", [](ChatState &) { return u"tg:5521"_s; }, 200, true, false},
        ReplyCase {"seqThatIsNoNumber", [](ChatState &) { return u"seq:latest"_s; }, 200, true, false},
        ReplyCase {"none", [](ChatState &) { return QString(); }, 200, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct BadPostCase
{
    const char *name;
    QByteArray body;
};

void PrintTo(const BadPostCase &row, std::ostream *out)
{
    *out << row.name;
}

class SendRoutesBadPost : public SendRoutes, public testing::WithParamInterface<BadPostCase>
{
};

TEST_P(SendRoutesBadPost, IsRefusedAndForgotten)
{
    // Both conversations are watched, since some rows name project 12 and a turn wrongly taken
    // could land in either.
    const qint64 mainBefore = chats().lastSeq(owner, mainChat);
    const qint64 roofBefore = chats().lastSeq(owner, roofChat);
    const Answer answer = post(GetParam().body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.json.value(u"error"_s), QJsonValue(u"bad_request"_s));
    EXPECT_FALSE(answer.json.value(u"detail"_s).toString().isEmpty());
    EXPECT_EQ(chats().lastSeq(owner, mainChat), mainBefore);
    EXPECT_EQ(chats().lastSeq(owner, roofChat), roofBefore);
    // A refused request is not remembered as the answer to its id.
    const Answer good = post(turn(u"turn-bad"_s, u"Hello"_s));
    EXPECT_EQ(good.status, 200);
    // The next number in line shows that the refused post used none up.
    EXPECT_EQ(good.json.value(u"user_seq"_s).toInteger(), mainBefore + 1);
}

// For a project, conversation_id and project_id must both be there and agree, with the id a number
// above zero: project:12 fails with 9, with "12" as text and with no project_id. Except where the
// request id itself is at fault or the body is no JSON object, the rows use turn-bad, the id the
// good post then sends again.
INSTANTIATE_TEST_SUITE_P(SendRoutes, SendRoutesBadPost,
    testing::Values(BadPostCase {"notJson", R"({"text": "Hello", )"}, BadPostCase {"array", R"(["Hello"])"},
        BadPostCase {"noRequestId", R"({"text":"Hello"})"},
        BadPostCase {"requestIdNumber", R"({"text":"Hello","client_request_id":7})"},
        BadPostCase {"requestIdEmpty", R"({"text":"Hello","client_request_id":""})"},
        BadPostCase {"noText", R"({"client_request_id":"turn-bad"})"},
        BadPostCase {"textNull", R"({"text":null,"client_request_id":"turn-bad"})"},
        BadPostCase {"textNumber", R"({"text":12,"client_request_id":"turn-bad"})"},
        BadPostCase {"replyToNumber", R"({"text":"Hello","client_request_id":"turn-bad","reply_to_id":4})"},
        BadPostCase {"idsDisagree",
            R"({"text":"Hello","client_request_id":"turn-bad","conversation_id":"project:12","project_id":9})"},
        BadPostCase {"projectWithoutId",
            R"({"text":"Hello","client_request_id":"turn-bad","conversation_id":"project:12"})"},
        BadPostCase {
            "idWithoutProject", R"({"text":"Hello","client_request_id":"turn-bad","project_id":12})"},
        BadPostCase {"projectIdAsText",
            R"({"text":"Hello","client_request_id":"turn-bad","conversation_id":"project:12","project_id":"12"})"},
        BadPostCase {"projectZero",
            R"({"text":"Hello","client_request_id":"turn-bad","conversation_id":"project:0","project_id":0})"},
        BadPostCase {"otherConversation",
            R"({"text":"Hello","client_request_id":"turn-bad","conversation_id":"side"})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SendRoutes, PostWithoutRunsAnswersNoRunId)
{
    // Has to be off before the post, as the run would start with it.
    sending().startRuns = false;
    const auto client = connectAs(owner);
    const Answer answer = post(turn(u"turn-quiet"_s, u"Note this down"_s));
    ASSERT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.json.value(u"user_seq"_s).toInteger() > 0);
    EXPECT_FALSE(answer.json.contains(u"run_id"_s));
    ASSERT_EQ(messagesOf(u"turn-quiet"_s).size(), 1);
    EXPECT_FALSE(messagesOf(u"turn-quiet"_s).first().contains(u"run_id"_s));
    // A frame sent now arrives after anything a run would have sent first.
    standin().state<ChatLive>().sendText(owner, mainChat, u"{}"_s);
    ASSERT_TRUE(waitUntil([&] { return !client->frames.isEmpty(); }, deadline));
    // The one frame is the {} sent above, so the post on its own gave the socket nothing either.
    EXPECT_EQ(client->frames.size(), 1);
    EXPECT_FALSE(standin().state<ChatLive>().playing());
}

// ---- scripted failures

struct ScriptCase
{
    const char *name;
    QString path;
    std::function<void(Standin &)> script;
    int status; // what the client sees first; 0: the connection is lost before the body
};

void PrintTo(const ScriptCase &row, std::ostream *out)
{
    *out << row.name;
}

class SendRoutesScripted : public SendRoutes, public testing::WithParamInterface<ScriptCase>
{
};

// The same request is made twice, first under the script and then without it. The second must be
// treated as the first of its id.
TEST_P(SendRoutesScripted, FailureTakesNothingAndTheRetryIsTheFirst)
{
    const ScriptCase &row = GetParam();
    row.script(standin());
    const bool chat = row.path == u"webapi/chat"_s;
    const QString id = chat ? u"turn-s"_s : u"local-s"_s;
    // Builds the same request with the same id at each call, so the retry is a true resend and not
    // a new turn or file.
    const auto attempt = [&] {
        return chat ? post(turn(id, u"Hello"_s))
                    : uploadForm(API::multipartBody(QString::fromLatin1(boundary), u"file"_s, "bytes",
                        u"a.txt"_s, u"text/plain"_s, {{u"client_request_id"_s, id}}));
    };
    const qint64 before = chats().lastSeq(owner, mainChat);

    const Answer failed = attempt();
    // Here 0 marks a lost connection and is not a status to compare. The error may come from Qt or
    // from the check for a short body in send().
    if (row.status == 0) {
        EXPECT_EQ(failed.error, QNetworkReply::RemoteHostClosedError);
    } else {
        EXPECT_EQ(failed.status, row.status) << failed.raw.toStdString();
    }
    // The scripted answer is given in place of the route's own, so the id is not counted. This
    // includes chatNotJson, where the client sees a 200 although no turn was stored.
    EXPECT_EQ(sending().requests(owner, id), 0);
    EXPECT_EQ(chats().lastSeq(owner, mainChat), before);
    EXPECT_TRUE(sending().uploads(owner).isEmpty());

    // Needed most by chatDropped, whose script has no limit of one request and would drop the
    // retry too.
    standin().clearScripts();
    const Answer retried = attempt();
    EXPECT_EQ(retried.status, 200) << retried.raw.toStdString();
    // One request in all: the retry, with nothing left over from the failed attempt.
    EXPECT_EQ(sending().requests(owner, id), 1);
    if (chat) {
        EXPECT_EQ(retried.json.value(u"user_seq"_s).toInteger(), before + 1);
    } else {
        EXPECT_EQ(sending().uploads(owner).size(), 1);
    }
}

// chatNotJson belongs among the failures despite its 200, because the body is not the answer the
// route would have given.
INSTANTIATE_TEST_SUITE_P(SendRoutes, SendRoutesScripted,
    testing::Values(
        ScriptCase {"uploadEdgeHtml", u"webapi/upload"_s,
            [](Standin &s) { s.answer(u"webapi/upload"_s, 502, "<html>Bad gateway</html>", "text/html", 1); },
            502},
        ScriptCase {"uploadSignedOut", u"webapi/upload"_s,
            [](Standin &s) {
                s.answer(u"webapi/upload"_s, 401, R"({"detail":"Sign in again"})", "application/json", 1);
            },
            401},
        ScriptCase {"chatEdgeJson", u"webapi/chat"_s,
            [](Standin &s) {
                s.answer(u"webapi/chat"_s, 520, R"({"error":"origin_down","detail":"Try later"})",
                    "application/json", 1);
            },
            520},
        ScriptCase {"chatNotJson", u"webapi/chat"_s,
            [](Standin &s) { s.answer(u"webapi/chat"_s, 200, "accepted", "text/plain", 1); }, 200},
        // Every attempt of the first call: Qt's network sends a request again by itself when the
        // connection closes before any of the answer came, and whether it does depends on how far
        // the request had got.
        ScriptCase {"chatDropped", u"webapi/chat"_s, [](Standin &s) { s.drop(u"webapi/chat"_s); }, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SendRoutes, PostWhoseAnswerWasLostIsAnsweredAgainWithoutASecondTurn)
{
    const auto client = connectAs(owner);
    // Holds back the answer to the first post for 1.5 seconds but not the taking of the turn,
    // whose run_started frame arrives in the meantime.
    standin().delay(u"webapi/chat"_s, 1500, 1);
    // start() and not send(), which would sit waiting for the very answer this test has to lose.
    std::unique_ptr<QNetworkReply> lost(
        start(u"webapi/chat"_s, "application/json", turn(u"turn-l"_s, u"Hello"_s)));
    // Taken and already running while its answer is held.
    ASSERT_TRUE(waitUntil([&] { return !client->framesOf(u"run_started"_s).isEmpty(); }, deadline));
    // The client drops the connection without having read an answer, while the turn stays stored.
    // Aborting before run_started could stop the post before it was taken, and the repeat would
    // then be the first.
    lost->abort();
    ASSERT_EQ(messagesOf(u"turn-l"_s).size(), 1);

    const Answer again = post(turn(u"turn-l"_s, u"Hello"_s));
    ASSERT_EQ(again.status, 200);
    const QJsonObject message = messagesOf(u"turn-l"_s).first();
    EXPECT_EQ(again.json.value(u"user_seq"_s), message.value(u"seq"_s));
    EXPECT_EQ(again.json.value(u"run_id"_s), message.value(u"run_id"_s));
    // The run id must agree in three places: the repeated answer, the stored message and the frame
    // sent when the run began. A second run for the repeat would bring in a different one.
    EXPECT_EQ(again.json.value(u"run_id"_s), client->framesOf(u"run_started"_s).first().value(u"run_id"_s));
    EXPECT_EQ(messagesOf(u"turn-l"_s).size(), 1);
    // Both posts reached the route, so the single message is due to the repeat being recognised
    // and not to a request that never came.
    EXPECT_EQ(sending().posts(owner, u"turn-l"_s), 2);
}

} // namespace

} // namespace send_routes_test_file
