/*
 * Checks two things a launch depends on: finding the sign-in token in a link or pasted text, and
 * settling which launch of the app keeps running. Launches meet at a socket name: listen takes it,
 * forward hands a text to whoever listens there and tells whether that worked, and claim tries
 * both and says how it ended. Each test has a temporary folder of its own, so its socket never
 * meets that of another test or of a running app.
 */
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "app/entry_link.h"
#include "app/single_instance.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

struct LinkCase
{
    const char *name;
    QString text;
    // No value means that nothing usable was found; an empty string would count as a different
    // answer and fail the comparison.
    std::optional<QString> token;
};

class EntryLinkToken : public testing::TestWithParam<LinkCase>
{
};

TEST_P(EntryLinkToken, FindsTheTokenOrNothing)
{
    EXPECT_EQ(EntryLink::token(GetParam().text), GetParam().token);
}

// The fragment is looked at before the query, and an empty `t=` there already ends the search. The
// query's value is decoded, so `a%2Fb%20c` becomes `a/b c`, while the fragment's is taken as
// written. Names must be in lower case. Text that is no link counts as a token only with the
// prefix `pv_`, after blanks are cut from its ends but not from its middle.
INSTANTIATE_TEST_SUITE_P(Table, EntryLinkToken,
    testing::Values(LinkCase {"fragment", u"https://palivondra.com/in#t=pv_abc"_s, u"pv_abc"_s},
        LinkCase {"blanks_and_line_breaks", u"  \n https://palivondra.com/in#t=pv_abc\r\n\t"_s, u"pv_abc"_s},
        LinkCase {
            "fragment_after_other_pieces", u"https://palivondra.com/in#from=mail&&t=tok2&x=1"_s, u"tok2"_s},
        LinkCase {
            "fragment_leading_and_trailing_ampersands", u"https://palivondra.com/in#&t=tok3&"_s, u"tok3"_s},
        LinkCase {"query_decoded", u"https://palivondra.com/in?x=1&t=a%2Fb%20c"_s, u"a/b c"_s},
        LinkCase {"fragment_as_written", u"https://palivondra.com/in#t=a%2Fb%41"_s, u"a%2Fb%41"_s},
        LinkCase {"fragment_wins_over_query", u"https://palivondra.com/in?t=fromquery#t=fromfragment"_s,
            u"fromfragment"_s},
        LinkCase {
            "empty_fragment_piece_beats_query", u"https://palivondra.com/in?t=fromquery#t="_s, std::nullopt},
        LinkCase {"first_query_item", u"https://palivondra.com/in?t=one&t=two"_s, u"one"_s},
        LinkCase {"query_item_without_value", u"https://palivondra.com/in?t"_s, std::nullopt},
        LinkCase {"capital_fragment_name", u"https://palivondra.com/in#T=pv_abc"_s, std::nullopt},
        LinkCase {"capital_query_name", u"https://palivondra.com/in?T=pv_abc"_s, std::nullopt},
        LinkCase {"custom_scheme", u"hollowquay://signin#t=tok4"_s, u"tok4"_s},
        LinkCase {"bare_token", u" pv_abc123 "_s, u"pv_abc123"_s},
        LinkCase {"bare_token_with_inner_space", u"pv_abc 123"_s, u"pv_abc 123"_s},
        LinkCase {"bare_token_capital_prefix", u"PV_abc123"_s, std::nullopt},
        LinkCase {"other_bare_word", u"hello"_s, std::nullopt}, LinkCase {"empty", u""_s, std::nullopt},
        LinkCase {"blank", u" \n\t "_s, std::nullopt},
        LinkCase {"link_without_token", u"https://palivondra.com/in?x=1#y=2"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

// ---- a later launch hands its link to the running app

namespace {

class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    // A full path, so the socket is a file at that very place, which lets tests put a file there
    // or read its permissions.
    QString name() const { return m_folder.filePath(u"instance"_s); }

private:
    QTemporaryDir m_folder;
};

TEST_F(SingleInstanceTest, LaterLaunchReachesTheRunningOne)
{
    SingleInstance running(name());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::received);

    SingleInstance later(name());
    // A true result tells that the text was handed over; the signal on the other side comes
    // through the event loop, so it is waited for separately.
    EXPECT_TRUE(run(later.forward(u"https://palivondra.com/in#t=pv_1"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, patientMs));
    EXPECT_EQ(received.at(0).at(0).toString(), u"https://palivondra.com/in#t=pv_1"_s);

    // An empty text is still a message and must raise the signal, or a second launch without a
    // link would go unnoticed.
    EXPECT_TRUE(run(later.forward({}))); // a plain second launch only brings the window forward
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, patientMs));
    EXPECT_TRUE(received.at(1).at(0).toString().isEmpty());
}

TEST_F(SingleInstanceTest, NobodyListeningMeansThisOneRuns)
{
    SingleInstance first(name());
    // A failed forward must leave the name free, as the same object then goes on to listen on it.
    EXPECT_FALSE(run(first.forward(u"pv_1"_s)));
    EXPECT_TRUE(first.listen());
}

TEST_F(SingleInstanceTest, SocketLeftByADeadAppIsTakenOver)
{
    // A plain file stands in for the dead app's socket: the path is taken, but nobody answers
    // there.
    QFile left(name());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    SingleInstance next(name());
    EXPECT_FALSE(run(next.forward(u"pv_1"_s)));
    ASSERT_TRUE(next.listen());
    QSignalSpy received(&next, &SingleInstance::received);
    // Shows that the new socket really accepts connections, which the result of listen alone would
    // not.
    EXPECT_TRUE(run(SingleInstance(name()).forward(u"pv_2"_s)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, patientMs));
}

TEST_F(SingleInstanceTest, LiveSocketIsNeverTakenOver)
{
    SingleInstance running(name());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::received);

    SingleInstance late(name());
    // Here the name is taken by someone who answers, so listen has to fail and leave the socket
    // alone, unlike with the dead file above.
    EXPECT_FALSE(late.listen());
    EXPECT_TRUE(run(SingleInstance(name()).forward(u"pv_4"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, patientMs));
    EXPECT_EQ(received.at(0).at(0).toString(), u"pv_4"_s); // the probe of late() said nothing
}

// One situation at start-up and the outcome that claim must report for it.
struct ClaimCase
{
    const char *name;
    bool othersListen;
    // When false, the socket's path lies in a folder that does not exist, so nobody can listen
    // there.
    bool folderExists;
    SingleInstance::Claim claim;
};

class SingleInstanceClaim : public SingleInstanceTest, public testing::WithParamInterface<ClaimCase>
{
};

TEST_P(SingleInstanceClaim, ClaimsTheSocketOrHandsTheLinkToWhoeverDid)
{
    const ClaimCase &row = GetParam();
    // Nothing exists at name() itself at this point, so a path below it has no folder to be
    // created in.
    const QString socket = row.folderExists ? name() : name() + u"/missing/instance"_s;
    SingleInstance other(socket);
    if (row.othersListen) {
        ASSERT_TRUE(other.listen());
    }
    QSignalSpy received(&other, &SingleInstance::received);

    SingleInstance claiming(socket);
    // The spy watches the other instance, so a link handed over shows up there and not on the
    // claiming one.
    EXPECT_EQ(run(claiming.claim(u"pv_5"_s)), row.claim);
    if (row.claim == SingleInstance::Claim::HandedOver) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, patientMs));
        EXPECT_EQ(received.at(0).at(0).toString(), u"pv_5"_s);
    }
    if (row.claim == SingleInstance::Claim::Listening) {
        // Listening is only believed once another launch gets through to the socket.
        EXPECT_TRUE(run(SingleInstance(socket).forward({})));
    }
}

// Handing over is tried for a listener that answers, and Alone is the outcome when there is
// neither a listener nor a way to become one, so the app can still start.
INSTANTIATE_TEST_SUITE_P(Claims, SingleInstanceClaim,
    testing::Values(ClaimCase {"nobody_runs", false, true, SingleInstance::Claim::Listening},
        ClaimCase {"another_launch_was_first", true, true, SingleInstance::Claim::HandedOver},
        ClaimCase {"no_socket_possible", false, false, SingleInstance::Claim::Alone}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SingleInstanceTest, OnlyTheSameUserMayConnect)
{
    SingleInstance running(name());
    ASSERT_TRUE(running.listen());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Only the bits of group and others are compared; what the owner may do is left open.
    EXPECT_EQ(QFile::permissions(name()) & others, QFile::Permissions());
}

TEST_F(SingleInstanceTest, OversizedMessageIsDroppedAndTheNextOneArrives)
{
    SingleInstance running(name());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::received);

    // A bare socket is used because forward would send a well-formed message, and the limit has to
    // hold for any sender.
    QLocalSocket flood;
    flood.connectToServer(name());
    ASSERT_TRUE(flood.waitForConnected(1000));
    flood.write(QByteArray(64 * 1024, 'x'));
    // The result is not checked, since the other side may hang up before all 65536 bytes are
    // written.
    flood.waitForBytesWritten(1000);
    // The running instance has to close the connection itself; the client never disconnects.
    EXPECT_TRUE(QTest::qWaitFor([&] { return flood.state() == QLocalSocket::UnconnectedState; }, patientMs));
    EXPECT_EQ(received.count(), 0);

    // A new connection must still be served, so dropping one sender may not stop the listening.
    EXPECT_TRUE(run(SingleInstance(name()).forward(u"pv_3"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, patientMs));
    EXPECT_EQ(received.at(0).at(0).toString(), u"pv_3"_s);
}

} // namespace
