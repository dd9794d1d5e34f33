/*
 * Serves a store's rows to views as a flat Qt list. follow() compares the store's rows with the
 * copy kept here and turns the difference into model signals, while a second listener redraws the
 * author label of queued turns whose note has changed. data() takes row content from the copy and
 * asks the store only for the error of a queued turn. m_rows and m_ids describe the same rows
 * index by index, so they have to be replaced together.
 */
#include "chat/chat_list_model.h"

#include "core/bidi.h"
#include "core/lang.h"
#include "core/markup.h"
#include "core/word.h"
#include "chat/chat_store.h"

using namespace Qt::StringLiterals;

ChatListModel::ChatListModel(ChatStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(&store)
    , m_rows(store.rows())
    , m_ids(ChatStore::rowIds(m_rows))
{
    connect(&store, &ChatStore::rowsChanged, this, &ChatListModel::follow);
    // A queued turn's state lives in the outbox, not in its row: its label is redrawn when the
    // note it shows changes.
    connect(&store, &ChatStore::changed, this, [this] {
        // The map is built anew on each pass, so the notes of turns that have left the queue go
        // away with the swap below.
        QHash<QString, QString> notes;
        for (int row = 0; row < m_rows.size(); ++row) {
            const ChatMessage *message = m_rows.at(row).message();
            if (!message || message->seq != 0 || !message->clientRequestId)
                continue;
            const QString note = pendingNote(*message);
            notes.insert(*message->clientRequestId, note);
            // An id not seen before reads as an empty note, so a user's queued turn is redrawn
            // when its note first appears and after that only when the words differ.
            if (m_notes.value(*message->clientRequestId) != note)
                Q_EMIT dataChanged(index(row), index(row), {AuthorRole});
        }
        m_notes = std::move(notes);
    });
}

QString ChatListModel::pendingNote(const ChatMessage &message) const
{
    if (message.seq != 0 || message.role != u"user"_s || !message.clientRequestId || !m_store)
        return {};
    const QString error = m_store->pending(message).error;
    if (error.isEmpty())
        return u" · "_s + L::t(u"נשלחת…"_s, u"Sending…"_s, u"Отправляется…"_s);
    // The service's words may read the other way from the interface.
    return u" · "_s + L::t(u"לא נשלחה: "_s, u"Not sent: "_s, u"Не отправлено: "_s) + Bidi::isolated(error);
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

QString ChatListModel::laneText(const ChatLane &lane)
{
    // Each line is optional. A running lane with summaries "Reading" and "Writing" and three tools
    // gives "Working on it…", "Writing" and "Tools: 3"; a finished lane without an outcome has no
    // state line at all.
    QStringList lines;
    if (!lane.finished)
        lines.append(L::t(u"עובד על זה…"_s, u"Working on it…"_s));
    else if (lane.outcome)
        lines.append(Word::of(*lane.outcome));
    if (!lane.summaries.isEmpty())
        lines.append(lane.summaries.last());
    if (!lane.tools.isEmpty())
        lines.append(L::t(u"כלים: %1"_s, u"Tools: %1"_s, u"Инструменты: %1"_s).arg(lane.tools.size()));
    return lines.join(u'\n');
}

int ChatListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatRow &row = m_rows.at(index.row());
    if (const ChatLane *lane = row.lane()) {
        const QString text = laneText(*lane);
        switch (role) {
        case Qt::DisplayRole:
            return text;
        case AuthorRole:
            return lane->label.isEmpty() ? author(u"assistant"_s) : lane->label;
        case MessageRoleRole:
            return u"lane"_s;
        case SeqRole:
            return lane->after;
        case IdRole:
            return m_ids.at(index.row());
        case DirectionRole:
            return QVariant::fromValue(direction(text));
        case LaneRole:
            return true;
        default:
            return {};
        }
    }
    // A row without a lane holds a message; the dereference relies on that.
    const ChatMessage &message = *row.message();
    switch (role) {
    case Qt::DisplayRole:
        return message.text;
    case AuthorRole:
        return author(message.role) + pendingNote(message);
    case MessageRoleRole:
        return message.role;
    case SeqRole:
        return message.seq;
    case IdRole:
        return m_ids.at(index.row());
    case DirectionRole:
        return QVariant::fromValue(direction(message.text));
    case LaneRole:
        return false;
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
    names.insert(LaneRole, "lane");
    return names;
}

// Measures the common head and tail of the old and new ids; what lies between them was added or
// removed. From a b c to a b x c, front is 2 and back is 1, so nothing was removed and x goes in
// at row 2. From a b c to a x c one row was removed and one added, which resets the model.
void ChatListModel::follow()
{
    if (!m_store)
        return;
    const QList<ChatRow> &next = m_store->rows();
    const QStringList ids = ChatStore::rowIds(next);
    // The same ids before and after one place: rows were added or removed there.
    qsizetype front = 0;
    const qsizetype shorter = std::min(ids.size(), m_ids.size());
    while (front < shorter && ids[front] == m_ids[front])
        ++front;
    qsizetype back = 0;
    // The limit keeps one row from counting in both head and tail. From a a to a, front is 1 and
    // back stays 0, so one row is removed at 1.
    while (back < shorter - front && ids[ids.size() - 1 - back] == m_ids[m_ids.size() - 1 - back])
        ++back;
    const qsizetype removed = m_ids.size() - front - back;
    const qsizetype added = ids.size() - front - back;
    if (removed > 0 && added > 0) {
        beginResetModel();
        m_rows = next;
        m_ids = ids;
        endResetModel();
        return;
    }
    // Rows kept whose content changed, announced as runs of neighbours.
    QList<std::pair<int, int>> changed;
    // Has to run before m_rows is replaced, because it reads the old content. It records new
    // positions, since dataChanged goes out after the insert or removal has shifted the tail.
    const auto compare = [&](qsizetype oldAt, qsizetype newAt) {
        if (m_rows.at(oldAt) == next.at(newAt))
            return;
        const int at = int(newAt);
        // Positions arrive in ascending order, so a change can only extend the last run: 4, 5 and
        // 7 become 4 to 5 and 7 alone.
        if (!changed.isEmpty() && changed.last().second == at - 1)
            changed.last().second = at;
        else
            changed.append({at, at});
    };
    for (qsizetype i = 0; i < front; ++i)
        compare(i, i);
    for (qsizetype i = 0; i < back; ++i)
        compare(m_ids.size() - back + i, ids.size() - back + i);
    if (added > 0) {
        // Qt expects an inclusive last row: two rows added at 3 are announced as 3 to 4. The copy
        // is swapped between begin and end, where the row count is meant to change.
        beginInsertRows({}, int(front), int(front + added) - 1);
        m_rows = next;
        m_ids = ids;
        endInsertRows();
    } else if (removed > 0) {
        beginRemoveRows({}, int(front), int(front + removed) - 1);
        m_rows = next;
        m_ids = ids;
        endRemoveRows();
    } else {
        m_rows = next;
        m_ids = ids;
    }
    for (const auto &[first, last] : changed)
        Q_EMIT dataChanged(index(first), index(last));
}
