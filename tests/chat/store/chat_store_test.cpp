#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "app/mac_nav.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace chat_store_test_file {

namespace {

// Times that break plain comparison: NaN is neither less than nor greater than another number, so
// a sort that used it as it is would have no consistent order.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A message as the service numbers it, which idsOf() shows as "seq:N". An empty text is replaced
// by "message N", so this helper cannot build a message without text.
ChatMessage server(qint64 seq, double at, QString text = {}, QString role = u"assistant"_s)
{
    ChatMessage message;
    message.seq = seq;
    message.createdAt = at;
    message.role = std::move(role);
    message.text = text.isEmpty() ? u"message %1"_s.arg(seq) : text;
    return message;
}

// The default text comes from seq, so two calls with the same Telegram id and different numbers,
// as in the renumbering tests, also differ in text.
ChatMessage telegram(qint64 seq, double at, QString id)
{
    ChatMessage message = server(seq, at);
    message.source = u"telegram"_s;
    message.tgMessageId = std::move(id);
    return message;
}

// A message written here and not yet numbered: seq is left at its default, and the local id is
// what idsOf() shows. The turn is the request id that ties the message to an outbox turn with the
// same id; without one, only time can place it.
ChatMessage local(QString localId, double at, std::optional<QString> turn = std::nullopt, QString text = {})
{
    ChatMessage message;
    message.role = u"user"_s;
    message.createdAt = at;
    message.localID = std::move(localId);
    message.clientRequestId = std::move(turn);
    message.text = text.isEmpty() ? message.localID.text() : text;
    return message;
}

// The outbox side of a local message: afterSeq is the number of the message it was written under,
// and the id must equal the clientRequestId given to local().
ChatOutbox::Turn turnAfter(QString id, std::optional<qint64> afterSeq)
{
    ChatOutbox::Turn turn;
    turn.id = std::move(id);
    turn.afterSeq = afterSeq;
    return turn;
}

// Lets a test compare order and identity in one step. Two messages with the same seq give the same
// id, so a test that must tell them apart has to look at the text too.
QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id());
    return ids;
}

// A page for absorb(), with no request behind it. Without a conversation it names no chat at all,
// which the main-chat tests rely on; the project test passes one in order to have it checked.
MessagesFeed pageOf(QList<ChatMessage> messages, qint64 cursor, std::optional<QString> conversation = {})
{
    MessagesFeed page;
    page.ok = true;
    page.conversationId = std::move(conversation);
    page.messages = std::move(messages);
    page.cursor = cursor;
    return page;
}

// The same kind of page as a reply body, encoded by the messages themselves so that the store's
// own decoding is exercised. The conversation is fixed to "main", so it suits only tests of the
// main chat.
QByteArray pageJson(const QList<ChatMessage> &messages, qint64 cursor, bool more = false)
{
    QJsonArray list;
    for (const ChatMessage &message : messages)
        list.append(message.encode());
    return QJsonDocument(QJsonObject {{u"ok"_s, true}, {u"conversation_id"_s, u"main"_s},
                             {u"messages"_s, list}, {u"cursor"_s, cursor}, {u"has_more"_s, more}})
        .toJson(QJsonDocument::Compact);
}

// ---- display order

struct OrderCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    QList<ChatMessage> messages;
    QList<ChatOutbox::Turn> turns;
    QStringList expected;
};

class Order : public testing::TestWithParam<OrderCase>
{
};

TEST_P(Order, PlacesServerAndLocalMessages)
{
    // The order depends only on the two arguments; no store object, account or earlier state is
    // involved.
    EXPECT_EQ(idsOf(ChatStore::ordered(GetParam().messages, GetParam().turns)), GetParam().expected);
}

// At equal times Telegram ids compare as numbers, so 9 comes before 10 where text would put "10"
// first. An id such as "x7" gives way to the seq: the keys of the second row are 5, 3 and 4, hence
// seq 3, seq 9, seq 5. A local message with an anchored turn ignores its time: L at 400 with
// afterSeq 42 lands between 42 and 43. When the anchor is not in the list, L goes to the top.
INSTANTIATE_TEST_SUITE_P(Rows, Order,
    testing::Values(OrderCase {"telegram_numbers_break_a_tie",
                        {telegram(1, 100, u"10"_s), telegram(2, 100, u"9"_s)}, {}, {u"seq:2"_s, u"seq:1"_s}},
        OrderCase {"telegram_id_not_a_number_falls_back_to_seq",
            {telegram(5, 100, u"x7"_s), server(3, 100), telegram(9, 100, u"4"_s)}, {},
            {u"seq:3"_s, u"seq:9"_s, u"seq:5"_s}},
        OrderCase {"after_seq_beats_a_later_time",
            {server(41, 100), server(42, 200), server(43, 300), local(u"L"_s, 400, u"T1"_s)},
            {turnAfter(u"T1"_s, 42)}, {u"seq:41"_s, u"seq:42"_s, u"L"_s, u"seq:43"_s}},
        OrderCase {"local_without_turn_goes_by_time", {local(u"L"_s, 150), server(1, 100), server(2, 200)},
            {}, {u"seq:1"_s, u"L"_s, u"seq:2"_s}},
        OrderCase {"local_before_every_message_comes_first",
            {server(1, 100), server(2, 200), local(u"L"_s, 50)}, {}, {u"L"_s, u"seq:1"_s, u"seq:2"_s}},
        OrderCase {"anchor_not_loaded_comes_first", {server(1, 100), local(u"L"_s, 400, u"T1"_s)},
            {turnAfter(u"T1"_s, 99)}, {u"L"_s, u"seq:1"_s}},
        OrderCase {"non_finite_times_sort_as_zero",
            {server(3, 10), server(1, nan), server(4, inf), server(2, -5)}, {},
            {u"seq:2"_s, u"seq:1"_s, u"seq:4"_s, u"seq:3"_s}},
        OrderCase {"locals_of_one_slot_by_time_then_id",
            {server(1, 100), local(u"b"_s, 160), local(u"a"_s, 160), local(u"c"_s, 150)}, {},
            {u"seq:1"_s, u"c"_s, u"a"_s, u"b"_s}},
        OrderCase {"server_message_before_a_local_of_its_slot", {local(u"L"_s, 100), server(1, 100)}, {},
            {u"seq:1"_s, u"L"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// NaN counts as zero, so seq 4 comes before both messages at time 100. The two with seq 5 tie on
// time and number, and must keep the order they came in, or rows would swap places each time the
// list is sorted.
TEST(Order, DuplicateSeqsKeepAStableTotalOrder)
{
    QList<ChatMessage> messages {server(5, 100, u"a"_s), server(5, 100, u"b"_s), server(4, nan)};
    const QList<ChatMessage> once = ChatStore::ordered(messages, {});
    const QList<ChatMessage> twice = ChatStore::ordered(once, {});
    EXPECT_EQ(idsOf(once), (QStringList {u"seq:4"_s, u"seq:5"_s, u"seq:5"_s}));
    EXPECT_EQ(once[1].text, u"a"_s);
    EXPECT_EQ(idsOf(twice), idsOf(once));
}

// ---- the tasks list of a refresh

struct TasksCase
{
    const char *name;
    QStringList labels;
    // The numbers in ascending order, joined by commas without spaces; empty when no label is a
    // number.
    QString expected;
};

class Tasks : public testing::TestWithParam<TasksCase>
{
};

TEST_P(Tasks, TakesTheNumbersAmongTheLabels)
{
    QList<ChatLane> lanes;
    for (const QString &label : GetParam().labels) {
        ChatLane lane;
        lane.id = u"run"_s;
        lane.label = label;
        lanes.append(lane);
    }
    // The first label goes in one list and the rest in the other, so numbers have to be merged and
    // duplicates dropped across both. In the second row "#12" is in the first list and "12" in the
    // second, yet 12 appears once.
    EXPECT_EQ(ChatStore::taskList(lanes.mid(0, 1), lanes.mid(1)), GetParam().expected);
}

// Fifty labels more than the list may hold, given in ascending order, so keeping the first 200
// instead of the highest 200 would give 1 to 200 and fail.
QStringList manyNumbers()
{
    QStringList labels;
    for (int i = 1; i <= 250; ++i)
        labels.append(QString::number(i));
    return labels;
}

// With 250 numbers and room for 200, the lowest one kept is 250 - 200 + 1 = 51.
QString highestTwoHundred()
{
    QStringList numbers;
    for (int i = 51; i <= 250; ++i)
        numbers.append(QString::number(i));
    return numbers.join(u',');
}

// A leading hash and blanks around the number are dropped, and "+8" reads as 8. "-3", "5a" and
// "task 5" are left out whole rather than having their digits picked out. "7,12" also shows that
// the sort is by value, since as text "12" would come first.
INSTANTIATE_TEST_SUITE_P(Rows, Tasks,
    testing::Values(TasksCase {"none", {}, {}},
        TasksCase {"hash_spaces_and_duplicates", {u"#12"_s, u" 7 "_s, u"12"_s}, u"7,12"_s},
        TasksCase {"words_and_mixed_are_not_numbers", {u"task 5"_s, u"5a"_s, u"-3"_s, u"+8"_s}, u"8"_s},
        TasksCase {"only_the_200_highest", manyNumbers(), highestTwoHundred()}),
    [](const auto &row) { return std::string(row.param.name); });

// The digits must be the fewest that identify the float, not the double it widens to: 0.1f widened
// prints as 0.10000000149. Whole numbers keep ".0", and a small exponent has two digits.
TEST(Numbers, ShortestFloatReadsBackTheSame)
{
    EXPECT_EQ(Numbers::shortestFloat(0.0f), u"0.0"_s);
    EXPECT_EQ(Numbers::shortestFloat(1.0f), u"1.0"_s);
    EXPECT_EQ(Numbers::shortestFloat(0.1f), u"0.1"_s);
    EXPECT_EQ(Numbers::shortestFloat(0.73f), u"0.73"_s);
    EXPECT_EQ(Numbers::shortestFloat(1e-7f), u"1e-07"_s);
    EXPECT_EQ(Numbers::shortestFloat(-2.5f), u"-2.5"_s);
}

// ---- the store against the stand-in

class ChatStoreTest : public StandinTest
{
protected:
    // The base class comes first because the steps after it use what it prepares. Signing in comes
    // last, so that the account meets stores, defaults and language that are already reset.
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        // Project chats that tests of other files opened are remembered for the account; these
        // tests start without them.
        Defaults::remove(u"chat.projects.demo"_s);
        // The vote tests switch to Russian and Hebrew and do not switch back, while other tests
        // compare banners with English text.
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
    }
    // The stores are dropped before the transcripts are settled, so that a write started by a
    // store is among those waited for.
    void TearDown() override
    {
        ChatStore::resetForTesting();
        MacNav::resetForTesting();
        Transcript::settleForTesting(); // before the data folder goes
        StandinTest::TearDown();
    }

    // The stand-in answers the main chat's messages path from a route of the test.
    void serveMessages(std::function<standin::Reply(const Standin::Seen &)> answer)
    {
        // The function runs for each request to this path, so a reply can depend on the query or
        // on the user who asks.
        standin().route(u"webapi/messages"_s, std::move(answer));
    }
    static QString transcriptOf(const QString &key) { return Transcript::file(key, 5); }
    // Reads the file and not the store, so it shows only what has reached the disk. The key of a
    // main chat is the user's name, here "demo" or "member".
    static QList<ChatMessage> cached(const QString &key) { return Transcript::read(transcriptOf(key)); }
    // Keeps the event loop running while it polls, which the store's replies and delayed writes
    // need. It gives up after two seconds and returns false, so callers have to check the result.
    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 2000); }
};

// The service hands out five messages two at a time: since=0 gives 1 and 2, since=2 gives 3 and 4,
// since=4 gives 5 with has_more false. One opening has to follow the chain to its end.
TEST_F(ChatStoreTest, OpeningFollowsHasMoreFromTheStart)
{
    QList<ChatMessage> all;
    for (qint64 seq = 1; seq <= 5; ++seq)
        all.append(server(seq, 1000 + double(seq)));
    serveMessages([all](const Standin::Seen &seen) {
        const qint64 since = seen.queryItem(u"since"_s).toLongLong();
        // The numbers run from 1 without gaps, so since is also the index of the first message not
        // yet sent. An index past the end gives an empty list.
        const QList<ChatMessage> rest = all.mid(qsizetype(since), 2);
        // An empty page repeats the cursor it was asked with, so the store's cursor never moves
        // back.
        const qint64 cursor = rest.isEmpty() ? since : rest.last().seq;
        standin::Reply reply {200, "application/json", pageJson(rest, cursor, cursor < 5), {}, false};
        return reply;
    });
    ChatStore &store = ChatStore::shared();
    run(store.open());
    EXPECT_EQ(
        idsOf(store.messages()), (QStringList {u"seq:1"_s, u"seq:2"_s, u"seq:3"_s, u"seq:4"_s, u"seq:5"_s}));
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.cursor(), 5);
    const auto requests = standin().seen(u"webapi/messages"_s);
    // Guards the indexing below: the two queries can be read only if that many requests were made.
    ASSERT_GE(requests.size(), 3);
    EXPECT_EQ(requests[0].query, u"since=0&activity_since=0"_s);
    // The second page starts from the first page's cursor, and it carries a tasks item that the
    // first request does not have.
    EXPECT_EQ(requests[1].query, u"since=2&tasks=&activity_since=0"_s);
}

TEST_F(ChatStoreTest, RefreshBurstMakesOneRequestThenOneMore)
{
    serveMessages([](const Standin::Seen &) {
        return standin::Reply {200, "application/json", pageJson({}, 0), {}, false};
    });
    ChatStore &store = ChatStore::shared();
    store.activate();
    // Keeps the first request unanswered while the other two refreshes are called, so they meet
    // one that is still under way.
    standin().delay(u"webapi/messages"_s, 150);
    // Made before the refreshes so that it counts both of their replies.
    const RepliesReceived received;
    // Started without waiting for the result; waiting here would run the refreshes one after
    // another and there would be no burst. The two later calls share a single follow-up request.
    QCoro::connect(store.refresh(), &store, [] {});
    QCoro::connect(store.refresh(), &store, [] {});
    QCoro::connect(store.refresh(), &store, [] {});
    ASSERT_TRUE(waitFor([&] { return standin().count(u"webapi/messages"_s) == 2; }));
    // Both answered and taken in: a third request would have been sent by then, and the stand-in
    // sees it before the mark sent after.
    ASSERT_TRUE(received.waitFor(u"webapi/messages"_s, 2));
    sendAMark(standin());
    EXPECT_EQ(standin().count(u"webapi/messages"_s), 2);
}

TEST_F(ChatStoreTest, RefreshStopsAtAHundredPages)
{
    // A service that never finishes: each page brings one new message, moves the cursor by one and
    // still claims more. Only the store's own limit can end the refresh, and after 100 pages from
    // cursor 0 the cursor is 100.
    serveMessages([](const Standin::Seen &seen) {
        const qint64 next = seen.queryItem(u"since"_s).toLongLong() + 1;
        return standin::Reply {
            200, "application/json", pageJson({server(next, double(next))}, next, true), {}, false};
    });
    ChatStore &store = ChatStore::shared();
    store.activate();
    // A hundred requests in a row get a longer limit of their own.
    run(store.refresh(), std::chrono::milliseconds(10000));
    EXPECT_EQ(standin().count(u"webapi/messages"_s), 100);
    EXPECT_EQ(store.cursor(), 100);
}

TEST_F(ChatStoreTest, RefreshStopsWhenAPageMovesNoCursor)
{
    // Claims more but leaves the cursor at 0. Asking again would send the same question and get
    // the same page, so the refresh has to end after one request.
    serveMessages([](const Standin::Seen &) {
        return standin::Reply {200, "application/json", pageJson({}, 0, true), {}, false};
    });
    ChatStore &store = ChatStore::shared();
    store.activate();
    run(store.refresh());
    EXPECT_EQ(standin().count(u"webapi/messages"_s), 1);
}

struct LoadFailureCase
{
    const char *name;
    std::function<void(Standin &)> script;
    QString banner; // its beginning
    bool disconnected;
};

// ChatStoreTest is already a test fixture, so the parameter comes through the interface class;
// testing::TestWithParam would bring in a second testing::Test base.
class LoadFailure : public ChatStoreTest, public testing::WithParamInterface<LoadFailureCase>
{
};

TEST_P(LoadFailure, EndsLoadingWithItsOwnSign)
{
    GetParam().script(standin());
    ChatStore &store = ChatStore::shared();
    run(store.open());
    EXPECT_FALSE(store.loading());
    EXPECT_TRUE(store.banner().startsWith(GetParam().banner)) << store.banner().toStdString();
    // Every text starts with an empty string, so the check above proves nothing for the row that
    // expects no banner. This one requires the banner to be empty exactly when the row says so.
    EXPECT_EQ(GetParam().banner.isEmpty(), store.banner().isEmpty());
    EXPECT_EQ(store.connected(), false);
    EXPECT_TRUE(store.messages().isEmpty());
}

// A failed status shows the service's "detail" when there is one and the bare status when there is
// none. A 200 whose messages are a number is a failure too, and only the start of its banner is
// compared. A lost connection leaves the banner empty.
INSTANTIATE_TEST_SUITE_P(Rows, LoadFailure,
    testing::Values(LoadFailureCase {"status_without_reason",
                        [](Standin &s) { s.answer(u"webapi/messages"_s, 500, "{}"); }, u"HTTP 500"_s, false},
        LoadFailureCase {"reason_of_the_service",
            [](Standin &s) { s.answer(u"webapi/messages"_s, 503, R"({"detail":"Chat is resting"})"); },
            u"Chat is resting"_s, false},
        LoadFailureCase {"unexpected_shape",
            [](Standin &s) { s.answer(u"webapi/messages"_s, 200, R"({"ok":true,"messages":5})"); },
            u"The server answered in an unexpected shape: "_s, false},
        LoadFailureCase {
            "lost_connection", [](Standin &s) { s.drop(u"webapi/messages"_s); }, QString(), true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatStoreTest, AbsorbUpdatesInPlaceAndRewritesTheCache)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    // The last argument says whether the page replaces the server messages held (true) or is
    // merged into them (false).
    ASSERT_TRUE(store.absorb(pageOf({server(1, 10), server(2, 20), server(3, 30)}, 3), true));
    // The file is written some time after absorb() returns, so the test has to wait for it.
    ASSERT_TRUE(waitFor([&] { return cached(u"demo"_s).size() == 3; }));
    EXPECT_EQ(store.cachedSeq(), 3);
    // Seq 2 is below the cursor of 3, yet the message is still taken in: an edit arrives under an
    // old number and must not be skipped as already seen.
    ASSERT_TRUE(store.absorb(pageOf({server(2, 20, u"edited"_s)}, 3), false));
    EXPECT_EQ(store.messages().size(), 3);
    EXPECT_EQ(store.messages()[1].text, u"edited"_s);
    EXPECT_TRUE(waitFor([&] {
        const auto file = cached(u"demo"_s);
        return file.size() == 3 && file[1].text == u"edited"_s;
    }));
}

// A page that repeats what the store holds (as a refresh over a long chat may) is no change: no
// announcement, and the transcript is not written again.
TEST_F(ChatStoreTest, APageRepeatingTheHeldMessagesChangesNothing)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    const QList<ChatMessage> held {server(1, 10), server(2, 20), server(3, 30)};
    ASSERT_TRUE(store.absorb(pageOf(held, 3), true));
    ASSERT_TRUE(waitFor([&] { return cached(u"demo"_s).size() == 3; }));
    // Created after the first page and its write are done, so it counts only what the repeated
    // page sets off.
    const QSignalSpy announced(&store, &ChatStore::messagesChanged);
    // The result is true although nothing changed: it says that the page was accepted, not that it
    // brought anything new.
    ASSERT_TRUE(store.absorb(pageOf(held, 3), false));
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(store.cachedSeq(), 3);
    EXPECT_EQ(idsOf(store.messages()), (QStringList {u"seq:1"_s, u"seq:2"_s, u"seq:3"_s}));
}

// An update finds its message after the same page renumbered it (a Telegram mirror taking the
// service's seq) or added it, also once an earlier update of the page has looked messages up.
TEST_F(ChatStoreTest, AnUpdateLandsOnTheMessageThePageRenumberedOrAdded)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_TRUE(store.absorb(pageOf({server(1, 10), telegram(2, 20, u"77"_s), server(3, 30)}, 3), true));
    // The same Telegram id 77 as the message held as seq 2, now numbered 9. The id makes it the
    // same message, so it must be renumbered and not added a second time.
    ChatMessage renumbered = telegram(9, 20, u"77"_s);
    ChatMessage edited = renumbered;
    edited.text = u"edited mirror"_s;
    ChatMessage added = server(10, 40, u"new"_s);
    ChatMessage addedEdited = added;
    addedEdited.text = u"new, edited"_s;
    // The order within the page is the point of the test. The edit of seq 1 makes the store look a
    // message up first; then 2 becomes 9 and 10 is added; the last two updates can be found only
    // under those new numbers. A lookup table built for the first edit and not kept up to date
    // would miss both.
    ASSERT_TRUE(store.absorb(
        pageOf({server(1, 10, u"first, edited"_s), renumbered, added, edited, addedEdited}, 10), false));
    // Seq 9 stays above seq 3 because times 20 and 30 decide the order, not the numbers.
    EXPECT_EQ(idsOf(store.messages()), (QStringList {u"seq:1"_s, u"seq:9"_s, u"seq:3"_s, u"seq:10"_s}));
    EXPECT_EQ(store.messages()[0].text, u"first, edited"_s);
    EXPECT_EQ(store.messages()[1].text, u"edited mirror"_s);
    EXPECT_EQ(store.messages()[3].text, u"new, edited"_s);
}

TEST_F(ChatStoreTest, AbsorbMatchesLocalTurnsByRequestIdOrByTextWithoutIds)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    // Local turns as the outbox shows them: seq 0, written by the user.
    ASSERT_TRUE(store.absorb(
        pageOf({server(1, 10), local(u"A"_s, 11, u"T1"_s, u"first"_s),
                   local(u"B"_s, 12, std::nullopt, u"hello"_s), local(u"C"_s, 13, u"T3"_s, u"same text"_s)},
            1),
        false));
    // The request id T1 is the one A was sent with, so the service's copy takes the place of A.
    ChatMessage echo = server(7, 20, u"first"_s, u"user"_s);
    echo.clientRequestId = u"T1"_s;
    // Neither this message nor B has a request id, so the equal text of the two user messages is
    // enough to match them.
    ChatMessage byText = server(8, 21, u"hello"_s, u"user"_s);
    ChatMessage otherId = server(9, 22, u"same text"_s, u"user"_s);
    // The text equals that of C, but T9 is not T3. Different ids mean two separate sends of the
    // same words, so C must stay.
    otherId.clientRequestId = u"T9"_s;
    ASSERT_TRUE(store.absorb(pageOf({echo, byText, otherId}, 9), false));
    // C has no turn in the outbox: it stays after the last message not later than itself.
    EXPECT_EQ(
        idsOf(store.messages()), (QStringList {u"seq:1"_s, u"C"_s, u"seq:7"_s, u"seq:8"_s, u"seq:9"_s}));
}

TEST_F(ChatStoreTest, ReplacingKeepsLocalTurnsAndTakesTheServerAnew)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_TRUE(store.absorb(pageOf({server(1, 10), server(2, 20), local(u"L"_s, 30, u"T"_s)}, 2), false));
    // A replacing page is the whole truth about server messages, so seq 2, which it lacks, goes. L
    // has not reached the service, so its absence from the page says nothing and it is kept.
    ASSERT_TRUE(store.absorb(pageOf({server(1, 10, u"again"_s)}, 2), true));
    EXPECT_EQ(idsOf(store.messages()), (QStringList {u"seq:1"_s, u"L"_s}));
    EXPECT_EQ(store.messages()[0].text, u"again"_s);
}

TEST_F(ChatStoreTest, PageOfAnotherChatOnlyRaisesTheBanner)
{
    ChatStore &store = ChatStore::project(12);
    store.activate();
    ASSERT_TRUE(store.absorb(pageOf({server(1, 10)}, 1, u"project:12"_s), false));
    // The result is false, and neither the message nor the cursor is taken over. Had the cursor
    // moved to 2, the next request would start after messages this project never received.
    EXPECT_FALSE(store.absorb(pageOf({server(2, 20)}, 2, u"main"_s), false));
    EXPECT_EQ(idsOf(store.messages()), QStringList {u"seq:1"_s});
    EXPECT_EQ(store.cursor(), 1);
    EXPECT_EQ(store.banner(), u"The received conversation does not belong to this project."_s);
}

TEST_F(ChatStoreTest, TelegramRenumberingMovesTheTurnsAnchoredAfterIt)
{
    ChatOutbox::State state;
    state.turns.append(turnAfter(u"T1"_s, 5));
    state.turns[0].text = u"queued"_s;
    // Written before activate(), which is when the store picks up the saved outbox.
    ChatOutbox::write(u"demo"_s, state);
    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_EQ(store.outbox().turns.size(), 1);
    ASSERT_TRUE(store.absorb(pageOf({telegram(5, 10, u"100"_s)}, 5), false));
    // The same Telegram id under a new number: seq 5 no longer exists. A turn still anchored to 5
    // would have lost its anchor, and its message would jump to the top of the chat, so afterSeq
    // has to change from 5 to 9 as well.
    ASSERT_TRUE(store.absorb(pageOf({telegram(9, 10, u"100"_s)}, 9), false));
    // The queued turn's pending message follows the message under its new number.
    EXPECT_EQ(idsOf(store.messages()), (QStringList {u"seq:9"_s, u"T1"_s}));
    EXPECT_EQ(store.outbox().turns[0].afterSeq, 9);
}

// The lanes under a renumbered Telegram message, live and finished, stay under it in the rows.
TEST_F(ChatStoreTest, TelegramRenumberingMovesTheLanesAnchoredAfterIt)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_TRUE(store.absorb(pageOf({telegram(5, 10, u"100"_s), server(20, 30)}, 20), false));
    ChatLane done;
    done.id = u"run_done"_s;
    done.after = 5;
    done.record(u"Read the quote"_s);
    // A finished lane and a live one reach the store by different calls, archive() and merge(),
    // and both must follow the renumbering.
    store.archive(done);
    ChatLane going;
    going.id = u"run_live"_s;
    going.after = 5;
    store.merge({going});
    ASSERT_TRUE(store.absorb(pageOf({telegram(9, 10, u"100"_s)}, 20), false));
    // A lane's row id contains the number of the message it is under, so 9 here shows that both
    // anchors moved. Seq 20 stays below them.
    EXPECT_EQ(ChatStore::rowIds(store.rows()),
        (QStringList {u"seq:9"_s, u"lane:run_done:9:0"_s, u"lane:run_live:9:0"_s, u"seq:20"_s}));
}

TEST_F(ChatStoreTest, SortedListAnnouncesNothing)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    // The page comes in reverse, and absorb() itself leaves the list sorted. The later
    // orderMessages() then finds nothing to move and must not make the views refresh.
    ASSERT_TRUE(store.absorb(pageOf({server(2, 20), server(1, 10)}, 2), false));
    QSignalSpy announced(&store, &ChatStore::messagesChanged);
    store.orderMessages();
    EXPECT_EQ(announced.count(), 0);
}

// A page written for one account is never filed under another, even when the sign-in changes
// between taking the page in and writing it.
TEST_F(ChatStoreTest, TranscriptIsNamedByTheStoresAccount)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_TRUE(store.absorb(pageOf({server(1, 10), server(2, 20)}, 2), false));
    // The account changes straight after absorb(), before the event loop has had a turn to carry
    // out the delayed write. A file name taken from the current sign-in at writing time would be
    // member's.
    signIn(u"member"_s);
    ASSERT_TRUE(waitFor([&] { return cached(u"demo"_s).size() == 2; }));
    EXPECT_FALSE(QFile::exists(transcriptOf(u"member"_s)));
    // Bound to demo while member is signed in: a late page writes nothing at all.
    ASSERT_TRUE(store.absorb(pageOf({server(3, 30)}, 3), false));
    // Any write it set off has been handed to the disk and has ended.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Proving that nothing was written needs a definite end, not a wait. Events are run first so
    // that queued work can start its write, and only then are the writes waited for.
    Transcript::settleForTesting();
    EXPECT_EQ(cached(u"demo"_s).size(), 2);
    EXPECT_FALSE(QFile::exists(transcriptOf(u"member"_s)));
}

TEST_F(ChatStoreTest, RestartShowsTheCacheAtOnceEvenOffline)
{
    ChatStore &first = ChatStore::shared();
    first.activate();
    ASSERT_TRUE(first.absorb(pageOf({server(1, 10), server(2, 20)}, 2), false));
    // The restart reads this file, so it has to be complete before the first store is dropped.
    ASSERT_TRUE(waitFor([&] { return cached(u"demo"_s).size() == 2; }));
    ChatStore::resetForTesting();

    standin().drop(u"webapi/messages"_s);
    ChatStore &store = ChatStore::shared();
    store.activate();
    // Checked before open(), so the messages can only have come from the transcript.
    EXPECT_EQ(idsOf(store.messages()), (QStringList {u"seq:1"_s, u"seq:2"_s}));
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.cursor(), 2);
    run(store.open());
    EXPECT_EQ(store.messages().size(), 2);
    EXPECT_FALSE(store.connected());
    // The cursor comes back with the cached messages, so the next request asks for what follows
    // seq 2 and not for the whole chat.
    EXPECT_EQ(standin().last(u"webapi/messages"_s).query, u"since=2&tasks=&activity_since=0"_s);
}

TEST_F(ChatStoreTest, PageOfTheLastAccountIsDroppedAfterASwitch)
{
    // Both accounts get a message with seq 1, so a late page of demo taken in by mistake would
    // overwrite member's text instead of adding a row; the text check below would show it.
    serveMessages([](const Standin::Seen &seen) {
        const QString text = seen.user == u"demo"_s ? u"for demo"_s : u"for member"_s;
        return standin::Reply {200, "application/json", pageJson({server(1, 10, text)}, 1), {}, false};
    });
    // Holds the first request only: member's opening has to finish while demo's is still waiting.
    standin().delay(u"webapi/messages"_s, 24 * 3600 * 1000, 1); // held until released
    ChatStore &store = ChatStore::shared();
    QCoro::connect(store.open(), &store, [] {});
    ASSERT_TRUE(waitFor([&] { return standin().count(u"webapi/messages"_s) == 1; }));
    signIn(u"member"_s);
    run(store.open());
    // The held page of demo lands after member's, and is taken in (or dropped) before the checks.
    const RepliesReceived received;
    standin().releaseHeld();
    ASSERT_TRUE(received.waitFor(u"webapi/messages"_s));
    ASSERT_EQ(store.messages().size(), 1);
    EXPECT_EQ(store.messages()[0].text, u"for member"_s);
    EXPECT_EQ(store.account(), u"member"_s);
}

// The app coming to the front opens the chat again while its first opening still waits for the
// page: the second opening waits for that page rather than fetching the whole chat beside it.
TEST_F(ChatStoreTest, AnOpeningWhileTheFirstLoadsFetchesTheChatOnce)
{
    serveMessages([](const Standin::Seen &seen) {
        const bool whole = seen.queryItem(u"since"_s) == u"0"_s;
        // Only a request from 0 gets the messages; a later one gets an empty page with the cursor
        // unchanged.
        const QList<ChatMessage> page
            = whole ? QList<ChatMessage> {server(1, 10), server(2, 20)} : QList<ChatMessage> {};
        return standin::Reply {200, "application/json", pageJson(page, 2), {}, false};
    });
    standin().delay(u"webapi/messages"_s, 600000, 1);
    ChatStore &store = ChatStore::shared();
    bool first = false;
    bool second = false;
    QCoro::connect(store.open(), &store, [&] { first = true; });
    ASSERT_TRUE(waitFor([&] { return standin().seen(u"webapi/messages"_s).size() == 1; }));
    QCoro::connect(store.open(), &store, [&] { second = true; });
    // Released only after both openings have begun, so the second one really meets an unfinished
    // first.
    standin().releaseHeld();
    ASSERT_TRUE(waitFor([&] { return first && second; }));
    EXPECT_EQ(idsOf(store.messages()), (QStringList {u"seq:1"_s, u"seq:2"_s}));
    EXPECT_FALSE(store.loading());
    // Requests with a later since are follow-ups and are allowed. Only those from 0, which fetch
    // the whole chat, must not be doubled.
    int wholeChat = 0;
    for (const Standin::Seen &seen : standin().seen(u"webapi/messages"_s))
        wholeChat += seen.queryItem(u"since"_s) == u"0"_s ? 1 : 0;
    EXPECT_EQ(wholeChat, 1);
}

TEST_F(ChatStoreTest, ProjectChatAsksForItsConversationAndIsRememberedOnce)
{
    ChatStore &store = ChatStore::project(12);
    EXPECT_EQ(&ChatStore::project(12), &store);
    run(store.open());
    EXPECT_TRUE(standin().seen(u"webapi/messages"_s)[0].query.endsWith(
        u"&conversation_id=project:12&project_id=12"_s));
    // Drops the store objects but not the saved defaults, so asking for project 12 again finds it
    // already listed and must not add it twice. Project 7 is never opened: asking for its store is
    // enough to have it remembered.
    ChatStore::resetForTesting();
    ChatStore::project(12);
    ChatStore::project(7);
    const QVariant stored = Defaults::value(u"chat.projects.demo"_s);
    QStringList ids;
    for (const QVariant &id : stored.toList())
        ids.append(id.toString());
    EXPECT_EQ(ids, (QStringList {u"12"_s, u"7"_s}));
}

TEST_F(ChatStoreTest, ComposerSavesAfterAQuietBurstOrAtOnceAfterTwoSeconds)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    const auto stored = [] { return ChatOutbox::read(u"demo"_s).composerText.value_or(QString()); };
    QStringList written;
    QString typed;
    // One character every 0.3 s: without a pause only the 2-second rule writes.
    for (int i = 0; i < 20; ++i) {
        typed += u'x';
        store.draft().setText(typed);
        store.scheduleComposerSave();
        // Looks at the disk after each character and notes the stored text only when it changes,
        // so the list holds one entry per write.
        if (stored() != (written.isEmpty() ? QString() : written.last()))
            written.append(stored());
        Clock::shared().shift(0.3);
    }
    // Characters come at 0, 0.3, 0.6 s and so on. The eighth, at 2.1 s, is the first to come two
    // seconds or more after the burst began, so 8 are saved. The ninth, at 2.4 s, begins a new
    // burst, which is saved with the sixteenth at 4.5 s. The last four span only 0.9 s and wait
    // for the pause.
    EXPECT_EQ(written, (QStringList {u"xxxxxxxx"_s, u"xxxxxxxxxxxxxxxx"_s}));
    // And once more 0.5 s after the last character.
    EXPECT_TRUE(waitFor([&] { return stored() == typed; }));
}

TEST_F(ChatStoreTest, ComposerAndReplyTargetSurviveARestart)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    store.draft().setText(u"half a thought"_s);
    store.continueTask(12, {});
    // Nothing waits for the quiet-period save here, so the draft and the reply target must be
    // stored by the time the next store reads them.
    ChatStore::resetForTesting();
    ChatStore &again = ChatStore::shared();
    again.activate();
    EXPECT_EQ(again.draft().text(), u"half a thought"_s);
    ASSERT_TRUE(again.replyTo());
    EXPECT_EQ(again.replyTo()->text, u"#12"_s);
    EXPECT_EQ(again.replyTo()->replyRef, u"task:12"_s);
}

TEST_F(ChatStoreTest, ContinueTaskBringsOnlyTheMainChatForward)
{
    ChatStore::project(3).continueTask(5, u"Book the car\nsecond line"_s);
    EXPECT_FALSE(MacNav::shared().pick());
    // Only the first line of the title is quoted. With an empty title, as in the restart test, the
    // text is just the number.
    EXPECT_EQ(ChatStore::project(3).replyTo()->text, u"#5 \u00B7 Book the car"_s);
    ChatStore &main = ChatStore::shared();
    const int focus = main.focusTick();
    main.continueTask(5, {});
    // The tick is compared with its earlier value because only the change matters, not what it
    // started from.
    EXPECT_EQ(main.focusTick(), focus + 1);
    ASSERT_TRUE(MacNav::shared().pick());
    EXPECT_TRUE(MacNav::shared().pick()->isSurface(Surface::Chat));
}

struct HeardCase
{
    const char *name;
    QByteArray reply;
    std::optional<QString> expected;
};

class Dictation : public ChatStoreTest, public testing::WithParamInterface<HeardCase>
{
};

TEST_P(Dictation, GivesTheTrimmedTextOrNothing)
{
    standin().answer(u"webapi/voice"_s, 200, GetParam().reply);
    const auto text = run(ChatStore::shared().transcribe("RIFF", 0.5f));
    EXPECT_EQ(text, GetParam().expected);
    const QByteArray sent = standin().last(u"webapi/voice"_s).body;
    // In a multipart body a blank line ends the part's headers and a line end closes the value, so
    // matching both sides pins the value to exactly 0.5.
    EXPECT_TRUE(sent.contains("name=\"peak\"\r\n\r\n0.5\r\n"));
    EXPECT_TRUE(sent.contains("name=\"submit\"\r\n\r\n0\r\n"));
    EXPECT_TRUE(sent.contains("filename=\"note.wav\""));
}

// Only a JSON true counts as success: a missing "ok", or the text "true", gives nothing even
// though a usable text is there. Blank text also gives nothing, so the caller never gets an empty
// string to insert.
INSTANTIATE_TEST_SUITE_P(Rows, Dictation,
    testing::Values(HeardCase {"word_in_blanks", R"({"ok":true,"text":"  word \n"})", u"word"_s},
        HeardCase {"blank_text", R"({"ok":true,"text":"   "})", std::nullopt},
        HeardCase {"not_ok", R"({"ok":false,"text":"word"})", std::nullopt},
        HeardCase {"ok_missing", R"({"text":"word"})", std::nullopt},
        HeardCase {"wrong_shape", R"({"ok":"true","text":"word"})", std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct VoteCase
{
    const char *name;
    QByteArray reply;
    L::Language language;
    bool kept;
    QString banner;
};

class Vote : public ChatStoreTest, public testing::WithParamInterface<VoteCase>
{
};

TEST_P(Vote, IsTakenBackUnlessConfirmed)
{
    L::setCurrent(GetParam().language);
    ChatStore &store = ChatStore::shared();
    store.activate();
    ChatMessage judged = server(4, 40);
    // An earlier vote gives a refusal something to restore; without it, putting the old vote back
    // and merely clearing the new one would look alike.
    judged.routeVote = u"down"_s;
    ASSERT_TRUE(store.absorb(pageOf({judged}, 4), false));
    standin().answer(u"webapi/router/feedback"_s, 200, GetParam().reply);
    // The call is started and kept, not waited for, so that the next line can look at the message
    // while the service has not yet answered.
    auto vote
        = store.voteRoute(4, u"up"_s, u"faster"_s, u"2"_s, u"typed"_s, {{u"note"_s, u"from the sheet"_s}});
    EXPECT_EQ(store.messages()[0].routeVote, u"up"_s); // shown before the service answers
    EXPECT_EQ(run(std::move(vote)), GetParam().kept);
    EXPECT_EQ(store.messages()[0].routeVote, GetParam().kept ? u"up"_s : u"down"_s);
    EXPECT_EQ(store.banner(), GetParam().banner);
    const QJsonObject sent
        = QJsonDocument::fromJson(standin().last(u"webapi/router/feedback"_s).body).object();
    // The map given as the last argument carries "note", and its value is the one that must arrive
    // in the request.
    EXPECT_EQ(sent.value(u"note"_s).toString(), u"from the sheet"_s);
    EXPECT_EQ(sent.value(u"seq"_s).toInteger(), 4);
}

// Each reply has status 200, so the status alone confirms nothing; the vote holds only with a JSON
// true in "ok". The last two rows also show that the banner follows the current language.
INSTANTIATE_TEST_SUITE_P(Rows, Vote,
    testing::Values(VoteCase {"confirmed", R"({"ok":true})", L::Language::En, true, {}},
        VoteCase {"ok_as_text", R"({"ok":"true"})", L::Language::En, false, u"Vote not saved"_s},
        VoteCase {"no_ok", R"({})", L::Language::En, false, u"Vote not saved"_s},
        VoteCase {"russian", R"({"ok":false})", L::Language::Ru, false, u"Голос не сохранён"_s},
        VoteCase {"hebrew", R"({})", L::Language::He, false, u"ההצבעה לא נשמרה"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatStoreTest, VoteForAMessageNotHeldSendsNothing)
{
    ChatStore &store = ChatStore::shared();
    store.activate();
    // Without a held message there is no vote to show or to restore, so the call returns false
    // before a request is made.
    EXPECT_FALSE(run(store.voteRoute(99, u"up"_s, {}, {}, {}, {})));
    EXPECT_EQ(standin().count(u"webapi/router/feedback"_s), 0);
}

} // namespace

} // namespace chat_store_test_file
