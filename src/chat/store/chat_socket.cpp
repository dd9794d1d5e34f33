/*
 * Carries text frames between a QWebSocket and one reading coroutine. The socket's signals queue
 * frames in m_frames, and a drop, an error or a time-out sets m_ended; both paths then call
 * wake(), which posts one resume for the reader that next() parked in m_reader. Frames sent early
 * wait in m_outgoing until the upgrade completes. Nothing clears m_ended once it is set, so a new
 * connection needs a new object.
 */
#include "chat/store/chat_socket.h"

#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <utility>

std::shared_ptr<ChatSocket> ChatSocket::open(API::Socket socket)
{
    return std::shared_ptr<ChatSocket>(new ChatSocket(std::move(socket)), [](ChatSocket *gone) {
        gone->close();
        gone->deleteLater();
    });
}

ChatSocket::ChatSocket(API::Socket socket)
    : m_socket(std::move(socket.socket))
{
    QWebSocket *ws = m_socket.get();
    connect(ws, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        if (m_ended)
            return;
        m_frames.enqueue(text);
        wake();
    });
    connect(ws, &QWebSocket::connected, this, [this] {
        for (const QString &frame : std::exchange(m_outgoing, {}))
            m_socket->sendTextMessage(frame);
    });
    connect(ws, &QWebSocket::disconnected, this, &ChatSocket::end);
    connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &ChatSocket::end);
    ws->open(socket.request);
    // An upgrade that neither succeeds nor fails (a silent peer) ends after the time-out.
    QTimer::singleShot(socket.timeout, this, [this] {
        if (m_ended || m_socket->state() == QAbstractSocket::ConnectedState)
            return;
        m_socket->abort();
        end();
    });
    if (ws->state() == QAbstractSocket::UnconnectedState)
        QTimer::singleShot(0, this, &ChatSocket::end);
}

ChatSocket::~ChatSocket()
{
    if (m_socket)
        m_socket->disconnect(this);
}

QCoro::Task<std::optional<QString>> ChatSocket::next()
{
    // A loop, because a resume does not say what happened. With two frames queued and the socket
    // ended, two calls return the frames and the third returns none.
    while (m_frames.isEmpty() && !m_ended)
        co_await Arrival {this};
    if (m_frames.isEmpty())
        co_return std::nullopt;
    co_return m_frames.dequeue();
}

bool ChatSocket::send(const QString &text)
{
    if (m_ended)
        return false;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->sendTextMessage(text);
    else
        m_outgoing.append(text);
    return true;
}

void ChatSocket::close()
{
    if (m_ended)
        return;
    // Set before the socket is closed, so that the disconnected signal this causes finds nothing
    // left to do in end().
    m_ended = true;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    else if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    wake();
}

void ChatSocket::closeNow()
{
    close();
    // A wake already posted finds no reader when it comes.
    if (auto reader = std::exchange(m_reader, {}))
        reader.resume();
}

void ChatSocket::end()
{
    if (m_ended)
        return;
    m_ended = true;
    wake();
}

void ChatSocket::wake()
{
    if (!m_reader || m_wakePosted)
        return;
    m_wakePosted = true;
    // Posted to this object: dropped if it is deleted first (then no reader holds it).
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakePosted = false;
            // m_reader is emptied before the resume, because the reader may call next() again
            // while it runs and park a new handle there.
            if (auto reader = std::exchange(m_reader, {}))
                reader.resume();
        },
        Qt::QueuedConnection);
}

double ChatSocket::reconnectWait(int retries)
{
    constexpr double longest = 20;
    constexpr int growth = 8; // retries past this wait no longer
    // Retry 1 waits 1.6 s and retry 6 about 16.8 s; retry 7 would come to 26.8 s and is cut to 20.
    return std::min(std::pow(1.6, std::min(retries, growth)), longest);
}
