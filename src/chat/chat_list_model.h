#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include "core/chat_records.h"

class ChatStore;

// The messages of a chat store as list rows, one per message in display order. The model keeps
// its own copy of the list, so that a change of the store can be told apart from the rows the
// view already has: a longer list with the same ids in front is an insert at the end, the same
// ids with other content change those rows only, and anything else resets the model.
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
    };

    explicit ChatListModel(ChatStore &store, QObject *parent = nullptr);

    // The label over a message of this role, in the interface language of the moment.
    static QString author(const QString &role);
    // The direction a text is laid out in: its lean, Auto when it has no letters.
    static Qt::LayoutDirection direction(QStringView text);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void follow();

    QPointer<ChatStore> m_store;
    QList<ChatMessage> m_messages;
};
