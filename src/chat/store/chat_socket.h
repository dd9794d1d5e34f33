#pragma once

#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>

#include "net/api.h"

class QWebSocket;

// One connection of the chat socket, read as a queue of text frames. It opens when made; a
// refused upgrade, a drop, a frame over the size limit or close() all end it, after which next()
// answers none once the frames already received are taken. Binary frames are ignored.
//
// Hold it in a shared pointer made by open(): it is deleted later, never inside a signal of its
// own socket, and a reader awaiting next() keeps it alive.
class ChatSocket final : public QObject
{
    Q_OBJECT
public:
    static std::shared_ptr<ChatSocket> open(API::Socket socket);
    ~ChatSocket() override;

    // The next text frame, or none once the socket has ended. One reader at a time.
    QCoro::Task<std::optional<QString>> next();
    // Sends one text frame, held until the upgrade completes; false once the socket has ended.
    bool send(const QString &text);
    // Going away (1001); a reader waiting in next() sees the end from the event loop, later.
    void close();
    // The same, but a reader waiting in next() is resumed inside this call: for an owner being
    // destroyed, whose reader must end before it does (no event loop may run again).
    void closeNow();
    bool ended() const { return m_ended; }

    // The wait in seconds before reconnect number `retries` (1 or more): 1.6 s growing by 1.6
    // each time, at most 20 s. The voice pilot's line backs off the same way.
    static double reconnectWait(int retries);

private:
    explicit ChatSocket(API::Socket socket);
    void end();
    // Resumes the waiting reader from the event loop: never inside a signal of the socket or a
    // caller of close(), and once however many frames arrived meanwhile.
    void wake();

    struct Arrival
    {
        ChatSocket *socket;
        bool await_ready() const noexcept { return !socket->m_frames.isEmpty() || socket->m_ended; }
        void await_suspend(std::coroutine_handle<> reader) noexcept { socket->m_reader = reader; }
        void await_resume() const noexcept { }
    };

    std::unique_ptr<QWebSocket> m_socket;
    QQueue<QString> m_frames;
    QStringList m_outgoing; // sent once connected
    bool m_ended = false;
    std::coroutine_handle<> m_reader;
    bool m_wakePosted = false;
};
