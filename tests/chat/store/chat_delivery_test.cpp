#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/lang.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/store/here.h"
#include "chat/store/transcript.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace chat_delivery_test_file {

namespace {

// The general line that sendError() gives while a turn stays queued with an error. The specific
// reason is kept apart, in the turn's own error.
const QString savedText = u"Your message is saved on this device. Tap Retry on the message."_s;

class Delivery : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
        ChatState &chats = standin().state<ChatState>();
        chats.clear(u"demo"_s, u"main"_s);
        // Three messages take the server's numbers 1 to 3. Later checks rely on this: a delivered
        // message must be above 3, and a turn queued after a refresh has afterSeq 3.
        for (int i = 0; i < 3; ++i)
            chats.append(u"demo"_s, u"main"_s, {{u"role"_s, u"assistant"_s}, {u"text"_s, u"m"_s}});
        standin().state<ChatSend>().startRuns = false;
        store().activate();
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }
    // Static, so lambdas without captures can call it. It asks for the shared store on each call,
    // so no test keeps a reference across resetForTesting().
    static ChatStore &store() { return ChatStore::shared(); }
    // A body that is not a JSON object gives an empty object, so checks on values fail, but a
    // check that a key is absent would pass.
    static QJsonObject lastPost(Standin &standin)
    {
        return QJsonDocument::fromJson(standin.last(u"webapi/chat"_s).body).object();
    }
    // A turn's id by its text; empty when it is not queued.
    static QString queued(const QString &text)
    {
        // The first match wins, so a test needs distinct texts to find a particular turn.
        for (const ChatOutbox::Turn &turn : store().outbox().turns) {
            if (turn.text == text)
                return turn.id;
        }
        return {};
    }
};

TEST_F(Delivery, ATurnWithTwoFilesGoesEndToEnd)
{
    store().attach(QByteArray(50 * 1024, 'p'), u"/home/u/plans/roof.pdf"_s, u"application/pdf"_s);
    store().attach("hello", u"note.txt"_s, u"text/plain"_s);
    ASSERT_EQ(store().attachments().size(), 2);
    EXPECT_EQ(store().attachments()[0].name, u"roof.pdf"_s);
    // A QCoro task starts at once and runs to its first suspension. The checks up to run()
    // therefore see the turn queued but not yet delivered.
    QCoro::Task<> sending = store().send(u"  Compare these  \n"_s);
    // Shown at once, pending, with the files gone from the composer.
    ASSERT_FALSE(store().messages().isEmpty());
    // Number 0 marks a message the server has not numbered yet.
    EXPECT_EQ(store().messages().last().seq, 0);
    EXPECT_EQ(store().messages().last().text, u"Compare these"_s);
    EXPECT_TRUE(store().attachments().isEmpty());
    // The files have moved from the composer to the turn, and pending() finds them through the
    // shown message.
    EXPECT_EQ(store().pending(store().messages().last()).files.size(), 2);
    run(std::move(sending));

    ASSERT_EQ(standin().count(u"webapi/upload"_s), 2);
    const QJsonObject post = lastPost(standin());
    const QStringList markers = post.value(u"text"_s).toString().split(u' ');
    ASSERT_EQ(markers.size(), 6); // "Compare these [attachment: a] [attachment: b]"
    EXPECT_TRUE(post.value(u"text"_s).toString().startsWith(u"Compare these [attachment: "_s));
    EXPECT_EQ(post.value(u"reply_to_id"_s), u""_s);
    // An absent key reads as undefined, which does not equal false, so the field has to be in the
    // post.
    EXPECT_EQ(post.value(u"voice_reply"_s), false);
    EXPECT_TRUE(store().outbox().turns.isEmpty());
    // The pending message has taken its server number, above the three seeded ones.
    EXPECT_GT(store().messages().last().seq, 3);
    EXPECT_TRUE(store().sendError().isEmpty());
}

struct MarkerCase
{
    // Becomes part of the test's name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char *name;
    QString text;
    // At most 2, because the test has only the letters A and B to stand for file ids.
    int files;
    QString posted; // with A, B for the file ids in order
};
class Markers : public Delivery, public testing::WithParamInterface<MarkerCase>
{
};
TEST_P(Markers, FollowTheTextOnOneLine)
{
    for (int i = 0; i < GetParam().files; ++i)
        store().attach("x", u"f%1.txt"_s.arg(i), u"text/plain"_s);
    run(store().send(GetParam().text));
    QString posted = lastPost(standin()).value(u"text"_s).toString();
    const auto uploads = standin().state<ChatSend>().uploads(u"demo"_s);
    // Must stop the test on a mismatch, as the loop below indexes names by upload.
    ASSERT_EQ(uploads.size(), GetParam().files);
    const QStringList names {u"A"_s, u"B"_s};
    for (int i = 0; i < uploads.size(); ++i)
        posted.replace(uploads[i].fileId, names[i]);
    EXPECT_EQ(posted, GetParam().posted);
}
// In filesOnly the blank text is trimmed to nothing, yet the turn is sent because it has files,
// and no space is left before the first marker.
INSTANTIATE_TEST_SUITE_P(Rows, Markers,
    testing::Values(MarkerCase {"textAndFiles", u"Look"_s, 2, u"Look [attachment: A] [attachment: B]"_s},
        MarkerCase {"filesOnly", u"  "_s, 2, u"[attachment: A] [attachment: B]"_s},
        MarkerCase {"textOnly", u"Just words"_s, 0, u"Just words"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A turn interrupted halfway keeps the server ids it already has, so only F1 and F3 are uploaded.
TEST_F(Delivery, UploadsResumeAfterTheFilesAlreadyTaken)
{
    ChatOutbox::State state;
    ChatOutbox::Turn turn;
    turn.id = u"TURN-1"_s;
    turn.text = u"three files"_s;
    turn.created = 1000;
    // The last field is the server's id for the file. F2 has one, so no bytes are written for it
    // below.
    turn.files = {{u"F1"_s, u"one.txt"_s, u"text/plain"_s, {}},
        {u"F2"_s, u"two.txt"_s, u"text/plain"_s, u"srv-2"_s}, {u"F3"_s, u"three.txt"_s, u"text/plain"_s, {}}};
    state.turns = {turn};
    ChatOutbox::write(u"demo"_s, state);
    ChatOutbox::writeBytes(u"demo"_s, u"F1"_s, "one");
    ChatOutbox::writeBytes(u"demo"_s, u"F3"_s, "three");
    // Acts as a restart: the store takes its queue from the files just written.
    ChatStore::resetForTesting();
    store().activate();
    run(store().drain());
    const auto uploads = standin().state<ChatSend>().uploads(u"demo"_s);
    ASSERT_EQ(uploads.size(), 2);
    // A file's local id travels as the request id of its upload.
    EXPECT_EQ(uploads[0].clientRequestId, u"F1"_s);
    EXPECT_EQ(uploads[1].clientRequestId, u"F3"_s);
    // Markers follow the order of the turn's files, not of the uploads: srv-2 stays in the middle
    // although it was not sent this time.
    EXPECT_EQ(lastPost(standin()).value(u"text"_s).toString(),
        u"three files [attachment: %1] [attachment: srv-2] [attachment: %2]"_s.arg(
            uploads[0].fileId, uploads[1].fileId));
    EXPECT_TRUE(store().outbox().turns.isEmpty());
}

// One scripted server answer and the state the turn must end in. An empty error goes with queued
// being true.
struct FailureCase
{
    const char *name;
    QByteArray path;
    int status;
    QByteArray body;
    QByteArray type;
    bool queued; // still waiting in the outbox, without an error
    QString error; // stored on the turn
};
class DeliveryFailures : public Delivery, public testing::WithParamInterface<FailureCase>
{
};
TEST_P(DeliveryFailures, AreClassifiedOnce)
{
    const FailureCase &row = GetParam();
    standin().answer(QString::fromUtf8(row.path), row.status, row.body, row.type);
    // Without a file there would be no upload request for the scripted answer to meet.
    if (row.path == "webapi/upload")
        store().attach("bytes", u"a.txt"_s, u"text/plain"_s);
    run(store().send(u"hello"_s));
    ASSERT_EQ(store().outbox().turns.size(), 1);
    const ChatOutbox::Turn &turn = store().outbox().turns.first();
    EXPECT_EQ(turn.error, row.error);
    // A turn that is merely waiting shows no error to the user; a failed one shows the general
    // line, not its own reason.
    EXPECT_EQ(store().sendError(), row.error.isEmpty() ? QString() : savedText);
    EXPECT_EQ(store().queuedCount(), row.queued ? 1 : 0);
    // The error is on disk too, so it outlives a restart.
    EXPECT_EQ(ChatOutbox::read(u"demo"_s).turns.first().error, row.error);
    // A 401 also leaves the turn waiting, but no timed repeat is expected of it here.
    if (row.queued && row.status != 401) {
        // Tried again 8 s later.
        EXPECT_FALSE(store().connected());
        // Counted before the wait, so only a new request can end it.
        const int asked = standin().count(QString::fromUtf8(row.path));
        EXPECT_TRUE(waitUntil([&] { return standin().count(QString::fromUtf8(row.path)) > asked; }));
    }
}
// edgeWithoutCode and serverText have bodies of the same shape, so the status decides: 503 keeps
// the turn waiting, 500 stores the detail as its error. A 200 is not enough either: user_seq must
// be a number above 0, so "12" as text and 0 both fail, and an upload needs a file id.
INSTANTIATE_TEST_SUITE_P(Rows, DeliveryFailures,
    testing::Values(
        FailureCase {"edgePage", "webapi/chat", 502, "<html>Bad gateway</html>", "text/html", true, {}},
        FailureCase {
            "edgeWithoutCode", "webapi/chat", 503, R"({"detail":"down"})", "application/json", true, {}},
        FailureCase {"unauthorized", "webapi/chat", 401, R"({"detail":"no"})", "application/json", true, {}},
        FailureCase {"serverText", "webapi/chat", 500, R"({"detail":"The agent is asleep."})",
            "application/json", false, u"The agent is asleep."_s},
        FailureCase {"seqAsText", "webapi/chat", 200, R"({"user_seq":"12","run_id":"r"})", "application/json",
            false, u"Message acceptance was not confirmed."_s},
        FailureCase {"seqZero", "webapi/chat", 200, R"({"user_seq":0})", "application/json", false,
            u"Message acceptance was not confirmed."_s},
        FailureCase {"uploadWithoutId", "webapi/upload", 200, R"({"ok":true})", "application/json", false,
            u"Upload was not confirmed."_s},
        FailureCase {"uploadRefused", "webapi/upload", 200, R"({"ok":false,"error":"Too big."})",
            "application/json", false, u"Too big."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The text decides whether a place goes along: the first question asks for one, "Thanks" does not.
// The whole object is compared, so an extra key beside denied would fail.
TEST_F(Delivery, APlaceQuestionCarriesThePlaceOrItsRefusal)
{
    Here::shared().resetForTesting(); // this machine has no location source: a refusal at once
    run(store().send(u"What is the nearest hardware store?"_s));
    EXPECT_EQ(lastPost(standin()).value(u"geo"_s), QJsonObject({{u"denied"_s, true}}));
    run(store().send(u"Thanks"_s));
    EXPECT_FALSE(lastPost(standin()).contains(u"geo"_s));
}

// The place is stored as raw bytes and parsed only for the post. Bytes that do not parse cost the
// turn its geo field, not its delivery.
TEST_F(Delivery, PlaceBytesThatDoNotParseAreLeftOut)
{
    ChatOutbox::State state;
    ChatOutbox::Turn turn;
    turn.id = u"TURN-GEO"_s;
    turn.text = u"where am i"_s;
    turn.created = 1000;
    turn.geo = QByteArray("{not json");
    state.turns = {turn};
    ChatOutbox::write(u"demo"_s, state);
    ChatStore::resetForTesting();
    store().activate();
    run(store().drain());
    // Shows that the queued turn was really posted; otherwise the missing geo below would prove
    // nothing.
    EXPECT_EQ(lastPost(standin()).value(u"client_request_id"_s), u"TURN-GEO"_s);
    EXPECT_FALSE(lastPost(standin()).contains(u"geo"_s));
    EXPECT_TRUE(store().outbox().turns.isEmpty());
}

// Attaching writes the bytes to a file named after the attachment's id and lists it among the
// drafts on disk. Removing it takes away both.
TEST_F(Delivery, ComposerFilesComeAndGoWithTheirBytes)
{
    store().attach("first", u"a/b/report.pdf"_s, u"application/pdf"_s);
    store().attach("second", u"b.txt"_s, u"text/plain"_s);
    ASSERT_EQ(store().attachments().size(), 2);
    const QString first = store().attachments()[0].id;
    const QString folder = ChatOutbox::directory(u"demo"_s);
    EXPECT_EQ(store().attachments()[0].name, u"report.pdf"_s);
    EXPECT_EQ(contentOf(folder + u'/' + first + u".data"_s), "first");
    store().removeAttachment(first);
    ASSERT_EQ(store().attachments().size(), 1);
    EXPECT_FALSE(QFile::exists(folder + u'/' + first + u".data"_s));
    EXPECT_EQ(ChatOutbox::read(u"demo"_s).drafts.size(), 1);
}

TEST_F(Delivery, QueuedTurnsShowOnceEachAfterARestart)
{
    ChatOutbox::State state;
    for (const QString &id : {u"A"_s, u"B"_s, u"C"_s}) {
        ChatOutbox::Turn turn;
        turn.id = id;
        turn.text = u"text "_s + id;
        turn.created = 2e9;
        state.turns.append(turn);
    }
    // A has no error, B has one and C has typed text. Only A and C count as queued, but all three
    // are shown, C with its typed text on a line above.
    state.turns[1].error = u"Not now."_s;
    state.turns[2].typed = u"typed"_s;
    ChatOutbox::write(u"demo"_s, state);
    ChatStore::resetForTesting();
    store().activate();
    EXPECT_EQ(store().queuedCount(), 2);
    QStringList shown;
    for (const ChatMessage &m : store().messages())
        shown.append(m.text);
    EXPECT_EQ(shown, (QStringList {u"text A"_s, u"text B"_s, u"typed\ntext C"_s}));
    store().restorePending(); // again: nothing doubles
    EXPECT_EQ(store().messages().size(), 3);
}

// Bytes are read from disk when the turn is delivered, so a file deleted after attaching fails the
// turn. The turn stays in the outbox with its error.
TEST_F(Delivery, AnAttachmentWhoseBytesVanishedFailsItsTurnWithoutLosingIt)
{
    standin().delay(u"webapi/chat"_s, 100);
    store().attach("bytes", u"gone.txt"_s, u"text/plain"_s);
    const QString id = store().attachments().first().id;
    ASSERT_TRUE(QFile::remove(ChatOutbox::directory(u"demo"_s) + u'/' + id + u".data"_s));
    run(store().send(u"with a lost file"_s));
    ASSERT_EQ(store().outbox().turns.size(), 1);
    EXPECT_EQ(store().outbox().turns.first().error, u"Could not read or save a file on this device."_s);
    EXPECT_EQ(store().sendError(), savedText);
    // Nothing is uploaded in place of the lost file.
    EXPECT_EQ(standin().count(u"webapi/upload"_s), 0);
}

TEST_F(Delivery, RetryClearsTheErrorAndDelivers)
{
    standin().answer(u"webapi/chat"_s, 500, R"({"detail":"Not now."})", "application/json", 1);
    run(store().send(u"try me"_s));
    const QString id = queued(u"try me"_s);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(store().outbox().turns.first().error, u"Not now."_s);
    store().retry(id);
    // retry() returns before the delivery is done, so the test has to wait for the outbox to
    // empty.
    EXPECT_TRUE(waitUntil([] { return store().outbox().turns.isEmpty(); }));
    store().retry(u"gone"_s); // nothing to do
}

// Unlike the other failures, this error code takes the turn out of the outbox. Its text returns to
// the draft and its files to the attachments, while the reply target is dropped so the next send
// does not name it again.
TEST_F(Delivery, ADeadReplyGivesTheTurnBackToTheComposer)
{
    standin().answer(u"webapi/chat"_s, 409,
        R"({"detail":"The message you answered is no longer there.","error":"reply_target_not_found"})");
    store().attach("one", u"a.txt"_s, u"text/plain"_s);
    store().attach("two", u"b.txt"_s, u"text/plain"_s);
    ChatMessage answered;
    answered.seq = 2;
    answered.role = u"assistant"_s;
    answered.text = u"the old task"_s;
    store().setReplyTo(answered);
    run(store().send(u"hi"_s));
    EXPECT_TRUE(store().outbox().turns.isEmpty());
    EXPECT_EQ(store().attachments().size(), 2);
    EXPECT_EQ(store().draft().text(), u"hi"_s);
    EXPECT_FALSE(store().replyTo());
    EXPECT_EQ(store().sendError(), u"The task you replied to is no longer available"_s);
    // The pending bubble must go too, or the text would stand both in the chat and in the
    // composer.
    EXPECT_TRUE(std::none_of(store().messages().cbegin(), store().messages().cend(),
        [](const ChatMessage &m) { return m.seq == 0 && m.text == u"hi"_s; }));
    EXPECT_EQ(lastPost(standin()).value(u"reply_to_id"_s), u"seq:2"_s);
}

TEST_F(Delivery, SendingQueuesOnlyWhatIsThere)
{
    // Needed for afterSeq below, which is the last message number the store knows when the turn is
    // queued.
    run(store().refresh()); // the three messages of the chat
    standin().delay(u"webapi/chat"_s, 200);
    // Blank text without files queues nothing; with files it would be sent, as the filesOnly row
    // shows.
    run(store().send(u" \n\t "_s));
    EXPECT_TRUE(store().outbox().turns.isEmpty());
    // A stop command marks its task and is sent like any text.
    QCoro::Task<> stopping = store().send(u"/STOP 12"_s);
    // The command is matched regardless of case: "/STOP 12" marks task 12 before the server has
    // answered.
    EXPECT_TRUE(store().cancellingTasks().contains(12));
    const ChatOutbox::Turn turn = store().outbox().turns.first();
    EXPECT_EQ(turn.afterSeq, 3);
    EXPECT_FALSE(turn.voiceReply);
    EXPECT_EQ(turn.id.size(), 36);
    run(std::move(stopping));
}

// A reply names its target by the first reference there is: replyRef, then "seq:" and the number,
// then nothing.
TEST_F(Delivery, ReplyReferences)
{
    standin().delay(u"webapi/chat"_s, 300);
    // Starts a reply and returns what its turn recorded. The delay above keeps the turn in the
    // outbox, and last() picks the newest, as earlier replies may still be queued.
    const auto referenceOf = [](ChatMessage message) {
        store().setReplyTo(message);
        QCoro::Task<> sending = store().send(u"answer"_s);
        const ChatOutbox::Turn turn = store().outbox().turns.last();
        // Lets the send go on without waiting for it; its end needs no handling.
        QCoro::connect(std::move(sending), &store(), [] {});
        return std::tuple(turn.replyID, turn.replyText, turn.replyRole);
    };
    ChatMessage withRef;
    withRef.replyRef = u"task:7"_s;
    // Has both references, and replyRef wins: the result is task:7, not seq:4.
    withRef.seq = 4;
    withRef.text = u"task seven"_s;
    withRef.role = u"assistant"_s;
    EXPECT_EQ(referenceOf(withRef), std::tuple(u"task:7"_s, u"task seven"_s, u"assistant"_s));
    ChatMessage numbered;
    numbered.seq = 12;
    numbered.text = u"twelve"_s;
    numbered.role = u"assistant"_s;
    EXPECT_EQ(std::get<0>(referenceOf(numbered)), u"seq:12"_s);
    // Without a reference or a number the reply has no id, but it still keeps the quoted text and
    // role.
    ChatMessage local;
    local.text = u"mine"_s;
    local.role = u"user"_s;
    EXPECT_EQ(referenceOf(local), std::tuple(QString(), u"mine"_s, u"user"_s));
}

TEST_F(Delivery, AFailedSaveUndoesTheSendAndTheDiscard)
{
    store().attach("one", u"a.txt"_s, u"text/plain"_s);
    const QString folder = ChatOutbox::directory(u"demo"_s);
    // A directory under the name of the state file makes the next save fail. That remove()
    // succeeds also shows that attaching had already saved the state.
    ASSERT_TRUE(QFile::remove(folder + u"/state.json"_s));
    ASSERT_TRUE(QDir(folder).mkdir(u"state.json"_s));
    const ChatOutbox::State before = store().outbox();
    run(store().send(u"lost?"_s));
    // The turn was not kept in memory alone: the outbox equals its earlier copy and the file is
    // still in the composer.
    EXPECT_EQ(store().outbox(), before);
    EXPECT_EQ(store().attachments().size(), 1);
    EXPECT_EQ(store().sendError(), u"Could not save the message on this device. Try again."_s);
    // Clears the way for later saves. rmdir() works only on an empty directory, so nothing may
    // have been written into it.
    ASSERT_TRUE(QDir(folder).rmdir(u"state.json"_s));
}

TEST_F(Delivery, PendingStatusOfAMessage)
{
    // Keeps the upload open while its status is read.
    standin().delay(u"webapi/upload"_s, 2000);
    store().attach(QByteArray(40 * 1024, 'v'), u"v.bin"_s, u"application/octet-stream"_s);
    QCoro::Task<> sending = store().send(u"with a file"_s);
    const ChatMessage shown = store().messages().last();
    const ChatStore::PendingTurn status = store().pending(shown);
    ASSERT_EQ(status.files.size(), 1);
    // Each file id maps to the key of its running upload, built from the account, the word upload
    // and that id.
    EXPECT_EQ(status.uploads.value(status.files[0].id), u"demo:upload:"_s + status.files[0].id);
    EXPECT_TRUE(status.online);
    ChatMessage server;
    server.seq = 3;
    // A message with a server number is no longer pending, so it gets an empty status.
    EXPECT_EQ(store().pending(server), ChatStore::PendingTurn {});
    // The test ends with the upload still open, and TearDown resets the store under it.
    QCoro::connect(std::move(sending), &store(), [] {});
}

} // namespace

} // namespace chat_delivery_test_file
