/*
 * Feeds generated pages of messages to a ChatHistory in many orders, then checks what it holds and
 * how much work it counted. A message's content depends on its seq alone, so a case lists only
 * seqs and the test rebuilds the expected message from each seq it finds. Pages go through
 * absorb() one at a time, and the checks run after the last.
 */
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "chat/store/chat_history.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace history_pages_test_file {

namespace {

// Message `seq` as the service sends it: its time follows its seq, as in a chat written in order.
ChatMessage sent(qint64 seq)
{
    // Seq 3 gives role user, "message 3" and time 1700000003 on every call; the test relies on
    // this to rebuild what it expects.
    ChatMessage message;
    message.seq = seq;
    message.role = seq % 2 ? u"user"_s : u"assistant"_s;
    message.text = u"message %1"_s.arg(seq);
    message.createdAt = 1'700'000'000.0 + double(seq);
    return message;
}

QList<ChatMessage> span(qint64 from, qint64 to)
{
    // Both ends are included: span(101, 149) holds 49 messages. With `from` above `to` the page is
    // empty.
    QList<ChatMessage> page;
    for (qint64 seq = from; seq <= to; ++seq)
        page.append(sent(seq));
    return page;
}

QList<ChatMessage> shuffled(QList<ChatMessage> page)
{
    // The fixed seed keeps a failure repeatable. It is set anew on each call, so pages of one
    // length get the same permutation.
    std::mt19937 random(7);
    std::shuffle(page.begin(), page.end(), random);
    return page;
}

// A history bound to nobody: it takes pages in and orders them, and writes no file.
class History
{
public:
    // The lambdas capture `this`, so a History has to stay where it was built.
    History()
        : m_history(ChatHistory::Host {
            .scope = m_scope,
            .account = m_account,
            .outbox = m_outbox,
            .history = [this]() -> const QList<ChatLane> & { return m_none; },
            .lanes = [this]() -> const QList<ChatLane> & { return m_none; },
            .renumber = [](qint64, qint64) { return false; },
        })
    { }
    ChatHistory &operator*() { return m_history; }
    ChatHistory *operator->() { return &m_history; }

private:
    ChatScope m_scope;
    QString m_account;
    ChatOutbox::State m_outbox;
    // Both lane callbacks return a reference to this list, so it has to live as long as the
    // history.
    QList<ChatLane> m_none;
    // Declared last: members are built in declaration order, and the Host is filled from the ones
    // above.
    ChatHistory m_history;
};

struct PagesCase
{
    const char *name;
    // A function, so the messages are built when the test runs and not when the cases are
    // registered.
    std::function<QList<QList<ChatMessage>>()> pages;
    // The load's work stays in proportion to the messages it was given.
    bool linear;
};

void PrintTo(const PagesCase &row, std::ostream *out)
{
    *out << row.name;
}

class HistoryPages : public testing::TestWithParam<PagesCase>
{
};

// However the pages come, the chat holds each message once, with its content, in display order,
// and a load of pages in the service's order costs work in proportion to what it took in.
TEST_P(HistoryPages, HoldEachMessageOnceInDisplayOrder)
{
    History history;
    const QList<QList<ChatMessage>> pages = GetParam().pages();
    // `wanted` drops repeated seqs while `given` counts them: 10000 messages sent twice make 10000
    // wanted and 20000 given.
    QSet<qint64> wanted;
    qsizetype given = 0;
    for (const QList<ChatMessage> &page : pages) {
        history->absorb(page, false);
        for (const ChatMessage &message : page)
            wanted.insert(message.seq);
        given += page.size();
    }
    const QList<ChatMessage> &held = history->messages();
    ASSERT_EQ(held.size(), wanted.size()) << "a message is held twice or missing";
    QList<qint64> seqs;
    for (const ChatMessage &message : held) {
        seqs.append(message.seq);
        ChatMessage expected = sent(message.seq);
        // sent() sets no localID, so the held one is taken over and the comparison covers the
        // other fields.
        expected.localID = message.localID;
        EXPECT_EQ(message, expected) << "seq " << message.seq;
    }
    QList<qint64> sorted = seqs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(seqs, sorted) << "the chat is not in display order";
    EXPECT_EQ(ChatHistory::ordered(held, {}).size(), held.size());
    const RowIds &rows = history->rowKeys();
    QSet<QString> ids;
    for (qsizetype i = 0; i < rows.size(); ++i)
        ids.insert(rows.at(i));
    EXPECT_EQ(ids.size(), rows.size()) << "two rows of one id";
    // Six units of work per message given, repeats included: 20000 messages in order may cost
    // 120000.
    if (GetParam().linear) {
        EXPECT_LE(history->workForTesting(), 6 * given) << "the load's work grew faster than the chat";
    }
}

QList<QList<ChatMessage>> forward(qint64 count, qint64 size)
{
    // The last page is cut at `count`: forward(450, 200) ends with 401 to 450. `size` must be
    // positive, or `from` would never advance.
    QList<QList<ChatMessage>> pages;
    for (qint64 from = 1; from <= count; from += size)
        pages.append(span(from, std::min(count, from + size - 1)));
    return pages;
}

INSTANTIATE_TEST_SUITE_P(Loads, HistoryPages,
    testing::Values(PagesCase {"InOrder", [] { return forward(20000, 200); }, true},
        PagesCase {"EachPageTwice",
            [] {
                QList<QList<ChatMessage>> pages;
                for (const QList<ChatMessage> &page : forward(10000, 200))
                    pages << page << page;
                return pages;
            },
            true},
        PagesCase {"SeqsOutOfOrderInEachPage",
            [] {
                QList<QList<ChatMessage>> pages;
                for (const QList<ChatMessage> &page : forward(10000, 200))
                    pages << shuffled(page);
                return pages;
            },
            true},
        PagesCase {"OverlappingTheHeldMessages",
            [] {
                return QList<QList<ChatMessage>> {span(1, 300), span(200, 500), span(450, 700), span(1, 700)};
            },
            true},
        PagesCase {"GapsFilledLater",
            [] {
                // Seqs 251 to 299 never come, so the chat ends with 351 messages and a hole, still
                // in order.
                return QList<QList<ChatMessage>> {
                    span(1, 100), span(300, 400), span(150, 250), span(101, 149)};
            },
            false},
        PagesCase {"PagesInReverse",
            [] {
                QList<QList<ChatMessage>> pages = forward(2000, 200);
                std::reverse(pages.begin(), pages.end());
                return pages;
            },
            false},
        PagesCase {"OneSeqTwiceInAPage",
            [] {
                QList<ChatMessage> page = span(1, 50);
                // Index 10 puts the second 30 between 10 and 11, so the page is also out of order:
                // 61 given, 60 held.
                page.insert(10, sent(30));
                return QList<QList<ChatMessage>> {page, span(51, 60)};
            },
            true},
        PagesCase {"OnePageOfTwentyThousand",
            [] { return QList<QList<ChatMessage>> {shuffled(span(1, 20000))}; }, true}),
    [](const testing::TestParamInfo<PagesCase> &info) { return std::string(info.param.name); });

// The work of a load in pages of 200 grows with the chat, not with its square: ten times the
// messages cost about ten times the work.
TEST(HistoryLoad, WorkGrowsInProportionToTheChat)
{
    const auto workOf = [](qint64 count) {
        History history;
        for (const QList<ChatMessage> &page : forward(count, 200))
            history->absorb(page, false);
        return history->workForTesting();
    };
    const qint64 small = workOf(2000);
    const qint64 large = workOf(20000);
    // Ten pages against a hundred: square growth would cost about 100 times as much, far above the
    // 12 allowed.
    EXPECT_LE(large, 12 * small);
}

} // namespace

} // namespace history_pages_test_file
