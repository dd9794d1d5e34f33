/*
 * Checks what ends when UntilQuit::endNow() is called: a shared network manager with a request
 * still in flight, and the work of a thread pool. Both can be used again afterwards, so each test
 * goes through the end twice. Guarded pointers show which objects were deleted and which were left
 * to their holder.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

#include "core/until_quit.h"
#include "net/shared_network.h"
#include "support/run_task.h"

namespace shared_network_test_file {

namespace {

// A loopback server that takes every connection and never answers: a request to it stays in
// flight until somebody ends it.
class Silent
{
public:
    Silent()
    {
        // No port is given, so the system picks a free one, and url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time. The sockets are children of the server and go with it.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_taken.append(socket);
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/held").arg(m_server.serverPort())); }
    qsizetype taken() const { return m_taken.size(); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_taken;
};

int setups = 0;

TEST(SharedNetwork, EndsWithTheApplicationAndLeavesItsReplyInFlightToTheHolder)
{
    static SharedNetwork shared([](QNetworkAccessManager &) { ++setups; });
    // The counter and the shared object outlive one run of the test, so setups are counted from
    // here and a repeated run still passes.
    const int setupsBefore = setups;
    Silent server;
    QPointer<QNetworkAccessManager> first = &shared.get();
    EXPECT_EQ(setups, setupsBefore + 1);
    EXPECT_EQ(&shared.get(), first.data()) << "one manager for every request until the end";

    QPointer<QNetworkReply> reply = first->get(QNetworkRequest(server.url()));
    bool finished = false;
    QObject::connect(reply, &QNetworkReply::finished, [&finished] { finished = true; });
    // Ending before the server took the connection would not test a request in flight.
    ASSERT_TRUE(waitUntil([&server] { return server.taken() == 1; }));

    UntilQuit::endNow();
    EXPECT_TRUE(first.isNull()) << "the manager, and its HTTP thread, are gone";
    // A reply is normally its manager's child and would be deleted with it, so it has to be
    // detached before the manager goes.
    ASSERT_FALSE(reply.isNull()) << "the reply stays its holder's to delete";
    EXPECT_TRUE(finished) << "whoever awaits the reply hears that it ended";
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    delete reply.data();

    QNetworkAccessManager &again = shared.get();
    EXPECT_EQ(setups, setupsBefore + 2) << "asked again, it makes a new one set up the same way";
    QPointer<QNetworkAccessManager> second = &again;
    UntilQuit::endNow();
    EXPECT_TRUE(second.isNull()) << "the new one ends too";
}

TEST(UntilQuit, DrainsAPoolOnceAndTakesItAgainAfterwards)
{
    QThreadPool pool;
    pool.setExpiryTimeout(-1); // its threads would otherwise live as long as the pool
    // Atomic because the pool's thread raises it while the test reads it.
    std::atomic<int> ran {0};
    // The second round shows that an ended pool can be registered again: ran must reach 2.
    for (int round = 0; round < 2; ++round) {
        UntilQuit::drain(pool);
        UntilQuit::drain(pool); // the same pool twice is drained once
        pool.start([&ran] { ++ran; });
        UntilQuit::endNow();
        EXPECT_EQ(ran.load(), round + 1) << "the work ends before the end returns";
        EXPECT_EQ(pool.activeThreadCount(), 0);
    }
}

} // namespace

} // namespace shared_network_test_file
