/*
 * Checks a guard that records a nonfatal test failure when code reaches for an address off the
 * machine. Two tests provoke it, through the access manager and then through a web socket and a
 * plain socket, and catch the failure with gtest's spi macros. The last connects to a local server
 * and must end without a failure.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// 192.0.2.0/24 is kept for documentation: nothing answers there, and a leak would only time out.
constexpr auto outside = "192.0.2.7";

// A request of the plain network access, as every fetcher of the app makes one.
void fetch(const QString &address)
{
    QNetworkAccessManager network;
    // Declared after the manager, which is its parent: the reply is deleted first, and so only
    // once.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
}

TEST(LoopbackGuard, ARequestOutsideTheMachineFailsTheTestThatMadeItAndGoesNowhere)
{
    // The macro wants exactly one nonfatal failure holding this text, from whichever thread; a
    // failed check inside fetch() would count as well.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(fetch(u"http://%1/thumb.jpg"_s.arg(QLatin1StringView(outside))),
        "outside the machine: http://192.0.2.7/thumb.jpg");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(fetch(u"https://www.example.org/"_s), "https://www.example.org/");
}

TEST(LoopbackGuard, AWebSocketOrPlainSocketOutsideTheMachineFailsToo)
{
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            QWebSocket socket;
            socket.open(QUrl(u"wss://%1/webapi/ws"_s.arg(QLatin1StringView(outside))));
            ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
        },
        "192.0.2.7");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            QTcpSocket socket;
            socket.connectToHost(QString::fromLatin1(outside), 443);
            ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
            EXPECT_FALSE(socket.waitForConnected(0));
        },
        "192.0.2.7:443");
}

TEST(LoopbackGuard, TheLoopbackPassesUntouched)
{
    QTcpServer server;
    // Port 0 lets the system pick a free one, read back through serverPort().
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    for (const QString &host : {u"127.0.0.1"_s, u"localhost"_s}) {
        QTcpSocket socket;
        socket.connectToHost(host, server.serverPort());
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
            << host.toStdString();
    }
}

} // namespace
