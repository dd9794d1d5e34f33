#pragma once

#include <QPromise>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/activity_records.h"
#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "core/newest_stamp.h"
#include "chat/store/chat_composer.h"
#include "chat/store/chat_delivery.h"
#include "chat/store/chat_history.h"
#include "chat/store/chat_lane.h"
#include "chat/store/chat_lanes.h"
#include "chat/store/chat_live.h"
#include "chat/store/chat_loading.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_voice.h"
#include "chat/store/composer_draft.h"
#include "chat/store/first_page.h"
#include "chat/store/pending_load.h"
#include "chat/store/row_ids.h"

// The state of one conversation with the agent: the main chat (ChatStore::shared) or one
// project's chat (ChatStore::project). It holds the messages in display order, the outbox, the
// composer and the flags the chat screen shows, and keeps them current from the service and
// from its files on this device. Bound to one account at a time; everything of another account
// is dropped when the signed-in user changes. Its lanes, live side, delivery and voice notes are
// objects of its own that reach back only through the Host each is given, as are its history
// (messages, rows, transcript), its loading and its composer, each with its own change signal;
// the store's functions for them hand the call on. Main thread only.
class ChatStore final : public QObject
{
    Q_OBJECT
public:
    using Lane = ChatLane;
    using Activity = ChatActivity;
    using Row = ChatRow;

    // The main chat's store, for the life of the process.
    static ChatStore &shared();
    ~ChatStore() override;
    // The store of a project's chat, made on first use and kept until resetAll(). The project is
    // remembered under "chat.projects.<user>".
    static ChatStore &project(qint64 id);
    // On sign-out: resets the main store and every project store and forgets the latter.
    static void resetAll();
    // Tests: no store at all, as in a new process.
    static void resetForTesting();

    const ChatScope &scope() const { return m_scope; }
    const QString &account() const { return m_account; }
    // The account, and the project after a separator for a project chat: names the store's files.
    QString storageKey() const { return m_scope.storageKey(m_account); }
    // "main", or "project:<id>".
    QString conversation() const;

    // The conversation's messages, rows and transcript; how it loads; its composer.
    ChatHistory &history() { return *m_history; }
    const ChatHistory &history() const { return *m_history; }
    ChatLoading &loader() { return *m_loading; }
    ChatComposer &composer() { return *m_composer; }

    // What the chat screen shows.
    const QList<ChatMessage> &messages() const { return m_history->messages(); }
    const QList<Lane> &lanes() const { return m_lanes->lanes(); }
    const QList<Lane> &activityHistory() const { return m_lanes->history(); }
    // The chat list: the messages with the lanes of their runs after them (built once per change).
    const QList<Row> &rows() const { return m_history->rows(); }
    QList<Row> buildRows() const { return m_history->buildRows(); }
    // The rows' identities for the list: the row's own id, and for a lane row that would repeat
    // an earlier row's id, that id followed by ":" and the lane's id.
    static RowIds rowIds(const QList<Row> &rows) { return ChatHistory::rowIds(rows); }
    // rowIds() of rows(), built once per change with them.
    const RowIds &rowKeys() const { return m_history->rowKeys(); }
    // The message a new lane or turn hangs under: the last server message, 0 when none.
    qint64 anchorSeq() const { return m_history->anchorSeq(); }
    bool connected() const { return m_connected; }
    bool loading() const { return m_loading->loading(); }
    int unread() const { return m_unread; }
    void setUnread(int unread);
    const std::optional<ChatMessage> &replyTo() const { return m_composer->replyTo(); }
    void setReplyTo(std::optional<ChatMessage> message) { m_composer->setReplyTo(std::move(message)); }
    ComposerDraft &draft() { return m_composer->draft(); }
    const QString &banner() const { return m_banner; }
    const QString &sendError() const { return m_composer->sendError(); }
    // The composer's error line; empty for none.
    void setSendError(const QString &text) { m_composer->setSendError(text); }
    int queuedCount() const { return m_queuedCount; }
    bool networkAvailable() const { return m_networkAvailable; }
    int sentTick() const { return m_sentTick; }
    int jumpTick() const { return m_jumpTick; }
    int focusTick() const { return m_focusTick; }
    qint64 revealSeq() const { return m_revealSeq; }
    const QSet<qint64> &cancellingTasks() const { return m_cancellingTasks; }
    // The shell chose the chat page again: the chat jumps to its newest message.
    void jumpToNewest();

    // Where the store stands with the service.
    qint64 cursor() const { return m_history->cursor(); }
    qint64 cachedSeq() const { return m_history->cachedSeq(); }
    qint64 activityCursor() const { return m_lanes->cursor(); }
    const ChatOutbox::State &outbox() const { return m_outbox; }

    // Forgets everything held for the account (the composer is saved first).
    void reset();
    // Binds the store to the signed-in user, when it is bound to nobody or someone else.
    void activate();
    // The chat screen's entry: activate, show what is stored, load, go live, catch up, deliver.
    QCoro::Task<> open();
    // The chat screen scrolls to message `seq`; the main chat also comes to the front.
    void reveal(qint64 seq);
    // The chat screen positioned the list on the message asked for.
    void clearReveal() { m_revealSeq = 0; }

    // The composer: written now, or 0.5 s after the last edit of a burst (at once once 2 s of
    // edits went unsaved).
    void saveComposer() { m_composer->save(); }
    void scheduleComposerSave() { m_composer->scheduleSave(); }
    // Makes task `number` the reply target of this chat.
    void continueTask(qint64 number, QString text);
    // Dictation: the recognised text, or nothing. Never throws.
    QCoro::Task<std::optional<QString>> transcribe(QByteArray audio, float peak);
    // The user's judgement of how a message was routed; shown at once, taken back with a banner
    // unless the service confirms it.
    QCoro::Task<bool> voteRoute(
        qint64 seq, QString vote, QString want, QString level, QString note, QJsonObject rating);

    // The incremental fetch every trigger calls; calls during a run fold into one follow-up.
    QCoro::Task<> refresh() { return m_loading->refresh(); }

    // Takes a page of messages in; false (with the banner set) for a page of another chat.
    bool absorb(const MessagesFeed &page, bool replacing);
    // The newest messages of a long page that a worker is still decoding, for the store whose
    // first load waits for them under `wish`: shown while that load waits for its whole chat and
    // the store holds no server message, as the only page it fetches; dropped otherwise.
    static void showFirstPage(quint64 wish, FirstPage::Newest newest);
    // Puts the messages into display order; announces only a changed order.
    void orderMessages() { m_history->orderMessages(); }
    // The display order: server messages by time, Telegram id and seq; each local turn right
    // after the message it was written after (its turn's afterSeq, else by time).
    static QList<ChatMessage> ordered(
        const QList<ChatMessage> &messages, const QList<ChatOutbox::Turn> &turns)
    {
        return ChatHistory::ordered(messages, turns);
    }
    static QList<ChatMessage> ordered(QList<ChatMessage> &&messages, const QList<ChatOutbox::Turn> &turns)
    {
        return ChatHistory::ordered(std::move(messages), turns);
    }
    // "tasks=" of a refresh: the numbers among the lane labels, the 200 highest, ascending.
    static QString taskList(const QList<ChatLane> &history, const QList<ChatLane> &lanes);

    // The outbox on disk. Throws what ChatOutbox::write throws.
    void saveOutbox();

    // Live lanes. `lanes` is not announced by itself: after every change lanesMoved() decides
    // when the rows show it (structural changes at once, text at most once a second).
    void lanesMoved(const QList<Lane> &previous);
    void showLanes();
    // Opens the lane of a run or updates the live one.
    void upsert(
        const QString &lane, const QString &label, const QString &text, std::optional<qint64> attempt);
    // Applies a page's activity records (replayed off the main thread).
    QCoro::Task<> absorbActivity(std::shared_ptr<const MessagesFeed> page);
    // Closes the live lanes of a run into the history; an outcome is given to its history lanes.
    void finishActivity(const QString &id, std::optional<QString> outcome);
    // Writes the history 0.4 s from now (calls meanwhile fold into that one write).
    void saveActivity();
    // What of the history goes into its file: the last 120 lanes, and in front of them the
    // dropped lane with the highest event cursor when no kept lane reaches it.
    static QList<Lane> keptHistory(const QList<Lane> &history);
    // Moves a lane into the history, finished.
    void archive(Lane lane);
    // Brings the lanes and the history in line with a page's live runs and task states.
    void reconcile(const MessagesFeed &page);
    void merge(const QList<Lane> &incoming);

    // The chat socket: opened unless one is open; reconnects on its own while signed in.
    void connectSocket();
    // The 12-second refresh loop, from the first opening to reset().
    void startPolling();
    // A chat screen shows the store, or one no longer does. A project's chat is refreshed every
    // 12 s while a screen shows it: with the last screen gone its loop ends, and the next
    // opening starts it again. The main chat's loop runs whatever shows it.
    void viewerCame() { ++m_viewers; }
    void viewerLeft();
    // Gives the server's seq to the queued user message of that client request id.
    void stamp(qint64 seq, const QString &requestId) { m_history->stamp(seq, requestId); }
    // Adds one message, unless its seq is held already.
    void append(ChatMessage message);
    // Follows a run through webapi/runs/<id> while its answer is awaited (one loop per run).
    void poll(const QString &runId);
    // A run started: its answer is awaited, its lane says "Working on it" and its poll starts.
    void awaitRun(const QString &runId, const QString &label);
    // Settles a queued turn the service confirmed: it leaves the outbox (kept when that write fails).
    void acknowledge(const QString &turnId);
    // Gives message `seq` the recording of its spoken reply, unless it has one.
    void attachVoice(qint64 seq, const QString &file) { m_history->attachVoice(seq, file); }

    // The outcome of delivering one turn: delivered or kept with an error the user sees; could
    // not go now (stays queued); delivery must stop (the session is no longer valid).
    using Delivery = ChatDelivery::Outcome;
    // Hands queued turns to the delivery: turns with bytes side by side, text turns one by one.
    QCoro::Task<> drain();
    // Delivers one turn; the turn's id leaves the in-flight set when it returns.
    QCoro::Task<Delivery> deliver(ChatOutbox::Turn turn, QString user, QString credential);
    using Deliverer = ChatDelivery::Deliverer;
    void setDelivererForTesting(Deliverer deliverer) { m_delivery->setDeliverer(std::move(deliverer)); }
    const QSet<QString> &inFlight() const { return m_delivery->inFlight(); }

    // Asks the service to stop task `number`, then refreshes until a page shows it ended.
    QCoro::Task<> cancelTask(qint64 number);
    // The task number of a "/stop <n>" command; none for any other text.
    static std::optional<qint64> stopNumber(const QString &text);

    // ---- sending

    // One attachment chip of the composer.
    using Attachment = ChatDelivery::Attachment;
    const QList<Attachment> &attachments() const { return m_delivery->attachments(); }
    // The composer's files: stored in the outbox folder at once. Failures show in sendError.
    void attach(QByteArray data, const QString &name, const QString &mime);
    void removeAttachment(const QString &id);
    // Shows the outbox: the chips, the queued count and a pending message per queued turn.
    void restorePending();

    // Queues a turn (text, the composer's files, the reply target), shows it at once and runs a
    // delivery pass. A control turn takes no files and no reply. Never fails.
    QCoro::Task<> send(QString text, bool fromVoice = false, bool control = false);
    // Queues a recorded voice note (its bytes and loudest level) with the composer's files and
    // text, and starts a delivery pass. Failures show in sendError.
    QCoro::Task<> submitVoice(QByteArray data, float peak);
    // The user asked for a voice note to be processed again while the service processed it.
    using Reprocess = ChatVoiceNotes::Reprocess;
    // Turn id → when the service was first seen processing its voice note (seconds since 1970).
    const QMap<QString, double> &processingNotes() const { return m_voice->processingNotes(); }
    const QSet<QString> &reprocess() const { return m_voice->reprocess(); }
    // The service refused a turn because the message it answers is gone: back into the composer.
    void discardDeadReply(const QString &turnId);

    // What a pending message bubble shows of its turn.
    using PendingTurn = ChatDelivery::PendingTurn;
    PendingTurn pending(const ChatMessage &message) const;
    // Pushes a waiting turn again (nudges its transfers); retries a failed one from scratch.
    void resend(const std::optional<QString> &turnId);
    void retry(const std::optional<QString> &turnId);
    // How a turn refers to the message it answers: its reference, else "seq:<n>", else nothing.
    static QString replyReference(const ChatMessage &message);
    // "<storage key>:<kind>:<id>": the names of a turn's requests with the background sender.
    QString transferId(const QString &kind, const QString &id) const;

    // The project chats opened on this device by the user ("chat.projects.<user>").
    static QList<qint64> rememberedProjects(const QString &user);
    // After a start: every remembered chat of the signed-in user delivers what it left queued.
    static void resumeAllBackgroundTransfers();
    void resumeBackgroundTransfers();

Q_SIGNALS:
    // Any shown field changed.
    void changed();
    // The message list changed (order, content or length); followed by changed().
    void messagesChanged();
    // The rows may have changed (messages, shown lanes or history).
    void rowsChanged();

private:
    explicit ChatStore(ChatScope scope);

    void setBanner(const QString &banner);
    void setConnected(bool connected);
    void networkChanged(bool usable);

    ChatScope m_scope;
    QSet<qint64> m_cancellingTasks;
    bool m_connected = false;
    int m_unread = 0;
    int m_viewers = 0;
    QString m_banner;
    int m_sentTick = 0;
    int m_jumpTick = 0;
    int m_focusTick = 0;
    qint64 m_revealSeq = 0;
    QString m_account;
    ChatOutbox::State m_outbox;
    int m_queuedCount = 0;
    bool m_networkAvailable = true;
    QSet<QString> m_awaitingRun; // runs whose answer is awaited
    int m_tickets = 0;
    // Made in the constructor, after the state they refer to; they go before it.
    std::unique_ptr<ChatHistory> m_history;
    std::unique_ptr<ChatComposer> m_composer;
    std::unique_ptr<ChatLanes> m_lanes;
    std::unique_ptr<ChatLiveSide> m_live;
    std::unique_ptr<ChatVoiceNotes> m_voice;
    std::unique_ptr<ChatDelivery> m_delivery;
    std::unique_ptr<ChatLoading> m_loading;

    static std::unique_ptr<ChatStore> &sharedSlot();
    static std::map<qint64, std::unique_ptr<ChatStore>> &projectSlots();
};
