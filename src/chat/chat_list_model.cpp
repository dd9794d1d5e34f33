#include "chat/chat_list_model.h"

#include "core/lang.h"
#include "core/markup.h"
#include "chat/chat_store.h"

using namespace Qt::StringLiterals;

ChatListModel::ChatListModel(ChatStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(&store)
    , m_messages(store.messages())
{
    connect(&store, &ChatStore::messagesChanged, this, &ChatListModel::follow);
}

QString ChatListModel::author(const QString &role)
{
    if (role == u"user"_s)
        return L::t(u"את/ה"_s, u"You"_s);
    if (role == u"assistant"_s)
        return u"Palivondra"_s; // the product's name reads the same in every language
    return role;
}

Qt::LayoutDirection ChatListModel::direction(QStringView text)
{
    const std::optional<bool> rtl = Markup::lean(text);
    if (!rtl)
        return Qt::LayoutDirectionAuto;
    return *rtl ? Qt::RightToLeft : Qt::LeftToRight;
}

int ChatListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatMessage &message = m_messages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return message.text;
    case AuthorRole:
        return author(message.role);
    case MessageRoleRole:
        return message.role;
    case SeqRole:
        return message.seq;
    case IdRole:
        return message.id();
    case DirectionRole:
        return QVariant::fromValue(direction(message.text));
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(AuthorRole, "author");
    names.insert(MessageRoleRole, "messageRole");
    names.insert(SeqRole, "seq");
    names.insert(IdRole, "messageId");
    names.insert(DirectionRole, "direction");
    return names;
}

void ChatListModel::follow()
{
    if (!m_store)
        return;
    const QList<ChatMessage> &next = m_store->messages();
    const qsizetype kept = m_messages.size();
    bool sameFront = next.size() >= kept;
    for (qsizetype i = 0; sameFront && i < kept; ++i)
        sameFront = next.at(i).id() == m_messages.at(i).id();
    if (!sameFront) {
        beginResetModel();
        m_messages = next;
        endResetModel();
        return;
    }

    // Rows whose content changed, announced as runs of neighbours so a long edit is one signal.
    QList<std::pair<int, int>> changed;
    for (qsizetype i = 0; i < kept; ++i) {
        if (next.at(i) == m_messages.at(i))
            continue;
        if (!changed.isEmpty() && changed.last().second == int(i) - 1)
            changed.last().second = int(i);
        else
            changed.append({int(i), int(i)});
    }
    if (next.size() > kept) {
        beginInsertRows({}, int(kept), int(next.size()) - 1);
        m_messages = next;
        endInsertRows();
    } else {
        m_messages = next;
    }
    for (const auto &[first, last] : changed)
        Q_EMIT dataChanged(index(first), index(last));
}
