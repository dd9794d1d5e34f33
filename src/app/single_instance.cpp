#include "single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>
#include <memory>

#include "core/app_paths.h"
#include "core/digest.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A sign-in link is short; anything longer is not one and is not kept.
constexpr qsizetype largestMessage = 16 * 1024;
constexpr auto connectWithin = 1000ms;
constexpr auto writeWithin = 1000ms;
// A live app on a local socket accepts at once; a file left behind refuses at once.
constexpr int answersWithinMs = 200;
constexpr int quietClientAfterMs = 5000;

// Starts `done` so that it times out once `socket` has given `signal`, failed or closed, or
// `within` has passed; the socket's state says which.
template <typename Signal>
void endOn(QTimer &done, QLocalSocket *socket, Signal signal, std::chrono::milliseconds within)
{
    done.setSingleShot(true);
    const auto end = [&done] { done.start(0); };
    QObject::connect(socket, signal, &done, end);
    QObject::connect(socket, &QLocalSocket::errorOccurred, &done, end);
    QObject::connect(socket, &QLocalSocket::disconnected, &done, end);
    done.start(within);
}

} // namespace

QString SingleInstance::defaultName()
{
    // The data folder is part of the name, so a test or a second profile never reaches the
    // user's everyday app.
    const QString digest = sha256Hex(AppPaths::data().toUtf8()).left(16);
    // Without a runtime folder from the session, Qt would make one under a guessable name in
    // /tmp; our own private scratch folder is safer.
    QString folder = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
        ? QString()
        : QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = AppPaths::scratch();
    return folder + u"/hollowquay-"_s + digest;
}

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{ }

SingleInstance::~SingleInstance() = default;

QCoro::Task<bool> SingleInstance::forward(QString message)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // Nobody listening fails at once; waiting for it would delay every first launch.
    if (socket.state() == QLocalSocket::UnconnectedState)
        co_return false;
    // g++ 12 miscompiles a co_await inside a condition: await into a variable first.
    if (socket.state() != QLocalSocket::ConnectedState) {
        QTimer done;
        endOn(done, &socket, &QLocalSocket::connected, connectWithin);
        co_await qCoro(done).waitForTimeout();
        if (socket.state() != QLocalSocket::ConnectedState)
            co_return false;
    }
    socket.write(message.toUtf8().left(largestMessage) + '\n');
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState) {
        const qint64 before = socket.bytesToWrite();
        QTimer done;
        endOn(done, &socket, &QLocalSocket::bytesWritten, writeWithin);
        co_await qCoro(done).waitForTimeout();
        if (socket.bytesToWrite() >= before)
            break;
    }
    const bool delivered = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    co_return delivered;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    // Listening with an access option puts the new socket in place of whatever file has the name,
    // a live app's socket as well: who answers is asked first.
    if (answering())
        return false;
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // Nobody answered on it a moment ago, so the file is what an app that died left behind.
        if (server->serverError() != QAbstractSocket::AddressInUseError || !QLocalServer::removeServer(m_name)
            || !server->listen(m_name))
            return false;
    }
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::answering() const
{
    QLocalSocket probe;
    probe.connectToServer(m_name);
    const bool connected
        = probe.state() == QLocalSocket::ConnectedState || probe.waitForConnected(answersWithinMs);
    // Says nothing: the running app drops a client without a message.
    probe.abort();
    return connected;
}

QCoro::Task<SingleInstance::Claim> SingleInstance::claim(QString message)
{
    if (listen())
        co_return Claim::Listening;
    if (!answering())
        co_return Claim::Alone;
    QPointer self(this);
    const bool delivered = co_await forward(std::move(message));
    if (!self)
        co_return Claim::Alone;
    co_return delivered ? Claim::HandedOver : Claim::Alone;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection())
        take(socket);
}

void SingleInstance::take(QLocalSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    const auto finish = [this, socket, buffer](bool whole) {
        socket->disconnect(this);
        if (whole) {
            const qsizetype end = buffer->indexOf('\n');
            Q_EMIT received(QString::fromUtf8(buffer->left(end < 0 ? buffer->size() : end)));
        }
        socket->abort();
        socket->deleteLater();
    };
    const auto read = [socket, buffer, finish] {
        *buffer += socket->readAll();
        if (buffer->size() > largestMessage + 1)
            finish(false);
        else if (buffer->contains('\n'))
            finish(true);
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    connect(socket, &QLocalSocket::disconnected, this, [socket, buffer, finish] {
        *buffer += socket->readAll();
        finish(!buffer->isEmpty() && buffer->size() <= largestMessage + 1);
    });
    // A client that connects and says nothing does not hold its socket for ever.
    QTimer::singleShot(quietClientAfterMs, socket, [socket] { socket->abort(); });
    if (socket->bytesAvailable() > 0)
        read();
}
