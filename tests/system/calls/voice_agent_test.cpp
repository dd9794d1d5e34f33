#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>

#include <gtest/gtest.h>

#include "app/recorder.h"
#include "chat/store/chat_store.h"
#include "core/clock.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/skins.h"
#include "kit/page_stack.h"
#include "net/api.h"
#include "net/screen.h"
#include "support/clock_watch.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/calls/call_detail_view.h"
#include "system/calls/fake_contacts.h"
#include "system/calls/voice_agent_brief.h"
#include "system/calls/voice_agent_calls_view.h"
#include "system/calls/voice_agent_chat.h"
#include "system/calls/voice_agent_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace voice_agent_test {

namespace {

const QString callsPath = u"webapi/calls"_s;

// A wait as long as the form's before it saves, begun now, has ended; and a save it started has
// reached the service.
void pastAnySave(Standin &standin)
{
    // This wait begins after the form's own and is as long, so it ends no earlier. A check that
    // nothing was written needs it: counted at once, the writes would be empty just because the
    // save was still pending.
    run(Clock::shared().sleep(VoiceAgentChat::saveAfter));
    sendAMark(standin);
}

// Starts when told to and stops with the take it is given.
class AgentRecorder final : public Recorder
{
public:
    // Static because the page gets its recorder from the maker and a test never holds the
    // instance. They would carry over from one test to the next, so SetUp sets both again.
    static inline bool grant = true;
    static inline std::optional<Take> take;

    QCoro::Task<bool> start() override
    {
        // Suspends before it decides, so a caller sees a stretch in which the start is asked for
        // but recording has not begun. A refusal leaves the recording flag untouched.
        co_await Clock::shared().sleep(0.01);
        if (!grant)
            co_return false;
        setRecording(true);
        setLevel(0.5f);
        co_return true;
    }
    std::optional<Take> stop() override
    {
        // Hands out a copy of the take, so a further recording in the same test would get the same
        // one. An empty optional stands for a recording with nothing in it.
        setRecording(false);
        return take;
    }
    void cancel() override { setRecording(false); }
};

// The saved form as the service sends it. `updatedAt` is the stamp the form compares with the last
// one it took over, so tests use small plain numbers such as 100 and 200. By default no call was
// placed: the number is empty and its stamp 0.
QJsonObject dialer(double updatedAt, const QString &to, const QString &brief, const QString &by = u"demo"_s,
    const QString &placedTo = {}, double placedAt = 0)
{
    return {{u"to"_s, to}, {u"brief"_s, brief}, {u"updated_at"_s, updatedAt}, {u"by"_s, by},
        {u"placed_to"_s, placedTo}, {u"placed_at"_s, placedAt}};
}

class VoiceAgentTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        ChatStore::resetForTesting();
        ContactsSource::setSharedForTesting(book);
        contacts.current = ContactsSource::Status::Denied;
        AgentRecorder::grant = true;
        AgentRecorder::take = Recorder::Take {QByteArray(8000, '\1'), 0.4f};
        Recorder::setMaker([] { return std::make_unique<AgentRecorder>(); });
    }
    void TearDown() override
    {
        // The page goes first, while the recorder maker and the contacts source it may still use
        // are in place. `page` and any form pointer dangle from here on.
        stack.reset();
        Clock::shared().setScale(1.0);
        // The project's store would go on polling into the tests that follow.
        ChatStore::resetForTesting();
        Recorder::setMaker({});
        ContactsSource::setSharedForTesting(nullptr);
        SignedInTest::TearDown();
    }
    void answer(const QJsonObject &page) { standin().setPage(callsPath, QJsonDocument(page).toJson()); }
    // The agent project's id is what makes the page build its form; with 0 there is none. Tests
    // that need form() to succeed keep the 12.
    QJsonObject pageWith(const QJsonObject &saved, const QJsonArray &calls = {})
    {
        return {{u"calls"_s, calls}, {u"caller_id"_s, u"+97237630500"_s}, {u"agent_project_id"_s, 12},
            {u"agent_dialer"_s, saved}};
    }
    VoiceAgentView &open()
    {
        // The raw pointer is for looking inside; the stack holds the page and takes it down with
        // itself. A second call in one test replaces both, and forms found earlier must not be
        // used again.
        page = new VoiceAgentView;
        stack = std::make_unique<PageStack>(page, u"Mobile Voice Agent"_s, u"agent"_s);
        stack->resize(760, 1000);
        stack->show();
        return *page;
    }
    VoiceAgentChat *form()
    {
        VoiceAgentChat *found = nullptr;
        // The form appears only after the first reply, so it has to be waited for. When the wait
        // runs out the result is null, which is why callers assert on it or test it inside their
        // next wait.
        waitUntil([&] { return (found = page->chat()) != nullptr; });
        return found;
    }
    QList<QJsonObject> writes(const QString &op) { return postedBodies(standin(), callsPath, op); }
    int gets()
    {
        int n = 0;
        for (const Standin::Seen &seen : standin().seen(callsPath))
            n += seen.method == "GET";
        return n;
    }
    QLineEdit *field(const QString &id) { return page->findChild<QLineEdit *>(id); }
    VoiceAgentBrief *briefField() { return page->findChild<VoiceAgentBrief *>(u"agent.brief"_s); }
    // Turns of the chat that carried `text`.
    int writesOfChat(const QString &text)
    {
        int n = 0;
        for (const Standin::Seen &seen : standin().seen(u"webapi/chat"_s))
            n += QJsonDocument::fromJson(seen.body).object().value(u"text"_s).toString() == text;
        return n;
    }

    // Must stay above `contacts`, which is bound to what it points at: members are initialised in
    // the order they are declared. Each test gets a fixture of its own and so a fresh book.
    std::shared_ptr<FakeContacts> book = std::make_shared<FakeContacts>();
    FakeContacts &contacts = *book;
    VoiceAgentView *page = nullptr;
    std::unique_ptr<PageStack> stack;
};

TEST_F(VoiceAgentTest, WithoutAnAgentProjectOnlyTheTitledFrameShows)
{
    answer({{u"calls"_s, QJsonArray {}}, {u"agent_project_id"_s, 0}});
    open();
    // Waits for the reply itself. Without it the missing form below would prove nothing, as there
    // is none before the first load either.
    ASSERT_TRUE(waitUntil([&] { return page->feed().value() != nullptr; }));
    EXPECT_EQ(page->chat(), nullptr);
    auto *frame = page->findChild<Screen *>(u"agent.frame"_s);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), u"Mobile Voice Agent"_s);
}

// By day the number field was the desktop's white box on the form's panel.
TEST_F(VoiceAgentTest, TheNumberFieldIsAPlainLineOnThePanelInBothLooks)
{
    answer(pageWith(dialer(100, u"+972501234567"_s, u"Book the table"_s)));
    open();
    ASSERT_TRUE(form());
    QLineEdit *number = field(u"agent.number"_s);
    ASSERT_TRUE(number);
    for (const bool night : {false, true}) {
        Appearance::apply(night ? u"night"_s : u"day"_s);
        // Lets the events that the change of look posted reach the field before its palette is
        // read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(number->hasFrame()) << night;
        EXPECT_EQ(number->palette().color(QPalette::Base).alpha(), 0) << night;
        EXPECT_EQ(number->palette().color(QPalette::Text), Skins::current().text.resolve()) << night;
    }
    Appearance::resetForTesting();
}

TEST_F(VoiceAgentTest, TheFormTakesOverTheSavedDialerWithoutWritingItBack)
{
    answer(pageWith(dialer(100, u"+972501234567"_s, u"Book the table"_s)));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    ASSERT_TRUE(waitUntil([&] { return chat->number() == u"+972501234567"_s; }));
    EXPECT_EQ(chat->brief(), u"Book the table"_s);
    // The form remembers the stamp of the dialer it took over, here 100. Later replies are
    // measured against it.
    EXPECT_EQ(chat->seen(), 100);
    pastAnySave(standin());
    EXPECT_TRUE(writes(u"dialer"_s).isEmpty());
    // One character more writes once, 0.6 s later.
    briefField()->setText(u"Book the table!"_s);
    ASSERT_TRUE(waitUntil([&] { return writes(u"dialer"_s).size() == 1; }));
    EXPECT_EQ(writes(u"dialer"_s).first().value(u"brief"_s).toString(), u"Book the table!"_s);
}

TEST_F(VoiceAgentTest, ABurstOfKeystrokesWritesOnceAndASilentFailureWritesAgain)
{
    answer(pageWith(dialer(100, u"050"_s, QString())));
    open();
    VoiceAgentChat *chat = form();
    // The pointer is tested in the condition since form() may have returned null. Waiting for the
    // stamp makes sure the saved dialer is in before the typing starts, so that it cannot replace
    // the typed text.
    ASSERT_TRUE(waitUntil([&] { return chat && chat->seen() == 100; }));
    // Hidden, the page polls no more.
    stack->hide();
    // Every request answers the page without a dialer: a write learns nothing of what was saved,
    // and a load that comes meanwhile (the project chat's first messages ask for the page again)
    // changes nothing on the form.
    QJsonObject silent = pageWith({});
    silent.remove(u"agent_dialer"_s);
    standin().answer(callsPath, 200, QJsonDocument(silent).toJson());
    // Five changes without a pause between them. Each one puts the save off again, so a single
    // write goes out and carries the last text, "Call!", and none of the four before it.
    for (const QString &text : {u"C"_s, u"Ca"_s, u"Cal"_s, u"Call"_s, u"Call!"_s})
        briefField()->setText(text);
    ASSERT_TRUE(waitUntil([&] { return writes(u"dialer"_s).size() == 1; }));
    pastAnySave(standin());
    EXPECT_EQ(writes(u"dialer"_s).size(), 1);
    EXPECT_EQ(writes(u"dialer"_s).first().value(u"brief"_s).toString(), u"Call!"_s);
    ASSERT_EQ(page->chat(), chat);
    // The synced pair is the number and brief the form holds to be saved. It moves on what a reply
    // confirms and not on the sending, so after a reply without a dialer it still holds the loaded
    // "050" and empty brief.
    EXPECT_EQ(chat->synced(), (VoiceAgentChat::Pair {u"050"_s, QString()})); // no agent_dialer came back
    // The service's own answers again: the next change writes and is taken as saved.
    standin().clearScripts();
    standin().removePage(callsPath);
    briefField()->setText(u"Call!!"_s);
    ASSERT_TRUE(waitUntil([&] { return writes(u"dialer"_s).size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return chat->synced().second == u"Call!!"_s; }));
    EXPECT_GT(chat->seen(), 100);
}

TEST_F(VoiceAgentTest, ANewerDialerWaitsWhileAFieldHasTheFocus)
{
    answer(pageWith(dialer(100, u"050"_s, u"first"_s)));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(waitUntil([&] { return chat->brief() == u"first"_s; }));
    stack->activateWindow();
    // Keyboard focus counts only in the active window. Without this the field might never report
    // it and the wait for typing() would run out.
    QApplication::setActiveWindow(stack.get());
    field(u"agent.number"_s)->setFocus();
    ASSERT_TRUE(waitUntil([&] { return chat->typing(); }));
    answer(pageWith(dialer(200, u"052"_s, u"second"_s)));
    // Runs a load to its end, so the newer dialer has arrived before the next check. Relying on
    // the poll would let "first" pass simply because nothing had come yet. The cast is needed as
    // the page hands out its feed as const.
    run(const_cast<Feed<CallsPayload> &>(page->feed()).load());
    EXPECT_EQ(chat->brief(), u"first"_s);
    field(u"agent.number"_s)->clearFocus();
    ASSERT_TRUE(waitUntil([&] { return chat->brief() == u"second"_s; }));
    EXPECT_EQ(chat->number(), u"052"_s);
}

struct NoticeCase
{
    const char *name;
    QString by;
    QString placedTo;
    double placedAt;
    bool shows;
};

class VoiceAgentNotice : public VoiceAgentTest, public testing::WithParamInterface<NoticeCase>
{
};

TEST_P(VoiceAgentNotice, ShowsWhenTheAgentItselfPlacedTheCall)
{
    answer(pageWith(
        dialer(300, u"+972541234567"_s, u"Book"_s, GetParam().by, GetParam().placedTo, GetParam().placedAt)));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(waitUntil([&] { return chat->seen() == 300; }));
    EXPECT_EQ(!chat->placed().isEmpty(), GetParam().shows);
    if (GetParam().shows) {
        EXPECT_EQ(chat->placed(),
            u"The agent is calling 054-123-4567. Recording, transcript and summary land in History."_s);
    }
}

// Each refused row differs from the first in one thing: who wrote the form, whether a number was
// placed, or the placing stamp. The form's stamp is 300 in all of them, so 299 means the call
// belongs to an earlier state of the form and gives no notice.
INSTANTIATE_TEST_SUITE_P(Rows, VoiceAgentNotice,
    testing::Values(NoticeCase {"agentPlaced", u"agent"_s, u"+972541234567"_s, 300, true},
        NoticeCase {"someoneElse", u"demo"_s, u"+972541234567"_s, 300, false},
        NoticeCase {"nothingPlaced", u"agent"_s, QString(), 300, false},
        NoticeCase {"placedEarlier", u"agent"_s, u"+972541234567"_s, 299, false}),
    [](const testing::TestParamInfo<NoticeCase> &info) { return std::string(info.param.name); });

struct ReadyCase
{
    const char *name;
    QString number;
    QString brief;
    bool ready;
};

class VoiceAgentReady : public VoiceAgentTest, public testing::WithParamInterface<ReadyCase>
{
};

TEST_P(VoiceAgentReady, CallNeedsNineNumeralsAndFiveCharactersOfBrief)
{
    answer(pageWith(dialer(1, QString(), QString())));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    field(u"agent.number"_s)->setText(GetParam().number);
    briefField()->setText(GetParam().brief);
    // Read with no wait in between: readiness and the button follow the fields at once, ahead of
    // any save.
    EXPECT_EQ(chat->ready(), GetParam().ready);
    EXPECT_EQ(page->findChild<QAbstractButton *>(u"agent.call"_s)->isEnabled(), GetParam().ready);
}

// Only numerals count in the number: "+972 50-123" has eight and is refused, "+972 50-1234" has
// nine and passes, while plus, space and hyphen add nothing. The brief is measured without its
// outer spaces, so "  Book  " is four characters and "Books" the shortest that will do.
INSTANTIATE_TEST_SUITE_P(Rows, VoiceAgentReady,
    testing::Values(ReadyCase {"eightNumerals", u"+972 50-123"_s, u"Book a table"_s, false},
        ReadyCase {"nineNumerals", u"+972 50-1234"_s, u"Book a table"_s, true},
        ReadyCase {"fourLettersInSpaces", u"0501234567"_s, u"  Book  "_s, false},
        ReadyCase {"fiveLetters", u"0501234567"_s, u"Books"_s, true}),
    [](const testing::TestParamInfo<ReadyCase> &info) { return std::string(info.param.name); });

TEST_F(VoiceAgentTest, APlacedCallShowsTheNoticeEmptiesTheBriefAndReloads)
{
    answer(pageWith(dialer(1, QString(), QString())));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    standin().removePage(callsPath);
    field(u"agent.number"_s)->setText(u"054 123 4567"_s);
    briefField()->setText(u"Ask for Monday"_s);
    const int before = gets();
    chat->place();
    // Checked straight after place(): the form is busy before the request has been answered, and
    // the next wait would end at once if it were not.
    EXPECT_TRUE(chat->busy());
    ASSERT_TRUE(waitUntil([&] { return !chat->busy(); }));
    // The number is posted as it was typed, spaces included; only the notice rewrites it, as
    // 054-123-4567.
    EXPECT_EQ(writes(u"agent_call"_s).first().value(u"to"_s).toString(), u"054 123 4567"_s);
    EXPECT_EQ(chat->placed(),
        u"The agent is calling 054-123-4567. Recording, transcript and summary land in History."_s);
    EXPECT_TRUE(chat->brief().isEmpty());
    EXPECT_EQ(chat->number(), u"054 123 4567"_s);
    EXPECT_GT(gets(), before);
    // The emptied brief is saved like any other change, after the form's delay, hence a wait. The
    // last write is the one that counts, since the typed brief may have been saved before it.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QJsonObject> saved = writes(u"dialer"_s);
        return !saved.isEmpty() && saved.last().value(u"brief"_s).toString().isEmpty();
    }));
}

struct CallReplyCase
{
    const char *name;
    QByteArray body;
    QString failure;
};

class VoiceAgentCallReply : public VoiceAgentTest, public testing::WithParamInterface<CallReplyCase>
{
};

TEST_P(VoiceAgentCallReply, SaysWhyTheCallWasNotPlaced)
{
    const QJsonObject shown = pageWith(dialer(1, u"0501234567"_s, u"Ask for Monday"_s));
    answer(shown);
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(waitUntil([&] { return chat && chat->ready(); }));
    // The page with the call's answer in it, for every request: a load that comes meanwhile (the
    // project chat's first messages ask for the page again) brings the page on screen.
    QJsonObject reply = shown;
    const QJsonObject refusal = QJsonDocument::fromJson(GetParam().body).object();
    // Lays the refusal's keys over the page's own, so one body serves both as the answer to the
    // call and as a load. The empty body adds nothing, which leaves a reply that neither confirms
    // the call nor gives a reason.
    for (auto it = refusal.begin(); it != refusal.end(); ++it)
        reply.insert(it.key(), it.value());
    standin().answer(callsPath, 200, QJsonDocument(reply).toJson());
    chat->place();
    ASSERT_TRUE(waitUntil([&] { return !chat->busy(); }));
    EXPECT_EQ(chat->failure(), GetParam().failure);
    EXPECT_TRUE(chat->placed().isEmpty());
    // A call that was not placed leaves number and brief as they were, so the user can try again
    // without typing them anew.
    EXPECT_TRUE(chat->ready());
}

// Two codes have wording of their own, and a code the form does not know, such as "quota", is
// shown as it came. With no code there is nothing to show, yet the call still does not pass for
// placed.
INSTANTIATE_TEST_SUITE_P(Rows, VoiceAgentCallReply,
    testing::Values(CallReplyCase {"badNumber", R"({"ok":false,"error":"bad_number"})",
                        u"Only another Israeli number."_s},
        CallReplyCase {"noBrief", R"({"ok":false,"error":"no_brief"})", u"Write what the call is for."_s},
        CallReplyCase {"otherCode", R"({"ok":false,"error":"quota"})", u"quota"_s},
        CallReplyCase {"neither", R"({})", QString()}),
    [](const testing::TestParamInfo<CallReplyCase> &info) { return std::string(info.param.name); });

struct DictationCase
{
    const char *name;
    QString brief;
    QByteArray transcription;
    bool grant;
    bool speech;
    QString result;
    QString failure;
};

class VoiceAgentDictation : public VoiceAgentTest, public testing::WithParamInterface<DictationCase>
{
};

TEST_P(VoiceAgentDictation, APressRecordsASecondTranscribesIntoTheBrief)
{
    AgentRecorder::grant = GetParam().grant;
    // Makes stop() return nothing, as if no sound had been taken.
    if (!GetParam().speech)
        AgentRecorder::take.reset();
    answer(pageWith(dialer(1, u"0501234567"_s, GetParam().brief)));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(waitUntil([&] { return chat && chat->brief() == GetParam().brief; }));
    standin().answer(u"webapi/voice"_s, 200, GetParam().transcription, "application/json", 1);
    // The same call starts and stops: the first press begins a recording, the second ends it and
    // sends the take off. Without access no recording begins, so that case ends after the first
    // press.
    chat->speakBrief();
    if (!GetParam().grant) {
        ASSERT_TRUE(waitUntil([&] { return !chat->failure().isEmpty(); }));
        EXPECT_EQ(chat->failure(), GetParam().failure);
        return;
    }
    // The recorder starts only after a short sleep. The second press has to wait for the recording
    // to show, or it would come before there is anything to stop.
    ASSERT_TRUE(
        waitUntil([&] { return page->findChild<QWidget *>(u"agent.brief.recording"_s)->isVisible(); }));
    chat->speakBrief();
    ASSERT_TRUE(waitUntil([&] { return !chat->hearing(); }));
    EXPECT_EQ(chat->brief(), GetParam().result);
    EXPECT_EQ(chat->failure(), GetParam().failure);
}

// The transcription loses its outer spaces and is joined by one: "Book a" and " table for two "
// give "Book a table for two". A brief of blanks alone is replaced, so no spaces are left in
// front. In "nothingRecorded" the service would answer "x", and the unchanged "Book" shows that
// this text was not used.
INSTANTIATE_TEST_SUITE_P(Rows, VoiceAgentDictation,
    testing::Values(
        DictationCase {"joinsWithOneSpace", u"Book a"_s, R"({"ok":true,"text":" table for two "})", true,
            true, u"Book a table for two"_s, QString()},
        DictationCase {"replacesABlankBrief", u"   "_s, R"({"ok":true,"text":"Call the bakery"})", true, true,
            u"Call the bakery"_s, QString()},
        DictationCase {"nothingRecorded", u"Book"_s, R"({"ok":true,"text":"x"})", true, false, u"Book"_s,
            u"No speech was recorded"_s},
        DictationCase {"nothingRecognised", u"Book"_s, R"({"ok":false})", true, true, u"Book"_s,
            u"Transcription failed, type it instead"_s},
        DictationCase {"noMicrophone", u"Book"_s, "{}", false, true, u"Book"_s, u"No microphone access"_s}),
    [](const testing::TestParamInfo<DictationCase> &info) { return std::string(info.param.name); });

TEST_F(VoiceAgentTest, TheHistoryListsOnlyAgentCallsAndOpensTheirDetail)
{
    // Four calls of which two count. The direction must match "agent" exactly, so "outgoing" and
    // the capitalised "Agent" both stay out, leaving a1 and a3 in the order they were sent.
    const QJsonArray calls {
        QJsonObject {{u"id"_s, u"a1"_s}, {u"direction"_s, u"agent"_s}, {u"other"_s, u"+972541234567"_s},
            {u"recording"_s, u"rec-a1"_s}, {u"summary"_s, u"Booked."_s}},
        QJsonObject {{u"id"_s, u"o1"_s}, {u"direction"_s, u"outgoing"_s}},
        QJsonObject {{u"id"_s, u"a2"_s}, {u"direction"_s, u"Agent"_s}},
        QJsonObject {
            {u"id"_s, u"a3"_s}, {u"direction"_s, u"agent"_s}, {u"transcript"_s, u"1\n2\n3\n4\n5\n6"_s}}};
    answer(pageWith(dialer(1, QString(), QString()), calls));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    auto *history = page->findChild<QPushButton *>(u"agent.calls"_s);
    ASSERT_TRUE(waitUntil([&] { return history->text() == u"History 2"_s; }));
    history->click();
    auto *list = qobject_cast<VoiceAgentCallsView *>(stack->current());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->calls().size(), 2);
    EXPECT_EQ(list->calls().at(1).id, u"a3"_s);
    auto *row = list->findChild<QAbstractButton *>(u"agent.row.a1"_s);
    ASSERT_TRUE(row);
    row->click();
    auto *detail = qobject_cast<CallDetailView *>(stack->current());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->call().id, u"a1"_s);
}

TEST_F(VoiceAgentTest, ANewChatMessageReloadsThePageOnce)
{
    // The page's 4 s poll 400 ms apart: a loaded machine's stall between the send and the count
    // does not fit a second poll in.
    Clock::shared().setScale(0.1);
    answer(pageWith(dialer(1, QString(), QString())));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    // Waits until the feed is watching, so that the opening load does not fall into the count
    // taken next.
    ASSERT_TRUE(waitUntil([&] { return page->feed().watching(); }));
    const int before = gets();
    run(chat->chat().send(u"Call Dana about the roof"_s));
    ASSERT_TRUE(waitUntil([&] { return gets() > before; }));
    EXPECT_LE(gets() - before, 2); // one reload, at most one poll beside it
}

TEST_F(VoiceAgentTest, TheStandinKeepsTheFormAndPlacesTheAgentsCall)
{
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    ASSERT_TRUE(waitUntil([&] { return !chat->number().isEmpty(); }));
    briefField()->setText(u"Ask whether Monday at ten still works"_s);
    // Waits for the save to be confirmed before the call is placed, so that the two writes do not
    // overlap.
    ASSERT_TRUE(
        waitUntil([&] { return chat->synced().second == u"Ask whether Monday at ten still works"_s; }));
    chat->place();
    ASSERT_TRUE(waitUntil([&] { return !chat->busy(); }));
    EXPECT_TRUE(chat->failure().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return chat->agentCalls().size() == 2; }));
}

TEST_F(VoiceAgentTest, TheAgentAskedInItsChatToCallFillsTheFormAndPlacesTheCall)
{
    // Scaled this far, the 4 s between polls become 200 ms, and the test waits through several of
    // them.
    Clock::shared().setScale(0.05); // the page's 4 s poll
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    ASSERT_TRUE(waitUntil([&] { return page->feed().watching() && !chat->number().isEmpty(); }));
    const int calls = int(chat->agentCalls().size());
    const QString asked = u"Please call +972 52-555 1234 and book a table for two at eight"_s;
    run(chat->chat().send(asked));
    // The agent fills in the number as the message spelled it. The notice gives the local form,
    // 052-555-1234, and the list the bare international one, +972525551234, so three spellings of
    // one number are checked.
    ASSERT_TRUE(waitUntil([&] { return chat->number() == u"+972 52-555 1234"_s; }));
    EXPECT_EQ(chat->brief(), asked);
    EXPECT_TRUE(chat->placed().contains(u"052-555-1234"_s)) << chat->placed().toStdString();
    ASSERT_TRUE(waitUntil([&] { return int(chat->agentCalls().size()) == calls + 1; }));
    // First in the list, so the newest call stands at the top.
    EXPECT_EQ(chat->agentCalls().first().other, u"+972525551234"_s);
    // The agent answers in the chat, and a message without a number places nothing.
    ASSERT_TRUE(waitUntil([&] {
        const QList<ChatMessage> &messages = chat->chat().messages();
        return std::any_of(messages.cbegin(), messages.cend(),
            [](const ChatMessage &message) { return message.role == u"assistant"; });
    }));
    run(chat->chat().send(u"Call me when it is done"_s));
    const int gotten = gets();
    // Two more loads, as one may already have been on its way when the message went out. By the
    // second, a call placed because of the message would have shown in the list.
    ASSERT_TRUE(waitUntil([&] { return gets() >= gotten + 2; }));
    EXPECT_EQ(int(chat->agentCalls().size()), calls + 1);
    EXPECT_TRUE(writes(u"dialer"_s).isEmpty()); // taken over, never written back
    Clock::shared().setScale(1.0);
}

// How many lines the brief shows for a text in a field of 480 pixels.
struct BriefCase
{
    const char *name;
    QString text;
    int lines;
    bool scrolls;
};

class VoiceAgentBriefLines : public VoiceAgentTest, public testing::WithParamInterface<BriefCase>
{
};

TEST_P(VoiceAgentBriefLines, GrowFromOneToThree)
{
    VoiceAgentBrief brief;
    brief.resize(480, brief.sizeHint().height());
    brief.show();
    // The height of an empty field, one line, is the measure the grown field is compared with.
    const int one = brief.height();
    brief.setText(GetParam().text);
    QCoreApplication::processEvents();
    EXPECT_EQ(brief.lines(), GetParam().lines);
    EXPECT_EQ(brief.height() > one, GetParam().lines > 1);
    EXPECT_EQ(brief.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded, GetParam().scrolls);
    EXPECT_EQ(brief.text(), GetParam().text);
}

// Three paragraphs are the limit: they fill the field without a scroll bar. With five, or with
// text wrapped far past three lines, the height stays at three and the bar comes in. The text
// itself is kept whole in every row.
INSTANTIATE_TEST_SUITE_P(Rows, VoiceAgentBriefLines,
    testing::Values(BriefCase {"empty", QString(), 1, false}, BriefCase {"short", u"Book it"_s, 1, false},
        BriefCase {"two_paragraphs", u"Book it\nfor Monday"_s, 2, false},
        BriefCase {"three_paragraphs", u"a\nb\nc"_s, 3, false},
        BriefCase {"five_paragraphs", u"a\nb\nc\nd\ne"_s, 3, true},
        BriefCase {"long_wrapped", u"word "_s.repeated(4000), 3, true}),
    [](const auto &row) { return std::string(row.param.name); });

// Sets an environment variable for one scope and unsets it at the end, whatever it held before. It
// has to be made before open(), as the page reads its presets while it comes up. Only the pointer
// to the name is kept, so the name must outlive the guard; the tests pass literals.
class EnvGuard
{
public:
    EnvGuard(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~EnvGuard() { qunsetenv(m_name); }

private:
    const char *m_name;
};

TEST_F(VoiceAgentTest, AnEqualStampIsOldAndTakingOverNeverWritesBack)
{
    answer(pageWith(dialer(100, u"050"_s, u"first"_s)));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(waitUntil([&] { return chat && chat->brief() == u"first"_s; }));
    // Same stamp, other texts: only a stamp greater than the one already seen is taken over, so
    // 100 against 100 leaves the form as it is.
    answer(pageWith(dialer(100, u"052"_s, u"same stamp"_s)));
    run(const_cast<Feed<CallsPayload> &>(page->feed()).load());
    EXPECT_EQ(chat->brief(), u"first"_s);
    pastAnySave(standin());
    EXPECT_TRUE(writes(u"dialer"_s).isEmpty());
}

// An empty QV_AGENT_TO still takes over: the number is emptied and older saved forms stay out.
TEST_F(VoiceAgentTest, AnEmptyNumberPresetStillTakesOver)
{
    const EnvGuard to("QV_AGENT_TO", "");
    const EnvGuard brief("QV_AGENT_BRIEF", "Preset brief");
    answer(pageWith(dialer(100, u"050"_s, u"saved"_s)));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    // A preset takes a stamp of its own, far above the saved form's 100, which is what keeps that
    // form from replacing it.
    ASSERT_TRUE(waitUntil([&] { return chat->seen() > 1000; }));
    EXPECT_EQ(chat->number(), QString());
    EXPECT_EQ(chat->brief(), u"Preset brief"_s);
    // Unlike a form taken over from the service, a preset is the page's own change and so is
    // written out.
    ASSERT_TRUE(waitUntil([&] { return !writes(u"dialer"_s).isEmpty(); }));
    EXPECT_EQ(writes(u"dialer"_s).last().value(u"brief"_s).toString(), u"Preset brief"_s);
}

struct MicCase
{
    const char *name;
    QByteArray value;
    bool records;
};

class VoiceAgentMicPreset : public VoiceAgentTest, public testing::WithParamInterface<MicCase>
{
};

TEST_P(VoiceAgentMicPreset, RecordsForTheGivenSecondsThenTranscribes)
{
    const EnvGuard mic("QV_AGENT_MIC", GetParam().value);
    // The text preset goes out once the recording is over, or at once without one: a text of this
    // run's own, as the project's store lives for the whole process.
    const QString text = u"After the microphone "_s + QUuid::createUuid().toString();
    const EnvGuard send("QV_AGENT_SEND", GetParam().records ? QByteArray() : text.toUtf8());
    answer(pageWith(dialer(1, u"0501234567"_s, QString())));
    standin().answer(
        u"webapi/voice"_s, 200, R"({"ok":true,"text":"Ask about Monday"})", "application/json", 1);
    // Made before the page opens, so that it sees the waits from the very start.
    const ClockWatch waits;
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    if (!GetParam().records) {
        // The text goes out only after the microphone preset has been dealt with. Once it has
        // arrived, the missing wait and transcription really mean that no recording was made.
        ASSERT_TRUE(waitUntil([&] { return writesOfChat(text) == 1; }));
        EXPECT_EQ(waits.of(3), 0) << "no recording's wait";
        EXPECT_EQ(chat->brief(), QString());
        EXPECT_EQ(standin().count(u"webapi/voice"_s), 0);
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return chat->brief() == u"Ask about Monday"_s; }));
    EXPECT_EQ(standin().count(u"webapi/voice"_s), 1);
}

// Only a plain number above zero records. "0", a word and even " 3" with its leading space count
// as no preset, and the page goes straight on to the text.
INSTANTIATE_TEST_SUITE_P(Rows, VoiceAgentMicPreset,
    testing::Values(MicCase {"threeSeconds", "3", true}, MicCase {"zero", "0", false},
        MicCase {"aWord", "three", false}, MicCase {"spaced", " 3", false}),
    [](const testing::TestParamInfo<MicCase> &info) { return std::string(info.param.name); });

TEST_F(VoiceAgentTest, TheSendPresetNeverRepeatsAUserMessage)
{
    answer(pageWith(dialer(1, QString(), QString())));
    // The project's store lives for the whole process: a text of this run's own.
    const QString text = u"Please call the plumber "_s + QUuid::createUuid().toString();
    const EnvGuard send("QV_AGENT_SEND", text.toUtf8());
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    const auto sent = [&] {
        int n = 0;
        for (const ChatMessage &message : chat->chat().messages())
            n += message.role == u"user" && message.text == text;
        return n;
    };
    // Asks both sides, since the store may list the message before the service has it. Hiding the
    // page any earlier could cut into the first send.
    ASSERT_TRUE(waitUntil([&] { return sent() >= 1 && writesOfChat(text) == 1; }));
    stack->hide();
    stack->show();
    // A second send would go out as the chat opens again: the page's reload has been answered and
    // handed on, and a request of the test's own, sent after, has reached the service.
    const int loads = standin().count(callsPath);
    ASSERT_TRUE(waitUntil([&] { return standin().answered(callsPath) >= loads; }));
    pastAnySave(standin());
    // The service got the text once, whatever the store lists while it settles.
    EXPECT_EQ(writesOfChat(text), 1);
}

TEST_F(VoiceAgentTest, TheOpenPresetOpensTheAgentCallOnEachShowing)
{
    // The guard's name hides the fixture's method, hence `this->open()` below.
    const EnvGuard open("QV_AGENT_OPEN", "c-104");
    this->open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(waitUntil([&] { return chat && !chat->agentCalls().isEmpty(); }));
    chat->showHistory();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<CallDetailView *>(stack->current()) != nullptr; }));
    EXPECT_EQ(qobject_cast<CallDetailView *>(stack->current())->call().id, u"c-104"_s);
    // Takes the detail off and shows the list under it again, which must open the same call once
    // more.
    stack->pop();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<CallDetailView *>(stack->current()) != nullptr; }));
}

// A transcription that answers after the page went changes nothing and does not crash.
TEST_F(VoiceAgentTest, ATranscriptionAfterThePageClosedIsDropped)
{
    answer(pageWith(dialer(1, u"0501234567"_s, QString())));
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    // Holds the transcription back so that the page is closed while it is still under way.
    standin().delay(u"webapi/voice"_s, 200, 1);
    chat->speakBrief();
    ASSERT_TRUE(
        waitUntil([&] { return page->findChild<QWidget *>(u"agent.brief.recording"_s)->isVisible(); }));
    chat->speakBrief();
    EXPECT_TRUE(chat->hearing());
    // `chat` and `page` are gone after this. The second open() sets `page` anew, and the new form
    // is kept under a name of its own.
    stack.reset();
    // The transcription is answered for a page that is gone; the page opened after it shows the
    // brief the service holds, and nothing was saved.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(u"webapi/voice"_s) == 1; }));
    open();
    VoiceAgentChat *again = form();
    ASSERT_TRUE(again);
    EXPECT_TRUE(briefField()->text().isEmpty());
    EXPECT_TRUE(writes(u"dialer"_s).isEmpty());
}

// ---- screenshots

class VoiceAgentShots : public VoiceAgentTest, public testing::WithParamInterface<ShotCase>
{
};

// Walks one page through its states and saves a picture of each. The order matters: the long brief
// has to be pictured before the call, since placing it empties the field. The history then
// includes the call just placed.
TEST_P(VoiceAgentShots, PageWithTheNoticeAndTheHistory)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"agent"_s, QString());
    open();
    VoiceAgentChat *chat = form();
    ASSERT_TRUE(chat);
    ASSERT_TRUE(waitUntil([&] { return !chat->number().isEmpty(); }));
    briefField()->setText(GetParam().language == L::Language::He
            ? u"לשאול אם יום שני בעשר עדיין מתאים, ואם לא — מתי אפשר השבוע. לבקש אישור בהודעה ולהזכיר את המחיר שסוכם."_s
            : u"Ask whether Monday at ten still works, and if not, when this week they can come. Ask for a written confirmation and mention the price we agreed."_s);
    QCoreApplication::processEvents();
    shots.save(*stack, u"brief-lines"_s);
    chat->place();
    ASSERT_TRUE(waitUntil([&] { return !chat->busy(); }));
    shots.save(*stack, u"page-placed"_s);
    chat->showHistory();
    shots.save(*stack, u"history"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, VoiceAgentShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace voice_agent_test
