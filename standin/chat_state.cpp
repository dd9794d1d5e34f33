/*
 * Keeps each conversation as a list sorted by seq and finds places in it by binary search. append
 * reads or picks a seq, then replaces or inserts at the place found, which keeps the order and the
 * single message per seq that the other methods depend on. Code that writes the public hash
 * directly has to keep both itself.
 */
#include "standin/chat_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Where a chat with no messages yet starts its clock: mid-November 2025, like the rest of the demo.
constexpr double firstCreatedAt = 1763200000.0;

// A missing or non-integer seq reads as 0, which append takes as not given.
qint64 seqOf(const QJsonObject &message)
{
    return message.value(u"seq"_s).toInteger();
}

// Index of the first message whose seq is above `seq`.
qsizetype firstAbove(const QList<QJsonObject> &chat, qint64 seq)
{
    // upper_bound hands the wanted value to the comparison first, lower_bound hands it second.
    // With seqs 1, 2, 5, wanting 2 gives index 2.
    return std::upper_bound(chat.cbegin(), chat.cend(), seq, [](qint64 wanted, const QJsonObject &message) {
        return wanted < seqOf(message);
    }) - chat.cbegin();
}

// Index of the first message whose seq is `seq` or above.
qsizetype firstFrom(const QList<QJsonObject> &chat, qint64 seq)
{
    // With seqs 1, 2, 5, wanting 3 gives index 2 and wanting 6 gives 3, the list's size.
    return std::lower_bound(chat.cbegin(), chat.cend(), seq, [](const QJsonObject &message, qint64 wanted) {
        return seqOf(message) < wanted;
    }) - chat.cbegin();
}

} // namespace

QString ChatState::projectChat(qint64 projectId)
{
    return u"project:"_s + QString::number(projectId);
}

qint64 ChatState::append(const QString &user, const QString &conversation, QJsonObject message)
{
    QList<QJsonObject> &chat = chats[user][conversation];
    qint64 seq = seqOf(message);
    if (seq <= 0) {
        seq = chat.isEmpty() ? 1 : seqOf(chat.last()) + 1;
        message.insert(u"seq"_s, seq);
    }
    const qsizetype at = firstFrom(chat, seq);
    if (!message.contains(u"created_at"_s)) {
        // At the front, the second added below lands exactly on firstCreatedAt.
        const double before
            = at == 0 ? firstCreatedAt - 1 : chat.at(at - 1).value(u"created_at"_s).toDouble();
        message.insert(u"created_at"_s, before + 1);
    }
    if (at < chat.size() && seqOf(chat.at(at)) == seq)
        chat[at] = std::move(message);
    else
        chat.insert(at, std::move(message));
    return seq;
}

QList<QJsonObject> ChatState::messages(const QString &user, const QString &conversation) const
{
    return chats.value(user).value(conversation);
}

QList<QJsonObject> ChatState::after(
    const QString &user, const QString &conversation, qint64 since, int limit) const
{
    const auto found = chats.constFind(user);
    if (found == chats.cend())
        return {};
    const auto chat = found->constFind(conversation);
    if (chat == found->cend())
        return {};
    // mid takes a negative length as "up to the end", so a negative limit is raised to 0.
    return chat->mid(firstAbove(*chat, since), std::max(limit, 0));
}

qint64 ChatState::lastSeq(const QString &user, const QString &conversation) const
{
    const QList<QJsonObject> chat = chats.value(user).value(conversation);
    return chat.isEmpty() ? 0 : seqOf(chat.last());
}

bool ChatState::set(
    const QString &user, const QString &conversation, qint64 seq, const QString &key, const QJsonValue &value)
{
    const auto found = chats.find(user);
    if (found == chats.end())
        return false;
    const auto chat = found->find(conversation);
    if (chat == found->end())
        return false;
    const qsizetype index = firstFrom(*chat, seq);
    if (index == chat->size() || seqOf(chat->at(index)) != seq)
        return false;
    QJsonObject &message = (*chat)[index];
    // A null value is stored like any other; only an undefined one removes the key.
    if (value.isUndefined())
        message.remove(key);
    else
        message.insert(key, value);
    return true;
}

void ChatState::clear(const QString &user, const QString &conversation)
{
    const auto found = chats.find(user);
    if (found != chats.end())
        found->remove(conversation);
}
