#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <memory>

#include "standin/standin.h"

class QWebSocket;

// The live call's socket (webapi/voice-live/ws): answers each hello with ready and plays what a
// test scripts. Received frames are counted by type rather than kept, since audio would flood a
// log. Kept in Standin::state<CallLine>(); main thread only.
class CallLine
{
public:
    // A hello is left unanswered (a server that never gets ready).
    bool neverReady = false;
    // Sent after ready, once per connection.
    QString readyVoice = QStringLiteral("Orus");

    CallLine();
    ~CallLine();
    CallLine(const CallLine &) = delete;
    CallLine &operator=(const CallLine &) = delete;

    void install(Standin &standin);

    // Frames received of that type, over every connection.
    int received(const QString &type) const { return m_counts.value(type); }
    // Every hello, oldest first.
    const QList<QJsonObject> &hellos() const { return m_hellos; }
    // The query of each connection, oldest first.
    const QStringList &queries() const { return m_queries; }
    // Connections open now.
    int open() const;
    // The last frame of a type other than audio, per type.
    QJsonObject last(const QString &type) const { return m_last.value(type); }

    // Sends one event on every open connection.
    void send(const QJsonObject &event);
    void sendText(const QString &text);
    // One turn of the agent: its texts around `frames` 100 ms frames of a 440 Hz tone.
    void playTurn(int frames = 3);
    // Cuts every open connection without a closing handshake.
    void drop();

    // One step of a paced script: `delayMS` after the previous step, `event` goes out on the
    // connection; an empty event cuts the connection instead.
    struct Cue
    {
        int delayMS = 0;
        QJsonObject event;
    };
    // Played on every later connection of the scope ("" for the main chat, else the project id)
    // from its hello on, after the ready reply when there is one; empty stops scripting.
    void setScript(const QString &scope, QList<Cue> cues) { m_scripts.insert(scope, std::move(cues)); }
    // A live call with everything the call page's cards show, one frame every `paceMS`: a
    // spoken turn, two handed-on tasks (one returns to the call, one fails), web searches and
    // four fast answers (answered, failed, handed to an agent, and one left running).
    static QList<Cue> liveScript(int paceMS);

    // The voice desk of one scope ("" for the main chat, else the project id).
    struct Desk
    {
        bool available = true;
        bool enabled = true;
        QString reason;
        QString provider = QStringLiteral("openai");
        QString voice = QStringLiteral("Orus");
        QString language = QStringLiteral("auto");
        double remainingSeconds = 3000;
        double includedSeconds = 3600;
        double extraSeconds = 0;
        int longMemory = 12;
        int memoryReadsLeft = 0; // journal reads that still say "running"
        // The conversation's voice turns, oldest first; the first `folded` of them are already
        // organised into saved facts.
        QList<QJsonObject> messages;
        qsizetype folded = 0;
        // The voice turns the service still holds as such: those not yet organised.
        int shortMemory() const { return int(std::max<qsizetype>(messages.size() - folded, 0)); }
    };
    Desk &desk(const QString &scope = {}) { return m_desks[scope]; }
    // The voices a provider offers.
    static QStringList voices(const QString &provider);

private:
    void adopt(QWebSocket *socket, const Standin::Seen &seen);
    void take(QWebSocket *socket, const QString &scope, const QString &frame);
    void play(QWebSocket *socket, const QList<Cue> &cues);

    std::unique_ptr<QObject> m_context;
    QList<QPointer<QWebSocket>> m_sockets;
    QHash<QString, int> m_counts;
    QHash<QString, QJsonObject> m_last;
    QList<QJsonObject> m_hellos;
    QStringList m_queries;
    QHash<QString, Desk> m_desks;
    QHash<QString, QList<Cue>> m_scripts;
};
