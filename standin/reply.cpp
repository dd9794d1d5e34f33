/*
 * Builds the common replies and writes a Reply to a socket as HTTP/1.1 text. writeReply() takes
 * one of three ways: a dropped reply sends a head and no body, a streamed one sends its head and
 * leaves the pieces to timers, and an ordinary one goes out in a single write. Each way ends by
 * closing the connection, so a socket carries one reply.
 */
#include "standin/reply.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace standin {
namespace {

// A status outside the list, such as 520, gets the phrase "Status", so the status line keeps its
// usual three parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// HTTP allows no body for 1xx, 204 and 304. For these writeReply() leaves out the type, the length
// and the body together.
bool carriesBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

} // namespace

Reply Reply::json(int status, const QJsonObject &object)
{
    return {status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact), {}, false};
}

Reply Reply::failure(int status, const QString &error, const QString &detail)
{
    QJsonObject body {{QStringLiteral("error"), error}};
    if (!detail.isEmpty())
        body.insert(QStringLiteral("detail"), detail);
    return json(status, body);
}

Reply Reply::dropped()
{
    Reply reply;
    // The status stays at its default of 200; writeReply() looks at `drop` before the other
    // fields.
    reply.drop = true;
    return reply;
}

Reply Reply::page(const QByteArray &body, QByteArrayView have)
{
    // The digest covers the exact bytes of the body. An empty `have` never equals its 64
    // characters, so a client without a copy gets the full page; the comparison minds case, so
    // upper-case hex does too.
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    if (have == digest)
        return {304, {}, {}, {}, false};
    return {200, "application/json", body, {}, false};
}

Reply Reply::badRequest()
{
    return failure(400, QStringLiteral("bad request"));
}

Reply Reply::unauthorized()
{
    return failure(401, QStringLiteral("unauthorized"), QStringLiteral("Sign in again."));
}

Reply Reply::wrongMethod()
{
    return failure(
        405, QStringLiteral("method_not_allowed"), QStringLiteral("This address does not take that method."));
}

std::optional<QJsonObject> objectOf(const QByteArray &body)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(body, &error);
    // An empty body is a parse error. The second test is needed because object() on a document
    // holding an array gives an empty object, which would make [1] look like {}.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {

// The pieces of a streamed reply, one per tick; the timer goes with the socket.
void writePieces(QTcpSocket *socket, QList<QByteArray> pieces, qsizetype next, int every)
{
    if (next >= pieces.size()) {
        // Bytes still waiting in the socket are sent before it closes.
        socket->disconnectFromHost();
        return;
    }
    // Each call arms one timer and hands the list on by move, hence the mutable lambda. Three
    // pieces at 50 ms go out after 50, 100 and 150 ms, and the close follows straight after the
    // third. With the socket as context, the timer does nothing once the socket is deleted.
    QTimer::singleShot(every, socket, [socket, pieces = std::move(pieces), next, every]() mutable {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(pieces.at(next));
        writePieces(socket, std::move(pieces), next + 1, every);
    });
}

} // namespace

void writeReply(QTcpSocket *socket, const Reply &reply)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (reply.drop) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // Written by hand rather than through QHttpServerResponder: the responder of Qt 6.4
    // looks the reason phrase up in a fixed table and throws for statuses outside it
    // (520-524 of an edge proxy), and it keeps a reference to a request that a held
    // reply may outlive.
    QByteArray head
        = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    // Without a Content-Length the client can tell the end of the body only by the close, which
    // writePieces() does after the last piece.
    if (!reply.pieces.isEmpty()) {
        if (!reply.contentType.isEmpty())
            head += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n" + reply.body;
        socket->write(head);
        writePieces(socket, reply.pieces, 0, reply.every);
        return;
    }
    const bool body = carriesBody(reply.status);
    if (body && !reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    if (body)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    // One write: a head and a body written apart meet Nagle's wait for the peer's delayed
    // acknowledgement, 40 ms per reply.
    if (body)
        head += reply.body;
    socket->write(head);
    socket->disconnectFromHost();
}

} // namespace standin
