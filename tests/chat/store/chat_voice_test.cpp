#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/lang.h"
#include "app/session.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "standin/chat/chat_query.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace chat_voice_test_file {

namespace {

// Only the opening of a WAV header, 16 bytes, followed by 4000 filler bytes. It need not decode,
// because the recognised text comes from the scripted replies.
const QByteArray wav = QByteArray("RIFF....WAVEfmt ") + QByteArray(4000, '\x01');

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

class Voice : public StandinTest
{
protected:
    void SetUp() override
    {
        // The session links itself to the server layer when first made; made first, the test's
        // signed-in user stays the one the chat sees.
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        // The language is process-wide, and the tests compare error and placeholder texts in
        // English.
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
        standin().state<ChatState>().clear(u"demo"_s, u"main"_s);
        standin().state<ChatSend>().startRuns = false;
        store().activate();
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }
    static ChatStore &store() { return ChatStore::shared(); }
    // The text fields of the latest voice upload, by name.
    QHash<QString, QString> lastFields()
    {
        const Standin::Seen seen = standin().last(u"webapi/voice"_s);
        QHash<QString, QString> fields;
        // The multipart boundary is taken from the request's own content type. A body that cannot
        // be parsed gives an empty hash, so a check that a field is absent means something only
        // beside one that finds a field present.
        const auto parts = standin::formParts(seen.header("content-type"), seen.body);
        for (const standin::FormPart &part : parts.value_or(QList<standin::FormPart> {})) {
            // The part with a filename is the recording itself, not a text field.
            if (!part.disposition.contains("filename"))
                fields.insert(
                    QString::fromUtf8(part.disposition.value("name")), QString::fromUtf8(part.data));
        }
        return fields;
    }
    void answerVoice(const QJsonObject &reply, int times = -1)
    {
        // Replies with a count are used up in the order they were scripted, which lets a test play
        // a sequence such as "processing" twice and then a result.
        standin().answer(u"webapi/voice"_s, 200, json(reply), "application/json", times);
    }
    void answerStatus(const QJsonObject &reply, int times)
    {
        standin().answer(u"webapi/voice/status"_s, 200, json(reply), "application/json", times);
    }
    // Waits until the store has nothing queued or in flight.
    static bool settled() { return store().outbox().turns.isEmpty() && store().inFlight().isEmpty(); }
};

TEST_F(Voice, APureNoteGoesWithItsFieldsAndSettlesTheTurn)
{
    ChatMessage answered;
    answered.seq = 7;
    answered.role = u"assistant"_s;
    answered.text = u"the roof"_s;
    store().setReplyTo(answered);
    answerVoice({{u"ok"_s, true}, {u"text"_s, u"compare the quotes"_s}, {u"user_seq"_s, 41},
        {u"run_id"_s, u"run_v"_s}});
    // 0.42f is really about 0.41999999, so the "0.42" expected below also shows that the peak is
    // written in short form.
    run(store().submitVoice(wav, 0.42f));
    // The submit task can end before delivery does, so the outcome is waited for instead of being
    // checked straight away.
    ASSERT_TRUE(waitUntil(settled));
    const QHash<QString, QString> fields = lastFields();
    const QString id = fields.value(u"client_request_id"_s);
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(fields.value(u"submit"_s), u"1"_s);
    EXPECT_EQ(fields.value(u"peak"_s), u"0.42"_s);
    EXPECT_EQ(fields.value(u"voice_reply"_s), u"1"_s);
    EXPECT_EQ(fields.value(u"reply_to_id"_s), u"seq:7"_s);
    EXPECT_EQ(fields.value(u"device"_s), u"iphone-native"_s);
    EXPECT_EQ(fields.value(u"early_ack"_s), u"1"_s);
    EXPECT_EQ(fields.value(u"reprocess"_s), u"0"_s);
    // toLongLong clears the flag for a fraction and for an empty string alike, so a missing
    // queued_at fails here too.
    bool whole = false;
    fields.value(u"queued_at"_s).toLongLong(&whole);
    EXPECT_TRUE(whole);
    const ChatMessage &shown = store().messages().last();
    // The sequence number, text and run id all come from the scripted reply: the shown message has
    // taken over what the service answered.
    EXPECT_EQ(shown.seq, 41);
    EXPECT_EQ(shown.text, u"compare the quotes"_s);
    EXPECT_EQ(shown.runId, u"run_v"_s);
    ASSERT_FALSE(store().lanes().isEmpty());
    EXPECT_EQ(store().lanes().last().id, u"run_v"_s);
    // No copy of the recording is left once its turn settled.
    EXPECT_TRUE(QDir(ChatOutbox::directory(u"demo"_s)).entryList({u"*.data"_s}).isEmpty());
}

TEST_F(Voice, ANoteWithTypedTextIsTranscribedAndPostedAsText)
{
    store().draft().setText(u" hello \n"_s);
    store().attach("plan", u"plan.pdf"_s, u"application/pdf"_s);
    answerVoice({{u"ok"_s, true}, {u"text"_s, u"and the second quote"_s}});
    // The task is held back instead of run: the turn is already queued, and the draft and
    // attachments already cleared, when the call returns. The checks up to the run see that state
    // before the event loop can deliver anything.
    QCoro::Task<> submitting = store().submitVoice(wav, std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(store().outbox().turns.size(), 1);
    const ChatOutbox::Turn turn = store().outbox().turns.first();
    EXPECT_EQ(turn.typed, u"hello"_s);
    EXPECT_EQ(turn.files.size(), 1);
    // The placeholder stands in the turn until the transcription is known; the typed words are
    // kept apart in their own field, trimmed.
    EXPECT_EQ(turn.text, u"Voice message"_s);
    EXPECT_TRUE(store().draft().text().isEmpty());
    EXPECT_TRUE(store().attachments().isEmpty());
    run(std::move(submitting));
    ASSERT_TRUE(waitUntil(settled));
    const QHash<QString, QString> fields = lastFields();
    EXPECT_EQ(fields.value(u"submit"_s), u"0"_s);
    // A peak that is not a number goes out as 0.0, never as "nan".
    EXPECT_EQ(fields.value(u"peak"_s), u"0.0"_s);
    EXPECT_FALSE(fields.contains(u"voice_reply"_s));
    EXPECT_FALSE(fields.contains(u"reply_to_id"_s));
    const QJsonObject post = QJsonDocument::fromJson(standin().last(u"webapi/chat"_s).body).object();
    // The posted text is the typed words, a line break, the transcription, then the attachment
    // marker.
    EXPECT_TRUE(post.value(u"text"_s).toString().startsWith(u"hello\nand the second quote [attachment: "_s));
    EXPECT_EQ(post.value(u"from_voice"_s), true);
}

TEST_F(Voice, TheVoiceTextFollowsTheLanguage)
{
    // Holds the replies back so that earlier notes are still under way while the next language is
    // tried.
    standin().delay(u"webapi/voice"_s, 500);
    const auto textIn = [](L::Language language) {
        L::setCurrent(language);
        QCoro::Task<> submitting = store().submitVoice(wav, 0.1f);
        const QString text = store().outbox().turns.last().text;
        // Lets the submit carry on after the lambda returns; running it to its end here would give
        // delivery time to change the queue.
        QCoro::connect(std::move(submitting), &store(), [] {});
        return text;
    };
    EXPECT_EQ(textIn(L::Language::En), u"Voice message"_s);
    EXPECT_EQ(textIn(L::Language::He), u"הודעה קולית"_s);
    EXPECT_EQ(textIn(L::Language::Ru), u"Голосовое сообщение"_s);
    L::setCurrent(L::Language::En);
}

TEST_F(Voice, AFailedSavePutsEverythingBack)
{
    store().draft().setText(u"typed words"_s);
    store().attach("a", u"a.txt"_s, u"text/plain"_s);
    const QString folder = ChatOutbox::directory(u"demo"_s);
    ASSERT_TRUE(QFile::remove(folder + u"/state.json"_s));
    // A directory under the state file's name makes the next save fail, since it cannot be opened
    // as a file.
    ASSERT_TRUE(QDir(folder).mkdir(u"state.json"_s));
    // A copy, taken after the draft and attachment are in place, so the submit cannot change what
    // it is compared with.
    const ChatOutbox::State before = store().outbox();
    run(store().submitVoice(wav, 0.5f));
    EXPECT_EQ(store().outbox().turns, before.turns);
    EXPECT_EQ(store().outbox().drafts, before.drafts);
    EXPECT_EQ(store().draft().text(), u"typed words"_s);
    EXPECT_EQ(store().sendError(), u"Could not save the recording on this device."_s);
    // rmdir removes only an empty directory, so this also shows that nothing was left inside.
    ASSERT_TRUE(QDir(folder).rmdir(u"state.json"_s));
}

struct AcceptCase
{
    const char *name;
    bool typed;
    QJsonObject reply;
    QString error;
};
class VoiceAcceptance : public Voice, public testing::WithParamInterface<AcceptCase>
{
};
TEST_P(VoiceAcceptance, StoresWhyAFailedNoteFailed)
{
    // Typed text selects the transcribe-only path, where the reply's text decides; without it, ok
    // and user_seq decide.
    if (GetParam().typed)
        store().draft().setText(u"typed"_s);
    answerVoice(GetParam().reply);
    run(store().submitVoice(wav, 0.3f));
    // A failed turn stays in the outbox, so waiting for settled would never end here; the stored
    // error marks the end instead.
    ASSERT_TRUE(waitUntil([] {
        return store().inFlight().isEmpty() && !store().outbox().turns.isEmpty()
            && !store().outbox().turns.first().error.isEmpty();
    }));
    EXPECT_EQ(store().outbox().turns.first().error, GetParam().error);
    EXPECT_EQ(store().sendError(), u"Your message is saved on this device. Tap Retry on the message."_s);
}
// Acceptance needs both ok and a positive user_seq: 0 with ok fails, and so does 5 without it. A
// transcription of blanks counts as none, and an error text from the service is kept word for
// word.
INSTANTIATE_TEST_SUITE_P(Rows, VoiceAcceptance,
    testing::Values(AcceptCase {"seqZero", false, {{u"ok"_s, true}, {u"user_seq"_s, 0}},
                        u"Recording acceptance was not confirmed."_s},
        AcceptCase {"okMissing", false, {{u"user_seq"_s, 5}}, u"Recording acceptance was not confirmed."_s},
        AcceptCase {"blankTranscription", true, {{u"ok"_s, true}, {u"text"_s, u"  \n "_s}},
            u"Recording transcription was not confirmed."_s},
        AcceptCase {"serverWords", false, {{u"ok"_s, false}, {u"error"_s, u"The note was empty."_s}},
            u"The note was empty."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Voice, TheStatusIsFollowedUntilTheServiceHasAResult)
{
    answerVoice({{u"ok"_s, true}, {u"processing"_s, true}});
    answerStatus({{u"ok"_s, true}, {u"processing"_s, true}}, 2);
    answerStatus({{u"ok"_s, true}, {u"text"_s, u"heard"_s}, {u"user_seq"_s, 12}}, 1);
    run(store().submitVoice(wav, 0.3f));
    ASSERT_TRUE(waitUntil([] { return !store().processingNotes().isEmpty(); }));
    ASSERT_TRUE(waitUntil(settled));
    // Two "processing" answers and one result make three queries.
    EXPECT_EQ(standin().count(u"webapi/voice/status"_s), 3);
    EXPECT_TRUE(standin().last(u"webapi/voice/status"_s).query.startsWith(u"client_request_id="_s));
    EXPECT_TRUE(store().processingNotes().isEmpty());
    EXPECT_EQ(store().messages().last().seq, 12);
}

TEST_F(Voice, AnUnknownNoteIsSentAgainLater)
{
    // Limited to one use, so that the second post meets the reply with user_seq 20.
    answerVoice({{u"ok"_s, true}, {u"processing"_s, true}}, 1);
    answerStatus({{u"ok"_s, false}, {u"error"_s, u"unknown_request"_s}}, 1);
    answerVoice({{u"ok"_s, true}, {u"user_seq"_s, 20}}, 1);
    run(store().submitVoice(wav, 0.3f));
    ASSERT_TRUE(waitUntil(settled));
    EXPECT_EQ(standin().count(u"webapi/voice"_s), 2);
    EXPECT_TRUE(store().outbox().turns.isEmpty());
}

TEST_F(Voice, ProcessAgainPostsTheNoteAnewOnce)
{
    answerVoice({{u"ok"_s, true}, {u"processing"_s, true}}, 1);
    // The status never reaches a result, so only the resend can settle this note.
    answerStatus({{u"ok"_s, true}, {u"processing"_s, true}}, -1);
    run(store().submitVoice(wav, 0.3f));
    ASSERT_TRUE(waitUntil([] { return !store().processingNotes().isEmpty(); }));
    const QString id = store().processingNotes().firstKey();
    // Drops the standing status reply as well; the new voice reply must therefore be scripted
    // after this call.
    standin().clearScripts();
    answerVoice({{u"ok"_s, true}, {u"user_seq"_s, 30}}, 1);
    store().resend(id);
    // The mark is set before resend returns, and is gone once the service has accepted the post.
    EXPECT_TRUE(store().reprocess().contains(id));
    ASSERT_TRUE(waitUntil(settled));
    EXPECT_EQ(lastFields().value(u"reprocess"_s), u"1"_s);
    EXPECT_FALSE(store().reprocess().contains(id));
}

// Mended: a "Process again" whose post was lost before the service answered is kept for the
// next post, instead of going out as reprocess=0.
TEST_F(Voice, ProcessAgainSurvivesALostPost)
{
    answerVoice({{u"ok"_s, true}, {u"processing"_s, true}}, 1);
    answerStatus({{u"ok"_s, true}, {u"processing"_s, true}}, -1);
    run(store().submitVoice(wav, 0.3f));
    ASSERT_TRUE(waitUntil([] { return !store().processingNotes().isEmpty(); }));
    const QString id = store().processingNotes().firstKey();
    standin().clearScripts();
    standin().drop(u"webapi/voice"_s, 1);
    answerVoice({{u"ok"_s, true}, {u"user_seq"_s, 31}}, 1);
    store().resend(id);
    ASSERT_TRUE(waitUntil(settled));
    // The first post, the dropped one and its repeat make three; the fields read next belong to
    // the repeat.
    EXPECT_EQ(standin().count(u"webapi/voice"_s), 3);
    EXPECT_EQ(lastFields().value(u"reprocess"_s), u"1"_s);
}

TEST_F(Voice, AStatusFailureKeepsTheTurnWithItsError)
{
    answerVoice({{u"ok"_s, true}, {u"processing"_s, true}}, 1);
    standin().answer(
        u"webapi/voice/status"_s, 500, R"({"detail":"Status is down."})", "application/json", -1);
    run(store().submitVoice(wav, 0.3f));
    ASSERT_TRUE(waitUntil(
        [] { return !store().outbox().turns.isEmpty() && !store().outbox().turns.first().error.isEmpty(); }));
    // The detail text of the 500 body becomes the turn's error, and the note no longer counts as
    // processing.
    EXPECT_EQ(store().outbox().turns.first().error, u"Status is down."_s);
    EXPECT_TRUE(store().processingNotes().isEmpty());
}

TEST_F(Voice, AnAccountSwitchEndsTheWait)
{
    answerVoice({{u"ok"_s, true}, {u"processing"_s, true}}, 1);
    answerStatus({{u"ok"_s, true}, {u"processing"_s, true}}, -1);
    run(store().submitVoice(wav, 0.3f));
    ASSERT_TRUE(waitUntil([] { return !store().processingNotes().isEmpty(); }));
    signIn(u"member"_s);
    store().activate();
    ASSERT_TRUE(waitUntil([] { return store().inFlight().isEmpty(); }));
    EXPECT_TRUE(store().processingNotes().isEmpty());
    // Counted only after the wait has ended, because how many queries went out before the switch
    // depends on timing.
    const int asked = standin().count(u"webapi/voice/status"_s);
    // A status query is due every two seconds of the app's clock: one due meanwhile would have
    // reached the stand-in before the mark quietAfter sends.
    quietAfter(standin(), 2.0);
    EXPECT_EQ(standin().count(u"webapi/voice/status"_s), asked);
}

} // namespace

} // namespace chat_voice_test_file
