#include "standin/call_routes.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QWebSocket>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr int toneRate = 24000;
constexpr int toneFrameSamples = toneRate / 10;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray toneFrame(int index)
{
    QByteArray pcm(toneFrameSamples * 2, '\0');
    for (int i = 0; i < toneFrameSamples; ++i) {
        const double t = double(index * toneFrameSamples + i) / toneRate;
        const auto sample = qint16(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * t)));
        pcm[2 * i] = char(sample & 0xff);
        pcm[2 * i + 1] = char((sample >> 8) & 0xff);
    }
    return pcm;
}

} // namespace

CallLine::CallLine()
    : m_context(std::make_unique<QObject>())
{ }

CallLine::~CallLine() = default;

void CallLine::install(Standin &standin)
{
    standin.socketRoute(u"webapi/voice-live/ws"_s,
        [this](QWebSocket *socket, const Standin::Seen &seen) { adopt(socket, seen); });
}

void CallLine::adopt(QWebSocket *socket, const Standin::Seen &seen)
{
    m_sockets.append(QPointer<QWebSocket>(socket));
    m_queries.append(seen.query);
    QObject::connect(socket, &QWebSocket::textMessageReceived, m_context.get(),
        [this, socket](const QString &frame) { take(socket, frame); });
    QObject::connect(socket, &QWebSocket::disconnected, m_context.get(),
        [this, socket] { m_sockets.removeAll(QPointer<QWebSocket>(socket)); });
}

void CallLine::take(QWebSocket *socket, const QString &frame)
{
    const QJsonObject object = QJsonDocument::fromJson(frame.toUtf8()).object();
    const QString type = object.value(u"type"_s).toString();
    ++m_counts[type];
    if (type != u"audio"_s)
        m_last.insert(type, object);
    if (type != u"hello"_s)
        return;
    m_hellos.append(object);
    if (!neverReady)
        socket->sendTextMessage(compact({{u"type"_s, u"ready"_s}, {u"voice"_s, readyVoice}}));
}

int CallLine::open() const
{
    return int(std::count_if(
        m_sockets.cbegin(), m_sockets.cend(), [](const auto &socket) { return !socket.isNull(); }));
}

void CallLine::send(const QJsonObject &event)
{
    sendText(compact(event));
}

void CallLine::sendText(const QString &text)
{
    for (const QPointer<QWebSocket> &socket : m_sockets)
        if (socket)
            socket->sendTextMessage(text);
}

void CallLine::playTurn(int frames)
{
    send({{u"type"_s, u"input_activity"_s}, {u"active"_s, true}});
    send({{u"type"_s, u"user_text"_s}, {u"text"_s, u"What is the weather?"_s}});
    send({{u"type"_s, u"input_activity"_s}, {u"active"_s, false}});
    send({{u"type"_s, u"turn_started"_s}});
    for (int i = 0; i < frames; ++i)
        send({{u"type"_s, u"audio"_s}, {u"data"_s, QString::fromLatin1(toneFrame(i).toBase64())}});
    send({{u"type"_s, u"bot_text"_s}, {u"text"_s, u"Sunny and mild."_s}});
    send({{u"type"_s, u"turn_complete"_s}});
}

void CallLine::drop()
{
    for (const QPointer<QWebSocket> &socket : m_sockets)
        if (socket)
            socket->abort();
}

namespace standin {

void callRoutes(Standin &standin, const Standin::Demo &)
{
    standin.state<CallLine>().install(standin);
}

} // namespace standin
