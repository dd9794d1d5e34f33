// The call's socket: frames both ways, the audio send gate, reconnection with the resume
// handle, and the ends of a call that the server's events reach.
#include "call/call.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <utility>

#include "call/call_audio.h"
#include "call/voice_tuning.h"
#include "chat/store/chat_socket.h"
#include "core/clock.h"
#include "core/lang.h"
#include "net/api.h"
#include "platform/audio_session.h"

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcCall)

namespace {

constexpr qsizetype backlogBytes = 48000; // one second of wire audio
constexpr int reconnectionsInARow = 5;

QString newWireId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Gives the fallback when the key is missing or its value is not a string. An empty string counts
// as a value and is returned as it is.
QString field(const QJsonObject &event, const QString &key, const QString &fallback = {})
{
    const QJsonValue value = event.value(key);
    return value.isString() ? value.toString() : fallback;
}

// Kept out of the coroutines: a logging category in a coroutine frame trips unity builds.
void logWireTrouble(const char *where, const char *what)
{
    qCWarning(lcCall) << where << what;
}

// True only for a JSON true; a missing key, the number 1 or the text "true" all read as false.
bool flag(const QJsonObject &event, const QString &key)
{
    const QJsonValue value = event.value(key);
    return value.isBool() && value.toBool();
}

// One bad character rejects the whole chunk, where Qt's default decoding would skip it and shift
// the bytes after it. Characters outside Latin-1 become '?', which is not base64 either.
std::optional<QByteArray> decodedAudio(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

} // namespace

double Call::reconnectDelay(int attempt)
{
    return std::min(0.45 * std::pow(2.0, std::min(attempt, 16)), 5.0);
}

// Drops the oldest chunks until what is left fits in backlogBytes. Three chunks of 20000 bytes
// make 60000, so the first goes and 40000 stay. The last chunk is kept even if it alone is over
// the limit.
void Call::trimBacklog(QList<QByteArray> &pending)
{
    qsizetype total = 0;
    for (const QByteArray &chunk : pending)
        total += chunk.size();
    while (pending.size() >= 2 && total > backlogBytes) {
        total -= pending.first().size();
        pending.removeFirst();
    }
}

void Call::setPhase(Phase phase)
{
    // An equal phase emits nothing, so refreshPhase() can be called for every audio event without
    // waking the listeners each time.
    if (m_state.phase == phase)
        return;
    m_state.phase = std::move(phase);
    Q_EMIT changed();
}

// Opens a socket, queues the hello frame and starts the read loop. It leaves m_ready false:
// microphone audio waits for the server's "ready" event, which absorb() handles.
void Call::connectWire()
{
    // The provider is percent-encoded so that a character such as '&' in it cannot begin another
    // query parameter.
    const QString query = u"webapi/voice-live/ws?provider="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(m_state.provider)) + u"&app_language="_s + L::code();
    std::shared_ptr<ChatSocket> socket;
    try {
        socket = ChatSocket::open(API::socket(m_scope.path(query)));
    } catch (const std::exception &e) {
        logWireTrouble("call socket:", e.what());
    }
    if (!socket) {
        fail(L::t(u"אין חיבור"_s, u"No connection"_s), {});
        return;
    }
    // Must be set before readLoop() starts, because the loop stops as soon as its own socket is
    // not m_socket.
    m_socket = socket;
    QJsonObject hello = m_scope.fields();
    hello.insert(u"type"_s, u"hello"_s);
    // The newest handle from a resume_handle event. stopWire() does not clear it, so it lasts from
    // one connection to the next.
    hello.insert(u"resume"_s, m_resume);
    send(hello); // held by the socket until it is open: the first frame of every connection
    readLoop(socket);
}

// Reads one connection until it ends. The socket is taken by value, so it stays alive while the
// coroutine is suspended even after stopWire() has let go of it.
QCoro::Task<> Call::readLoop(std::shared_ptr<ChatSocket> socket)
{
    QPointer self(this);
    try {
        while (true) {
            std::optional<QString> frame = co_await socket->next();
            if (!self || m_socket != socket)
                co_return; // the call went, or this wire was replaced: stop quietly
            // No frame means the wire has ended; whether that calls for a reconnection is decided
            // after the loop.
            if (!frame)
                break;
            const QJsonDocument document = QJsonDocument::fromJson(frame->toUtf8());
            if (document.isObject())
                absorb(document.object());
            // Checked again because absorb() can hang up, reconnect or emit to a listener that
            // deletes the call; touching a member after that would be wrong.
            if (!self || m_socket != socket)
                co_return;
        }
        // An end that this side asked for, or one after the call stopped being live, is left as it
        // is.
        if (!m_ending && m_state.phase.live())
            reconnect();
    } catch (const std::exception &e) {
        logWireTrouble("call read loop:", e.what());
    }
}

bool Call::send(const QJsonObject &frame)
{
    if (!m_socket)
        return false;
    return m_socket->send(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

// Sends the waiting chunks in the order they were recorded, once the session is ready. Both push()
// and the "ready" event come through here.
void Call::drainMicrophone()
{
    if (!m_ready || !m_socket)
        return;
    trimBacklog(m_pending);
    // stopWire() raises the generation. If the wire is replaced while a chunk is being sent, the
    // loop stops and does not feed the new connection before its own "ready".
    const int generation = m_wireGeneration;
    while (!m_pending.isEmpty() && m_ready && generation == m_wireGeneration) {
        const QByteArray chunk = m_pending.takeFirst();
        const QJsonObject frame {{u"type"_s, u"audio"_s}, {u"data"_s, QString::fromLatin1(chunk.toBase64())}};
        // The chunk has already left the queue and reconnect() clears the rest, so audio that met
        // a broken wire is not sent again later.
        if (!send(frame)) {
            if (!m_ending && m_state.phase.live())
                reconnect();
            return;
        }
    }
}

// Clears what belongs to one connection: searches, waiting audio, turn flags and readiness.
// m_resume and m_attempt are left alone, since reconnect() needs both afterwards.
void Call::stopWire()
{
    m_webSearchCallIDs.clear();
    m_state.searchingWeb = false;
    ++m_wireGeneration;
    m_pending.clear();
    m_inputActive = false;
    m_awaitingReply = false;
    // m_socket is emptied before close() runs, so any code reached from close() already finds no
    // wire to send on.
    if (auto socket = std::exchange(m_socket, nullptr))
        socket->close(); // its read loop sees the end later and finds itself replaced
    m_ready = false;
    Q_EMIT changed();
}

void Call::reconnect()
{
    // Comes first because waitAndConnect() gives up if m_socket is set after its wait.
    stopWire();
    // m_attempt counts connections tried since the last "ready", which sets it to 0. Five get
    // their wait; the sixth call arrives with 5 and fails the call.
    if (m_attempt >= reconnectionsInARow) {
        fail(L::t(u"השיחה נותקה"_s, u"Call dropped"_s), u"reconnect_exhausted"_s);
        return;
    }
    setPhase({Phase::Kind::Reconnecting, {}});
    const double delay = reconnectDelay(m_attempt);
    ++m_attempt;
    waitAndConnect(delay, m_stop.get_token());
}

QCoro::Task<> Call::waitAndConnect(double delay, std::stop_token stop)
{
    QPointer self(this);
    try {
        co_await Clock::shared().sleep(delay, stop);
        // Much can happen during the sleep: the call may be deleted, hung up or failed, or another
        // connection may be in place. Any of these makes this attempt void.
        if (!self || stop.stop_requested() || m_ending || !m_state.phase.live() || m_socket)
            co_return;
        connectWire();
    } catch (const std::exception &e) {
        logWireTrouble("call reconnection:", e.what());
    }
}

QJsonObject Call::gateStats() const
{
    const std::optional<double> floor = m_bargeGate.echoFloor();
    const double threshold = std::clamp(m_bargeGate.thresholdDB(), -50.0, -20.0);
    // The level sound must pass: 9 dB above the echo floor or the threshold, whichever is higher.
    // A floor of -40 and a threshold of -45 give -31. With no floor, -71 lies below the clamped
    // range, so the threshold wins.
    const double effective = std::round(std::max(floor ? *floor + 9 : -71.0, threshold));
    return {
        {u"type"_s, u"gate_stats"_s},
        {u"opened"_s, m_bargeGate.opened()},
        {u"opened_while_playing"_s, m_bargeGate.openedWhilePlaying()},
        {u"suppressed_frames"_s, m_bargeGate.suppressedFrames()},
        {u"echo_floor_db"_s, floor ? std::round(*floor) : -80.0},
        {u"threshold_db"_s, threshold},
        {u"effective_db"_s, effective},
        {u"route"_s, routeName(m_state.route)},
        {u"speaker_percent"_s, m_state.speaker},
    };
}

void Call::sendTurnStats()
{
    // The player's figures are read now, as the turn ends; gate_stats follows only a sent frame.
    const CallAudio::Playback playback = m_audio->playback();
    const QJsonObject stats {{u"type"_s, u"playback_stats"_s}, {u"underruns"_s, playback.underruns},
        {u"cushion_ms"_s, int(playback.cushion * 1000)}};
    if (send(stats))
        send(gateStats());
}

// Applies one server event to the state. A type that no branch knows changes nothing but still
// reaches the changed() at the foot; undecodable audio and a session rotation return before it.
void Call::absorb(const QJsonObject &event)
{
    const QString type = field(event, u"type"_s);
    if (type == u"ready"_s) {
        // Set before the rest, because drainMicrophone() at the end of this branch sends nothing
        // while m_ready is false.
        m_ready = true;
        m_attempt = 0;
        setPhase({Phase::Kind::Listening, {}});
        // The server may name another provider or voice than the one asked for; if it names none,
        // the requested ones stand.
        const QString provider = field(event, u"provider"_s, m_state.provider);
        m_state.activeVoice = field(event, u"voice"_s, m_state.voice);
        m_audio->setPaced(provider == u"openai"_s);
        traceNote(u"SERVER"_s, providerLabel() + u" connected"_s, newWireId());
        drainMicrophone();
    } else if (type == u"quota"_s || type == u"quota_exhausted"_s) {
        updateQuota(event);
        if (type == u"quota_exhausted"_s) {
            hangUp();
            // Written after hangUp() has emitted its own changes; the changed() at the foot of
            // absorb() is what announces the notice.
            m_state.notice = L::t(u"זמן השיחה החודשי נוצל במלואו."_s,
                u"Your monthly voice time is used up."_s, u"Время разговоров на этот месяц израсходовано."_s);
        }
    } else if (type == u"audio"_s) {
        const std::optional<QByteArray> audio = decodedAudio(field(event, u"data"_s));
        if (!audio)
            return;
        // Played before refreshPhase(), which reads the player's queue to decide on Speaking.
        m_audio->play(*audio);
        m_awaitingReply = false;
        refreshPhase();
    } else if (type == u"input_activity"_s) {
        if (flag(event, u"active"_s)) {
            m_inputActive = true;
            m_awaitingReply = false;
            m_state.heard.clear();
            closeUserLine();
            streamLine(u"user"_s, {}, false);
        } else {
            m_inputActive = false;
            m_awaitingReply = true;
        }
        refreshPhase();
    } else if (type == u"user_text"_s) {
        const QString text = field(event, u"text"_s);
        const bool replace = flag(event, u"replace"_s);
        m_state.heard = replace ? text : m_state.heard + text;
        streamLine(u"user"_s, text, replace);
    } else if (type == u"turn_started"_s) {
        m_bargeGate.reset();
        m_state.said.clear();
        closeBotLine();
    } else if (type == u"bot_text"_s) {
        const QString text = field(event, u"text"_s);
        m_state.said += text;
        streamLine(u"assistant"_s, text, false);
    } else if (type == u"interrupted"_s) {
        // Flushed before refreshPhase() looks at the playback, so audio that was just dropped does
        // not count towards Speaking.
        m_audio->flush();
        m_state.said.clear();
        refreshPhase();
    } else if (type == u"turn_complete"_s || type == u"generation_complete"_s) {
        refreshPhase();
        sendTurnStats();
    } else if (type == u"volume"_s) {
        const QJsonValue level = event.value(u"level"_s);
        // A missing or non-numeric level means 100; a fraction is cut towards zero, so 42.9
        // becomes 42. The clamp below comes before the cast because converting a double outside
        // int's range is undefined.
        const double percent = level.isDouble() ? std::trunc(level.toDouble()) : 100.0;
        setSpeaker(int(std::clamp(percent, -1e6, 1e6)));
    } else if (type == u"resume_handle"_s) {
        m_resume = field(event, u"handle"_s, m_resume);
    } else if (type == u"web_search_started"_s) {
        // Searches can overlap, so their ids are kept as a set: with two under way, searchingWeb
        // stays true until the second has finished or failed.
        m_webSearchCallIDs.insert(field(event, u"call_id"_s));
        m_state.searchingWeb = !m_webSearchCallIDs.isEmpty();
    } else if (type == u"web_search_finished"_s || type == u"web_search_failed"_s) {
        m_webSearchCallIDs.remove(field(event, u"call_id"_s));
        m_state.searchingWeb = !m_webSearchCallIDs.isEmpty();
    } else if (type.startsWith(u"fast_response_"_s)) {
        if (type == u"fast_response_started"_s || type == u"fast_response_progress"_s
            || type == u"fast_response_finished"_s || type == u"fast_response_failed"_s)
            noteFast(event);
    } else if (type == u"agent_call"_s || type == u"agent_queued"_s || type == u"agent_started"_s
        || type == u"agent_progress"_s || type == u"agent_result"_s || type == u"agent_failed"_s
        || type == u"task_created"_s || type == u"task_failed"_s || type == u"agent_event"_s
        || type == u"agent_merged"_s) {
        note(event);
    } else if (type == u"error"_s) {
        const QString code = field(event, u"error"_s, u"unknown"_s);
        const QString detail = field(event, u"detail"_s);
        m_state.notice = detail.isEmpty() ? code : detail;
        traceNote(u"WARN"_s, m_state.notice, newWireId());
        // Other errors leave the call running and show as a notice; these two end it.
        if (flag(event, u"fatal"_s) || code == u"voice_key_missing"_s)
            fail(detail.isEmpty() ? L::t(u"השיחה לא זמינה כרגע. אפשר לנסות שוב."_s,
                     u"The call is unavailable. You can start a new call."_s)
                                  : detail,
                {});
    } else if (type == u"closed"_s) {
        // A rotation is the server ending one session in a live call, so the call goes on over a
        // new connection with the resume handle. Any other reason ends the call.
        if (field(event, u"reason"_s) == u"session_rotate"_s && m_state.phase.live() && !m_ending) {
            reconnect();
            return;
        }
        m_ending = true;
        stopWire();
        teardownAudio();
        // A failed call keeps its phase, and with it the message the user is reading.
        if (m_state.phase.kind != Phase::Kind::Failed)
            setPhase({Phase::Kind::Idle, {}});
    }
    Q_EMIT changed();
}

// Picks the phase by priority: the user's speech, then audio still playing, then a reply being
// waited for, then Listening. Someone talking over a reply therefore shows as Hearing. Before
// "ready" it does nothing, so a connecting phase is not overwritten.
void Call::refreshPhase()
{
    if (!m_state.phase.live() || !m_ready)
        return;
    const CallAudio::Playback playback = m_audio->playback();
    if (m_inputActive)
        setPhase({Phase::Kind::Hearing, {}});
    else if (playback.queued >= 1 || playback.holding)
        setPhase({Phase::Kind::Speaking, {}});
    else if (m_awaitingReply)
        setPhase({Phase::Kind::Thinking, {}});
    else
        setPhase({Phase::Kind::Listening, {}});
}

void Call::hangUp()
{
    m_state.remainingSeconds = std::max(m_state.remainingSeconds, 0.0);
    // Set before the wire goes, so a reconnection still asleep in waitAndConnect() wakes to find
    // the call ending.
    m_ending = true;
    // The last frames must go out before stopWire(), which takes the socket away.
    if (m_socket) {
        send(gateStats());
        send({{u"type"_s, u"close"_s}});
    }
    stopWire();
    teardownAudio();
    setPhase({Phase::Kind::Idle, {}});
    traceNote(u"AUDIO"_s, u"Call ended. Background tasks keep running."_s, newWireId());
}

void Call::fail(const QString &message, const QString &code)
{
    // The server is told the short code, or the user's message where there is no code. This too
    // has to come before stopWire().
    if (m_socket)
        send({{u"type"_s, u"client_end"_s}, {u"reason"_s, code.isEmpty() ? message : code}});
    stopWire();
    teardownAudio();
    setPhase({Phase::Kind::Failed, message});
}

void Call::teardownAudio()
{
    m_meter.request_stop();
    m_level = 0;
    m_audio->forgetReceiver();
    m_audio->halt();
    AudioSession::shared().setActive(false, true);
    m_state.microphoneDB = CallBargeGate::quietest;
    m_state.microphoneSuppressed = false;
    Q_EMIT changed();
}

// Runs a chunk through mute or the barge gate and records the meter's figures in the state. The
// result may be empty, which push() takes as nothing to send.
QByteArray Call::processMicrophone(const QByteArray &chunk, bool playing, double now)
{
    QByteArray out;
    if (m_state.muted) {
        m_bargeGate.reset();
        m_state.microphoneDB = CallBargeGate::quietest;
        m_state.microphoneSuppressed = false;
        // As long as the chunk it replaces, so the stream keeps its pace while muted.
        out = QByteArray(chunk.size(), '\0'); // a muted call keeps sending silence
    } else {
        m_bargeGate.setThresholdDB(VoiceTuning::shared().threshold());
        out = m_bargeGate.process(chunk, playing, now);
        m_state.microphoneDB = m_bargeGate.inputLevelDB();
        m_state.microphoneSuppressed = m_bargeGate.suppressed();
    }
    const double threshold = std::clamp(m_bargeGate.thresholdDB(), -50.0, -20.0);
    m_state.effectiveThresholdDB
        = std::max(threshold, m_bargeGate.echoFloor().value_or(CallBargeGate::quietest) + 9);
    return out;
}

void Call::push(const QByteArray &chunk)
{
    if (!m_state.phase.live())
        return;
    const CallAudio::Playback playback = m_audio->playback();
    // The gate runs before the session is ready as well, so the level and threshold figures follow
    // the microphone from the first chunk of a live call.
    const QByteArray out
        = processMicrophone(chunk, playback.queued >= 1 || playback.holding, Clock::shared().uptime());
    if (out.isEmpty())
        return;
    if (m_ready && m_socket) {
        m_pending.append(out);
        drainMicrophone();
        return;
    }
    if (m_pending.size() >= 3)
        m_pending.removeFirst(); // before the session is ready only the newest three wait
    m_pending.append(out);
}
