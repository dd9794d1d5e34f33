/*
 * Answers the view from a stored list of rows and turns each new run of rows into an insert, a
 * removal, a reset or plain data changes. m_rows and m_ids are parallel lists, so they are always
 * replaced together; a row without a value is known by its id alone. The delivery state of queued
 * turns is checked both when the store reports a change and in setShown, each comparing it with
 * m_pending and announcing the rows that differ. Upload progress goes another way: uploadsMoved
 * only signals, and the transfers are read from the store when asked for.
 */
#include "chat/timeline/chat_list_model.h"

#include "core/bidi.h"
#include "core/clock.h"
#include "core/lang.h"
#include "core/markup.h"
#include "core/word.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/upload_bar.h"
#include "chat/store/upload_meter.h"

using namespace Qt::StringLiterals;

// Starts with the end marker alone, the row setShown always puts last. The first filling therefore
// matches it from the back and arrives as an insert above it, not as a reset.
ChatListModel::ChatListModel(ChatStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(&store)
    , m_rows {std::nullopt}
    , m_ids {QString::fromLatin1(ChatWindow::bottomId)}
{
    // A queued turn's state lives in the outbox, not in its row: the row is drawn again when
    // that state changes.
    connect(&store, &ChatStore::changed, this, [this] {
        for (int row = 0; row < m_rows.size(); ++row) {
            const ChatMessage *message = m_rows.at(row) ? m_rows.at(row)->message() : nullptr;
            if (!message)
                continue;
            const QString &id = m_ids.at(row);
            ChatStore::PendingTurn turn = pendingOf(*message);
            const auto known = m_pending.constFind(id);
            // No entry in m_pending means an empty state, so a row is skipped when both are empty
            // or both are equal. Without this test every change of the store would redraw every
            // message.
            if (known == m_pending.cend() ? turn == ChatStore::PendingTurn() : *known == turn)
                continue;
            if (turn == ChatStore::PendingTurn())
                m_pending.remove(id);
            else
                m_pending.insert(id, std::move(turn));
            // Sent after m_pending is updated, because bubble() reads the state from there when a
            // listener asks for the row again.
            Q_EMIT dataChanged(index(row), index(row));
        }
    });
}

ChatStore::PendingTurn ChatListModel::pendingOf(const ChatMessage &message) const
{
    // Only a user message with seq 0 can be a queued turn. m_store is a QPointer, so it turns null
    // if the store is destroyed before the model.
    if (message.seq != 0 || message.role != u"user"_s || !m_store)
        return {};
    return m_store->pending(message);
}

std::optional<Bubble> ChatListModel::bubble(int row) const
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row))
        return std::nullopt;
    const ChatMessage *message = m_rows.at(row)->message();
    if (!message)
        return std::nullopt;
    // Takes the delivery state from m_pending and not from the store, so a bubble shows what was
    // last announced. A row without an entry gets an empty state.
    return Bubble(*message, m_pending.value(m_ids.at(row)), m_day);
}

// The pointer leads into m_rows and holds only until setShown next replaces the list. It is null
// for a row out of range and for the list's own rows.
const ChatRow *ChatListModel::chatRow(int row) const
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row))
        return nullptr;
    return &*m_rows.at(row);
}

void ChatListModel::dayChanged()
{
    const qint64 day = Bubble::today();
    if (day == m_day)
        return;
    // Set before the signal, since bubble() builds its values with m_day. One range over the whole
    // list covers the messages without looking for them.
    m_day = day;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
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

// Parts that have nothing to say leave no line: a finished lane without an outcome starts at its
// summary. With an outcome, two summaries and three tools the text is the outcome word, the second
// summary and "Tools: 3".
QString ChatListModel::laneText(const ChatLane &lane)
{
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
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Kind and id are answered before the row's value is looked at, because the list's own rows
    // have both but hold no value.
    if (role == KindRole)
        return int(kind(index.row()));
    if (role == IdRole)
        return m_ids.at(index.row());
    if (!m_rows.at(index.row())) {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
            return {};
        switch (kind(index.row())) {
        case Kind::Earlier:
            return L::t(u"הודעות קודמות"_s, u"Earlier messages"_s);
        case Kind::Newer:
            return L::t(u"הודעות חדשות יותר"_s, u"Newer messages"_s, u"Более новые сообщения"_s);
        default:
            return {};
        }
    }
    const ChatRow &row = *m_rows.at(index.row());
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
        case DirectionRole:
            return QVariant::fromValue(direction(text));
        case LaneRole:
            return true;
        default:
            return {};
        }
    }
    const ChatMessage &message = *row.message();
    switch (role) {
    case Qt::DisplayRole:
        return message.text;
    case AuthorRole:
        return author(message.role);
    case MessageRoleRole:
        return message.role;
    case SeqRole:
        return message.seq;
    case DirectionRole:
        return QVariant::fromValue(direction(message.text));
    case LaneRole:
        return false;
    case UploadsRole:
        return uploadsOf(message);
    case Qt::AccessibleTextRole: {
        // The upload bars are painted, not widgets: a screen reader hears them with the row.
        QStringList said {author(message.role), message.text};
        const QStringList uploads = uploadsOf(message);
        // Read once, so that all bars of the row are judged at the same moment.
        const double now = Clock::shared().now();
        for (const QString &transfer : uploads) {
            const UploadBar::Look bar = UploadBar::look(transfer, UploadMeter::shared().readings(), now);
            said.append(bar.text + u", "_s + UploadBar::accessibleValue(bar));
        }
        return said.join(u'\n');
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatListModel::roleNames() const
{
    // Begins with the base class's names, so the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(AuthorRole, "author");
    names.insert(MessageRoleRole, "messageRole");
    names.insert(SeqRole, "seq");
    names.insert(IdRole, "messageId");
    names.insert(DirectionRole, "direction");
    names.insert(LaneRole, "lane");
    names.insert(KindRole, "kind");
    names.insert(UploadsRole, "uploads");
    return names;
}

// The row must be in range; at() does not forgive a bad index. A row with a value is never judged
// by its id, and a valueless one that is neither earlier nor newer counts as the end marker.
ChatListModel::Kind ChatListModel::kind(int row) const
{
    if (const std::optional<ChatRow> &value = m_rows.at(row))
        return value->isLane() ? Kind::Lane : Kind::Message;
    const QString &id = m_ids.at(row);
    if (id == QLatin1StringView(earlierId))
        return Kind::Earlier;
    return id == QLatin1StringView(newerId) ? Kind::Newer : Kind::Bottom;
}

QStringList ChatListModel::uploadsOf(const ChatMessage &message) const
{
    if (message.seq != 0 || message.role != u"user"_s || !message.clientRequestId || !m_store)
        return {};
    const ChatStore::PendingTurn turn = m_store->pending(message);
    // A turn that has failed reports no uploads, even if transfers are still listed for it.
    if (!turn.error.isEmpty())
        return {};
    QStringList uploads = turn.uploads.values();
    if (!turn.voiceUpload.isEmpty())
        uploads.append(turn.voiceUpload);
    return uploads;
}

bool ChatListModel::hasUploads() const
{
    for (const std::optional<ChatRow> &row : m_rows) {
        const ChatMessage *message = row ? row->message() : nullptr;
        if (message && message->seq == 0 && !uploadsOf(*message).isEmpty())
            return true;
    }
    return false;
}

void ChatListModel::uploadsMoved(int first, int last)
{
    // Callers may pass a range wider than the list: -3 to 99 over ten rows visits 0 to 9, and a
    // range wholly outside visits none.
    first = std::max(first, 0);
    last = std::min(last, int(m_rows.size()) - 1);
    for (int row = first; row <= last; ++row) {
        const ChatMessage *message = m_rows.at(row) ? m_rows.at(row)->message() : nullptr;
        // Names UploadsRole alone, so a listener can tell a moving bar from new content.
        if (message && message->seq == 0 && !uploadsOf(*message).isEmpty())
            Q_EMIT dataChanged(index(row), index(row), {UploadsRole});
    }
}

void ChatListModel::setShown(const ChatRows &shown, bool earlier, bool newer)
{
    QList<std::optional<ChatRow>> next;
    // Three more than the run, for the two paging rows and the end marker.
    next.reserve(shown.size() + 3);
    QStringList ids;
    ids.reserve(shown.size() + 3);
    if (earlier) {
        next.append(std::nullopt);
        ids.append(QString::fromLatin1(earlierId));
    }
    // A message row is kept as a value of its own: a row of the store shares the whole list of
    // messages, which the store's next page would then have to copy before adding to it.
    for (const ChatRow &row : shown.rows)
        next.append(row.message() ? ChatRow(*row.message()) : row);
    // The run's ids must match its rows one for one, since everything below pairs next and ids by
    // index.
    ids.append(shown.ids.toList());
    if (newer) {
        next.append(std::nullopt);
        ids.append(QString::fromLatin1(newerId));
    }
    next.append(std::nullopt);
    ids.append(QString::fromLatin1(ChatWindow::bottomId));

    QHash<QString, ChatStore::PendingTurn> pending;
    for (qsizetype i = 0; i < next.size(); ++i) {
        const ChatMessage *message = next.at(i) ? next.at(i)->message() : nullptr;
        if (!message)
            continue;
        ChatStore::PendingTurn turn = pendingOf(*message);
        if (!(turn == ChatStore::PendingTurn()))
            pending.insert(ids.at(i), std::move(turn));
    }

    // The same ids before and after one place: rows were added or removed there.
    qsizetype front = 0;
    const qsizetype shorter = std::min(ids.size(), m_ids.size());
    while (front < shorter && ids[front] == m_ids[front])
        ++front;
    qsizetype back = 0;
    // Bounded by what the front match left over, so no row is counted twice. For two equal lists
    // of five, front is 5 and back stays 0; unbounded, back would reach 5 too and removed would be
    // -5.
    while (back < shorter - front && ids[ids.size() - 1 - back] == m_ids[m_ids.size() - 1 - back])
        ++back;
    const qsizetype removed = m_ids.size() - front - back;
    const qsizetype added = ids.size() - front - back;
    // Rows went and came at once. From a, b, end to b, c, end, front is 0 and back is 1, so two
    // are removed and two added: a reset, although b stays.
    if (removed > 0 && added > 0) {
        beginResetModel();
        m_pending = std::move(pending);
        m_rows = std::move(next);
        m_ids = std::move(ids);
        endResetModel();
        return;
    }
    // Rows kept whose content changed, announced as runs of neighbours.
    QList<std::pair<int, int>> changed;
    // Must run while m_rows and m_pending still hold the old values. Places are noted as new
    // indexes, because the signals go out after the rows have moved; changes at 4, 5 and 7 become
    // the runs 4 to 5 and 7 to 7.
    const auto compare = [&](qsizetype oldAt, qsizetype newAt) {
        if (m_rows.at(oldAt) == next.at(newAt)
            && m_pending.value(m_ids.at(oldAt)) == pending.value(ids.at(newAt)))
            return;
        const int at = int(newAt);
        if (!changed.isEmpty() && changed.last().second == at - 1)
            changed.last().second = at;
        else
            changed.append({at, at});
    };
    for (qsizetype i = 0; i < front; ++i)
        compare(i, i);
    // Rows after the change are paired from the end: with five old rows, seven new and a back of
    // three, old row 2 is compared with new row 4.
    for (qsizetype i = 0; i < back; ++i)
        compare(m_ids.size() - back + i, ids.size() - back + i);
    m_pending = std::move(pending);
    if (added > 0) {
        // The last index is inclusive: a front of 3 with two rows added announces 3 to 4. The
        // lists are swapped between begin and end, so that views see the old count before the
        // change and the new one after it.
        beginInsertRows({}, int(front), int(front + added) - 1);
        m_rows = std::move(next);
        m_ids = std::move(ids);
        endInsertRows();
    } else if (removed > 0) {
        beginRemoveRows({}, int(front), int(front + removed) - 1);
        m_rows = std::move(next);
        m_ids = std::move(ids);
        endRemoveRows();
    } else {
        // The ids are the same, so no rows are announced as moved, but the content may differ and
        // is still taken over.
        m_rows = std::move(next);
        m_ids = std::move(ids);
    }
    // Comes last, when the noted indexes are valid and data() already answers with the new
    // content.
    for (const auto &[first, last] : changed)
        Q_EMIT dataChanged(index(first), index(last));
}
