#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "chat/store/chat_lane.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/row_ids.h"

// The history of one conversation: its messages in display order, the rows the chat list draws
// of them and of the lanes, and the transcript of its server messages on this device. Main
// thread only.
class ChatHistory final : public QObject
{
    Q_OBJECT
public:
    using Lane = ChatLane;
    using Row = ChatRow;

    // What the history reads of the store that holds it.
    struct Host
    {
        const ChatScope &scope;
        const QString &account;
        ChatOutbox::State &outbox;
        // The finished lanes and the live ones, which the rows show under their messages.
        std::function<const QList<Lane> &()> history;
        std::function<const QList<Lane> &()> lanes;
        // Telegram renumbered message `from`: what was anchored after it follows to `to`. True
        // when a lane moved.
        std::function<bool(qint64 from, qint64 to)> renumber;
    };

    explicit ChatHistory(Host host, QObject *parent = nullptr);

    const QList<ChatMessage> &messages() const { return m_messages; }
    // Sets the list as it is to be shown, and announces it.
    void setMessages(QList<ChatMessage> messages);
    // The same, put into display order first.
    void setOrderedMessages(QList<ChatMessage> messages);
    // Seq of every server message taken in.
    QSet<qint64> &seen() { return m_seen; }
    const QSet<qint64> &seen() const { return m_seen; }
    // The highest seq taken in (raised, never lowered, but by clear()).
    qint64 cursor() const { return m_cursor; }
    void raiseCursor(qint64 to) { m_cursor = std::max(m_cursor, to); }
    // The highest seq the transcript holds; lowered so the next write holds a changed message.
    qint64 cachedSeq() const { return m_cachedSeq; }
    void lowerCachedSeq(qint64 to) { m_cachedSeq = std::min(m_cachedSeq, to); }
    void raiseCachedSeq(qint64 to) { m_cachedSeq = std::max(m_cachedSeq, to); }

    // The chat list: the messages with the lanes of their runs after them (built once per change).
    const QList<Row> &rows() const;
    QList<Row> buildRows() const;
    // The rows' identities for the list: the row's own id, and for a lane row that would repeat
    // an earlier row's id, that id followed by ":" and the lane's id.
    static RowIds rowIds(const QList<Row> &rows);
    // rowIds() of rows(), built once per change with them.
    const RowIds &rowKeys() const;
    // The shown lanes or the history changed: the rows are built anew and announced.
    void rowsMoved();
    // The message a new lane or turn hangs under: the last server message, 0 when none.
    qint64 anchorSeq() const;

    // Puts the messages into display order; announces only a changed order.
    void orderMessages();
    // The display order: server messages by time, Telegram id and seq; each local turn right
    // after the message it was written after (its turn's afterSeq, else by time).
    static QList<ChatMessage> ordered(
        const QList<ChatMessage> &messages, const QList<ChatOutbox::Turn> &turns);
    static QList<ChatMessage> ordered(QList<ChatMessage> &&messages, const QList<ChatOutbox::Turn> &turns);

    // What taking a page's messages in settled and started.
    struct Absorbed
    {
        QList<QString> settled; // queued turns the page holds
        QList<QString> started; // runs that those turns started
    };
    // Takes the messages of a page in: new ones added, known ones updated in place, queued turns
    // of the user replaced by the service's copy. `replacing` drops every server message first.
    Absorbed absorb(const QList<ChatMessage> &page, bool replacing);
    // Takes messages of the transcript in beside those held; a message held already stays.
    // Returns the highest seq of `cached`.
    qint64 takeCached(QList<ChatMessage> cached);
    // Gives the server's seq to the queued user message of that client request id.
    void stamp(qint64 seq, const QString &requestId);
    // Adds one message, unless its seq is held already; true when it was added.
    bool append(ChatMessage message);
    // Gives message `seq` the recording of its spoken reply, unless it has one.
    void attachVoice(qint64 seq, const QString &file);
    // Changes the route vote shown on message `seq`; false when it is not held.
    bool setRouteVote(qint64 seq, std::optional<QString> vote);
    // The first page shown early goes again: the messages not taken in leave the list.
    void withdrawUnseen();

    // Writes the transcript when it is behind the messages held.
    void persist();
    // Pages keep coming (nested calls count): the transcript's writes are spaced out meanwhile,
    // and the last state is written once the last of them ends.
    void setPaging(bool paging);
    // Tests: the transcript writes started since the history was made.
    int writesForTesting() const { return m_writesStarted; }

    // Tests: the messages the history handled (took in, sorted, merged, indexed) since it was made.
    qint64 workForTesting() const { return m_work; }
    // Forgets every message, seq and cursor.
    void clear();

Q_SIGNALS:
    // Any shown part changed.
    void changed();
    // The message list changed (order, content or length); followed by changed().
    void messagesChanged();
    // The rows may have changed (messages, shown lanes or history).
    void rowsChanged();

private:
    // Server messages only, already in display order (a page or a transcript as the service
    // sends it): ordering them is a scan, not a sort.
    static bool inDisplayOrder(const QList<ChatMessage> &messages);
    // The indexes of the messages in display order.
    static std::vector<qsizetype> displayOrder(
        const QList<ChatMessage> &messages, const QList<ChatOutbox::Turn> &turns);
    QString storageKey() const { return m_host.scope.storageKey(m_host.account); }
    void startWrite();
    // Sets the list and announces it; what is known of its order and places stays.
    void publish(QList<ChatMessage> messages);
    // The places of the messages are no longer known.
    void forgetPlaces();
    // Counts the messages not on the service yet, and finds the highest seq.
    void countLocal();
    // The index of the first message of each seq, made when first asked for.
    const QHash<qint64, qsizetype> &bySeq();
    // The messages from `held` on are new server messages: they are put into display order
    // among the held ones, which are in display order and all server messages.
    void mergeTail(QList<ChatMessage> &messages, qsizetype held);

    Host m_host;
    QList<ChatMessage> m_messages;
    mutable std::optional<QList<Row>> m_builtRows;
    mutable std::optional<RowIds> m_builtIds;
    QSet<qint64> m_seen;
    // Where each seq is first held, while the places are known; none once they moved.
    std::optional<QHash<qint64, qsizetype>> m_bySeq;
    // Where the messages of each Telegram id are, kept the same way.
    std::optional<QHash<QString, QList<qsizetype>>> m_byTelegram;
    // The list is in display order (it was ordered here, not given as it is).
    bool m_inOrder = true;
    qsizetype m_local = 0; // messages with no seq
    qint64 m_highest = 0; // the highest seq held
    qint64 m_work = 0;
    // The transcript's writes: one under way, one wanted, and the messages the last one took.
    int m_writing = 0; // writes under way
    bool m_writeWanted = false;
    qsizetype m_written = 0;
    int m_writeEpoch = 0;
    int m_writesStarted = 0;
    int m_paging = 0;
    qint64 m_cursor = 0;
    qint64 m_cachedSeq = 0;
};
