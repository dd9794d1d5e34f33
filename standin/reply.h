#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QTcpSocket;

namespace standin {

// One answer of the stand-in as it goes on the wire; `drop` means a connection lost
// before the answer arrived (see writeReply).
struct Reply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool drop = false;
    // A streamed reply: after the head (and `body`, if any) each piece is written `every` ms
    // after the one before, then the connection closes; no Content-Length is sent.
    QList<QByteArray> pieces = {};
    int every = 0;

    static Reply json(int status, const QJsonObject &object);
    // The service's failure body: {"error": …, "detail": …}; an empty detail is left out.
    static Reply failure(int status, const QString &error, const QString &detail = {});
    static Reply dropped();
    // A page as the service sends it: 200 with the JSON body, or 304 without a body when the
    // client's X-QV-Have names the body's digest (lower-case hex SHA-256).
    static Reply page(const QByteArray &body, QByteArrayView have);
    // The usual refusals: 400, 401 (sign in again), 405.
    static Reply badRequest();
    static Reply unauthorized();
    static Reply wrongMethod();
};

// The request body as a JSON object; nothing when it is not one.
std::optional<QJsonObject> objectOf(const QByteArray &body);
// The object as compact JSON text, as page bodies are sent.
QByteArray compactJson(const QJsonObject &object);

// Writes the reply and closes the connection after it. Does nothing when the peer is
// already gone.
//
// A dropped reply sends the head of a reply that promises a body and closes before the
// body. Closing without sending anything would not reach the client reliably: Qt's
// network access resends an idempotent request once, quietly, when the connection
// closes before a status line, so a single drop would vanish behind the resend. With a
// head received it never resends and reports RemoteHostClosedError, every time.
void writeReply(QTcpSocket *socket, const Reply &reply);

} // namespace standin
