#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkReply>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <memory>

#include "net/picture_fetch.h"
#include "standin/sample_files.h"
#include "core/clock.h"
#include "standin/work/work_project_app.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;
using PictureFetch::Fetched;

namespace {

constexpr QSize area(124, 172);

// ---- pictures made for the tests

QByteArray threeBands()
{
    QImage image(300, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, Qt::red);
    painter.fillRect(100, 0, 100, 100, Qt::green);
    painter.fillRect(200, 0, 100, 100, Qt::blue);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Deflate's bits, least significant first.
class Bits
{
public:
    void put(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i) {
            m_byte |= quint8(((value >> i) & 1) << m_filled);
            if (++m_filled == 8)
                flush();
        }
    }
    // Huffman codes go most significant bit first.
    void code(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            put((value >> i) & 1, 1);
    }
    QByteArray finish()
    {
        if (m_filled != 0)
            flush();
        return m_out;
    }

private:
    void flush()
    {
        m_out.append(char(m_byte));
        m_byte = 0;
        m_filled = 0;
    }
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_filled = 0;
};

// A black grey-scale PNG of `side` × `side` pixels: its zlib stream is one zero and then repeats of
// the longest match, so 400 MB of pixels fit in about 2.5 MB, and no test has to hold the pixels.
QByteArray blackSquarePng(quint32 side)
{
    const quint64 raw = quint64(side) * (quint64(side) + 1); // each row starts with its filter byte
    Bits bits;
    bits.put(1, 1); // the last block
    bits.put(1, 2); // fixed Huffman codes
    bits.code(0x30, 8); // literal 0
    quint64 left = raw - 1;
    for (; left >= 258; left -= 258) {
        bits.code(0xC5, 8); // length 258
        bits.code(0, 5); // distance 1
    }
    for (; left > 0; --left)
        bits.code(0x30, 8);
    bits.code(0, 7); // end of block
    QByteArray zlib("\x78\x01", 2);
    zlib += bits.finish();
    standin::SampleFiles::appendBig32(zlib, quint32((raw % 65521) << 16 | 1)); // Adler-32 of zeros

    QByteArray header;
    standin::SampleFiles::appendBig32(header, side);
    standin::SampleFiles::appendBig32(header, side);
    header += QByteArray("\x08\x00\x00\x00\x00", 5); // 8 bits, grey, deflate, no filter set, no interlace
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    standin::SampleFiles::pngChunk(out, "IHDR", header);
    standin::SampleFiles::pngChunk(out, "IDAT", zlib);
    standin::SampleFiles::pngChunk(out, "IEND", {});
    return out;
}

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// ---- the fixture: the stand-in plays the picture host

class PictureFetchTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        standin::projectPictureRoutes(standin());
        // The only wait on the clock is the time-out, which must not fire on a slow machine.
        Clock::shared().setScale(1.0);
    }

    QUrl at(const QString &path) const { return m_standinBase.resolved(QUrl(path)); }
    Fetched fetch(const QString &path, QObject *owner,
        std::chrono::milliseconds deadline = std::chrono::milliseconds(3000))
    {
        m_standinBase = standin().base();
        return run(PictureFetch::fetch(at(path), area, owner), deadline);
    }

    QUrl m_standinBase;
};

TEST_F(PictureFetchTest, FillsTheAreaAndKeepsItsMiddle)
{
    standin().answer(u"pictures/bands.png"_s, 200, threeBands(), "image/png");
    QObject owner;
    const Fetched fetched = fetch(u"pictures/bands.png"_s, &owner);
    ASSERT_FALSE(fetched.cancelled);
    ASSERT_EQ(fetched.image.size(), area);
    // 300×100 scaled to 516×172 and cut to 124 around the middle: green alone, edge to edge (a
    // squeeze would show all three bands, a cut from the left red alone).
    for (const int x : {2, 62, 121})
        EXPECT_EQ(QColor(fetched.image.pixel(x, area.height() / 2)), QColor(Qt::green)) << x;
}

TEST_F(PictureFetchTest, AHugePictureIsRefusedWithoutBeingHeld)
{
    // Small on the wire, 400 MB once decoded: past the image reader's allocation limit.
    const QByteArray huge = blackSquarePng(20000);
    ASSERT_LT(huge.size(), 4 * 1024 * 1024);
    standin().answer(u"pictures/huge.png"_s, 200, huge, "image/png");
    const long before = peakKilobytes();
    QObject owner;
    const Fetched fetched = fetch(u"pictures/huge.png"_s, &owner, std::chrono::milliseconds(4 * patientMs));
    EXPECT_FALSE(fetched.cancelled);
    EXPECT_TRUE(fetched.image.isNull());
    EXPECT_LT(peakKilobytes() - before, 100 * 1024) << "the full picture was allocated";
}

TEST_F(PictureFetchTest, NoCookieReachesThePictureHost)
{
    signIn();
    ASSERT_FALSE(session().cookie.isEmpty());
    const QString path = u"pictures/stretch-1.png"_s;
    // A host that hands out the very session cookie must not get it back.
    standin().addHeader(path, "Set-Cookie", "qv_web_session=" + session().cookie.toUtf8() + "; Path=/");
    QObject owner;
    for (int round = 1; round <= 2; ++round) {
        const Fetched fetched = fetch(path, &owner);
        ASSERT_FALSE(fetched.image.isNull()) << round;
        ASSERT_EQ(standin().count(path), round);
        EXPECT_TRUE(standin().last(path).header("cookie").isEmpty())
            << "a cookie went along in round " << round;
    }
}

TEST_F(PictureFetchTest, AHostThatNeverAnswersEndsAtTheTimeOut)
{
    // Twenty app seconds are 200 ms here; the host holds its answer far longer.
    Clock::shared().setScale(0.01);
    Clock::shared().setDeadlineScale(0.01);
    standin().delay(u"pictures/slow.png"_s, 5000, 1);
    QObject owner;
    QElapsedTimer clock;
    clock.start();
    const Fetched fetched = fetch(u"pictures/slow.png"_s, &owner, std::chrono::milliseconds(2000));
    EXPECT_FALSE(fetched.cancelled) << "a time-out is a failure, not a cancellation";
    EXPECT_TRUE(fetched.image.isNull());
    EXPECT_GE(clock.elapsed(), 150);
}

// How a load ends when its owner leaves.
TEST_F(PictureFetchTest, AnAbortedOrOrphanedLoadIsCancelled)
{
    m_standinBase = standin().base();
    standin().delay(u"pictures/a.png"_s, 300, 1);
    QObject owner;
    QPointer<QNetworkReply> reply;
    auto aborted = std::make_shared<std::optional<Fetched>>();
    QCoro::connect(PictureFetch::fetch(at(u"pictures/a.png"_s), area, &owner,
                       [&reply](QNetworkReply *started) { reply = started; }),
        &owner, [aborted](Fetched fetched) { *aborted = std::move(fetched); });
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"pictures/a.png"_s) == 1; }));
    ASSERT_TRUE(reply);
    reply->abort();
    ASSERT_TRUE(waitUntil([&] { return aborted->has_value(); }));
    EXPECT_TRUE((*aborted)->cancelled);

    // The owner is gone before the picture arrives: the load says so and nobody is touched.
    standin().delay(u"pictures/b.png"_s, 200, 1);
    auto gone = std::make_unique<QObject>();
    auto orphaned = std::make_shared<std::optional<Fetched>>();
    QCoro::connect(PictureFetch::fetch(at(u"pictures/b.png"_s), area, gone.get()), &owner,
        [orphaned](Fetched fetched) { *orphaned = std::move(fetched); });
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"pictures/b.png"_s) == 1; }));
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return orphaned->has_value(); }));
    EXPECT_TRUE((*orphaned)->cancelled);
    EXPECT_TRUE((*orphaned)->image.isNull());
}

// ---- stopping a load nobody wants

// Counts the network layer's complaint that a reply was failed twice, for as long as it lives.
class TwiceFailed
{
public:
    TwiceFailed()
        : m_before(seen())
    {
        previous() = qInstallMessageHandler(&TwiceFailed::note);
    }
    ~TwiceFailed() { qInstallMessageHandler(previous()); }
    int count() const { return seen() - m_before; }

private:
    static int &seen()
    {
        static int n = 0;
        return n;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void note(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (text.contains(u"must only be called once"_s))
            ++seen();
        if (previous())
            previous()(type, context, text);
    }
    const int m_before;
};

// A loopback port held bound but never listening: a connection to it is refused at once.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// An owner that stopped a load while its refused connection was being reported aborted a reply
// already failed: the network layer failed it twice.
TEST(PictureFetchStop, ALoadStoppedWhileItFailsIsFailedOnce)
{
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    const TwiceFailed twice;
    QObject owner;
    QPointer<QNetworkReply> reply;
    auto outcome = std::make_shared<std::optional<Fetched>>();
    const QUrl url(u"http://127.0.0.1:%1/vi/a/still.jpg"_s.arg(refusing.port()));
    QCoro::connect(PictureFetch::fetch(url, area, &owner,
                       [&reply](QNetworkReply *started) {
                           reply = started;
                           QObject::connect(started, &QNetworkReply::errorOccurred, started,
                               [started] { PictureFetch::stop(started); });
                       }),
        &owner, [outcome](Fetched fetched) { *outcome = std::move(fetched); });
    // Once the reply is gone, nothing can fail it any more.
    ASSERT_TRUE(waitUntil([&] { return outcome->has_value() && reply.isNull(); }));
    EXPECT_EQ(twice.count(), 0);
    EXPECT_FALSE((*outcome)->cancelled) << "a refused load is a failure";
}

// Before the host answers, its own failure may be on its way: the load is left to end by itself.
TEST(PictureFetchStop, ALoadTheHostHasNotAnsweredEndsByItself)
{
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    QList<QPointer<QTcpSocket>> held;
    QObject::connect(
        &host, &QTcpServer::newConnection, &host, [&] { held.append(host.nextPendingConnection()); });
    QObject owner;
    QPointer<QNetworkReply> reply;
    auto outcome = std::make_shared<std::optional<Fetched>>();
    const QUrl url(u"http://127.0.0.1:%1/still.png"_s.arg(host.serverPort()));
    QCoro::connect(
        PictureFetch::fetch(url, area, &owner, [&reply](QNetworkReply *started) { reply = started; }), &owner,
        [outcome](Fetched fetched) { *outcome = std::move(fetched); });
    ASSERT_TRUE(waitUntil([&] { return !held.isEmpty(); }));
    PictureFetch::stop(reply);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->isFinished());
    // The host gives up: a try again finds nobody listening.
    host.close();
    for (const QPointer<QTcpSocket> &socket : std::as_const(held)) {
        if (socket)
            socket->close();
    }
    ASSERT_TRUE(waitUntil([&] { return outcome->has_value(); }));
    EXPECT_FALSE((*outcome)->cancelled);
    EXPECT_TRUE((*outcome)->image.isNull());
}

// The host has begun to answer: the stop ends the transfer at once, as a cancellation.
TEST(PictureFetchStop, ALoadTheHostIsAnsweringIsAbortedAndCancelled)
{
    QTcpServer host;
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    QObject::connect(&host, &QTcpServer::newConnection, &host, [&] {
        QTcpSocket *socket = host.nextPendingConnection();
        held.append(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // The headers and a first piece of a picture that never comes whole.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
            socket->write(QByteArray(64, '\0'));
        });
    });
    QObject owner;
    QPointer<QNetworkReply> reply;
    auto outcome = std::make_shared<std::optional<Fetched>>();
    const QUrl url(u"http://127.0.0.1:%1/still.png"_s.arg(host.serverPort()));
    QCoro::connect(
        PictureFetch::fetch(url, area, &owner, [&reply](QNetworkReply *started) { reply = started; }), &owner,
        [outcome](Fetched fetched) { *outcome = std::move(fetched); });
    ASSERT_TRUE(reply);
    ASSERT_TRUE(waitUntil(
        [&] { return !reply || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }));
    ASSERT_TRUE(reply);
    PictureFetch::stop(reply);
    ASSERT_TRUE(waitUntil([&] { return outcome->has_value(); }));
    EXPECT_TRUE((*outcome)->cancelled);
}

} // namespace
