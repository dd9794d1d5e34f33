// The live side of the chat store: the chat socket and its events, the 12-second refresh loop,
// following runs to their answer, settling confirmed turns, the outbox drain and stopping tasks.

#include "chat/store/chat_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QWebSocket>

#include <cmath>

#include "core/clock.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "net/session_link.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double refreshEvery = 12; // seconds between refreshes while the chat is open
constexpr double runPollFirst = 2; // seconds: the first request, and between the early ones
constexpr double runPollLater = 4;
constexpr int runPollEarly = 20; // requests that come runPollFirst apart
constexpr int runPollMost = 600;
constexpr double runPollTimeout = 25;
constexpr int typedWatchChecks = 50; // a text turn holds back the next for at most 5 s
constexpr double typedWatchStep = 0.1;
constexpr int stopPasses = 30;
constexpr double stopPassWait = 0.5;

using Numbers::integerOf;

QString textOf(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// Whole seconds of the answer, or the current whole second when the service gave none.
double answerTime(const QJsonObject &object)
{
    const auto given = integerOf(object.value(u"created_at"_s));
    return given ? double(*given) : std::floor(Clock::shared().now());
}

std::optional<QString> voiceFileOf(const QJsonObject &object)
{
    const QString name = VoicePlayer::recordingName(textOf(object, u"voice_url"_s));
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

// The assistant's answer to a run, from a socket event or a run status reply.
ChatMessage answerOf(const QJsonObject &source, const QString &run, const QString &kind)
{
    ChatMessage answer;
    answer.seq = integerOf(source.value(u"seq"_s)).value_or(0);
    answer.role = u"assistant"_s;
    answer.kind = kind;
    answer.text = textOf(source, u"text"_s);
    answer.voiceFile = voiceFileOf(source);
    answer.runId = run;
    answer.createdAt = answerTime(source);
    return answer;
}

} // namespace

// ---- the socket

void ChatStore::connectSocket()
{
    if (m_socket)
        return;
    API::Socket socket;
    try {
        socket = API::socket(m_scope.path(u"webapi/ws"_s));
    } catch (const std::exception &) {
        return; // no session cookie: nothing to connect, nothing to retry
    }
    m_socket = ChatSocket::open(std::move(socket));
    QCoro::connect(readLoop(m_socket, m_live.get_token()), this, [] {});
}

QCoro::Task<> ChatStore::readLoop(std::shared_ptr<ChatSocket> socket, std::stop_token stop)
{
    QPointer self(this);
    try {
        setConnected(true);
        co_await refresh();
        if (!self || m_socket != socket)
            co_return;
        bool worked = false;
        while (!stop.stop_requested()) {
            const std::optional<QString> frame = co_await socket->next();
            if (!self)
                co_return;
            if (!frame)
                break;
            // Reset or reconnected meanwhile: this socket's frames are no one's now.
            if (m_socket != socket)
                co_return;
            const QJsonDocument document = QJsonDocument::fromJson(frame->toUtf8());
            if (!document.isObject())
                continue;
            if (!worked) {
                // Only a connection that delivered something proves the service is there again.
                worked = true;
                m_retries = 0;
            }
            handle(document.object());
        }
        if (m_socket != socket)
            co_return;
        setConnected(false);
        m_socket.reset();
        if (stop.stop_requested() || !SessionLink::shared().inside())
            co_return;
        ++m_retries;
        co_await Clock::shared().sleep(ChatSocket::reconnectWait(m_retries));
        if (!self || stop.stop_requested())
            co_return;
        connectSocket();
    } catch (const std::exception &) {
        // Nothing of a dropped socket is shown; the 12 s refresh goes on regardless.
    }
}

void ChatStore::handle(const QJsonObject &event)
{
    const QJsonValue named = event.value(u"conversation_id"_s);
    const QString conversationId = named.isString() ? named.toString() : u"main"_s;
    if (conversationId != conversation())
        return;
    const QString type = textOf(event, u"type"_s);
    const QString run = textOf(event, u"run_id"_s);

    if (type == u"run_started"_s) {
        const auto userSeq = integerOf(event.value(u"user_seq"_s));
        const QJsonValue requestId = event.value(u"client_request_id"_s);
        if (userSeq && *userSeq > 0 && requestId.isString())
            stamp(*userSeq, requestId.toString());
        awaitRun(run, Lane::laneLabel(event));
    } else if (type == u"delta"_s) {
        upsert(
            run, textOf(event, u"label"_s), textOf(event, u"text"_s), integerOf(event.value(u"attempt"_s)));
    } else if (type == u"tool"_s) {
        upsert(run, {}, textOf(event, u"text"_s), std::nullopt);
        const auto found = std::find_if(
            m_lanes.cbegin(), m_lanes.cend(), [&run](const Lane &lane) { return lane.id == run; });
        if (found != m_lanes.cend()) {
            QList<Lane> next = m_lanes;
            next[found - m_lanes.cbegin()].recordTool(
                textOf(event, u"name"_s), textOf(event, u"summary"_s), textOf(event, u"status"_s));
            setLanes(std::move(next));
            saveActivity();
        }
    } else if (type == u"final"_s) {
        const QJsonValue outcome = event.value(u"outcome"_s);
        finishActivity(run, outcome.isString() ? outcome.toString() : u"completed"_s);
        m_awaitingRun.remove(run);
        if (!textOf(event, u"text"_s).isEmpty())
            append(answerOf(event, run, u"text"_s));
    } else if (type == u"error"_s) {
        finishActivity(run, u"error"_s);
        m_awaitingRun.remove(run);
        const QJsonValue error = event.value(u"error"_s);
        ChatMessage failure;
        failure.role = u"assistant"_s;
        failure.kind = u"error"_s;
        failure.text = u"\u26A0\uFE0F "_s
            + (error.isString() ? error.toString() : L::t(u"משהו נכשל."_s, u"Something failed."_s));
        failure.runId = run;
        failure.createdAt = Clock::shared().now();
        append(std::move(failure));
    } else if (type == u"tg_live"_s || type == u"tg_message"_s) {
        QCoro::connect(refresh(), this, [] {});
    }
}

void ChatStore::stamp(qint64 seq, const QString &requestId)
{
    const auto found = std::find_if(m_messages.cbegin(), m_messages.cend(),
        [&requestId](const ChatMessage &m) { return m.seq == 0 && m.clientRequestId == requestId; });
    if (found == m_messages.cend())
        return;
    QList<ChatMessage> messages = m_messages;
    messages[found - m_messages.cbegin()].seq = seq;
    m_seen.insert(u"seq:"_s + QString::number(seq));
    setMessages(std::move(messages));
}

void ChatStore::append(ChatMessage message)
{
    if (message.seq > 0) {
        const QString key = u"seq:"_s + QString::number(message.seq);
        if (m_seen.contains(key))
            return; // held already: from the socket, a run poll or a page
        m_seen.insert(key);
        m_cachedSeq = std::min(m_cachedSeq, message.seq - 1);
    }
    const bool fromUser = message.role == u"user"_s;
    QList<ChatMessage> messages = std::exchange(m_messages, {});
    messages.append(std::move(message));
    setMessages(ordered(std::move(messages), m_outbox.turns));
    if (!fromUser)
        setUnread(m_unread + 1);
    persist();
}

void ChatStore::startPolling()
{
    if (m_pollerRunning)
        return;
    m_pollerRunning = true;
    QCoro::connect(pollLoop(m_live.get_token()), this, [] {});
}

QCoro::Task<> ChatStore::pollLoop(std::stop_token stop)
{
    QPointer self(this);
    try {
        while (true) {
            co_await Clock::shared().sleep(refreshEvery);
            if (!self || stop.stop_requested())
                co_return;
            if (SessionLink::shared().inside())
                co_await refresh();
            if (!self || stop.stop_requested())
                co_return;
        }
    } catch (const std::exception &) {
        // A refresh reports its own failures; the loop ends only with the store.
    }
}

// ---- runs and turns

void ChatStore::awaitRun(const QString &runId, const QString &label)
{
    if (runId.isEmpty())
        return;
    // Awaited before its poll first wakes, 2 s from now, or the poll ends without asking.
    m_awaitingRun.insert(runId);
    upsert(runId, label, L::t(u"עובד על זה"_s, u"Working on it"_s), std::nullopt);
    poll(runId);
}

void ChatStore::poll(const QString &runId)
{
    // An id that cannot be one path segment is never asked for.
    if (runId.isEmpty() || m_polling.contains(runId) || !pathSegment(runId))
        return;
    m_polling.insert(runId);
    QCoro::connect(followRun(runId, m_account), this, [] {});
}

QCoro::Task<> ChatStore::followRun(QString runId, QString account)
{
    QPointer self(this);
    SessionLink &session = SessionLink::shared();
    int asked = 0;
    co_await Clock::shared().sleep(runPollFirst);
    while (self) {
        if (!session.inside() || !m_awaitingRun.contains(runId))
            break;
        QJsonObject reply;
        bool answered = false;
        try {
            reply = co_await API::raw(
                m_scope.path(u"webapi/runs/"_s + *pathSegment(runId)), "GET", runPollTimeout);
            answered = true;
        } catch (const std::exception &) {
            answered = false; // counted like an answer; the schedule goes on
        }
        if (!self)
            co_return;
        if (answered) {
            if (m_account != account || session.currentUser() != account)
                break;
            const QJsonValue named = reply.value(u"conversation_id"_s);
            if ((named.isString() ? named.toString() : u"main"_s) != conversation())
                break;
            const QString status = textOf(reply, u"status"_s);
            const QString text = textOf(reply, u"text"_s);
            if (!text.isEmpty() && status != u"done"_s)
                upsert(runId, textOf(reply, u"label"_s), text, integerOf(reply.value(u"attempt"_s)));
            if (status == u"done"_s || status == u"error"_s) {
                m_awaitingRun.remove(runId);
                if (reply.value(u"superseded"_s).toBool(false)) {
                    finishActivity(runId, u"continued"_s);
                } else {
                    const QJsonValue outcome = reply.value(u"outcome"_s);
                    finishActivity(runId,
                        outcome.isString() ? outcome.toString()
                                           : (status == u"done"_s ? u"completed"_s : u"error"_s));
                    if (!text.isEmpty())
                        append(answerOf(reply, runId, status == u"error"_s ? u"error"_s : u"text"_s));
                }
                co_await refresh();
                break;
            }
        }
        if (++asked >= runPollMost)
            break; // the lane stays as the last answer left it
        co_await Clock::shared().sleep(asked < runPollEarly ? runPollFirst : runPollLater);
    }
    if (self)
        m_polling.remove(runId);
}

void ChatStore::acknowledge(const QString &turnId)
{
    const qsizetype found = m_outbox.indexOf(turnId);
    if (found < 0)
        return;
    const ChatOutbox::State before = m_outbox;
    const ChatOutbox::Turn turn = m_outbox.turns[found];
    m_outbox.turns.removeAt(found);
    try {
        saveOutbox();
    } catch (const std::exception &) {
        // Still queued in memory as on disk; the next confirmation of the turn tries again.
        m_outbox = before;
        return;
    }
    for (const QString &id : transfersOf(turn))
        ChatBackgroundTransfer::shared().acknowledged(id);
    QString folder;
    try {
        folder = ChatOutbox::directory(storageKey());
    } catch (const std::exception &) {
        return; // no account or no folder: nothing on disk to move or remove
    }
    // Kept under the service's id, the key the delivered message looks up, so a sent file shows
    // without being downloaded again. The outbox copy goes only once the cache holds the bytes.
    for (const ChatOutbox::File &file : turn.files) {
        if (file.fileID.isEmpty() || file.id.isEmpty() || file.id.contains(u'/'))
            continue;
        const QString data = folder + u'/' + file.id + u".data"_s;
        QFile in(data);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        const bool whole = in.error() == QFileDevice::NoError;
        in.close();
        if (whole && AttachmentCache::store(bytes, file.name, file.fileID, storageKey()))
            QFile::remove(data);
    }
    // A voice note is not kept once its turn is settled.
    if (turn.voiceNote)
        QFile::remove(folder + u'/' + turn.voiceNote->id + u".data"_s);
}

void ChatStore::attachVoice(qint64 seq, const QString &file)
{
    if (seq <= 0 || file.isEmpty())
        return;
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < m_messages.size(); ++i) {
            if (m_messages[i].seq == seq)
                return i;
        }
        return qsizetype(-1);
    }();
    if (at < 0 || !m_messages[at].voiceFile.value_or(QString()).isEmpty())
        return;
    QList<ChatMessage> messages = m_messages;
    messages[at].voiceFile = file;
    setMessages(std::move(messages));
    m_cachedSeq = std::min(m_cachedSeq, seq - 1);
    persist();
}

// ---- the drain

QCoro::Task<> ChatStore::drain()
{
    QPointer self(this);
    SessionLink &session = SessionLink::shared();
    if (m_account.isEmpty() || session.currentUser() != m_account || !session.inside())
        co_return;
    const QString user = m_account;
    const QString credential = session.currentCookie();
    if (credential.isEmpty()) {
        if (m_inFlight.isEmpty())
            ChatBackgroundTransfer::shared().completeRegistration(m_scope.storageKey(user));
        co_return;
    }

    std::vector<QCoro::Task<Delivery>> kept;
    for (const ChatOutbox::Turn &turn : QList<ChatOutbox::Turn>(m_outbox.turns)) {
        if (!turn.error.isEmpty() || !turn.carriesBytes() || m_inFlight.contains(turn.id))
            continue;
        m_inFlight.insert(turn.id);
        kept.push_back(deliver(turn, user, credential));
    }
    if (!self)
        co_return;

    if (!m_typedLane) {
        m_typedLane = true;
        while (m_account == user && !m_outbox.turns.isEmpty()) {
            const auto next = std::find_if(
                m_outbox.turns.cbegin(), m_outbox.turns.cend(), [this](const ChatOutbox::Turn &turn) {
                    return turn.error.isEmpty() && !turn.voiceNote && !m_inFlight.contains(turn.id)
                        && std::all_of(turn.files.cbegin(), turn.files.cend(),
                            [](const ChatOutbox::File &file) { return !file.fileID.isEmpty(); });
                });
            if (next == m_outbox.turns.cend())
                break;
            const ChatOutbox::Turn turn = *next;
            m_inFlight.insert(turn.id);
            QCoro::Task<Delivery> delivery = deliver(turn, user, credential);
            for (int check = 0; check < typedWatchChecks && m_inFlight.contains(turn.id); ++check) {
                co_await Clock::shared().sleep(typedWatchStep);
                if (!self)
                    co_return;
            }
            if (m_inFlight.contains(turn.id)) {
                // Still on its way: it no longer holds back the turns behind it.
                kept.push_back(std::move(delivery));
                continue;
            }
            const Delivery outcome = co_await std::move(delivery);
            if (!self)
                co_return;
            if (outcome != Delivery::Settled)
                break;
        }
        m_typedLane = false;
    }

    for (QCoro::Task<Delivery> &task : kept) {
        co_await std::move(task);
        if (!self)
            co_return;
    }
    if (m_inFlight.isEmpty())
        ChatBackgroundTransfer::shared().completeRegistration(m_scope.storageKey(user));
}

QCoro::Task<ChatStore::Delivery> ChatStore::deliver(ChatOutbox::Turn turn, QString user, QString credential)
{
    QPointer self(this);
    Delivery outcome = Delivery::Stopped;
    try {
        if (m_deliverer)
            outcome = co_await m_deliverer(turn);
        else
            outcome = co_await deliverTurn(turn.id, user, credential);
    } catch (const std::exception &) {
        outcome = Delivery::Stopped;
    }
    if (self)
        m_inFlight.remove(turn.id);
    co_return outcome;
}

// ---- stopping tasks

QCoro::Task<> ChatStore::cancelTask(qint64 number)
{
    if (m_cancellingTasks.contains(number))
        co_return;
    m_cancellingTasks.insert(number);
    Q_EMIT changed();
    QPointer self(this);
    const QString account = m_account;
    std::optional<QString> failure;
    try {
        co_await API::post(m_scope.path(u"webapi/tasks/p-%1/stop"_s.arg(number)), QJsonObject {});
    } catch (const API::Unauthorized &) {
        failure = QString(); // the session signs out; nothing to say
    } catch (const API::Failed &error) {
        failure = error.unreachable() ? Say::cannotReach() : error.text();
    } catch (const API::TransportError &error) {
        failure = error.cancelled() ? QString() : Say::cannotReach();
    } catch (const std::exception &) {
        failure = Say::cannotReach();
    }
    if (!self || m_account != account)
        co_return;
    if (failure) {
        m_cancellingTasks.remove(number);
        if (!failure->isEmpty())
            setBanner(*failure);
        Q_EMIT changed();
        co_return;
    }
    for (int pass = 0; pass < stopPasses; ++pass) {
        if (m_account != account || !m_cancellingTasks.contains(number))
            co_return;
        co_await refresh();
        if (!self)
            co_return;
        co_await Clock::shared().sleep(stopPassWait);
        if (!self)
            co_return;
    }
}

std::optional<qint64> ChatStore::stopNumber(const QString &text)
{
    static const QRegularExpression space(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = text.split(space, Qt::SkipEmptyParts);
    if (pieces.size() != 2 || pieces[0].toLower() != u"/stop"_s)
        return std::nullopt;
    const auto number = Numbers::decimal(pieces[1]);
    if (!number || *number <= 0)
        return std::nullopt;
    return number;
}
