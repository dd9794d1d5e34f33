#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "standin/standin.h"

class QObject;
class QWebSocket;

// The voice pilot's line (webapi/pilot): keeps every text frame a user's pilot sends, in order,
// and answers the first screen of each connection with a spoken line. Kept in
// Standin::state<PilotLine>(); main thread only.
class PilotLine
{
public:
    // Said on the first screen of each connection; "%1" stands for the screen's title. Empty says
    // nothing.
    QString greeting = QStringLiteral("I'm here. I can see %1.");

    PilotLine();
    ~PilotLine();
    PilotLine(const PilotLine &) = delete;
    PilotLine &operator=(const PilotLine &) = delete;

    void install(Standin &standin);

    // The frames the user's pilot sent, oldest first (the latest 5,000).
    QStringList frames(const QString &user) const;
    // Those frames that read as JSON objects of that type.
    QList<QJsonObject> frames(const QString &user, const QString &type) const;
    void clearFrames() { m_frames.clear(); }
    // Open lines of the user.
    int lines(const QString &user) const;
    // Text sent as is on every open line of the user.
    void send(const QString &user, const QString &text);
    // Every open line of the user is cut without a closing handshake.
    void drop(const QString &user);

private:
    void adopt(QWebSocket *socket, const Standin::Seen &seen);
    void take(QWebSocket *socket, const QString &user, const QString &frame);

    std::unique_ptr<QObject> m_context;
    QHash<QString, QStringList> m_frames;
    QHash<QString, QList<QPointer<QWebSocket>>> m_lines;
    QHash<QWebSocket *, bool> m_greeted;
};
