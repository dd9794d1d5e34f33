#include "chat/store/chat_live.h"

#include <QPointer>
#include <QWebSocket>

#include <cmath>
#include <exception>

#include "core/clock.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "net/session_link.h"
#include "chat/store/chat_frame.h"
#include "chat/store/chat_lanes.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double refreshEvery = 12; // seconds between refreshes while the chat is open
constexpr double runPollFirst = 2; // seconds: the first request, and between the early ones
constexpr double runPollLater = 4;
constexpr int runPollEarly = 20; // requests that come runPollFirst apart
constexpr int runPollMost = 600;
constexpr double runPollTimeout = 25;
constexpr int stopPasses = 30;
constexpr double stopPassWait = 0.5;

using Numbers::integerOf;

// Whole seconds of the answer, or the current whole second when the service gave none.
double answerTime(const QJsonObject &object)
{
    const auto given = integerOf(object.value(u"created_at"_s));
    return given ? double(*given) : std::floor(Clock::shared().now());
}

std::optional<QString> voiceFileOf(const QJsonObject &object)
{
    const QString name = VoicePlayer::recordingName(Lenient::text(object, u"voice_url"_s));
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

// The assistant's answer to a run, from a socket event or a run status reply.
ChatMessage answerOf(const QJsonObject &source, const QString &run, const QString &kind)
{
    ChatMessage answer;
    answer.seq = integerOf(source.value(u"seq"_s)).value_or(0);
    answer.role = u"assistant"_s;
    answer.kind = kind;
    answer.text = Lenient::text(source, u"text"_s);
    answer.voiceFile = voiceFileOf(source);
    answer.runId = run;
    answer.createdAt = answerTime(source);
    return answer;
}

} // namespace

ChatLiveSide::ChatLiveSide(Host host)
    : m_host(std::move(host))
{ }

// Each loop waiting in a sleep or on the socket resumes inside these calls, finds itself stopped
// and ends, so no frame of this side is left suspended once it is gone.
ChatLiveSide::~ChatLiveSide()
{
    m_ending.request_stop();
    m_stop.request_stop();
    m_pollStop.request_stop();
    if (m_socket)
        std::exchange(m_socket, {})->closeNow();
}

void ChatLiveSide::stop()
{
    m_stop.request_stop();
    m_stop = std::stop_source();
    stopPolling();
    if (m_socket)
        std::exchange(m_socket, {})->close();
}

// ---- the socket

void ChatLiveSide::connectSocket()
{
    if (m_socket)
        return;
    API::Socket socket;
    try {
        socket = API::socket(m_host.scope.path(u"webapi/ws"_s));
    } catch (const std::exception &) {
        return; // no session cookie: nothing to connect, nothing to retry
    }
    m_socket = ChatSocket::open(std::move(socket));
    QCoro::connect(readLoop(m_socket, m_stop.get_token()), this, [] {});
}

QCoro::Task<> ChatLiveSide::readLoop(std::shared_ptr<ChatSocket> socket, std::stop_token stop)
{
    QPointer self(this);
    try {
        m_host.setConnected(true);
        co_await m_host.refresh();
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
            const std::optional<QJsonObject> event = chatSocketEvent(*frame);
            if (!event)
                continue;
            if (!worked) {
                // Only a connection that delivered something proves the service is there again.
                worked = true;
                m_retries = 0;
            }
            handle(*event);
        }
        if (m_socket != socket)
            co_return;
        m_host.setConnected(false);
        m_socket.reset();
        if (stop.stop_requested() || !SessionLink::shared().inside())
            co_return;
        ++m_retries;
        co_await Clock::shared().sleep(ChatSocket::reconnectWait(m_retries), stop);
        if (!self || stop.stop_requested())
            co_return;
        connectSocket();
    } catch (const std::exception &) {
        // Nothing of a dropped socket is shown; the 12 s refresh goes on regardless.
    }
}

void ChatLiveSide::handle(const QJsonObject &event)
{
    const QJsonValue named = event.value(u"conversation_id"_s);
    const QString conversationId = named.isString() ? named.toString() : u"main"_s;
    if (conversationId != m_host.conversation())
        return;
    const QString type = Lenient::text(event, u"type"_s);
    const QString run = Lenient::text(event, u"run_id"_s);

    if (type == u"run_started"_s) {
        const auto userSeq = integerOf(event.value(u"user_seq"_s));
        const QJsonValue requestId = event.value(u"client_request_id"_s);
        if (userSeq && *userSeq > 0 && requestId.isString())
            m_host.stamp(*userSeq, requestId.toString());
        awaitRun(run, ChatLane::laneLabel(event));
    } else if (type == u"delta"_s) {
        m_host.lanes.upsert(run, Lenient::text(event, u"label"_s), Lenient::text(event, u"text"_s),
            integerOf(event.value(u"attempt"_s)));
    } else if (type == u"tool"_s) {
        m_host.lanes.upsert(run, {}, Lenient::text(event, u"text"_s), std::nullopt);
        m_host.lanes.recordTool(run, Lenient::text(event, u"name"_s), Lenient::text(event, u"summary"_s),
            Lenient::text(event, u"status"_s));
    } else if (type == u"final"_s) {
        const QJsonValue outcome = event.value(u"outcome"_s);
        m_host.lanes.finishActivity(run, outcome.isString() ? outcome.toString() : u"completed"_s);
        m_host.awaitingRun.remove(run);
        if (!Lenient::text(event, u"text"_s).isEmpty())
            m_host.append(answerOf(event, run, u"text"_s));
    } else if (type == u"error"_s) {
        m_host.lanes.finishActivity(run, u"error"_s);
        m_host.awaitingRun.remove(run);
        const QJsonValue error = event.value(u"error"_s);
        ChatMessage failure;
        failure.role = u"assistant"_s;
        failure.kind = u"error"_s;
        failure.text = u"\u26A0\uFE0F "_s
            + (error.isString() ? error.toString() : L::t(u"משהו נכשל."_s, u"Something failed."_s));
        failure.runId = run;
        failure.createdAt = Clock::shared().now();
        m_host.append(std::move(failure));
    } else if (type == u"tg_live"_s || type == u"tg_message"_s) {
        QCoro::connect(m_host.refresh(), this, [] {});
    }
}

void ChatLiveSide::startPolling()
{
    if (m_pollerRunning)
        return;
    m_pollerRunning = true;
    m_pollStop = std::stop_source();
    QCoro::connect(pollLoop(m_pollStop.get_token()), this, [] {});
}

void ChatLiveSide::stopPolling()
{
    m_pollStop.request_stop();
    m_pollerRunning = false;
}

QCoro::Task<> ChatLiveSide::pollLoop(std::stop_token stop)
{
    QPointer self(this);
    try {
        while (true) {
            co_await Clock::shared().sleep(refreshEvery, stop);
            if (!self || stop.stop_requested())
                co_return;
            if (SessionLink::shared().inside())
                co_await m_host.refresh();
            if (!self || stop.stop_requested())
                co_return;
        }
    } catch (const std::exception &) {
        // A refresh reports its own failures; the loop ends only with the store.
    }
}

// ---- runs and turns

void ChatLiveSide::awaitRun(const QString &runId, const QString &label)
{
    if (runId.isEmpty())
        return;
    // Awaited before its poll first wakes, 2 s from now, or the poll ends without asking.
    m_host.awaitingRun.insert(runId);
    m_host.lanes.upsert(runId, label, L::t(u"עובד על זה"_s, u"Working on it"_s), std::nullopt);
    poll(runId);
}

void ChatLiveSide::poll(const QString &runId)
{
    // An id that cannot be one path segment is never asked for.
    if (runId.isEmpty() || m_polling.contains(runId) || !pathSegment(runId))
        return;
    m_polling.insert(runId);
    QCoro::connect(followRun(runId, m_host.account, m_ending.get_token()), this, [] {});
}

QCoro::Task<> ChatLiveSide::followRun(QString runId, QString account, std::stop_token ending)
{
    QPointer self(this);
    SessionLink &session = SessionLink::shared();
    int asked = 0;
    co_await Clock::shared().sleep(runPollFirst, ending);
    while (self && !ending.stop_requested()) {
        if (!session.inside() || !m_host.awaitingRun.contains(runId))
            break;
        QJsonObject reply;
        bool answered = false;
        try {
            reply = co_await API::raw(
                m_host.scope.path(u"webapi/runs/"_s + *pathSegment(runId)), "GET", runPollTimeout);
            answered = true;
        } catch (const std::exception &) {
            answered = false; // counted like an answer; the schedule goes on
        }
        if (!self)
            co_return;
        if (answered) {
            if (m_host.account != account || session.currentUser() != account)
                break;
            // The run ended by another road (the socket's final event) while the query was out:
            // its answer is older than the lane's end and must not open the lane again.
            if (!m_host.awaitingRun.contains(runId))
                break;
            const QJsonValue named = reply.value(u"conversation_id"_s);
            if ((named.isString() ? named.toString() : u"main"_s) != m_host.conversation())
                break;
            const QString status = Lenient::text(reply, u"status"_s);
            const QString text = Lenient::text(reply, u"text"_s);
            if (!text.isEmpty() && status != u"done"_s)
                m_host.lanes.upsert(
                    runId, Lenient::text(reply, u"label"_s), text, integerOf(reply.value(u"attempt"_s)));
            if (status == u"done"_s || status == u"error"_s) {
                m_host.awaitingRun.remove(runId);
                if (reply.value(u"superseded"_s).toBool(false)) {
                    m_host.lanes.finishActivity(runId, u"continued"_s);
                } else {
                    const QJsonValue outcome = reply.value(u"outcome"_s);
                    m_host.lanes.finishActivity(runId,
                        outcome.isString() ? outcome.toString()
                                           : (status == u"done"_s ? u"completed"_s : u"error"_s));
                    if (!text.isEmpty())
                        m_host.append(answerOf(reply, runId, status == u"error"_s ? u"error"_s : u"text"_s));
                }
                co_await m_host.refresh();
                break;
            }
        }
        if (++asked >= runPollMost)
            break; // the lane stays as the last answer left it
        co_await Clock::shared().sleep(asked < runPollEarly ? runPollFirst : runPollLater, ending);
    }
    if (self)
        m_polling.remove(runId);
}

// ---- stopping tasks

QCoro::Task<> ChatLiveSide::cancelTask(qint64 number)
{
    if (m_host.cancellingTasks.contains(number))
        co_return;
    m_host.cancellingTasks.insert(number);
    m_host.changed();
    QPointer self(this);
    const QString account = m_host.account;
    const std::stop_token ending = m_ending.get_token();
    std::exception_ptr error;
    try {
        co_await API::post(m_host.scope.path(u"webapi/tasks/p-%1/stop"_s.arg(number)), QJsonObject {});
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || m_host.account != account)
        co_return;
    if (error) {
        m_host.cancellingTasks.remove(number);
        // A sign-out and a cancelled request say nothing: the session and the canceller see to them.
        if (const std::optional<QString> failure = Say::failure(error))
            m_host.setBanner(*failure);
        m_host.changed();
        co_return;
    }
    for (int pass = 0; pass < stopPasses; ++pass) {
        if (m_host.account != account || !m_host.cancellingTasks.contains(number))
            co_return;
        co_await m_host.refresh();
        if (!self)
            co_return;
        co_await Clock::shared().sleep(stopPassWait, ending);
        if (!self || ending.stop_requested())
            co_return;
    }
}
