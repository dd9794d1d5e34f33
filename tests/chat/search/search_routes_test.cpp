/*
 * Sends the client's search, message window and task thread requests to a test server running in
 * the same process, and compares the answers with the messages held in its ChatState. The fixture
 * registers the routes and signs in; a test then fills a chat with say() and sends requests
 * through API. Most tests clear the chat first, because numbering then starts at 1 and the
 * expected sequence numbers depend on it.
 */
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

#include "chat/search/search_hits.h"
#include "core/chat_scope.h"
#include "net/api.h"
#include "standin/chat/chat_search_routes.h"
#include "standin/chat/chat_state.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace search_routes_test_file {

namespace {

// Messages are stored under this user and the fixture signs in as the same one; otherwise requests
// would not see what say() wrote.
const QString owner = u"demo"_s;
const QString mainChat = ChatState::mainChat.toString();
// The scope goes into the client's requests, while roofChat names the same project's chat in
// ChatState. Both must hold the same number, or a test would write to one chat and read another.
const ChatScope roof {12};
const QString roofChat = ChatState::projectChat(12);

class SearchRoutes : public StandinTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the routes, then the sign-in, so everything is in
        // place before a test body sends a request.
        StandinTest::SetUp();
        standin::chatSearchRoutes(standin());
        // The task pages share webapi/tasks/* with the task stop; here only the thread is asked for.
        standin().route(u"webapi/tasks/*"_s, [this](const Standin::Seen &seen) {
            // taskThread gives an empty optional for a request it does not handle, and that
            // becomes a 404 here.
            return standin::taskThread(chats(), seen)
                .value_or(standin::Reply::failure(404, u"not_found"_s, u"No such page"_s));
        });
        signIn(owner);
    }

    ChatState &chats() { return standin().state<ChatState>(); }

    // Appends a message for the owner and returns its sequence number. Without a taskNo the key is
    // not written at all, which differs from an empty string and is what the test of an absent
    // task relies on.
    qint64 say(const QString &conversation, const QString &role, const QString &text,
        const std::optional<QString> &taskNo = std::nullopt)
    {
        QJsonObject message {{u"role"_s, role}, {u"kind"_s, u"text"_s}, {u"text"_s, text}};
        if (taskNo)
            message.insert(u"task_no"_s, *taskNo);
        return chats().append(owner, conversation, message);
    }

    // Uses the client's own path builder and reply decoder, so one search covers escaping, the
    // route and decoding together. The default scope is the main chat.
    QList<SearchHit> search(const QString &query, const ChatScope &scope = {})
    {
        return run(API::page<SearchReply>(SearchHits::path(query, scope))).value->hits;
    }

    // The status a request fails with; 200 when it answers.
    int statusOf(const QString &path)
    {
        try {
            run(API::raw(path, "GET", 25));
        } catch (const API::Failed &failed) {
            // Only API::Failed is turned into a status; another exception leaves the method and
            // fails the test.
            return failed.status;
        }
        return 200;
    }
};

// Keeps the order of the hits, so comparing the result also checks that the newest comes first.
QList<qint64> seqsOf(const QList<SearchHit> &hits)
{
    QList<qint64> seqs;
    for (const SearchHit &hit : hits)
        seqs.append(hit.seq);
    return seqs;
}

// ---- search

struct FindCase
{
    const char *name;
    QString query;
    QList<qint64> seqs; // newest first
};
// SearchRoutes already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SearchFinds : public SearchRoutes, public testing::WithParamInterface<FindCase>
{
};

TEST_P(SearchFinds, ThroughTheClientsRequest)
{
    // Once the chat is cleared, the five messages below are numbered 1 to 5, and the rows refer to
    // them by those numbers. Adding or moving a message changes the expected lists.
    chats().clear(owner, mainChat);
    say(mainChat, u"user"_s, u"Please send the report by Friday"_s);
    say(mainChat, u"assistant"_s, u"The REPORT is ready; lunch at the café"_s, u"7"_s);
    say(mainChat, u"user"_s, u"שָׁלוֹם, מה שלומך?"_s);
    say(mainChat, u"assistant"_s, u"The due date moved: date due is Monday"_s);
    say(mainChat, u"user"_s, u"Keep a&b=c?d#e+f g as it is, 100% sure"_s);
    EXPECT_EQ(seqsOf(search(GetParam().query)), GetParam().seqs);
}

// For example, "report" occurs in messages 1 and 2 and is expected as {2, 1}. "due date" must
// match as one phrase, and a blank query finds nothing rather than everything.
INSTANTIATE_TEST_SUITE_P(Rows, SearchFinds,
    testing::Values(FindCase {"caselessNewestFirst", u"report"_s, {2, 1}},
        FindCase {"accentIgnored", u"CAFE"_s, {2}}, FindCase {"hebrewWithoutPoints", u"שלום"_s, {3}},
        FindCase {"hebrewWithPoints", u"שָׁלוֹם"_s, {3}}, FindCase {"onePhrase", u"due date"_s, {4}},
        FindCase {"queryDelimitersArrive", u"a&b=c?d#e+f g"_s, {5}},
        FindCase {"percentArrives", u"100%"_s, {5}}, FindCase {"trimmedByTheClient", u"  friday \n"_s, {1}},
        FindCase {"nothing", u"invoice"_s, {}}, FindCase {"blank", u"   "_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SearchRoutes, HitsCarryTheirMessageAndTask)
{
    chats().clear(owner, mainChat);
    say(mainChat, u"user"_s, u"Book the skip"_s);
    const qint64 answer = say(mainChat, u"assistant"_s, u"Skip booked for Monday"_s, u"31"_s);
    const QList<SearchHit> hits = search(u"skip"_s);
    ASSERT_EQ(hits.size(), 2);
    // say() is not given a time, so the expected created_at is read back from the stored message.
    // Index 1 is the answer, the second message after the clear.
    const QJsonObject stored = chats().messages(owner, mainChat).at(1);
    EXPECT_EQ(hits[0],
        (SearchHit {answer, u"assistant"_s, u"Skip booked for Monday"_s,
            stored.value(u"created_at"_s).toDouble(), u"31"_s}));
    EXPECT_EQ(hits[0].task(), 31);
    EXPECT_EQ(hits[1].role, u"user"_s);
    EXPECT_EQ(hits[1].taskNo, std::nullopt); // no task: the key is left out, not sent empty
}

TEST_F(SearchRoutes, AProjectSearchesOnlyItsOwnChat)
{
    // Neither chat is cleared here, so this phrase must not occur in messages that are already
    // there. It is written once to each chat, and each search must return only its own chat's
    // copy.
    say(mainChat, u"user"_s, u"גג רעפים בבית הראשי"_s);
    const qint64 inRoof = say(roofChat, u"user"_s, u"הצעת מחיר לגג רעפים"_s);
    EXPECT_EQ(seqsOf(search(u"גג רעפים"_s, roof)), QList<qint64> {inRoof});
    const QList<SearchHit> inMain = search(u"גג רעפים"_s);
    ASSERT_EQ(inMain.size(), 1);
    EXPECT_EQ(inMain[0].text, u"גג רעפים בבית הראשי"_s);
    // A query whose two names of the project disagree is refused, not answered from either chat.
    EXPECT_EQ(statusOf(u"webapi/messages/search?q=roof&conversation_id=project:12&project_id=9"_s), 400);
}

TEST_F(SearchRoutes, AtMostTwoHundredHitsNewestFirst)
{
    chats().clear(owner, mainChat);
    for (int i = 0; i < 250; ++i)
        say(mainChat, u"assistant"_s, u"Invoice %1"_s.arg(i + 1));
    const QList<SearchHit> hits = search(u"invoice"_s);
    // Of 250 matches the oldest 50 are cut off: 250 down to 51 makes 200 hits.
    ASSERT_EQ(hits.size(), 200);
    EXPECT_EQ(hits.first().seq, 250);
    EXPECT_EQ(hits.last().seq, 51);
}

// ---- a window around a message

struct WindowCase
{
    const char *name;
    QString query; // after "seq="
    // Sequence numbers of the first and last message in the window, both included.
    qint64 first, last;
    // Whether the chat holds messages before first and after last.
    bool earlier, later;
};
class AroundWindow : public SearchRoutes, public testing::WithParamInterface<WindowCase>
{
};

TEST_P(AroundWindow, HoldsTheNeighboursAndSaysWhatLiesBeyond)
{
    const WindowCase &row = GetParam();
    chats().clear(owner, mainChat);
    for (int i = 0; i < 250; ++i)
        say(mainChat, i % 2 ? u"assistant"_s : u"user"_s, u"m%1"_s.arg(i + 1));
    const QList<QJsonObject> stored = chats().messages(owner, mainChat);

    const QJsonObject window = run(API::raw(u"webapi/messages/around?seq="_s + row.query, "GET", 25));
    const QJsonArray messages = window.value(u"messages"_s).toArray();
    // Both ends count, so the middle row expects 145 - 105 + 1 = 41 messages. A wrong size stops
    // the test here, before the loop indexes the stored list.
    ASSERT_EQ(messages.size(), row.last - row.first + 1);
    // Numbering starts at 1 and the list at 0, so message 105 is stored[104].
    for (qsizetype i = 0; i < messages.size(); ++i) // the very objects the messages page sends
        EXPECT_EQ(messages[i].toObject(), stored[row.first - 1 + i]) << "message " << i;
    // A missing key reads as an undefined value, which is not equal to false, so the server must
    // send both flags even when nothing lies beyond.
    EXPECT_EQ(window.value(u"has_earlier"_s), QJsonValue(row.earlier));
    EXPECT_EQ(window.value(u"has_later"_s), QJsonValue(row.later));
}

// In clampedToAHundred both counts drop from 1000 to 100: the window starts at 200 - 100 = 100 and
// stops at the chat's end, 250, short of 300. A count of 0 still includes the message itself, and
// the flags describe the chat rather than the request: earlierPage ends at 30 and reports later
// messages.
INSTANTIATE_TEST_SUITE_P(Rows, AroundWindow,
    testing::Values(WindowCase {"middle", u"125&before=20&after=20"_s, 105, 145, true, true},
        WindowCase {"atTheStart", u"1&before=20&after=20"_s, 1, 21, false, true},
        WindowCase {"atTheEnd", u"250&before=20&after=20"_s, 230, 250, true, false},
        WindowCase {"earlierPage", u"30&before=20&after=0"_s, 10, 30, true, true},
        WindowCase {"laterPage", u"230&before=0&after=20"_s, 230, 250, true, false},
        WindowCase {"clampedToAHundred", u"200&before=1000&after=1000"_s, 100, 250, true, false},
        WindowCase {"justTheMessage", u"10&before=0&after=0"_s, 10, 10, true, true}),
    [](const auto &row) { return std::string(row.param.name); });

// A well-formed number with no message gives 404, while text or a negative count gives 400. The
// last request has the same form and succeeds, so the refusals come from the values and not from
// the path.
TEST_F(SearchRoutes, AroundRefusesWhatItCannotFind)
{
    chats().clear(owner, mainChat);
    say(mainChat, u"user"_s, u"only one"_s);
    EXPECT_EQ(statusOf(u"webapi/messages/around?seq=2&before=20&after=20"_s), 404);
    EXPECT_EQ(statusOf(u"webapi/messages/around?seq=abc&before=20&after=20"_s), 400);
    EXPECT_EQ(statusOf(u"webapi/messages/around?seq=1&before=-1&after=20"_s), 400);
    EXPECT_EQ(statusOf(u"webapi/messages/around?seq=1&before=20&after=20"_s), 200);
}

TEST_F(SearchRoutes, AroundInAProjectReadsThatChat)
{
    const QList<QJsonObject> roofMessages = chats().messages(owner, roofChat);
    // The test reads messages the project chat already holds. Message 2 with one neighbour on each
    // side needs at least three, and message 2 then sits in the middle of the window.
    ASSERT_GE(roofMessages.size(), 3);
    const QJsonObject window
        = run(API::raw(roof.path(u"webapi/messages/around?seq=2&before=1&after=1"_s), "GET", 25));
    const QJsonArray messages = window.value(u"messages"_s).toArray();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[1].toObject(), roofMessages[1]);
}

// ---- a task's thread

TEST_F(SearchRoutes, TaskThreadHoldsTheRequestAndTheTasksMessages)
{
    // The calls below make messages 1 to 5: task 5 owns 2 and 5, task 6 owns 4. The user's
    // messages carry no task number, so a request can be recognised only by standing right before
    // its task's first message.
    chats().clear(owner, mainChat);
    say(mainChat, u"user"_s, u"Compare the roof quotes\nand pick one"_s);
    say(mainChat, u"assistant"_s, u"On it"_s, u"5"_s);
    say(mainChat, u"user"_s, u"Also the fence"_s);
    say(mainChat, u"assistant"_s, u"Fence on it"_s, u"6"_s);
    say(mainChat, u"assistant"_s, u"North Roofs is the best value"_s, u"5"_s);

    const QJsonObject reply = run(API::raw(u"webapi/tasks/p-5?thread=1"_s, "GET", 25));
    const QJsonObject task = reply.value(u"task"_s).toObject();
    EXPECT_EQ(task.value(u"request"_s), QJsonValue(u"Compare the roof quotes\nand pick one"_s));
    // The title is the first line of the request, while the request keeps its line break and
    // second line.
    EXPECT_EQ(task.value(u"title"_s), QJsonValue(u"Compare the roof quotes"_s));
    const QJsonArray thread = reply.value(u"thread"_s).toArray();
    const QList<QJsonObject> stored = chats().messages(owner, mainChat);
    ASSERT_EQ(thread.size(), 3); // opened by the request itself, as the service's threads are
    EXPECT_EQ(thread[0].toObject(), stored[0]);
    EXPECT_EQ(thread[1].toObject(), stored[1]);
    // Messages 3 and 4 belong to the fence task and are skipped although they lie between the two
    // answers of task 5.
    EXPECT_EQ(thread[2].toObject(), stored[4]);

    // The second task's request is the user's message right before it, not the first task's.
    const QJsonObject fence = run(API::raw(u"webapi/tasks/p-6?thread=1"_s, "GET", 25));
    EXPECT_EQ(fence.value(u"task"_s).toObject().value(u"request"_s), QJsonValue(u"Also the fence"_s));
}

TEST_F(SearchRoutes, TaskThreadOfAProjectAndOfNoTask)
{
    chats().clear(owner, mainChat);
    // Clearing both chats leaves task 880 in the project chat alone, so the 404 from the main chat
    // below shows that tasks are looked up per chat.
    chats().clear(owner, roofChat);
    say(mainChat, u"user"_s, u"Draft the e-mail"_s);
    const qint64 ask = say(roofChat, u"user"_s, u"נסח מייל לקבלן"_s);
    say(roofChat, u"assistant"_s, u"הנה הטיוטה"_s, u"880"_s);
    const QJsonObject reply = run(API::raw(roof.path(u"webapi/tasks/p-880?thread=1"_s), "GET", 25));
    EXPECT_EQ(reply.value(u"task"_s).toObject().value(u"request"_s), QJsonValue(u"נסח מייל לקבלן"_s));
    const QJsonArray thread = reply.value(u"thread"_s).toArray();
    ASSERT_EQ(thread.size(), 2);
    EXPECT_EQ(thread[0].toObject().value(u"seq"_s), QJsonValue(ask));
    // The answer was appended directly after the request, so its number is the next one.
    EXPECT_EQ(thread[1].toObject().value(u"seq"_s), QJsonValue(ask + 1));

    EXPECT_EQ(statusOf(u"webapi/tasks/p-880?thread=1"_s), 404); // not a task of the main chat
    EXPECT_EQ(statusOf(u"webapi/tasks/p-0?thread=1"_s), 404);
    // A task id that is not a number counts as an unknown page and gives 404, unlike the 400 for a
    // malformed seq in the window requests.
    EXPECT_EQ(statusOf(u"webapi/tasks/p-x?thread=1"_s), 404);
}

// Calls the handler directly with hand-made requests, so it needs neither the server nor a
// sign-in. It has its own suite name because GoogleTest does not let TEST and TEST_F share one.
// The empty optional tells the caller that another handler should answer: once for a POST that
// stops a task, once for the plain task list.
TEST(TaskThread, LeavesTheTasksOtherRequestsToTheirOwner)
{
    ChatState chats;
    Standin::Seen stop;
    stop.method = "POST";
    stop.path = u"webapi/tasks/p-5/stop"_s;
    EXPECT_FALSE(standin::taskThread(chats, stop).has_value());
    Standin::Seen list;
    list.method = "GET";
    list.path = u"webapi/tasks"_s;
    EXPECT_FALSE(standin::taskThread(chats, list).has_value());
}

} // namespace

} // namespace search_routes_test_file
