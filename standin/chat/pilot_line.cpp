/*
 * Keeps the sockets and text frames of webapi/pilot by user. adopt stores each new socket and
 * connects its signals: incoming text goes to take, which records the frame and may reply with the
 * greeting, and a disconnect clears the socket's entries. The queries, send and drop work from
 * that stored state.
 */
#include "standin/chat/pilot_line.h"

#include <QJsonDocument>
#include <QObject>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype framesKept = 5000;

} // namespace

PilotLine::PilotLine()
    : m_context(std::make_unique<QObject>())
{ }

// Defined here, where QObject is a complete type, because the unique_ptr has to delete it.
PilotLine::~PilotLine() = default;

void PilotLine::install(Standin &standin)
{
    standin.socketRoute(
        u"webapi/pilot"_s, [this](QWebSocket *socket, const Standin::Seen &seen) { adopt(socket, seen); });
}

void PilotLine::adopt(QWebSocket *socket, const Standin::Seen &seen)
{
    const QString user = seen.user;
    m_lines[user].append(QPointer<QWebSocket>(socket));
    // With m_context as the receiver, Qt drops these connections when the PilotLine goes, so a
    // socket that outlives it cannot call into it.
    QObject::connect(socket, &QWebSocket::textMessageReceived, m_context.get(),
        [this, socket, user](const QString &frame) { take(socket, user, frame); });
    QObject::connect(socket, &QWebSocket::disconnected, m_context.get(), [this, socket, user] {
        m_lines[user].removeAll(QPointer<QWebSocket>(socket));
        // The key is a bare address, so a later socket placed at the same one would otherwise
        // count as greeted.
        m_greeted.remove(socket);
    });
}

void PilotLine::take(QWebSocket *socket, const QString &user, const QString &frame)
{
    QStringList &kept = m_frames[user];
    kept.append(frame);
    if (kept.size() > framesKept)
        kept.remove(0, kept.size() - framesKept);

    const QJsonObject object = QJsonDocument::fromJson(frame.toUtf8()).object();
    // Text that is not a JSON object gives an empty type and stops here, already recorded. An
    // empty greeting does not mark the socket, so one set later is still said on its next screen.
    if (object.value(u"type"_s).toString() != u"screen"_s || m_greeted.value(socket) || greeting.isEmpty())
        return;
    m_greeted.insert(socket, true);
    const QString title = object.value(u"screen"_s).toObject().value(u"title"_s).toString();
    const QString said = greeting.contains(u"%1"_s)
        ? greeting.arg(title.isEmpty() ? u"your screen"_s : u"“"_s + title + u"”"_s)
        : greeting;
    const QJsonObject speak {{u"type"_s, u"speak"_s}, {u"text"_s, said}};
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(speak).toJson(QJsonDocument::Compact)));
}

QStringList PilotLine::frames(const QString &user) const
{
    return m_frames.value(user);
}

QList<QJsonObject> PilotLine::frames(const QString &user, const QString &type) const
{
    QList<QJsonObject> found;
    for (const QString &frame : m_frames.value(user)) {
        const QJsonObject object = QJsonDocument::fromJson(frame.toUtf8()).object();
        if (object.value(u"type"_s).toString() == type)
            found.append(object);
    }
    return found;
}

int PilotLine::lines(const QString &user) const
{
    int open = 0;
    for (const QPointer<QWebSocket> &line : m_lines.value(user))
        open += line ? 1 : 0;
    return open;
}

void PilotLine::send(const QString &user, const QString &text)
{
    for (const QPointer<QWebSocket> &line : m_lines.value(user)) {
        if (line)
            line->sendTextMessage(text);
    }
}

void PilotLine::drop(const QString &user)
{
    // value returns a copy of the list, so the loop stays valid if abort emits disconnected and
    // the handler removes the socket from m_lines.
    for (const QPointer<QWebSocket> &line : m_lines.value(user)) {
        if (line)
            line->abort();
    }
}
