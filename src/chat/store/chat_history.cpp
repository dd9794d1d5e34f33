#include "chat/store/chat_history.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/numbers.h"
#include "net/session_link.h"
#include "chat/store/common_texts.h"
#include "chat/store/transcript.h"

using namespace Qt::StringLiterals;

namespace chat_history_file {
namespace {

// Times that are not numbers would make the order inconsistent; they sort as 0.
double sortable(double seconds)
{
    return std::isfinite(seconds) ? seconds : 0;
}

// The Telegram id as a number when it reads as a decimal integer.
std::optional<qint64> telegramNumber(const ChatMessage &message)
{
    return message.tgMessageId ? Numbers::decimal(*message.tgMessageId) : std::nullopt;
}

bool sameId(const ChatMessage &a, const ChatMessage &b)
{
    if (a.seq >= 1 || b.seq >= 1)
        return a.seq == b.seq;
    return a.id() == b.id();
}

// The index of the first message with that seq; -1 when there is none.
qsizetype indexOfSeq(const QList<ChatMessage> &messages, qint64 seq)
{
    const auto found = std::find_if(
        messages.cbegin(), messages.cend(), [seq](const ChatMessage &message) { return message.seq == seq; });
    return found == messages.cend() ? -1 : found - messages.cbegin();
}

} // namespace
} // namespace chat_history_file

using namespace chat_history_file;

ChatHistory::ChatHistory(Host host, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
{ }

void ChatHistory::setMessages(QList<ChatMessage> messages)
{
    // A list made elsewhere: its order and its places are not known.
    forgetPlaces();
    m_inOrder = false;
    publish(std::move(messages));
    countLocal();
}

void ChatHistory::setOrderedMessages(QList<ChatMessage> messages)
{
    setMessages(ordered(std::move(messages), m_host.outbox.turns));
    m_inOrder = true;
}

void ChatHistory::clear()
{
    m_messages.clear();
    m_builtRows.reset();
    m_builtIds.reset();
    forgetPlaces();
    m_inOrder = true;
    m_local = 0;
    m_highest = 0;
    m_writing = 0;
    m_writeWanted = false;
    m_written = 0;
    ++m_writeEpoch;
    m_seen.clear();
    m_cursor = 0;
    m_cachedSeq = 0;
}

namespace chat_history_file {
namespace {

// The server order of two server messages: time, then the Telegram number (else seq), then seq.
bool serverBefore(const ChatMessage &a, const ChatMessage &b)
{
    const double ta = sortable(a.createdAt);
    const double tb = sortable(b.createdAt);
    if (ta != tb)
        return ta < tb;
    const qint64 ka = telegramNumber(a).value_or(a.seq);
    const qint64 kb = telegramNumber(b).value_or(b.seq);
    if (ka != kb)
        return ka < kb;
    return a.seq < b.seq;
}

// Whether two versions of one message sort alike.
bool sameOrderKey(const ChatMessage &a, const ChatMessage &b)
{
    return a.seq == b.seq && !serverBefore(a, b) && !serverBefore(b, a) && a.tgMessageId == b.tgMessageId;
}

} // namespace
} // namespace chat_history_file

void ChatHistory::publish(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    m_builtRows.reset();
    m_builtIds.reset();
    Q_EMIT messagesChanged();
    Q_EMIT rowsChanged();
    Q_EMIT changed();
}

void ChatHistory::forgetPlaces()
{
    m_bySeq.reset();
    m_byTelegram.reset();
}

void ChatHistory::countLocal()
{
    m_local = 0;
    m_highest = 0;
    for (const ChatMessage &message : std::as_const(m_messages)) {
        if (message.seq < 1)
            ++m_local;
        m_highest = std::max(m_highest, message.seq);
    }
    m_work += m_messages.size();
}

const QHash<qint64, qsizetype> &ChatHistory::bySeq()
{
    if (!m_bySeq) {
        m_bySeq.emplace();
        m_bySeq->reserve(m_messages.size());
        for (qsizetype at = 0; at < m_messages.size(); ++at) {
            const qint64 seq = m_messages.at(at).seq;
            if (seq > 0 && !m_bySeq->contains(seq))
                m_bySeq->insert(seq, at); // the first holder of a seq
        }
        m_work += m_messages.size();
    }
    return *m_bySeq;
}

ChatHistory::Absorbed ChatHistory::absorb(const QList<ChatMessage> &page, bool replacing)
{
    Absorbed absorbed;
    QList<QString> &started = absorbed.started;
    QList<QString> &settled = absorbed.settled;
    // A page that changes nothing (a repeat, a poll of a quiet chat) leaves the list, its rows
    // and its index alone: nothing is done for it but the settling.
    const bool changes = replacing || std::any_of(page.cbegin(), page.cend(), [this](const ChatMessage &m) {
        if (m.seq < 1 || !m_seen.contains(m.seq))
            return true;
        const qsizetype at = bySeq().value(m.seq, -1);
        return at >= 0 && !(m_messages.at(at) == m);
    });
    m_work += page.size();
    if (!changes) {
        for (const ChatMessage &m : page) {
            if (m.role == u"user"_s && m.clientRequestId && m_host.outbox.indexOf(*m.clientRequestId) >= 0
                && !settled.contains(*m.clientRequestId)) {
                settled.append(*m.clientRequestId);
                if (m.runId && !m.runId->isEmpty())
                    started.append(*m.runId);
            }
        }
        return absorbed;
    }
    // The rows and the transcript's writer share the list; the rows go first, so a page appended
    // to a long chat is appended in place rather than to a copy of the whole list.
    m_builtRows.reset();
    m_builtIds.reset();
    // Worked on in place (taken, not copied: a long chat is megabytes of messages) and given back
    // below; nothing in between reads m_messages.
    QList<ChatMessage> messages = std::exchange(m_messages, {});
    bool touched = false;
    // Only new messages appended at the end, none held changed: the list is merged, not sorted.
    bool appendedOnly = m_inOrder;
    if (replacing) {
        touched = messages.removeIf([](const ChatMessage &message) { return message.seq > 0; }) > 0;
        m_seen.clear();
        forgetPlaces();
        m_work += messages.size();
        appendedOnly = false;
    }
    const qsizetype held = messages.size();
    // Where a message of the page may land on one already held: a Telegram mirror by its
    // Telegram id, a queued turn of the user by its request id or text. Kept as indexes, made
    // when a page needs them, so a long chat is not scanned once per message of a page.
    std::optional<QHash<QString, QList<qsizetype>>> &byTelegram = m_byTelegram;
    std::optional<QList<qsizetype>> queued;
    const auto sortedInsert = [](QList<qsizetype> &list, qsizetype at) {
        list.insert(std::lower_bound(list.begin(), list.end(), at), at);
    };
    const auto enter = [&](qsizetype at) {
        const ChatMessage &x = messages.at(at);
        if (byTelegram && x.tgMessageId && !x.tgMessageId->isEmpty())
            sortedInsert((*byTelegram)[*x.tgMessageId], at);
        if (queued && x.seq == 0 && x.role == u"user"_s)
            sortedInsert(*queued, at);
    };
    const auto leave = [&](qsizetype at) {
        const ChatMessage &x = messages.at(at);
        if (byTelegram && x.tgMessageId && !x.tgMessageId->isEmpty())
            (*byTelegram)[*x.tgMessageId].removeOne(at);
        if (queued && x.seq == 0 && x.role == u"user"_s)
            queued->removeOne(at);
    };
    const auto telegramIndex = [&]() -> const QHash<QString, QList<qsizetype>> & {
        if (!byTelegram) {
            byTelegram.emplace();
            for (qsizetype at = 0; at < messages.size(); ++at) {
                const ChatMessage &x = messages.at(at);
                if (x.tgMessageId && !x.tgMessageId->isEmpty())
                    (*byTelegram)[*x.tgMessageId].append(at);
            }
            m_work += messages.size();
        }
        return *byTelegram;
    };
    if (m_local > 0) {
        queued.emplace();
        for (qsizetype at = 0; at < messages.size(); ++at) {
            const ChatMessage &x = messages.at(at);
            if (x.seq == 0 && x.role == u"user"_s)
                queued->append(at);
        }
        m_work += messages.size();
    }
    // Where each held server message is, kept from page to page while the list only grows at
    // its end: a page of updates over a long chat must not search the chat once per message.
    const auto heldAt = [&](qint64 wanted) -> qsizetype {
        if (!m_bySeq) {
            std::swap(messages, m_messages);
            bySeq();
            std::swap(messages, m_messages);
        }
        return m_bySeq->value(wanted, -1);
    };
    // Message `at` now holds seq `to` in place of `from`.
    const auto reseated = [&](qsizetype at, qint64 from, qint64 to) {
        if (!m_bySeq || from == to)
            return;
        if (from > 0 && m_bySeq->value(from, -1) == at) {
            m_bySeq->remove(from);
            for (qsizetype other = at + 1; other < messages.size(); ++other) {
                if (messages.at(other).seq == from) {
                    m_bySeq->insert(from, other);
                    break;
                }
            }
            m_work += messages.size() - at;
        }
        if (to > 0) {
            const qsizetype holder = m_bySeq->value(to, -1);
            if (holder < 0 || at < holder)
                m_bySeq->insert(to, at);
        }
    };
    for (const ChatMessage &m : page) {
        ++m_work;
        // A queued turn the service holds is settled, also when its message is one taken in
        // before (the list is the answer a lost reply did not bring).
        if (m.role == u"user"_s && m.clientRequestId && m_host.outbox.indexOf(*m.clientRequestId) >= 0
            && !settled.contains(*m.clientRequestId)) {
            settled.append(*m.clientRequestId);
            if (m.runId && !m.runId->isEmpty())
                started.append(*m.runId);
        }
        if (m.seq > 0) {
            if (m_seen.contains(m.seq)) {
                // An update of a message already taken in; one no longer held is dropped.
                // The same message again (a page that repeats what is held) changes nothing.
                if (const qsizetype at = heldAt(m.seq); at >= 0 && !(messages.at(at) == m)) {
                    if (!sameOrderKey(messages.at(at), m))
                        appendedOnly = false;
                    ChatMessage *update = &messages[at];
                    *update = m;
                    CommonTexts::share(*update);
                    touched = true;
                    m_cachedSeq = std::min(m_cachedSeq, m.seq - 1);
                }
                continue;
            }
            m_seen.insert(m.seq);
        }
        const bool fromTelegram = m.source == u"telegram"_s && m.tgMessageId && !m.tgMessageId->isEmpty();
        // The first held message it lands on, in display order.
        qsizetype found = -1;
        if (fromTelegram) {
            const auto &mirrors = telegramIndex();
            const auto mirrored = mirrors.constFind(*m.tgMessageId);
            if (mirrored != mirrors.cend() && !mirrored->isEmpty())
                found = mirrored->first();
        }
        if (queued) {
            for (const qsizetype at : std::as_const(*queued)) {
                if (found >= 0 && at > found)
                    break;
                const ChatMessage &x = messages.at(at);
                const bool same = x.clientRequestId && m.clientRequestId
                    ? *x.clientRequestId == *m.clientRequestId
                    : !x.clientRequestId && !m.clientRequestId && x.text == m.text;
                if (same) {
                    found = at;
                    break;
                }
            }
        }
        touched = true;
        if (found < 0) {
            messages.append(m);
            CommonTexts::share(messages.last()); // the page's copies go with the page
            enter(messages.size() - 1);
            reseated(messages.size() - 1, 0, m.seq);
            if (m.seq < 1) {
                ++m_local;
                appendedOnly = false;
            }
            m_highest = std::max(m_highest, m.seq);
            continue;
        }
        appendedOnly = false;
        ChatMessage *replaced = &messages[found];
        const qint64 old = replaced->seq;
        if (old > 0 && old != m.seq) {
            // Telegram renumbered the message: what was anchored after it follows.
            m_host.renumber(old, m.seq);
            for (ChatOutbox::Turn &turn : m_host.outbox.turns) {
                if (turn.afterSeq == old)
                    turn.afterSeq = m.seq;
            }
        }
        if (old < 1 && m.seq >= 1)
            --m_local;
        m_highest = std::max(m_highest, m.seq);
        leave(found);
        *replaced = m;
        CommonTexts::share(*replaced);
        enter(found);
        reseated(found, old, m.seq);
    }
    if (!touched) {
        m_messages = std::move(messages);
        return absorbed;
    }
    if (appendedOnly && m_local == 0) {
        mergeTail(messages, held);
        publish(std::move(messages));
    } else {
        forgetPlaces();
        m_work += messages.size();
        publish(ordered(std::move(messages), m_host.outbox.turns));
        m_inOrder = true;
        countLocal();
    }
    return absorbed;
}

void ChatHistory::mergeTail(QList<ChatMessage> &messages, qsizetype held)
{
    // The held part is in display order and holds server messages alone: the page's new messages
    // are put in order among themselves, then merged in from the first place one goes before a
    // held one. A page after the held chat is a sort of the page, nothing more.
    const auto tail = messages.begin() + held;
    m_work += messages.size() - held;
    std::stable_sort(tail, messages.end(), serverBefore);
    if (held == 0 || tail == messages.end() || !serverBefore(*tail, *(tail - 1)))
        return;
    const auto from = std::upper_bound(messages.begin(), tail, *tail, serverBefore);
    m_work += messages.end() - from;
    std::inplace_merge(from, tail, messages.end(), serverBefore);
    m_byTelegram.reset();
    if (m_bySeq) {
        // The messages from `from` on moved; the first holder of each seq is found again there.
        for (auto it = from; it != messages.end(); ++it)
            m_bySeq->remove(it->seq);
        for (auto it = from; it != messages.end(); ++it) {
            if (!m_bySeq->contains(it->seq))
                m_bySeq->insert(it->seq, it - messages.begin());
        }
    }
}

bool ChatHistory::inDisplayOrder(const QList<ChatMessage> &messages)
{
    // Server messages alone, each not before the one above it by the order displayOrder() sorts
    // them in, and no seq twice (the sort puts the copies of a seq together): that order leaves
    // them where they are.
    std::optional<qint64> aboveKey;
    bool rising = true; // seqs rising down the list cannot repeat
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage &message = messages.at(i);
        if (message.seq < 1)
            return false;
        const qint64 key = telegramNumber(message).value_or(message.seq);
        if (i > 0) {
            const ChatMessage &above = messages.at(i - 1);
            const double ta = sortable(above.createdAt);
            const double tb = sortable(message.createdAt);
            if (tb < ta)
                return false;
            if (tb == ta && (key < *aboveKey || (key == *aboveKey && message.seq < above.seq)))
                return false;
            rising = rising && message.seq > above.seq;
        }
        aboveKey = key;
    }
    if (rising)
        return true;
    QSet<qint64> seqs;
    seqs.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (seqs.contains(message.seq))
            return false;
        seqs.insert(message.seq);
    }
    return true;
}

QList<ChatMessage> ChatHistory::ordered(
    const QList<ChatMessage> &messages, const QList<ChatOutbox::Turn> &turns)
{
    if (inDisplayOrder(messages))
        return messages; // shared, not copied
    const std::vector<qsizetype> order = displayOrder(messages, turns);
    QList<ChatMessage> out;
    out.reserve(messages.size());
    for (const qsizetype i : order)
        out.append(messages[i]);
    return out;
}

QList<ChatMessage> ChatHistory::ordered(QList<ChatMessage> &&messages, const QList<ChatOutbox::Turn> &turns)
{
    if (inDisplayOrder(messages))
        return std::move(messages);
    const std::vector<qsizetype> order = displayOrder(messages, turns);
    QList<ChatMessage> out;
    out.reserve(messages.size());
    for (const qsizetype i : order)
        out.append(std::move(messages[i]));
    return out;
}

std::vector<qsizetype> ChatHistory::displayOrder(
    const QList<ChatMessage> &messages, const QList<ChatOutbox::Turn> &turns)
{
    // Server order: time, then the Telegram number (else seq), then seq.
    std::vector<qsizetype> server;
    server.reserve(size_t(messages.size()));
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].seq > 0)
            server.push_back(i);
    }
    std::vector<qint64> secondKey(size_t(messages.size()), 0);
    for (const qsizetype i : server)
        secondKey[size_t(i)] = telegramNumber(messages[i]).value_or(messages[i].seq);
    std::stable_sort(server.begin(), server.end(), [&](qsizetype a, qsizetype b) {
        const double ta = sortable(messages[a].createdAt);
        const double tb = sortable(messages[b].createdAt);
        if (ta != tb)
            return ta < tb;
        if (secondKey[size_t(a)] != secondKey[size_t(b)])
            return secondKey[size_t(a)] < secondKey[size_t(b)];
        return messages[a].seq < messages[b].seq;
    });
    QHash<qint64, qsizetype> position;
    position.reserve(qsizetype(server.size()));
    for (size_t at = 0; at < server.size(); ++at)
        position.insert(messages[server[at]].seq, qsizetype(at) + 1); // keeps the first
    std::vector<double> serverTimes;
    serverTimes.reserve(server.size());
    for (const qsizetype i : server)
        serverTimes.push_back(sortable(messages[i].createdAt));

    // Each entry's slot: a server message's position, anyone else's anchor's position.
    std::vector<qsizetype> slot(size_t(messages.size()), 0);
    for (const qsizetype i : server)
        slot[size_t(i)] = position.value(messages[i].seq);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage &local = messages[i];
        if (local.seq > 0)
            continue;
        std::optional<qint64> anchor;
        if (local.clientRequestId) {
            const auto turn = std::find_if(turns.cbegin(), turns.cend(),
                [&local](const ChatOutbox::Turn &each) { return each.id == *local.clientRequestId; });
            if (turn != turns.cend())
                anchor = turn->afterSeq;
        }
        if (!anchor) {
            // The last server message not later than the local one.
            const auto after
                = std::upper_bound(serverTimes.begin(), serverTimes.end(), sortable(local.createdAt));
            anchor = after == serverTimes.begin()
                ? 0
                : messages[server[size_t(after - serverTimes.begin() - 1)]].seq;
        }
        slot[size_t(i)] = position.value(*anchor, 0);
    }

    std::vector<qsizetype> order(size_t(messages.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (slot[size_t(a)] != slot[size_t(b)])
            return slot[size_t(a)] < slot[size_t(b)];
        const bool serverA = messages[a].seq > 0;
        const bool serverB = messages[b].seq > 0;
        if (serverA != serverB)
            return serverA;
        const double ta = sortable(messages[a].createdAt);
        const double tb = sortable(messages[b].createdAt);
        if (ta != tb)
            return ta < tb;
        if (serverA)
            return false; // the same seq twice: the list's own order
        return messages[a].id() < messages[b].id();
    });
    return order;
}

void ChatHistory::orderMessages()
{
    if (m_inOrder && m_local == 0)
        return; // server messages alone, put in order as they came
    QList<ChatMessage> sorted = ordered(m_messages, m_host.outbox.turns);
    m_work += m_messages.size();
    bool same = true;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (!sameId(sorted[i], m_messages.at(i))) {
            same = false;
            break;
        }
    }
    if (same) {
        m_inOrder = true;
        return;
    }
    setMessages(std::move(sorted));
    m_inOrder = true;
}

qint64 ChatHistory::takeCached(QList<ChatMessage> cached)
{
    qint64 highest = 0;
    if (cached.isEmpty())
        return highest;
    QList<ChatMessage> messages = std::exchange(m_messages, {});
    const qsizetype held = messages.size();
    messages.reserve(held + cached.size());
    m_seen.reserve(m_seen.size() + cached.size());
    for (ChatMessage &message : cached) {
        highest = std::max(highest, message.seq);
        if (m_seen.contains(message.seq))
            continue;
        m_seen.insert(message.seq);
        messages.append(std::move(message));
    }
    cached = {};
    if (messages.size() == held) {
        m_messages = std::move(messages);
        return highest;
    }
    setOrderedMessages(std::move(messages));
    return highest;
}

void ChatHistory::persist()
{
    // Named by the account the store holds, not by whoever is signed in when this runs, so a
    // late page of one account never lands in another's file; nothing is written once nobody
    // or somebody else is signed in.
    if (m_host.account.isEmpty() || SessionLink::shared().currentUser() != m_host.account)
        return;
    qint64 highest = m_highest;
    if (highest > m_cursor) {
        // Messages past the cursor (from the socket, before their page) are not written yet.
        highest = 0;
        for (const ChatMessage &message : std::as_const(m_messages)) {
            if (message.seq >= 1 && message.seq <= m_cursor)
                highest = std::max(highest, message.seq);
        }
    }
    if (m_cachedSeq >= highest)
        return;
    m_cachedSeq = highest;
    m_writeWanted = true;
    startWrite();
}

void ChatHistory::setPaging(bool paging)
{
    m_paging += paging ? 1 : -1;
    if (m_paging == 0)
        startWrite(); // the load's last state, written once it ends
}

void ChatHistory::startWrite()
{
    // While pages keep coming, one write at a time, and the one waiting takes the list as it is
    // when it starts, once the chat has grown by half since the last one: a long load writes its
    // growing chat a dozen times rather than once per page, and the file always holds a whole
    // chat of an earlier moment. Otherwise each change is written at once (the writer keeps the
    // newest of the writes waiting for it).
    if (!m_writeWanted)
        return;
    if (m_paging > 0 && (m_writing > 0 || (m_written > 0 && m_messages.size() < m_written + m_written / 2)))
        return;
    if (m_host.account.isEmpty() || SessionLink::shared().currentUser() != m_host.account)
        return;
    const QString file = Transcript::file(storageKey(), Transcript::messagesVersion);
    m_writeWanted = false;
    if (file.isEmpty())
        return;
    ++m_writing;
    m_written = m_messages.size();
    ++m_writesStarted;
    QCoro::connect(Transcript::write(file, m_messages, m_cursor), this, [this, epoch = m_writeEpoch] {
        if (epoch != m_writeEpoch)
            return; // cleared meanwhile: that write was another account's
        --m_writing;
        startWrite();
    });
}

const QList<ChatHistory::Row> &ChatHistory::rows() const
{
    if (!m_builtRows)
        m_builtRows = buildRows();
    return *m_builtRows;
}

const RowIds &ChatHistory::rowKeys() const
{
    if (!m_builtIds)
        m_builtIds = rowIds(rows());
    return *m_builtIds;
}

QList<ChatHistory::Row> ChatHistory::buildRows() const
{
    // Which of the history lanes' anchors are held: a set of those few seqs, not of the chat's.
    QSet<qint64> loaded;
    for (const Lane &lane : m_host.history()) {
        if (lane.after > 0)
            loaded.insert(lane.after);
    }
    if (!loaded.isEmpty()) {
        QSet<qint64> held;
        for (const ChatMessage &message : m_messages) {
            if (message.seq > 0 && loaded.contains(message.seq))
                held.insert(message.seq);
        }
        loaded = std::move(held);
    }
    QList<Lane> shown;
    for (const Lane &lane : m_host.history()) {
        if (lane.after > 0 && loaded.contains(lane.after))
            shown.append(lane);
    }
    const QList<Lane> lanes = Lane::coalesced(shown + m_host.lanes());
    QList<Row> rows;
    rows.reserve(m_messages.size() + lanes.size());
    if (lanes.isEmpty()) {
        for (qsizetype i = 0; i < m_messages.size(); ++i)
            rows.append(Row {m_messages, i});
        return rows;
    }
    QHash<qint64, QList<qsizetype>> byAnchor;
    for (qsizetype i = 0; i < lanes.size(); ++i)
        byAnchor[lanes[i].after].append(i);
    std::vector<bool> placed(size_t(lanes.size()), false);
    for (qsizetype at = 0; at < m_messages.size(); ++at) {
        const ChatMessage &message = m_messages.at(at);
        rows.append(Row {m_messages, at});
        if (message.seq < 1)
            continue;
        const auto group = byAnchor.constFind(message.seq);
        if (group == byAnchor.cend())
            continue;
        for (const qsizetype i : *group) {
            // A message held twice under one seq takes its lanes once.
            if (placed[size_t(i)])
                continue;
            rows.append(Row {lanes[i]});
            placed[size_t(i)] = true;
        }
    }
    // Lanes without an anchor, or under a message not loaded, come last.
    for (qsizetype i = 0; i < lanes.size(); ++i) {
        if (!placed[size_t(i)])
            rows.append(Row {lanes[i]});
    }
    return rows;
}

RowIds ChatHistory::rowIds(const QList<Row> &rows)
{
    RowIds ids;
    ids.reserve(rows.size());
    // The ids written out as text. A stored message's "seq:<n>" is not among them: a lane's id
    // begins "lane:", so none can be taken by one.
    QSet<QString> used;
    for (const Row &row : rows) {
        const ChatMessage *message = row.message();
        if (message && message->seq >= 1) {
            ids.appendSeq(message->seq);
            continue;
        }
        QString id = row.id();
        // Two runs of one task under one message share the row id of their form; the list, its
        // pins and reading positions need one key per row.
        if (row.isLane() && used.contains(id))
            id += u':' + row.lane()->id;
        used.insert(id);
        ids.append(id);
    }
    return ids;
}

qint64 ChatHistory::anchorSeq() const
{
    for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
        if (it->seq >= 1)
            return it->seq;
    }
    return 0;
}

void ChatHistory::rowsMoved()
{
    m_builtRows.reset();
    m_builtIds.reset();
    Q_EMIT rowsChanged();
    Q_EMIT changed();
}

bool ChatHistory::setRouteVote(qint64 seq, std::optional<QString> vote)
{
    const qsizetype at = indexOfSeq(m_messages, seq);
    if (at < 0)
        return false;
    QList<ChatMessage> shown = m_messages;
    shown[at].routeVote = std::move(vote);
    publish(std::move(shown)); // in its place: order and places stay
    return true;
}

void ChatHistory::withdrawUnseen()
{
    QList<ChatMessage> messages = m_messages;
    messages.removeIf(
        [this](const ChatMessage &message) { return message.seq > 0 && !m_seen.contains(message.seq); });
    setMessages(std::move(messages));
}

void ChatHistory::stamp(qint64 seq, const QString &requestId)
{
    const auto found = std::find_if(m_messages.cbegin(), m_messages.cend(),
        [&requestId](const ChatMessage &m) { return m.seq == 0 && m.clientRequestId == requestId; });
    if (found == m_messages.cend())
        return;
    QList<ChatMessage> messages = m_messages;
    messages[found - m_messages.cbegin()].seq = seq;
    m_seen.insert(seq);
    setMessages(std::move(messages));
}

bool ChatHistory::append(ChatMessage message)
{
    if (message.seq > 0) {
        if (m_seen.contains(message.seq))
            return false; // held already: from the socket, a run poll or a page
        m_seen.insert(message.seq);
        m_cachedSeq = std::min(m_cachedSeq, message.seq - 1);
    }
    CommonTexts::share(message);
    QList<ChatMessage> messages = std::exchange(m_messages, {});
    messages.append(std::move(message));
    setOrderedMessages(std::move(messages));
    persist();
    return true;
}

void ChatHistory::attachVoice(qint64 seq, const QString &file)
{
    if (seq <= 0 || file.isEmpty())
        return;
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < m_messages.size(); ++i) {
            if (m_messages.at(i).seq == seq)
                return i;
        }
        return qsizetype(-1);
    }();
    if (at < 0 || !m_messages.at(at).voiceFile.value_or(QString()).isEmpty())
        return;
    QList<ChatMessage> messages = m_messages;
    messages[at].voiceFile = file;
    publish(std::move(messages)); // in its place: order and places stay
    m_cachedSeq = std::min(m_cachedSeq, seq - 1);
    persist();
}
