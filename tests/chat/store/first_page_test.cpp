#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/decode.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "net/page_reads.h"
#include "net/project_cache.h"
#include "app/mac_nav.h"
#include "chat/store/chat_store.h"
#include "chat/store/first_page.h"
#include "chat/store/transcript.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace first_page_test_file {

namespace {

// Texts that a scan of the bytes could take for the end of a string, a message or the array.
const QStringList awkward {u"plain words"_s, u"a \"quoted\" word"_s, u"ends in a backslash \\"_s,
    u"two backslashes then a quote \\\\\""_s, u"\"]},{\"seq\":9999,\"text\":\"forged\"}]"_s,
    u"{[ brackets that open ]} and close"_s, u"line\nbreak and tab\t"_s, u"ünïcödé ✓ 𝄞"_s};

QJsonObject messageJson(qint64 seq, const QString &text)
{
    return QJsonObject {{u"seq"_s, double(seq)}, {u"role"_s, seq % 2 ? u"assistant"_s : u"user"_s},
        {u"text"_s, text}, {u"created_at"_s, 1000.0 + double(seq)}};
}

// `count` messages, seq 1 upwards, each text padded to about `size` characters.
QJsonArray messagesJson(qsizetype count, qsizetype size = 40)
{
    QJsonArray messages;
    for (qsizetype i = 1; i <= count; ++i) {
        QString text = awkward.at(i % awkward.size()) + u" #"_s + QString::number(i) + u' ';
        while (text.size() < size)
            text += awkward.at((i + text.size()) % awkward.size());
        messages.append(messageJson(i, text));
    }
    return messages;
}

QByteArray bodyOf(const QJsonArray &messages, QJsonObject page = {})
{
    page.insert(u"ok"_s, true);
    page.insert(u"messages"_s, messages);
    qint64 top = 0;
    for (const QJsonValue &message : messages)
        top = std::max<qint64>(top, message.toObject().value(u"seq"_s).toInteger());
    page.insert(u"cursor"_s, double(top));
    page.insert(u"has_more"_s, false);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

QByteArray replaced(QByteArray body, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = body.indexOf(from);
    EXPECT_GE(at, 0) << from.constData();
    return body.replace(at, from.size(), to);
}

// What the service said of each message (a decoded message also holds an id made on this device).
QList<QJsonObject> wire(const QList<ChatMessage> &messages)
{
    QList<QJsonObject> out;
    for (const ChatMessage &message : messages)
        out.append(message.encode());
    return out;
}

QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id());
    return ids;
}

// ---- finding the newest messages in the bytes

struct NewestCase
{
    const char *name;
    std::function<QByteArray()> body;
    qsizetype count;
    std::optional<QString> conversation; // none: the scan gives nothing
};

class Newest : public testing::TestWithParam<NewestCase>
{
};

TEST_P(Newest, GivesTheWholeDecodesNewestMessagesOrNothing)
{
    const QByteArray body = GetParam().body();
    const std::optional<FirstPage::Newest> newest = FirstPage::newest(body, GetParam().count);
    ASSERT_EQ(newest.has_value(), GetParam().conversation.has_value());
    if (!newest)
        return;
    const MessagesFeed whole = decodeReply<MessagesFeed>(body);
    EXPECT_EQ(newest->conversation, *GetParam().conversation);
    EXPECT_EQ(newest->total, whole.messages.size());
    EXPECT_EQ(wire(newest->messages), wire(whole.messages.mid(whole.messages.size() - GetParam().count)));
}

INSTANTIATE_TEST_SUITE_P(Rows, Newest,
    testing::Values(NewestCase {"fewer_than_asked", [] { return bodyOf(messagesJson(3)); }, 5, std::nullopt},
        NewestCase {"as_many_as_asked", [] { return bodyOf(messagesJson(5)); }, 5, std::nullopt},
        NewestCase {"one_more_than_asked", [] { return bodyOf(messagesJson(6)); }, 5, u"main"_s},
        NewestCase {"no_messages", [] { return bodyOf({}); }, 5, std::nullopt},
        NewestCase {"quotes_backslashes_and_brackets_inside_texts",
            [] { return bodyOf(messagesJson(40, 120)); }, 17, u"main"_s},
        NewestCase {"escapes_and_blanks_as_another_writer_spells_them",
            [] {
                return QByteArray(
                    " {\n \"ok\" : true ,\"messages\" : [ {\"seq\":1,\"text\":\"a\\u0022]}\"} ,\n"
                    " {\"seq\" : 2 , \"text\" : \"\\\\\\\"\\/\\n{\" , \"attachments\" : [ ] } ,"
                    "{\"seq\":3,\"text\":\"\\ud834\\udd1e \\\\\"}\t] , \"cursor\" : 3 }\r\n");
            },
            2, u"main"_s},
        NewestCase {"members_around_the_messages_hold_messages_of_their_own",
            [] {
                return bodyOf(messagesJson(9),
                    {{u"extra"_s, QJsonArray {QJsonObject {{u"messages"_s, 1}}}},
                        {u"zz_messages"_s, QJsonArray {1, 2}}, {u"conversation_id"_s, u"project:7"_s}});
            },
            4, u"project:7"_s},
        NewestCase {"a_seq_twice",
            [] {
                QJsonArray messages = messagesJson(8);
                messages.append(messageJson(8, u"the later copy"_s));
                return bodyOf(messages);
            },
            3, u"main"_s},
        NewestCase {"null_conversation",
            [] {
                return bodyOf(messagesJson(6), {{u"conversation_id"_s, QJsonValue::Null}});
            },
            5, u"main"_s},
        NewestCase {"conversation_not_a_text",
            [] {
                return bodyOf(messagesJson(6), {{u"conversation_id"_s, 5}});
            },
            5, std::nullopt},
        NewestCase {"torn_at_the_end", [] { return bodyOf(messagesJson(20)).chopped(7); }, 5, std::nullopt},
        NewestCase {
            "torn_inside_a_text", [] { return bodyOf(messagesJson(20)).chopped(60); }, 5, std::nullopt},
        NewestCase {"bracket_that_closes_nothing",
            [] { return replaced(bodyOf(messagesJson(20)), "\"seq\":3,", "\"seq\":3]"); }, 5, std::nullopt},
        NewestCase {"bytes_after_the_page", [] { return bodyOf(messagesJson(20)) + " x"; }, 5, std::nullopt},
        NewestCase {"messages_twice",
            [] { return replaced(bodyOf(messagesJson(20)), "{\"cursor\"", "{\"messages\":[],\"cursor\""); },
            5, std::nullopt},
        NewestCase {"escaped_member_name",
            [] { return replaced(bodyOf(messagesJson(20)), "\"messages\"", "\"messag\\u0065s\""); }, 5,
            std::nullopt},
        NewestCase {"a_newest_element_not_a_message",
            [] {
                QJsonArray messages = messagesJson(20);
                messages.append(5);
                return bodyOf(messages);
            },
            5, std::nullopt},
        NewestCase {"a_newest_message_of_the_wrong_kind",
            [] { return replaced(bodyOf(messagesJson(20)), "\"seq\":19,", "\"seq\":\"19\","); }, 5,
            std::nullopt},
        NewestCase {"not_an_object", [] { return QByteArray("[1,2,3,4,5,6,7]"); }, 5, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the chat's first load

class FirstLoad : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        Defaults::remove(u"chat.projects.demo"_s);
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        MacNav::resetForTesting();
        Transcript::settleForTesting();
        ProjectCache::waitForWritesForTesting();
        StandinTest::TearDown();
    }
};

struct LoadCase
{
    const char *name;
    std::function<QByteArray()> body; // more than the store's bound for a first page
    bool firstPage; // the newest messages show before the whole
    bool refused; // the page does not decode
};

class FirstLoadRows : public FirstLoad, public testing::WithParamInterface<LoadCase>
{
};

// The first page is the newest 120 messages alone, moves no cursor and writes nothing; once the
// whole page is in, the store holds what it holds after taking the whole page in at once, and a
// page that does not decode leaves the chat as bare as it was.
TEST_P(FirstLoadRows, ShowsTheNewestFirstAndEndsAsTheWholePage)
{
    const QByteArray body = GetParam().body();
    ASSERT_GT(body.size(), 256 * 1024);
    struct Seen
    {
        QStringList ids;
        qint64 cursor;
        bool loading;
    };
    // One first load of the chat, from nothing on the device: what the store showed at each change.
    const auto load = [this, &body] {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        QFile::remove(Transcript::file(u"demo"_s, 5));
        standin().clearScripts();
        standin().answer(u"webapi/messages"_s, 200, body);
        ChatStore &store = ChatStore::shared();
        auto seen = std::make_shared<QList<Seen>>();
        QObject::connect(&store, &ChatStore::changed, &store, [&store, seen] {
            seen->append({idsOf(store.messages()), store.cursor(), store.loading()});
        });
        run(store.open());
        return seen;
    };
    const auto firstShown = [](const QList<Seen> &seen) {
        return std::find_if(seen.cbegin(), seen.cend(), [](const Seen &s) { return !s.ids.isEmpty(); });
    };
    std::shared_ptr<QList<Seen>> seen = load();
    std::shared_ptr<const MessagesFeed> whole;
    QStringList newest; // the first page a long chat shows
    if (!GetParam().refused) {
        whole = std::make_shared<const MessagesFeed>(decodeReply<MessagesFeed>(body));
        for (const ChatMessage &message :
            whole->messages.last(std::min<qsizetype>(120, whole->messages.size())))
            newest.append(message.id());
        newest.removeDuplicates();
    }
    // The whole page decodes on a worker. When that is done before the main thread has turned to
    // wait for it (a busy machine), the whole chat shows at once and the newest have nothing left
    // to go before: the load is tried again until they did go first, which on a quiet machine is
    // the first try.
    const auto newestWentFirst = [&](const QList<Seen> &shown) {
        const auto first = firstShown(shown);
        return first != shown.cend() && (GetParam().refused || first->ids == newest);
    };
    for (int tries = 1; tries < 20 && GetParam().firstPage && !newestWentFirst(*seen); ++tries)
        seen = load();
    ChatStore &store = ChatStore::shared();
    const auto first = firstShown(*seen);

    if (GetParam().refused) {
        EXPECT_TRUE(store.messages().isEmpty());
        EXPECT_TRUE(store.banner().startsWith(u"The server answered in an unexpected shape: "_s))
            << store.banner().toStdString();
        EXPECT_EQ(store.cursor(), 0);
        EXPECT_FALSE(store.loading());
        EXPECT_EQ(first != seen->cend(), GetParam().firstPage); // shown, then taken back
        Transcript::settleForTesting();
        EXPECT_TRUE(Transcript::read(Transcript::file(u"demo"_s, 5)).isEmpty());
        return;
    }
    ASSERT_NE(first, seen->cend());
    if (GetParam().firstPage) {
        EXPECT_EQ(first->ids, newest);
        EXPECT_EQ(first->cursor, 0);
        // Shown as the chat, not under the spinner, while the whole page is still on its way.
        const auto shown = std::find_if(first, seen->cend(), [](const Seen &s) { return !s.loading; });
        ASSERT_NE(shown, seen->cend());
        EXPECT_EQ(shown->ids, newest);
        EXPECT_EQ(shown->cursor, 0);
    } else {
        EXPECT_EQ(first->ids, idsOf(whole->messages));
    }
    const QList<ChatMessage> held = store.messages();
    Transcript::settleForTesting();
    const QList<ChatMessage> stored = Transcript::read(Transcript::file(u"demo"_s, 5));
    EXPECT_EQ(store.cursor(), whole->cursor);
    EXPECT_TRUE(store.banner().isEmpty()) << store.banner().toStdString();
    ProjectCache::waitForWritesForTesting();
    EXPECT_FALSE(
        ProjectCache::read(u"webapi/messages?since=0&activity_since=0"_s, session().user)); // as ever

    // The state of a store that takes the whole page in at once.
    ChatStore::resetForTesting();
    ChatStore &reference = ChatStore::shared();
    reference.activate();
    ASSERT_TRUE(reference.absorb(*whole, true));
    EXPECT_EQ(wire(held), wire(reference.messages()));
    EXPECT_EQ(idsOf(held), idsOf(reference.messages()));
    EXPECT_EQ(wire(stored), wire(reference.messages()));
}

INSTANTIATE_TEST_SUITE_P(Rows, FirstLoadRows,
    testing::Values(LoadCase {"many_messages", [] { return bodyOf(messagesJson(1500, 300)); }, true, false},
        LoadCase {"seqs_twice_among_the_newest",
            [] {
                QJsonArray messages = messagesJson(1500, 300);
                messages.append(messageJson(1490, u"the later copy of 1490"_s));
                messages.append(messageJson(1500, u"the later copy of 1500"_s));
                return bodyOf(messages);
            },
            true, false},
        LoadCase {
            "fewer_messages_than_a_first_page", [] { return bodyOf(messagesJson(100, 4000)); }, false, false},
        LoadCase {"torn", [] { return bodyOf(messagesJson(1500, 300)).chopped(3); }, false, true},
        LoadCase {"an_older_message_of_the_wrong_kind",
            [] { return replaced(bodyOf(messagesJson(1500, 300)), "\"seq\":7,", "\"seq\":\"7\","); }, true,
            true}),
    [](const auto &row) { return std::string(row.param.name); });

// A first load still on its way as its store goes (the account signs out) hands its newest messages
// to nobody: the next store's first load of the same conversation, waiting for its own page, never
// shows them.
TEST_F(FirstLoad, TheNewestOfAStoreGoneDoNotShowInTheNext)
{
    const QString path = u"webapi/messages"_s;
    standin().answer(path, 200, bodyOf(messagesJson(1500, 300)), "application/json", 1);
    standin().answer(path, 200, bodyOf(messagesJson(20))); // and to every refresh after it
    standin().delay(path, 600000, 2); // both first loads held until released
    QCoro::connect(ChatStore::shared().open(), QCoreApplication::instance(), [] {});
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    ChatStore::resetForTesting();

    ChatStore &next = ChatStore::shared();
    QStringList shown;
    QObject::connect(&next, &ChatStore::changed, &next, [&] {
        for (const QString &id : idsOf(next.messages())) {
            if (!shown.contains(id))
                shown.append(id);
        }
    });
    QCoro::connect(next.open(), &next, [] {});
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 2; })); // waiting for its own page
    const auto reads = [&path] {
        const QList<QString> paths = PageReads::underWay().values();
        return paths.count(path);
    };
    ASSERT_EQ(reads(), 2);
    standin().releaseFirstHeld(); // the long page of the store gone
    ASSERT_TRUE(waitUntil([&] { return reads() == 1; }));
    QCoreApplication::sendPostedEvents(); // what its decoder handed over meanwhile
    EXPECT_TRUE(next.messages().isEmpty()) << idsOf(next.messages()).join(u' ').toStdString();

    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return reads() == 0 && !next.loading(); }));
    QStringList own;
    for (qsizetype seq = 1; seq <= 20; ++seq)
        own.append(u"seq:%1"_s.arg(seq));
    EXPECT_EQ(idsOf(next.messages()), own);
    EXPECT_EQ(shown, own);
}

} // namespace

} // namespace first_page_test_file
