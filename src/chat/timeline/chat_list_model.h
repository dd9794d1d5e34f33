#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include <QStringList>

#include <optional>

#include "core/chat_records.h"
#include "chat/timeline/bubble.h"
#include "chat/store/chat_lane.h"
#include "chat/timeline/chat_window.h"

class ChatStore;

// The rows the chat list draws: a run of the store's rows (messages in display order with the
// lanes of their runs after them) between the list's own rows, "Earlier messages" over them when
// older rows are left out, "Newer messages" under them when newer ones are, and the end marker
// last. The model keeps its own copy of the rows, so that a new run can be told apart from the
// rows the view already has: rows added or removed in one place are an insert or a removal there,
// the same ids with other content change those rows only (a streaming lane is one dataChanged),
// and anything else resets the model.
class ChatListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        // "You", the product name for the agent, otherwise the role as the service sent it.
        AuthorRole = Qt::UserRole + 1,
        // The role as the service sent it ("user", "assistant", …).
        MessageRoleRole,
        SeqRole,
        IdRole,
        // Qt::LayoutDirection of the text; Qt::LayoutDirectionAuto for a text without letters,
        // which follows the view.
        DirectionRole,
        // True for the row of a run's lane.
        LaneRole,
        // Kind of the row.
        KindRole,
        // The transfer ids of a queued turn's uploads still under way (QStringList).
        UploadsRole,
    };
    enum class Kind { Message, Lane, Earlier, Newer, Bottom };
    // The ids of the list's own rows; no row of a store has them.
    static constexpr auto earlierId = "earlier";
    static constexpr auto newerId = "newer";

    explicit ChatListModel(ChatStore &store, QObject *parent = nullptr);

    // The label over a message of this role, in the interface language of the moment.
    static QString author(const QString &role);
    // The direction a text is laid out in: its lean, Auto when it has no letters.
    static Qt::LayoutDirection direction(QStringView text);
    // What a lane row says: its state ("Working on it…" or the outcome word), its latest summary
    // and how many tool steps it took.
    static QString laneText(const ChatLane &lane);

    // Shows `rows`, with the list's own rows around them.
    void setShown(const ChatRows &rows, bool earlier, bool newer);
    // The model row of the list id `id`; -1 when it is not drawn.
    int rowOf(const QString &id) const { return int(m_ids.indexOf(id)); }
    const QStringList &ids() const { return m_ids; }
    Kind kind(int row) const;
    // The value a message row is drawn from; none for the other rows.
    std::optional<Bubble> bubble(int row) const;
    const ChatRow *chatRow(int row) const;
    ChatStore *store() const { return m_store; }
    // The local day changed: every message row is a new value.
    void dayChanged();
    // Redraws the queued turns' upload bars among rows `first` to `last`.
    void uploadsMoved(int first, int last);
    bool hasUploads() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList uploadsOf(const ChatMessage &message) const;
    // The delivery state of a queued turn of the user; all empty for every other message.
    ChatStore::PendingTurn pendingOf(const ChatMessage &message) const;

    QPointer<ChatStore> m_store;
    // The drawn rows; the list's own rows hold no value.
    QList<std::optional<ChatRow>> m_rows;
    QStringList m_ids;
    // Row id → the delivery state last drawn, for queued turns only (the rest are all empty).
    QHash<QString, ChatStore::PendingTurn> m_pending;
    qint64 m_day = Bubble::today();
};
