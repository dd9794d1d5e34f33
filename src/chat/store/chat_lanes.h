#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "chat/store/chat_lane.h"
#include "chat/store/pending_load.h"

// The run lanes of one chat: the live lanes, the history of finished ones with its file on this
// device, and the pace at which lane changes reach the chat's rows. Main thread only.
class ChatLanes final : public QObject
{
public:
    using Lane = ChatLane;

    // What the lanes read and change of the store that holds them.
    struct Host
    {
        const ChatScope &scope;
        const QString &account;
        const QList<ChatMessage> &messages;
        QSet<QString> &awaitingRun; // the lanes of these runs stay while a page leaves them out
        QSet<qint64> &cancellingTasks;
        int &tickets; // the store's stamps of delayed work
        std::function<qint64()> anchorSeq;
        std::function<void()> orderMessages;
        // The shown lanes or the history changed: the rows are built anew and announced.
        std::function<void()> rowsMoved;
        std::function<void()> changed;
    };

    explicit ChatLanes(Host host);

    // The live runs of one page that are taken in, in the page's order: a chat runs a handful at
    // once, and a page naming thousands would make a lane, a poll and a row of each.
    static constexpr qsizetype mostLive = 100;

    const QList<Lane> &lanes() const { return m_lanes; }
    const QList<Lane> &history() const { return m_history; }
    // The highest activity record taken in, from the service or the stored history.
    qint64 cursor() const { return m_cursor; }

    // `lanes` is not announced by itself: after every change lanesMoved() decides when the rows
    // show it (structural changes at once, text at most once a second).
    void lanesMoved(const QList<Lane> &previous);
    void showLanes();
    // Opens the lane of a run or updates the live one.
    void upsert(
        const QString &lane, const QString &label, const QString &text, std::optional<qint64> attempt);
    // A tool step of the live lane of `run`, when there is one.
    void recordTool(const QString &run, const QString &name, const QString &detail, const QString &status);
    // Applies a page's activity records (replayed off the main thread).
    QCoro::Task<> absorbActivity(std::shared_ptr<const MessagesFeed> page);
    // Closes the live lanes of a run into the history; an outcome is given to its history lanes.
    void finishActivity(const QString &id, std::optional<QString> outcome);
    // The same for several runs at once, in one change of the rows.
    void finishActivities(const QSet<QString> &ids);
    // Writes the history 0.4 s from now (calls meanwhile fold into that one write).
    void saveActivity();
    // What of the history goes into its file: the last 120 lanes, and in front of them the
    // dropped lane with the highest event cursor when no kept lane reaches it.
    static QList<Lane> keptHistory(const QList<Lane> &history);
    // "tasks=" of a refresh: the numbers among the lane labels, the 200 highest, ascending.
    static QString taskList(const QList<Lane> &history, const QList<Lane> &lanes);
    // The end of a session: the anchors every chat kept in the settings ("chat.laneAnchors.<key>")
    // go, of every account.
    static void forgetAnchors();
    // The anchors kept under one storage key move to another (a key that changed).
    static void moveAnchors(const QString &from, const QString &to);
    // Moves a lane into the history, finished.
    void archive(Lane lane);
    // Brings the lanes and the history in line with a page's live runs and task states.
    void reconcile(const MessagesFeed &page);
    void merge(const QList<Lane> &incoming);
    // Telegram renumbered message `from`: what was anchored after it follows to `to`, in place and
    // unannounced. True when a history lane moved.
    bool renumber(qint64 from, qint64 to);

    // Reads the stored history of `key` into the history.
    QCoro::Task<> loadActivity(QString key);
    // Returns once the stored history is in place (at once when no load runs).
    QCoro::Task<> activityLoaded();
    // The pending history write is dropped, and whoever waits on the load goes on.
    void dropDiskWork();
    // No lanes, no history, no cursor.
    void clear();

private:
    // Tells the host its rows moved, or, while a page is being reconciled, once at its end.
    void rowsMoved();
    // Assigns the lanes and lets lanesMoved() decide when they show.
    void setLanes(QList<Lane> lanes);
    void setHistory(QList<Lane> history);
    QCoro::Task<> paceLater(int ticket, double wait);
    QCoro::Task<> saveActivityLater(int ticket, QString key);
    void endActivityLoad();
    QString storageKey() const { return m_host.scope.storageKey(m_host.account); }
    QString anchorsKey() const;

    Host m_host;
    QList<Lane> m_lanes;
    QList<Lane> m_history;
    qint64 m_cursor = 0;
    double m_laneShown = -std::numeric_limits<double>::infinity();
    int m_lanePace = 0; // ticket of the pending paced show; 0 for none
    int m_holdingRows = 0; // reconciles in progress
    bool m_rowsDue = false; // rows moved meanwhile
    int m_activitySave = 0; // ticket of the pending history write; 0 for none
    PendingLoad m_activityLoad; // while the stored history is read
};
