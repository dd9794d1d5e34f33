#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stop_token>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "chat/store/chat_socket.h"

class ChatLanes;

// The live side of one chat: the chat socket and its events, the 12-second refresh loop,
// following runs to their answer and stopping tasks. Main thread only.
class ChatLiveSide final : public QObject
{
public:
    // What the live side reads and changes of the store that holds it.
    struct Host
    {
        const ChatScope &scope;
        const QString &account;
        QSet<QString> &awaitingRun;
        QSet<qint64> &cancellingTasks;
        ChatLanes &lanes;
        std::function<QString()> conversation;
        std::function<QCoro::Task<>()> refresh;
        std::function<void(bool)> setConnected;
        std::function<void(const QString &)> setBanner;
        // Gives the server's seq to the queued user message of that client request id.
        std::function<void(qint64, const QString &)> stamp;
        // Adds one message, unless its seq is held already.
        std::function<void(ChatMessage)> append;
        std::function<void()> changed;
    };

    explicit ChatLiveSide(Host host);
    ~ChatLiveSide() override;

    // The chat socket: opened unless one is open; reconnects on its own while signed in.
    void connectSocket();
    // The 12-second refresh loop, from the first opening to stop() or stopPolling().
    void startPolling();
    // Ends the 12-second refresh loop alone; the socket stays.
    void stopPolling();
    // A run started: its answer is awaited, its lane says "Working on it" and its poll starts.
    void awaitRun(const QString &runId, const QString &label);
    // Follows a run through webapi/runs/<id> while its answer is awaited (one loop per run).
    void poll(const QString &runId);
    // Asks the service to stop task `number`, then refreshes until a page shows it ended.
    QCoro::Task<> cancelTask(qint64 number);
    // Closes the socket and ends the read loop, its reconnect wait and the 12 s poll.
    void stop();
    // The runs followed are forgotten (their loops end on their own).
    void forgetPolls() { m_polling.clear(); }

private:
    QCoro::Task<> readLoop(std::shared_ptr<ChatSocket> socket, std::stop_token stop);
    void handle(const QJsonObject &event);
    QCoro::Task<> pollLoop(std::stop_token stop);
    QCoro::Task<> followRun(QString runId, QString account, std::stop_token ending);

    Host m_host;
    std::shared_ptr<ChatSocket> m_socket;
    std::stop_source m_stop; // tripped by stop(): the read loop, its reconnect wait
    std::stop_source m_pollStop; // tripped by stop() and stopPolling(): the 12 s poll
    // Tripped by the destructor alone: the run polls and the stop passes, which outlive stop().
    std::stop_source m_ending;
    bool m_pollerRunning = false;
    int m_retries = 0;
    QSet<QString> m_polling;
};
