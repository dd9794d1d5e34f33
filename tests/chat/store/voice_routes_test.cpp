/*
 * Sends voice recordings over HTTP to a running chat service and checks each outcome from several
 * sides: the answer, the chat's messages, the frames on a chat socket and the notes the voice
 * state recorded. A recording with submit 1 becomes a user message and, unless runs are off,
 * starts a run; with submit 0 it yields just its text. The client request id ties these together,
 * so a repeated post counts as the same note. Tests set knobs such as processingPolls before they
 * post, because those decide whether the answer comes at once or through status polls.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#include "net/api.h"
#include "standin/chat/chat_live.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "standin/chat/chat_voice.h"
#include "support/json_text.h"
#include "support/standin_test.h"
#include "chat/route_support.h"

using namespace Qt::StringLiterals;

// A failing comparison of notes shows their fields, not bytes.
static void PrintTo(const ChatVoice::Note &note, std::ostream *out)
{
    // An absent field prints as none and an empty one as "", so a mismatch between the two stays
    // visible in the failure text.
    const auto text = [](const std::optional<QString> &value) {
        return value ? '"' + value->toStdString() + '"' : std::string("none");
    };
    *out << "{conversation " << note.conversation.toStdString() << ", id " << text(note.clientRequestId)
         << ", submit " << text(note.submit) << ", reprocess " << text(note.reprocess) << ", peak "
         << text(note.peak) << ", queued_at " << text(note.queuedAt) << ", voice_reply "
         << text(note.voiceReply) << ", reply_to_id " << text(note.replyToId) << ", device "
         << text(note.device) << ", early_ack " << text(note.earlyAck) << ", " << note.name.toStdString()
         << ' ' << note.mime.toStdString() << ' ' << note.size << " bytes}";
}

namespace voice_routes_test_file {

namespace {

using routes::deadline;
using routes::mainChat;
using routes::member;
using routes::owner;
using routes::roofChat;
using routes::roofQuery;
using Client = routes::SocketClient;
// Used both in the Content-Type header and in the body; the two must match or the form cannot be
// split into its parts.
const QString boundary = u"qvp-voice"_s;
const QByteArray recording = "RIFF\x24\0\0\0WAVEfmt ";
using Fields = QList<std::pair<QString, QString>>;

// The fields of a recording sent as a turn of its own, as the client sends them.
Fields pureNote(const QString &clientRequestId, bool reprocess = false, const QString &replyTo = {})
{
    // Fields without a value for this note are still sent: reply_to_id goes out empty when nothing
    // is answered, and reprocess goes out as 0 rather than being left out.
    return {{u"peak"_s, u"0.42"_s}, {u"submit"_s, u"1"_s}, {u"client_request_id"_s, clientRequestId},
        {u"voice_reply"_s, u"1"_s}, {u"reply_to_id"_s, replyTo}, {u"device"_s, u"iphone-native"_s},
        {u"early_ack"_s, u"1"_s}, {u"reprocess"_s, reprocess ? u"1"_s : u"0"_s},
        {u"queued_at"_s, u"1767225600"_s}};
}

// The fields of a recording that only supplies the words of a turn.
Fields transcribeOnly(const QString &clientRequestId)
{
    // Differs from a pure note in submit 0 and in having no voice_reply or reply_to_id, since no
    // message comes of it.
    return {{u"peak"_s, u"0.0"_s}, {u"submit"_s, u"0"_s}, {u"client_request_id"_s, clientRequestId},
        {u"device"_s, u"iphone-native"_s}, {u"early_ack"_s, u"1"_s}, {u"reprocess"_s, u"0"_s},
        {u"queued_at"_s, u"1767225600"_s}};
}

// Compared as a whole object, so a processing answer that already carried a text, a user_seq or a
// run_id would fail.
QJsonObject processing()
{
    return {{u"ok"_s, true}, {u"processing"_s, true}};
}

// This comes with HTTP status 200, so a client has to read ok and error to learn that the note is
// unknown.
QJsonObject unknownRequest()
{
    return {{u"ok"_s, false}, {u"error"_s, u"unknown_request"_s}};
}

// A chat socket keeping every frame it receives.
struct Answer
{
    // Stays 0 when no HTTP status arrived, which no expected status equals.
    int status = 0;
    // Empty when the body is not a JSON object; lookups in it then give undefined values instead
    // of failing.
    QJsonObject json;
    // The body as received, kept for failure messages, where it still shows text that did not
    // parse as JSON.
    QByteArray raw;
};

// Fixture shared by the tests here. Its request helpers are public because the lambdas in the case
// tables call them from outside the class. Each helper blocks until the reply is finished or the
// deadline passes, so consecutive calls in a test reach the service in the order written.
class VoiceRoutes : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // Sets the pace of runs for each test; the tests that wait for a final frame have to see
        // it within the deadline.
        standin().state<ChatSend>().runPaceMs = 10;
    }

public:
    ChatVoice &voice() { return standin().state<ChatVoice>(); }
    ChatState &chats() { return standin().state<ChatState>(); }

    // Posts a recording with these fields, as the client's multipart upload does.
    Answer post(const Fields &fields, const QString &query = {}, const QString &user = owner,
        const QByteArray &bytes = recording)
    {
        // The part name audio is what marks the recording; the same bytes under another name are
        // refused, as the noRecording case shows.
        return postForm("multipart/form-data; boundary=" + boundary.toLatin1(),
            API::multipartBody(boundary, u"audio"_s, bytes, u"voice-note.wav"_s, u"audio/wav"_s, fields),
            query, user);
    }

    // Takes the content type and body separately so that refused cases can send a form with a
    // misnamed part, or a body that is no form at all.
    Answer postForm(const QByteArray &contentType, const QByteArray &body, const QString &query = {},
        const QString &user = owner)
    {
        QNetworkRequest request(address(u"webapi/voice"_s, query));
        request.setRawHeader("Content-Type", contentType);
        return finish(m_network.post(signedIn(request, user), body));
    }

    // Asks how a note stands. The answer depends on how many polls came before, so an extra call
    // in a test moves a note under processing one step closer to its end.
    Answer status(const QString &clientRequestId, const QString &query = {}, const QString &user = owner)
    {
        // The id is inserted as written, so ids used here must not contain characters with a
        // meaning in a query, such as & or #. With a further query the parts are joined, as in
        // client_request_id=note-roof& followed by roofQuery.
        QString full = u"client_request_id="_s + clientRequestId;
        if (!query.isEmpty())
            full += u'&' + query;
        QNetworkRequest request(address(u"webapi/voice/status"_s, full));
        return finish(m_network.get(signedIn(request, user)));
    }

    // Open the socket before posting when a test counts run_started frames, so that it is already
    // listening when the run begins.
    std::unique_ptr<Client> connectAs(const QString &user, const QString &query = {})
    {
        return routes::openChatSocket(standin(), user, query);
    }

    // The messages of the conversation that carry that client request id.
    QList<QJsonObject> messagesOf(
        const QString &clientRequestId, const QString &conversation = mainChat, const QString &user = owner)
    {
        return routes::messagesWith(chats(), clientRequestId, user, conversation);
    }

private:
    QUrl address(const QString &path, const QString &query)
    {
        QUrl url(standin().base().toString() + u'/' + path);
        // An empty query is left out altogether, so the address gets no trailing question mark.
        if (!query.isEmpty())
            url.setQuery(query);
        return url;
    }

    // Changes the caller's request and returns the same object, so it needs a named request, not a
    // temporary. The session travels with each request, which lets one network manager speak for
    // owner in one call and member in the next.
    QNetworkRequest &signedIn(QNetworkRequest &request, const QString &user)
    {
        request.setRawHeader("Cookie", "qv_web_session=" + standin().sessionFor(user).toLatin1());
        return request;
    }

    // Takes ownership of the reply and deletes it on return. HTTP errors are not treated as
    // failures: a 400 or 409 comes back as an ordinary answer for the test to judge.
    Answer finish(QNetworkReply *started)
    {
        std::unique_ptr<QNetworkReply> reply(started);
        const bool finished = waitUntil([&] { return reply->isFinished(); }, deadline);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // After a timeout the code goes on and returns what there is, normally status 0 and an
        // empty object.
        EXPECT_TRUE(finished) << "no reply within the deadline";
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.raw = reply->readAll();
        answer.json = QJsonDocument::fromJson(answer.raw).object();
        return answer;
    }

    QNetworkAccessManager m_network;
};

// ---- a turn of its own

TEST_F(VoiceRoutes, PureNoteBecomesOneVoiceMessageWithOneRun)
{
    const auto client = connectAs(owner);
    voice().transcription = u"Сравни три сметы на крышу"_s;
    // Read before the post, so the note must take exactly the next number, last + 1.
    const qint64 last = chats().lastSeq(owner, mainChat);
    // Refers to a message that already exists; a reference to a missing one would be refused with
    // 409.
    const QString replyTo = u"seq:"_s + QString::number(last);

    const Answer first = post(pureNote(u"note-1"_s, false, replyTo));
    ASSERT_EQ(first.status, 200) << first.raw.toStdString();
    // The run id is chosen by the service, so it is taken from the answer and then required to be
    // the same in the message, the repeated answer and the frames.
    const QString runId = first.json.value(u"run_id"_s).toString();
    ASSERT_FALSE(runId.isEmpty());
    EXPECT_EQ(jsonString(first.json),
        jsonString({{u"ok"_s, true}, {u"text"_s, u"Сравни три сметы на крышу"_s}, {u"user_seq"_s, last + 1},
            {u"run_id"_s, runId}}));

    const QList<QJsonObject> taken = messagesOf(u"note-1"_s);
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].value(u"seq"_s).toInteger(), last + 1);
    EXPECT_EQ(taken[0].value(u"role"_s), QJsonValue(u"user"_s));
    EXPECT_EQ(taken[0].value(u"kind"_s), QJsonValue(u"voice"_s));
    EXPECT_EQ(taken[0].value(u"text"_s), QJsonValue(u"Сравни три сметы на крышу"_s));
    EXPECT_EQ(taken[0].value(u"run_id"_s), QJsonValue(runId));
    EXPECT_EQ(taken[0].value(u"reply_to_id"_s), QJsonValue(replyTo));
    EXPECT_EQ(taken[0].value(u"reply_to_text"_s),
        chats().after(owner, mainChat, last - 1, 1).first().value(u"text"_s));

    // The answer was lost and the client posts the note again: the same answer, nothing new.
    const Answer repeat = post(pureNote(u"note-1"_s, false, replyTo));
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(jsonString(repeat.json), jsonString(first.json));
    // The run goes on after the HTTP answer, so its end has to be awaited on the socket before the
    // messages and started runs are counted.
    ASSERT_TRUE(waitUntil([&] { return !client->framesOf(u"final"_s, runId).isEmpty(); }, deadline));
    EXPECT_EQ(messagesOf(u"note-1"_s).size(), 1);
    const QList<QJsonObject> started = client->startedFor(u"note-1"_s);
    ASSERT_EQ(started.size(), 1) << "one run per note";
    EXPECT_EQ(started[0].value(u"run_id"_s), QJsonValue(runId));
    EXPECT_EQ(started[0].value(u"user_seq"_s).toInteger(), last + 1);

    // Repeats are counted and recorded as posts although they add no message: two posts, two
    // notes, one message.
    EXPECT_EQ(voice().posts(owner, u"note-1"_s), 2);
    const QList<ChatVoice::Note> notes = voice().notes(owner);
    ASSERT_EQ(notes.size(), 2);
    ChatVoice::Note expected;
    expected.conversation = mainChat;
    expected.clientRequestId = u"note-1"_s;
    expected.submit = u"1"_s;
    expected.reprocess = u"0"_s;
    expected.peak = u"0.42"_s;
    expected.queuedAt = u"1767225600"_s;
    expected.voiceReply = u"1"_s;
    expected.replyToId = replyTo;
    expected.device = u"iphone-native"_s;
    expected.earlyAck = u"1"_s;
    expected.name = u"voice-note.wav"_s;
    expected.mime = u"audio/wav"_s;
    expected.size = recording.size();
    // Whole notes are compared, so a form field that is dropped or stored under the wrong member
    // shows up here.
    EXPECT_EQ(notes[0], expected);
    EXPECT_EQ(notes[1], expected);
}

// One row: how many status polls are answered with processing before the final record, and whether
// the note starts a run.
struct PollCase
{
    const char *name;
    int polls;
    bool runs = true;
};

void PrintTo(const PollCase &row, std::ostream *out)
{
    *out << row.name;
}

class VoiceRoutesPolls : public VoiceRoutes, public testing::WithParamInterface<PollCase>
{
};

// With polls at 0 the post itself brings the final record. Otherwise the post and that many status
// calls answer processing, and the next status call brings the record.
TEST_P(VoiceRoutesPolls, AnswerProcessingForEachPollThenTheFinalRecordOnce)
{
    const PollCase &row = GetParam();
    voice().processingPolls = row.polls;
    standin().state<ChatSend>().startRuns = row.runs;
    const auto client = connectAs(owner);
    const qint64 before = chats().lastSeq(owner, mainChat);

    // A recording of no bytes is a recording all the same.
    const Answer posted = post(pureNote(u"note-p"_s), {}, owner, {});
    ASSERT_EQ(posted.status, 200) << posted.raw.toStdString();
    QJsonObject final = posted.json;
    if (row.polls > 0) {
        EXPECT_EQ(jsonString(posted.json), jsonString(processing()));
        // A repeat while processing neither ends nor restarts the round.
        EXPECT_EQ(jsonString(post(pureNote(u"note-p"_s)).json), jsonString(processing()));
        for (int poll = 0; poll < row.polls; ++poll) {
            EXPECT_EQ(jsonString(status(u"note-p"_s).json), jsonString(processing())) << "poll " << poll;
            EXPECT_TRUE(messagesOf(u"note-p"_s).isEmpty()) << "no message while the note is processed";
            // This repeat falls between two polls, so it needs a row with at least two; with one,
            // the round would already be used up. Had it restarted the round, the status call
            // after the loop would still answer processing; had it used up a poll, the next one in
            // the loop would already be final.
            if (poll == 0 && row.polls > 1) {
                EXPECT_EQ(jsonString(post(pureNote(u"note-p"_s)).json), jsonString(processing()));
            }
        }
        final = status(u"note-p"_s).json;
    }

    QJsonObject expected {{u"ok"_s, true}, {u"text"_s, voice().transcription}, {u"user_seq"_s, before + 1}};
    // The id cannot be predicted, so it is copied from the answer and its form checked separately.
    // Without runs the key must be missing altogether, since the whole objects are compared.
    if (row.runs)
        expected.insert(u"run_id"_s, final.value(u"run_id"_s));
    EXPECT_EQ(jsonString(final), jsonString(expected));
    if (row.runs) {
        EXPECT_TRUE(final.value(u"run_id"_s).toString().startsWith(u"run_"_s));
    }
    // Asked again either way, the note stands as it ended.
    EXPECT_EQ(jsonString(status(u"note-p"_s).json), jsonString(final));
    EXPECT_EQ(jsonString(post(pureNote(u"note-p"_s)).json), jsonString(final));
    // For twoPolls that is 2 in the loop, 1 for the final record and 1 asked again, 4 in all. For
    // atOnce only the one asked again counts.
    EXPECT_EQ(voice().statusQueries(owner, u"note-p"_s), row.polls > 0 ? row.polls + 2 : 1);

    const QList<QJsonObject> taken = messagesOf(u"note-p"_s);
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].value(u"seq"_s).toInteger(), before + 1);
    // Without runs both sides are undefined, so this also requires that the message has no run_id.
    EXPECT_EQ(taken[0].value(u"run_id"_s), final.value(u"run_id"_s));
    if (row.runs) {
        const QString runId = final.value(u"run_id"_s).toString();
        ASSERT_TRUE(waitUntil([&] { return !client->framesOf(u"final"_s, runId).isEmpty(); }, deadline));
        EXPECT_EQ(client->startedFor(u"note-p"_s).size(), 1);
    } else {
        // A frame sent now arrives after anything a run would have sent first.
        standin().state<ChatLive>().sendText(owner, mainChat, u"{}"_s);
        ASSERT_TRUE(waitUntil([&] { return !client->frames.isEmpty(); }, deadline));
        EXPECT_TRUE(client->startedFor(u"note-p"_s).isEmpty());
    }
    // Relies on the waits above: the final frame has arrived, so the answer is in the chat and the
    // last number is before + 2. Without a run it is before + 1.
    EXPECT_EQ(chats().lastSeq(owner, mainChat), before + 1 + (row.runs ? 1 : 0)) << "the note and its answer";
}

// The last argument turns the row's name into the end of the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(VoiceRoutes, VoiceRoutesPolls,
    testing::Values(PollCase {"atOnce", 0}, PollCase {"onePoll", 1}, PollCase {"twoPolls", 2},
        PollCase {"withoutRuns", 1, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Uses two polls so that a restart can be told from a continued round. One poll is spent before
// the reprocess post; a continued round would answer processing once more and then end, while a
// fresh one answers it twice.
TEST_F(VoiceRoutes, ReprocessStartsAFreshRoundWithoutASecondMessage)
{
    voice().processingPolls = 2;
    const auto client = connectAs(owner);

    // Asked again while it is processed: the round starts over.
    EXPECT_EQ(jsonString(post(pureNote(u"note-r"_s)).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-r"_s).json), jsonString(processing()));
    EXPECT_EQ(jsonString(post(pureNote(u"note-r"_s, true)).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-r"_s).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-r"_s).json), jsonString(processing()));
    const QJsonObject final = status(u"note-r"_s).json;
    // A missing user_seq reads as 0, so the test stops here if the note has not ended, before that
    // answer is used as the reference for the second round.
    ASSERT_GT(final.value(u"user_seq"_s).toInteger(), 0) << jsonString(final).toStdString();
    ASSERT_EQ(messagesOf(u"note-r"_s).size(), 1);

    // Asked again once it has ended: processed again, and it ends as the same message and run.
    EXPECT_EQ(jsonString(post(pureNote(u"note-r"_s, true)).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-r"_s).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-r"_s).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-r"_s).json), jsonString(final));

    const QString runId = final.value(u"run_id"_s).toString();
    ASSERT_TRUE(waitUntil([&] { return !client->framesOf(u"final"_s, runId).isEmpty(); }, deadline));
    EXPECT_EQ(messagesOf(u"note-r"_s).size(), 1);
    EXPECT_EQ(client->startedFor(u"note-r"_s).size(), 1);
    const QList<ChatVoice::Note> notes = voice().notes(owner);
    // Three posts were made, and the plain status calls add none; index 1 is the first of the two
    // with reprocess set.
    ASSERT_EQ(notes.size(), 3);
    EXPECT_EQ(notes[1].reprocess, u"1"_s);
}

// ---- notes the service does not know

struct UnknownCase
{
    const char *name;
    // Brings the service into the state under test before the status is asked; it gets the fixture
    // for posting and the voice state for settings.
    std::function<void(VoiceRoutes &, ChatVoice &)> before;
};

void PrintTo(const UnknownCase &row, std::ostream *out)
{
    *out << row.name;
}

class VoiceRoutesUnknown : public VoiceRoutes, public testing::WithParamInterface<UnknownCase>
{
};

TEST_P(VoiceRoutesUnknown, StatusAnswersUnknownRequest)
{
    // With one poll held back, a note that is known would answer processing here, which is clearly
    // different from unknown_request.
    voice().processingPolls = 1;
    GetParam().before(*this, voice());
    const Answer answer = status(u"note-u"_s);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(jsonString(answer.json), jsonString(unknownRequest()));
    // Counted for the asking user even though the id is unknown to the service.
    EXPECT_EQ(voice().statusQueries(owner, u"note-u"_s), 1);
    EXPECT_TRUE(messagesOf(u"note-u"_s).isEmpty());
}

// The rows show what makes a note known to status: it must be posted by the same user, with submit
// 1, be accepted, and not be forgotten since.
INSTANTIATE_TEST_SUITE_P(VoiceRoutes, VoiceRoutesUnknown,
    testing::Values(UnknownCase {"neverPosted", [](VoiceRoutes &, ChatVoice &) {}},
        UnknownCase {"postedByAnotherUser",
            [](VoiceRoutes &test, ChatVoice &) { test.post(pureNote(u"note-u"_s), {}, member); }},
        UnknownCase {"onlyTranscribed",
            [](VoiceRoutes &test, ChatVoice &) { test.post(transcribeOnly(u"note-u"_s)); }},
        UnknownCase {"refused",
            [](VoiceRoutes &test, ChatVoice &) { test.post(pureNote(u"note-u"_s, false, u"seq:99999"_s)); }},
        UnknownCase {"forgotten",
            [](VoiceRoutes &test, ChatVoice &voice) {
                test.post(pureNote(u"note-u"_s));
                // The note is still being processed at this point and has no message yet, so the
                // test can also require that none appears afterwards.
                voice.forgetNext(u"note-u"_s);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// Forgetting affects the status record, not the chat. After the repeated post the note is
// processed anew, yet its final record equals the first one, with the same user_seq and run_id,
// because the message already in the chat is found again.
TEST_F(VoiceRoutes, ForgottenNoteSentAgainKeepsItsOneMessage)
{
    voice().processingPolls = 1;
    post(pureNote(u"note-f"_s));
    status(u"note-f"_s);
    const QJsonObject final = status(u"note-f"_s).json;
    ASSERT_GT(final.value(u"user_seq"_s).toInteger(), 0) << jsonString(final).toStdString();

    voice().forgetNext(u"note-f"_s);
    EXPECT_EQ(jsonString(status(u"note-f"_s).json), jsonString(unknownRequest()));
    EXPECT_EQ(jsonString(status(u"note-f"_s).json), jsonString(unknownRequest()))
        << "forgotten stays forgotten";

    // The client takes the note for lost and posts it again.
    EXPECT_EQ(jsonString(post(pureNote(u"note-f"_s)).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-f"_s).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-f"_s).json), jsonString(final));
    EXPECT_EQ(messagesOf(u"note-f"_s).size(), 1);
}

// ---- transcription only

struct TranscribeCase
{
    const char *name;
    // Given in full by each row, because the rows differ in which fields are present at all.
    Fields fields;
    QString query = {};
    QByteArray bytes = recording;
};

void PrintTo(const TranscribeCase &row, std::ostream *out)
{
    *out << row.name;
}

class VoiceRoutesTranscribe : public VoiceRoutes, public testing::WithParamInterface<TranscribeCase>
{
};

TEST_P(VoiceRoutesTranscribe, AnswersTheTextAndAppendsNothing)
{
    const TranscribeCase &row = GetParam();
    voice().transcription = u"השוואה של שלוש הצעות"_s;
    voice().processingPolls = 2; // words for a turn are never held back
    const auto client = connectAs(owner);
    const qint64 mainBefore = chats().lastSeq(owner, mainChat);
    // Both chats are watched because one row posts with the project's query while the others go to
    // the main chat.
    const qint64 roofBefore = chats().lastSeq(owner, roofChat);

    const Answer answer = post(row.fields, row.query, owner, row.bytes);
    EXPECT_EQ(answer.status, 200) << answer.raw.toStdString();
    EXPECT_EQ(jsonString(answer.json), jsonString({{u"ok"_s, true}, {u"text"_s, u"השוואה של שלוש הצעות"_s}}));
    // A frame sent now arrives after anything a run would have sent first.
    standin().state<ChatLive>().sendText(owner, mainChat, u"{}"_s);
    ASSERT_TRUE(waitUntil([&] { return !client->frames.isEmpty(); }, deadline));
    EXPECT_TRUE(client->framesOf(u"run_started"_s).isEmpty());
    EXPECT_EQ(chats().lastSeq(owner, mainChat), mainBefore);
    EXPECT_EQ(chats().lastSeq(owner, roofChat), roofBefore);
    const QList<ChatVoice::Note> notes = voice().notes(owner);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].submit, u"0"_s);
    // For emptyRecording this is 0: a recording without bytes is still answered with a text and
    // recorded as a note.
    EXPECT_EQ(notes[0].size, row.bytes.size());
}

// The dictation row has no client_request_id, which is accepted with submit 0 but refused with
// submit 1. The askedAgain row shows that reprocess changes nothing about a transcription: still
// text only, and no message.
INSTANTIATE_TEST_SUITE_P(VoiceRoutes, VoiceRoutesTranscribe,
    testing::Values(TranscribeCase {"dictation",
                        {{u"submit"_s, u"0"_s}, {u"device"_s, u"iphone-native"_s}, {u"peak"_s, u"0.42"_s}}},
        TranscribeCase {"wordsOfATurn", transcribeOnly(u"turn-t"_s)},
        TranscribeCase {"emptyRecording", transcribeOnly(u"turn-t"_s), {}, {}},
        TranscribeCase {"inAProject", transcribeOnly(u"turn-t"_s), roofQuery},
        TranscribeCase {"askedAgain",
            {{u"submit"_s, u"0"_s}, {u"client_request_id"_s, u"turn-t"_s}, {u"reprocess"_s, u"1"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- conversations

TEST_F(VoiceRoutes, NoteInAProjectGoesToThatChat)
{
    voice().processingPolls = 1;
    // Connected with the project's query, so the run's frames are looked for on that chat's
    // socket.
    const auto roof = connectAs(owner, roofQuery);
    const qint64 mainBefore = chats().lastSeq(owner, mainChat);
    const qint64 roofBefore = chats().lastSeq(owner, roofChat);

    EXPECT_EQ(jsonString(post(pureNote(u"note-roof"_s), roofQuery).json), jsonString(processing()));
    EXPECT_EQ(jsonString(status(u"note-roof"_s, roofQuery).json), jsonString(processing()));
    const QJsonObject final = status(u"note-roof"_s, roofQuery).json;
    // Numbers are counted per conversation: the note takes the next one of the project chat, while
    // the main chat's last number stays as it was.
    EXPECT_EQ(final.value(u"user_seq"_s).toInteger(), roofBefore + 1) << jsonString(final).toStdString();

    EXPECT_EQ(messagesOf(u"note-roof"_s, roofChat).size(), 1);
    EXPECT_EQ(chats().lastSeq(owner, mainChat), mainBefore);
    const QString runId = final.value(u"run_id"_s).toString();
    ASSERT_TRUE(waitUntil([&] { return !roof->framesOf(u"final"_s, runId).isEmpty(); }, deadline));
    const QList<QJsonObject> started = roof->startedFor(u"note-roof"_s);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].value(u"conversation_id"_s), QJsonValue(roofChat));
    EXPECT_EQ(voice().notes(owner).first().conversation, roofChat);
}

// ---- refused posts

struct RefusedCase
{
    const char *name;
    // Sends the faulty post itself instead of describing it, since some rows change a field, some
    // the query and some the whole body.
    std::function<Answer(VoiceRoutes &)> send;
    int status;
};

void PrintTo(const RefusedCase &row, std::ostream *out)
{
    *out << row.name;
}

class VoiceRoutesRefused : public VoiceRoutes, public testing::WithParamInterface<RefusedCase>
{
};

// The second half posts a correct note under the same id. It must get mainBefore + 1, which shows
// that the refused post neither used up a number nor left the id taken.
TEST_P(VoiceRoutesRefused, TakesNothingAndTheCorrectedPostIsTheFirst)
{
    const RefusedCase &row = GetParam();
    const qint64 mainBefore = chats().lastSeq(owner, mainChat);
    const qint64 roofBefore = chats().lastSeq(owner, roofChat);

    const Answer refused = row.send(*this);
    EXPECT_EQ(refused.status, row.status) << refused.raw.toStdString();
    // Accepts ok being false or missing; what matters is that it is not true and that an error
    // text is given.
    EXPECT_NE(refused.json.value(u"ok"_s), QJsonValue(true));
    EXPECT_FALSE(refused.json.value(u"error"_s).toString().isEmpty()) << refused.raw.toStdString();
    EXPECT_EQ(chats().lastSeq(owner, mainChat), mainBefore);
    EXPECT_EQ(chats().lastSeq(owner, roofChat), roofBefore);
    EXPECT_TRUE(voice().notes(owner).isEmpty());

    const Answer taken = post(pureNote(u"note-x"_s));
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.json.value(u"user_seq"_s).toInteger(), mainBefore + 1) << taken.raw.toStdString();
}

// Works on its own copy of the list, so a row can be built from a fresh pureNote in a single
// expression.
Fields without(Fields fields, const QString &name)
{
    fields.removeIf([&name](const auto &field) { return field.first == name; });
    return fields;
}

// Replaces the value of fields already in the list and adds none: a name that is not there leaves
// the list unchanged.
Fields with(Fields fields, const QString &name, const QString &value)
{
    for (auto &field : fields) {
        if (field.first == name)
            field.second = value;
    }
    return fields;
}

// Each row differs from an acceptable post in one respect. Malformed requests get 400;
// answeredMessageGone is well formed but answers a message the chat does not have, and gets 409.
INSTANTIATE_TEST_SUITE_P(VoiceRoutes, VoiceRoutesRefused,
    testing::Values(RefusedCase {"noClientRequestId",
                        [](VoiceRoutes &test) {
                            return test.post(without(pureNote(u"note-x"_s), u"client_request_id"_s));
                        },
                        400},
        RefusedCase {"submitNeither",
            [](VoiceRoutes &test) { return test.post(with(pureNote(u"note-x"_s), u"submit"_s, u"yes"_s)); },
            400},
        RefusedCase {"idsDisagree",
            [](VoiceRoutes &test) {
                // The two ids name different projects, 12 and 9, so the query does not settle on
                // one conversation.
                return test.post(pureNote(u"note-x"_s), u"conversation_id=project:12&project_id=9"_s);
            },
            400},
        RefusedCase {"noRecording",
            [](VoiceRoutes &test) {
                // The form is complete and its boundary matches; only the recording's part is
                // called file instead of audio.
                return test.postForm("multipart/form-data; boundary=" + boundary.toLatin1(),
                    API::multipartBody(boundary, u"file"_s, recording, u"voice-note.wav"_s, u"audio/wav"_s,
                        pureNote(u"note-x"_s)));
            },
            400},
        RefusedCase {"notAForm",
            [](VoiceRoutes &test) {
                // Carries the submit and id values of a proper note, but as JSON, so the refusal
                // comes from the missing form and not from those values.
                return test.postForm("application/json", R"({"submit":"1","client_request_id":"note-x"})");
            },
            400},
        RefusedCase {"answeredMessageGone",
            [](VoiceRoutes &test) { return test.post(pureNote(u"note-x"_s, false, u"seq:99999"_s)); }, 409}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace voice_routes_test_file
