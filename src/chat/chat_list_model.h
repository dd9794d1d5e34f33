#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include <QStringList>

#include "core/chat_records.h"
#include "chat/chat_lane.h"

class ChatStore;

// The rows of a chat store: its messages in display order with the lanes of their runs after
// them. The model keeps its own copy of the rows, so that a change of the store can be told apart
// from the rows the view already has: rows added or removed in one place are an insert or a
// removal there, the same ids with other content change those rows only (a streaming lane is one
// dataChanged), and anything else resets the model.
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
    };

    explicit ChatListModel(ChatStore &store, QObject *parent = nullptr);

    // The label over a message of this role, in the interface language of the moment.
    static QString author(const QString &role);
    // The direction a text is laid out in: its lean, Auto when it has no letters.
    static Qt::LayoutDirection direction(QStringView text);
    // What a lane row says: its state ("Working on it…" or the outcome word), its latest summary
    // and how many tool steps it took.
    static QString laneText(const ChatLane &lane);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void follow();
    // " · Sending…" or " · Not sent: <why>" after the author of a queued turn; empty otherwise.
    QString pendingNote(const ChatMessage &message) const;

    QPointer<ChatStore> m_store;
    QList<ChatRow> m_rows;
    QStringList m_ids;
    QHash<QString, QString> m_notes; // client request id → the pending note last drawn
};
