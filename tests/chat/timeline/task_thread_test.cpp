#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

#include "core/clock.h"
#include "core/lang.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/remote_image.h"
#include "chat/timeline/task_thread.h"
#include "chat/store/transcript.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace task_thread_test_file {

namespace {

const QString taskPath = u"webapi/tasks/p-12"_s;

struct Said
{
    QString role;
    QString text;
};

// Numbers the messages from 1 in list order and dates each 1000 + seq, so the third is seq 3
// created at 1003.0. The expected histories and times below rely on this.
QJsonArray threadOf(const QList<Said> &messages)
{
    QJsonArray list;
    qint64 seq = 0;
    for (const Said &said : messages) {
        ++seq;
        list.append(QJsonObject {{u"seq"_s, seq}, {u"role"_s, said.role}, {u"kind"_s, u"text"_s},
            {u"text"_s, said.text}, {u"created_at"_s, 1000.0 + double(seq)}});
    }
    return list;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QList<qint64> seqsOf(const QList<ChatMessage> &messages)
{
    QList<qint64> seqs;
    for (const ChatMessage &message : messages)
        seqs.append(message.seq);
    return seqs;
}

class TaskThreadTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // Brings the shared session into being before the base fixture sets up.
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn();
    }
    void TearDown() override
    {
        // The store is reset and the transcript settled before the base fixture's teardown, so
        // nothing of theirs carries over into the next test.
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }

    // A task 12 whose service answers `answer`, loaded once.
    std::unique_ptr<TaskThread> loaded(const QByteArray &answer, ChatScope scope = {})
    {
        // The answer must be in place before the load, which asks the service at once. run()
        // returns when the load has ended, so callers get a thread that is past its loading state.
        standin().setPage(taskPath, answer);
        auto thread = std::make_unique<TaskThread>(12, scope);
        run(thread->load());
        return thread;
    }
};

// --- The comparison text ------------------------------------------------------------------

struct ReductionCase
{
    const char *name;
    QString text;
    QString reduced;
};
class Reduction : public testing::TestWithParam<ReductionCase>
{
};

TEST_P(Reduction, KeepsOnlyWhatTellsTwoMessagesApart)
{
    EXPECT_EQ(TaskThread::reduced(GetParam().text), GetParam().reduced);
}

// Exactly as long as the comparison text may be: ten letters six times over.
const QString sixty = u"abcdefghij"_s.repeated(6);

// Blanks, direction marks and attachment markers go first, then sixty characters are kept. In
// tooLongAnIdStays "[attachment:" takes 12 of them, which leaves room for 48 letters and none for
// the closing bracket. In accentKeptWhole 59 letters and an accented e make sixty characters out
// of 61 code units, so a cut by code units would lose the accent.
INSTANTIATE_TEST_SUITE_P(Rows, Reduction,
    testing::Values(ReductionCase {"plain", u"Plan the trip"_s, u"Planthetrip"_s},
        ReductionCase {"blanksAndBreaks", u"  Plan\tthe \n\n trip \r\n"_s, u"Planthetrip"_s},
        ReductionCase {"noBreakAndIdeographicSpaces", u"Plan\u00A0the\u3000trip"_s, u"Planthetrip"_s},
        ReductionCase {"directionMarks", u"\u200Fשלום\u200E עולם"_s, u"שלוםעולם"_s},
        ReductionCase {"markers", u"[attachment: f-1]\nPlan the trip\n[ATTACHMENT:f_2]"_s, u"Planthetrip"_s},
        ReductionCase {"onlyAMarker", u"[attachment: f-1]"_s, u""_s},
        // An id of 81 characters is no marker: it stays, less its blank.
        ReductionCase {"tooLongAnIdStays", u"[attachment: "_s + u"a"_s.repeated(81) + u"]"_s,
            u"[attachment:"_s + u"a"_s.repeated(81).left(48)},
        ReductionCase {"cutAtSixty", sixty + u"XYZ"_s, sixty},
        ReductionCase {"blanksDoNotCount", u"abcdefghij "_s.repeated(6) + u"XYZ"_s, sixty},
        // A letter with its accent is one character: never split, never counted twice.
        ReductionCase {"accentKeptWhole", sixty.left(59) + u"e\u0301xyz"_s, sixty.left(59) + u"e\u0301"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// --- What the history lists -----------------------------------------------------------------

struct HistoryCase
{
    const char *name;
    QString request;
    QList<Said> thread;
    QList<qint64> history; // seqs
    QString heading;
};
class HistoryRows : public TaskThreadTest, public testing::WithParamInterface<HistoryCase>
{
};

TEST_P(HistoryRows, LeavesOutOnlyAFirstMessageOfTheUserThatRepeatsTheRequest)
{
    const HistoryCase &row = GetParam();
    const auto thread = loaded(
        json({{u"task"_s, QJsonObject {{u"request"_s, row.request}}}, {u"thread"_s, threadOf(row.thread)}}));
    EXPECT_EQ(thread->state(), TaskThread::State::Shown);
    // The thread keeps all its messages; a repeat is left out of the history alone, and the
    // heading counts the history.
    EXPECT_EQ(thread->thread().size(), row.thread.size());
    EXPECT_EQ(seqsOf(thread->history()), row.history);
    EXPECT_EQ(thread->historyHeading(), row.heading);
}

// Without its blanks this is 62 characters, so anything added to it lies beyond the cut at sixty
// and cannot make two texts differ.
const QString longRequest
    = u"Find a flat in Haifa near the sea, two rooms, up to 6000 a month, with parking"_s;

// The reduced texts must be equal; one being the start of the other is not enough. In
// differsWithinSixty "Planthetrip" meets "PlanthetriptoEilat" and both messages stay. The match is
// also tried on the very first message alone, and just when it is the user's: in
// aLaterRepeatIsKept the same words at seq 2 remain because seq 1 is the assistant's.
INSTANTIATE_TEST_SUITE_P(Rows, HistoryRows,
    testing::Values(
        HistoryCase {"sameText", u"Plan the trip"_s,
            {{u"user"_s, u"Plan the trip"_s}, {u"assistant"_s, u"On it."_s}}, {2}, u"Task history · 1"_s},
        HistoryCase {"sameUpToBlanksMarksAndMarkers", u"Plan the trip\n[attachment: f-1]"_s,
            {{u"user"_s, u"\u200FPlan  the\ntrip [attachment:f-1] [attachment: f-2]"_s},
                {u"assistant"_s, u"On it."_s}},
            {2}, u"Task history · 1"_s},
        HistoryCase {"differsOnlyAfterSixty", longRequest,
            {{u"user"_s, longRequest + u" and a lift"_s}, {u"assistant"_s, u"Looking."_s}}, {2},
            u"Task history · 1"_s},
        HistoryCase {"differsWithinSixty", u"Plan the trip"_s,
            {{u"user"_s, u"Plan the trip to Eilat"_s}, {u"assistant"_s, u"On it."_s}}, {1, 2},
            u"Task history · 2"_s},
        HistoryCase {"firstIsNotTheUsers", u"Plan the trip"_s,
            {{u"assistant"_s, u"Plan the trip"_s}, {u"user"_s, u"Thanks"_s}}, {1, 2}, u"Task history · 2"_s},
        HistoryCase {"aLaterRepeatIsKept", u"Plan the trip"_s,
            {{u"assistant"_s, u"Started."_s}, {u"user"_s, u"Plan the trip"_s}}, {1, 2},
            u"Task history · 2"_s},
        HistoryCase {"emptyThread", u"Plan the trip"_s, {}, {}, u"Task history · 0"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The title that replaces an empty request is also what the first message is compared with: "Trip"
// repeats "Trip", so seq 1 leaves the history.
TEST_F(TaskThreadTest, TheTitleStandsInForAMissingRequest)
{
    const auto thread
        = loaded(json({{u"task"_s, QJsonObject {{u"request"_s, u""_s}, {u"title"_s, u"Trip"_s}}},
            {u"thread"_s, threadOf({{u"user"_s, u"Trip"_s}, {u"assistant"_s, u"Done."_s}})}}));
    EXPECT_EQ(thread->request(), u"Trip"_s);
    EXPECT_EQ(seqsOf(thread->history()), QList<qint64> {2});
}

TEST_F(TaskThreadTest, TheStartingMessageTakesTheTimeOfTheUsersFirstMessage)
{
    const auto thread = loaded(json({{u"task"_s, QJsonObject {{u"request"_s, u"Plan"_s}}},
        {u"thread"_s,
            threadOf({{u"assistant"_s, u"Hi"_s}, {u"user"_s, u"Plan"_s}, {u"user"_s, u"More"_s}})}}));
    // The assistant's message at 1001.0 is passed over and the user's second one at 1003.0 comes
    // too late, which leaves seq 2.
    EXPECT_EQ(thread->requestWhen(), 1002.0);

    // Without a thread there is no message to take a time from, so the time is absent rather than
    // zero.
    const auto empty = loaded(json({{u"task"_s, QJsonObject {{u"request"_s, u"Plan"_s}}}}));
    EXPECT_EQ(empty->requestWhen(), std::nullopt);
}

// --- Shapes of the answer -----------------------------------------------------------------

struct ShapeCase
{
    const char *name;
    QByteArray answer;
    TaskThread::State state;
    // Empty when an answer came but held no starting text. Having no value at all is kept for a
    // load that failed, as the Failures tests check.
    std::optional<QString> request;
    qsizetype thread;
};
class AnswerShapes : public TaskThreadTest, public testing::WithParamInterface<ShapeCase>
{
};

TEST_P(AnswerShapes, DecideBetweenTheMessageAndTheUnavailableText)
{
    const ShapeCase &row = GetParam();
    const auto thread = loaded(row.answer);
    EXPECT_EQ(thread->state(), row.state);
    EXPECT_EQ(thread->request(), row.request);
    EXPECT_EQ(thread->thread().size(), row.thread);
    // A reply of the wrong shape still counts as a load that got through. Unavailable follows from
    // what the answer holds, failed() from not getting a usable answer at all.
    EXPECT_FALSE(thread->failed());
}

// The messages here carry neither kind nor created_at, so twoMessages also shows that a message is
// accepted without them. A starting text alone is enough for Shown, even when the thread cannot be
// read and comes out empty.
INSTANTIATE_TEST_SUITE_P(Rows, AnswerShapes,
    testing::Values(
        ShapeCase {"twoMessages",
            R"({"task":{"request":"Go"},"thread":[{"seq":1,"role":"user","text":"Go"},{"seq":2,"role":"assistant","text":"Ok"}]})",
            TaskThread::State::Shown, u"Go"_s, 2},
        // One message whose text is no text empties the whole history.
        ShapeCase {"oneBadMessage",
            R"({"task":{"request":"Go"},"thread":[{"seq":1,"role":"user","text":"Go"},{"seq":2,"role":"assistant","text":5}]})",
            TaskThread::State::Shown, u"Go"_s, 0},
        ShapeCase {"threadNotAList", R"({"task":{"request":"Go"},"thread":"Go"})", TaskThread::State::Shown,
            u"Go"_s, 0},
        ShapeCase {"threadOfNumbers", R"({"task":{"request":"Go"},"thread":[1,2]})", TaskThread::State::Shown,
            u"Go"_s, 0},
        // Whatever the thread holds, no starting text means nothing to show.
        ShapeCase {"noTask", R"({"thread":[{"seq":1,"role":"user","text":"Go"}]})",
            TaskThread::State::Unavailable, u""_s, 1},
        ShapeCase {"taskNotAnObject", R"({"task":"Go"})", TaskThread::State::Unavailable, u""_s, 0},
        ShapeCase {
            "bothEmpty", R"({"task":{"request":"","title":""}})", TaskThread::State::Unavailable, u""_s, 0},
        ShapeCase {"requestNotText", R"({"task":{"request":5,"title":7}})", TaskThread::State::Unavailable,
            u""_s, 0},
        ShapeCase {"notAnObject", R"(["Go"])", TaskThread::State::Unavailable, u""_s, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Failures -----------------------------------------------------------------------------

struct FailureCase
{
    const char *name;
    int status; // 0: the connection drops before the reply
    // When false, the cookie is cleared before the load, and the thread must then fail without
    // asking the service.
    bool signedIn = true;
};
class Failures : public TaskThreadTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(Failures, EndInTheUnavailableTextWithNothingElseChanged)
{
    const FailureCase &row = GetParam();
    if (row.status)
        standin().answer(taskPath, row.status, R"({"detail":"Task store is resting"})");
    else
        standin().drop(taskPath);
    if (!row.signedIn)
        session().cookie.clear();
    TaskThread thread(12, {});
    // Spying starts before the load, so the single signal expected below covers all of it, from
    // the request to the failure.
    QSignalSpy changed(&thread, &TaskThread::changed);
    run(thread.load());
    EXPECT_TRUE(thread.failed());
    EXPECT_EQ(thread.state(), TaskThread::State::Unavailable);
    EXPECT_EQ(thread.request(), std::nullopt);
    EXPECT_TRUE(thread.thread().isEmpty());
    EXPECT_EQ(changed.count(), 1);
    // The signed-out load ends before a request is made. Its row carries status 200 because the
    // status is never reached; a 200 by itself would not set failed().
    EXPECT_EQ(standin().count(taskPath), row.signedIn ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, Failures,
    testing::Values(FailureCase {"serverError", 500}, FailureCase {"badGateway", 502},
        FailureCase {"notFound", 404}, FailureCase {"expiredSession", 401}, FailureCase {"dropped", 0},
        FailureCase {"signedOut", 200, false}),
    [](const auto &row) { return std::string(row.param.name); });

// The request's limit is 25 s of the app's clock, on the deadline scale. A reply well inside it
// loads whatever the machine's load; none at all fails the thread once the limit has passed, and
// never before: a timer may fire late on a busy machine, but not more than a little early.
struct WaitCase
{
    const char *name;
    int delayMs;
    double deadlineScale;
    bool failed;
};
class Waiting : public TaskThreadTest, public testing::WithParamInterface<WaitCase>
{
};

TEST_P(Waiting, GivesTheServiceTwentyFiveSeconds)
{
    standin().setPage(taskPath, R"({"task":{"request":"Go"}})");
    standin().delay(taskPath, GetParam().delayMs);
    Clock::shared().setDeadlineScale(GetParam().deadlineScale);
    TaskThread thread(12, {});
    QElapsedTimer took;
    took.start();
    run(thread.load());
    EXPECT_EQ(thread.failed(), GetParam().failed);
    if (GetParam().failed) {
        // Allows the timer to be a tenth early: at a scale of 0.01 the limit is 250 ms and the
        // load must have taken at least 225 ms.
        EXPECT_GE(double(took.elapsed()), 25 * 1000 * GetParam().deadlineScale * 0.9);
    }
}

// Both rows keep a wide gap between delay and limit, 150 ms against 2500 and 4000 ms against 250,
// so a slow machine does not change the outcome. At a scale of 0.1 the 150 ms stand for 1.5 s of
// the app's time.
INSTANTIATE_TEST_SUITE_P(Rows, Waiting,
    testing::Values(WaitCase {"aReplyAfterOneAndAHalfSeconds", 150, 0.1, false}, // the limit is 2.5 s here
        WaitCase {"noReplyWithinTheLimit", 4000, 0.01, true}), // the limit is 250 ms here
    [](const auto &row) { return std::string(row.param.name); });

// --- The request --------------------------------------------------------------------------

struct ScopeCase
{
    const char *name;
    ChatScope scope;
    QString query;
};
class Scopes : public TaskThreadTest, public testing::WithParamInterface<ScopeCase>
{
};

TEST_P(Scopes, AskForTheThreadInTheChatsOwnConversation)
{
    const auto thread = loaded(R"({"task":{"request":"Go"}})", GetParam().scope);
    // Asserted rather than expected, because the next line reads the last request seen and needs
    // there to be one.
    ASSERT_EQ(standin().count(taskPath), 1);
    const Standin::Seen seen = standin().last(taskPath);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_TRUE(seen.body.isEmpty());
    // The query is compared as one string, so an added parameter or another order fails here. The
    // main chat sends no conversation at all, while project 7 sends both its conversation name and
    // its bare number.
    EXPECT_EQ(seen.query, GetParam().query);
    EXPECT_EQ(thread->request(), u"Go"_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, Scopes,
    testing::Values(ScopeCase {"mainChat", {}, u"thread=1"_s},
        ScopeCase {"projectChat", {7}, u"thread=1&conversation_id=project:7&project_id=7"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Pins the stale-reply rule: an older load that answers last must not overwrite the newer one.
TEST_F(TaskThreadTest, OnlyTheNewestLoadLands)
{
    // Each answer serves one request, in this order, and the delay holds back the first alone. The
    // older load therefore gets "Older" some 300 ms later, after the newer one has its reply.
    standin().answer(taskPath, 200, R"({"task":{"request":"Older"}})", "application/json", 1);
    standin().answer(taskPath, 200, R"({"task":{"request":"Newer"}})", "application/json", 1);
    standin().delay(taskPath, 300, 1);
    TaskThread thread(12, {});
    QCoro::Task<> older = thread.load();
    ASSERT_TRUE(waitUntil([&] { return standin().count(taskPath) == 1; }));
    run(thread.load());
    // The overtaken load is still run to its end, so its late reply has had its chance to
    // overwrite the request before the check.
    run(std::move(older));
    EXPECT_EQ(standin().count(taskPath), 2);
    EXPECT_EQ(thread.request(), u"Newer"_s);
}

TEST_F(TaskThreadTest, ASheetClosedMidLoadIsLeftAlone)
{
    standin().setPage(taskPath, R"({"task":{"request":"Go"}})");
    standin().delay(taskPath, 100);
    auto thread = std::make_unique<TaskThread>(12, ChatScope {});
    QCoro::Task<> load = thread->load();
    // Waits until the request is out, so that the thread is destroyed while its load is suspended
    // on the reply. The task is held apart from the thread and can still be resumed afterwards.
    ASSERT_TRUE(waitUntil([&] { return standin().count(taskPath) == 1; }));
    thread.reset();
    run(std::move(load)); // the answer arrives for nobody and touches nothing
}

// --- Texts --------------------------------------------------------------------------------

struct TextCase
{
    const char *name;
    L::Language language;
    QString title;
    QString heading;
    QString missing;
};
class Texts : public TaskThreadTest, public testing::WithParamInterface<TextCase>
{
};

TEST_P(Texts, FollowTheInterfaceLanguage)
{
    const auto thread = loaded(json({{u"task"_s, QJsonObject {{u"request"_s, u"Go"_s}}},
        {u"thread"_s,
            threadOf({{u"user"_s, u"Go"_s}, {u"assistant"_s, u"Ok"_s}, {u"assistant"_s, u"Done"_s}})}}));
    // The language changes after the load, so the title and heading must be put together when
    // asked for, not kept from the load. The count of 2 is three messages less the repeated "Go".
    L::setCurrent(GetParam().language);
    EXPECT_EQ(thread->title(), GetParam().title);
    EXPECT_EQ(thread->historyHeading(), GetParam().heading);
    EXPECT_EQ(TaskThread::missingText(), GetParam().missing);
}

INSTANTIATE_TEST_SUITE_P(Rows, Texts,
    testing::Values(TextCase {"english", L::Language::En, u"What started #12"_s, u"Task history · 2"_s,
                        u"This task's message is no longer available."_s},
        TextCase {"hebrew", L::Language::He, u"מה הפעיל את #12"_s, u"היסטוריית המשימה · 2"_s,
            u"ההודעה של המשימה הזאת כבר לא זמינה."_s},
        TextCase {"russian", L::Language::Ru, u"Что запустило #12"_s, u"История задачи · 2"_s,
            u"Сообщение этой задачи больше недоступно."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Attachments fetched by the address a thread gives -------------------------------------

// A thread row may hand an attachment's `url` to the attachment view as its path. Whatever that
// url names, the request (which carries the session cookie) must go to the service and nowhere else.
struct ForeignCase
{
    const char *name;
    QString url;
    QString host; // the other host the url names
};
class ForeignAddresses : public TaskThreadTest, public testing::WithParamInterface<ForeignCase>
{
};

TEST_P(ForeignAddresses, StayWithTheService)
{
    const ForeignCase &row = GetParam();
    QStringList paths;
    QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&](const QString &path) {
        if (path.contains(row.host))
            paths.append(path);
    });
    ChatStore::shared().activate();
    RemoteImage image(ChatStore::shared(), {u"f-1"_s, u"plan.pdf"_s, {}, {}, row.url});
    image.appear();
    // Leaving Waiting means the fetch has ended, whether it brought a file or failed; the outcome
    // does not matter here, just where the request went.
    ASSERT_TRUE(waitUntil([&] { return image.state() != RemoteImage::State::Waiting; }));
    ASSERT_EQ(paths.size(), 1) << paths.join(u", "_s).toStdString();
    EXPECT_EQ(standin().last(paths.first()).cookie, session().cookie);
}

// Four ways for a url to name another host. The last one matters when a path is joined straight
// after the service's host: the part before the @ would then be read as user information and
// other-host as the host.
INSTANTIATE_TEST_SUITE_P(Rows, ForeignAddresses,
    testing::Values(ForeignCase {"absolute", u"http://evil.example/x"_s, u"evil.example"_s},
        ForeignCase {"secure", u"https://evil.example/x?a=1"_s, u"evil.example"_s},
        ForeignCase {"schemeRelative", u"//other-host/x"_s, u"other-host"_s},
        ForeignCase {"userInfo", u"@other-host/x"_s, u"other-host"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace task_thread_test_file
