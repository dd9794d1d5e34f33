#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "standin/chat/chat_state.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace held_turn_test_file {

namespace {

const QString turnId = u"6F1C2E0A-8E0B-4B8E-9C3D-2A7C1F4B9D10"_s;
const QString turnText = u"Order the tiles"_s;

struct HeldCase
{
    const char *name;
    // The chat file of the run before already holds the service's message of the turn (it read
    // the list once the reply was lost, then could not write its outbox, or was killed).
    bool inTranscript;
};
void PrintTo(const HeldCase &row, std::ostream *out)
{
    *out << row.name;
}

// A start after a lost reply: the outbox still holds a turn the service already holds in its
// message list, and posting it again would wait for another reply that is lost.
class HeldTurn : public StandinTest, public testing::WithParamInterface<HeldCase>
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        // Real time: the post's 25 s time-out must not end the wait on its own.
        Clock::shared().setScale(1.0);
        ChatStore::resetForTesting();
        signIn(u"demo"_s);
        ChatState &chat = standin().state<ChatState>();
        chat.clear(u"demo"_s, u"main"_s);
        chat.append(u"demo"_s, u"main"_s,
            {{u"role"_s, u"assistant"_s}, {u"text"_s, u"Hello"_s}, {u"created_at"_s, 1700000000.0}});
        m_seq = chat.append(u"demo"_s, u"main"_s,
            {{u"role"_s, u"user"_s}, {u"text"_s, turnText}, {u"client_request_id"_s, turnId},
                {u"created_at"_s, 1700000010.0}});
        standin().delay(u"webapi/chat"_s, 60000); // any post of it again: the reply is lost again
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }
    qint64 m_seq = 0;
};

TEST_P(HeldTurn, SettlesWhenTheListIsReadWithoutWaitingForAPost)
{
    ChatOutbox::State left;
    ChatOutbox::Turn turn;
    turn.id = turnId;
    turn.text = turnText;
    turn.created = 1700000009;
    left.turns.append(turn);
    ChatOutbox::write(u"demo"_s, left);
    if (GetParam().inTranscript) {
        ChatMessage held;
        held.seq = m_seq;
        held.role = u"user"_s;
        held.text = turnText;
        held.createdAt = 1700000010;
        held.clientRequestId = turnId;
        run(Transcript::write(Transcript::file(u"demo"_s, 5), QList<ChatMessage> {held}, m_seq));
    }

    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_EQ(store.outbox().turns.size(), 1);
    run(store.open());
    EXPECT_TRUE(waitUntil([&] { return store.outbox().turns.isEmpty(); }));
    EXPECT_TRUE(ChatOutbox::read(u"demo"_s).turns.isEmpty());
    const auto shown = std::find_if(store.messages().cbegin(), store.messages().cend(),
        [](const ChatMessage &m) { return m.clientRequestId == turnId; });
    ASSERT_NE(shown, store.messages().cend());
    EXPECT_EQ(shown->seq, m_seq);
    EXPECT_EQ(std::count_if(store.messages().cbegin(), store.messages().cend(),
                  [](const ChatMessage &m) { return m.clientRequestId == turnId; }),
        1);
    EXPECT_TRUE(store.sendError().isEmpty());
    // The service still holds the turn once.
    int held = 0;
    for (const QJsonObject &message : standin().state<ChatState>().messages(u"demo"_s, u"main"_s))
        held += message.value(u"client_request_id"_s).toString() == turnId ? 1 : 0;
    EXPECT_EQ(held, 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, HeldTurn,
    testing::Values(HeldCase {"listBringsTheMessage", false}, HeldCase {"transcriptHoldsTheMessage", true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace held_turn_test_file
