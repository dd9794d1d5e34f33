#include "standin/reply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace standin {
namespace {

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
    reply.drop = true;
    return reply;
}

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
    const bool body = carriesBody(reply.status);
    if (body && !reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    if (body)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (body)
        socket->write(reply.body);
    socket->disconnectFromHost();
}

} // namespace standin
