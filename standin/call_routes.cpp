/*
 * Plays the service's side of a live voice call over a web socket and answers the plain requests
 * around it. A client's "hello" frame starts a connection: CallLine replies "ready" and plays the
 * script stored for the connection's project_id, while send and playTurn push events to all open
 * sockets at any time. The frames that arrive are counted and remembered for later inspection. The
 * status, journal, preferences and memory routes share a Desk picked by the same project_id, and
 * reading the journal moves a running memory job forward.
 */
#include "standin/call_routes.h"

#include "standin/reply.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

constexpr int toneRate = 24000;
// A tenth of a second: 2400 samples, which are 4800 bytes of 16-bit mono sound.
constexpr int toneFrameSamples = toneRate / 10;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Makes one frame of a 440 Hz tone. The index places the frame in time, so consecutive frames join
// without a click: frame 1 starts at sample 2400, or 0.1 s, exactly where frame 0 stops.
QByteArray toneFrame(int index)
{
    QByteArray pcm(toneFrameSamples * 2, '\0');
    for (int i = 0; i < toneFrameSamples; ++i) {
        const double t = double(index * toneFrameSamples + i) / toneRate;
        // The peak of 8000 is about a quarter of the 16-bit range, so the rounded value always
        // fits.
        const auto sample = qint16(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * t)));
        // Low byte first, whatever the machine's own byte order: 8000 is 0x1F40 and goes out as
        // 0x40, 0x1F.
        pcm[2 * i] = char(sample & 0xff);
        pcm[2 * i + 1] = char((sample >> 8) & 0xff);
    }
    return pcm;
}

} // namespace

// The context object is the receiver of the socket connections made in adopt. When it is destroyed
// with the line, Qt cuts them, so a socket that outlives the line no longer calls into it.
CallLine::CallLine()
    : m_context(std::make_unique<QObject>())
{ }

CallLine::~CallLine() = default;

void CallLine::install(Standin &standin)
{
    // The handler holds a bare pointer to this line, so the line must live as long as the route
    // can be called.
    standin.socketRoute(u"webapi/voice-live/ws"_s,
        [this](QWebSocket *socket, const Standin::Seen &seen) { adopt(socket, seen); });
}

void CallLine::adopt(QWebSocket *socket, const Standin::Seen &seen)
{
    // Held as a guarded pointer, which turns null when the socket is deleted elsewhere; the line
    // does not own the socket.
    m_sockets.append(QPointer<QWebSocket>(socket));
    m_queries.append(seen.query);
    // The project_id is read once, from the query the socket was opened with, and stays the
    // connection's scope. Later frames cannot change it.
    QObject::connect(socket, &QWebSocket::textMessageReceived, m_context.get(),
        [this, socket, scope = seen.queryItem(u"project_id"_s)](
            const QString &frame) { take(socket, scope, frame); });
    QObject::connect(socket, &QWebSocket::disconnected, m_context.get(),
        [this, socket] { m_sockets.removeAll(QPointer<QWebSocket>(socket)); });
}

// Records a frame and reacts only to "hello". Text that is not a JSON object parses to an empty
// one, so it is counted under the empty type and gets no answer.
void CallLine::take(QWebSocket *socket, const QString &scope, const QString &frame)
{
    const QJsonObject object = QJsonDocument::fromJson(frame.toUtf8()).object();
    const QString type = object.value(u"type"_s).toString();
    ++m_counts[type];
    // Audio frames are only counted; for other types the latest frame replaces the one before.
    if (type != u"audio"_s)
        m_last.insert(type, object);
    if (type != u"hello"_s)
        return;
    m_hellos.append(object);
    // With neverReady set the client gets no "ready", but the script below still plays.
    if (!neverReady)
        socket->sendTextMessage(compact({{u"type"_s, u"ready"_s}, {u"voice"_s, readyVoice}}));
    // A scope without a script yields an empty list, so nothing plays. A further "hello" on the
    // same socket starts the script again.
    play(socket, m_scripts.value(scope));
}

// Schedules all the cues up front and returns without waiting. Each delay counts from the cue
// before it, and a negative one counts as zero: delays of 100, 50 and -20 fire at 100, 150 and 150
// ms.
void CallLine::play(QWebSocket *socket, const QList<Cue> &cues)
{
    int at = 0;
    for (const Cue &cue : cues) {
        at += std::max(cue.delayMS, 0);
        // The socket as context: a connection that is gone takes the rest of its script along.
        QTimer::singleShot(at, socket, [socket, event = cue.event] {
            // An empty event is the script's way to cut the connection without a closing
            // handshake. The state check matters for the cues after it, since the socket object
            // can outlive its connection.
            if (event.isEmpty())
                socket->abort();
            else if (socket->state() == QAbstractSocket::ConnectedState)
                socket->sendTextMessage(compact(event));
        });
    }
}

int CallLine::open() const
{
    // Entries whose socket was deleted stay in the list as null pointers, so the list's size alone
    // could be too high.
    return int(std::count_if(
        m_sockets.cbegin(), m_sockets.cend(), [](const auto &socket) { return !socket.isNull(); }));
}

void CallLine::send(const QJsonObject &event)
{
    sendText(compact(event));
}

// Sends the text as it is to every open connection, whatever its project, so a caller can also
// send a frame that is not valid JSON.
void CallLine::sendText(const QString &text)
{
    for (const QPointer<QWebSocket> &socket : m_sockets)
        if (socket)
            socket->sendTextMessage(text);
}

// Sends one whole exchange at once, in the order of a real turn: the user's speech, the answer's
// sound, its text, the end. Each frame holds 0.1 s, so 10 frames make one second of tone; with 0
// the turn has no sound.
void CallLine::playTurn(int frames)
{
    send({{u"type"_s, u"input_activity"_s}, {u"active"_s, true}});
    send({{u"type"_s, u"user_text"_s}, {u"text"_s, u"What is the weather?"_s}});
    send({{u"type"_s, u"input_activity"_s}, {u"active"_s, false}});
    send({{u"type"_s, u"turn_started"_s}});
    for (int i = 0; i < frames; ++i)
        send({{u"type"_s, u"audio"_s}, {u"data"_s, QString::fromLatin1(toneFrame(i).toBase64())}});
    send({{u"type"_s, u"bot_text"_s}, {u"text"_s, u"Sunny and mild."_s}});
    send({{u"type"_s, u"turn_complete"_s}});
}

void CallLine::drop()
{
    for (const QPointer<QWebSocket> &socket : m_sockets)
        if (socket)
            socket->abort();
}

// The first name is the fallback when a wanted voice is not offered, so no list here may be empty.
QStringList CallLine::voices(const QString &provider)
{
    if (provider == u"gemini"_s)
        return {u"Orus"_s, u"Puck"_s, u"Kore"_s, u"Aoede"_s};
    return {u"Orus"_s};
}

// Builds a script that walks through the kinds of event a call can show. It only returns the cues:
// they play once they are stored for a scope and a client says hello.
QList<CallLine::Cue> CallLine::liveScript(int paceMS)
{
    // One complete source and three odd ones: without a url, without a title, and with a url that
    // is not a web address.
    const QJsonArray sources {
        QJsonObject {
            {u"title"_s, u"Lisbon weather today"_s}, {u"url"_s, u"https://weather.example.com/lisbon"_s}},
        QJsonObject {{u"title"_s, u"Harbour office notice board"_s}, {u"url"_s, u""_s}},
        QJsonObject {{u"title"_s, u""_s}, {u"url"_s, u"https://news.example.org/coast/today"_s}},
        QJsonObject {{u"title"_s, u"Click to see the forecast"_s}, {u"url"_s, u"javascript:alert(1)"_s}},
    };
    // The ids tie the frames together, so keep them matched. The flights start under a call_id,
    // task_created pairs it with a job_id, and the later flight frames carry only the job_id; the
    // invoice keeps its call_id throughout and has a text task_id where the flights have a number.
    // The fast answers overlap with this work and end in different ways: weather with sources,
    // tide with a failure, visa with an empty answer and the route "agent". The museum query is
    // still searching when the script ends.
    const QList<QJsonObject> frames {
        {{u"type"_s, u"input_activity"_s}, {u"active"_s, true}},
        {{u"type"_s, u"user_text"_s}, {u"text"_s, u"Find me a flight to Lisbon on Friday, "_s}},
        {{u"type"_s, u"user_text"_s}, {u"text"_s, u"and what is the weather there?"_s}},
        {{u"type"_s, u"input_activity"_s}, {u"active"_s, false}},
        {{u"type"_s, u"turn_started"_s}},
        {{u"type"_s, u"bot_text"_s}, {u"text"_s, u"I'll hand the flights to a task "_s}},
        {{u"type"_s, u"bot_text"_s}, {u"text"_s, u"and look the weather up **right now**."_s}},
        {{u"type"_s, u"agent_call"_s}, {u"call_id"_s, u"call-flights"_s},
            {u"title"_s, u"Flights to Lisbon"_s}, {u"text"_s, u"Asking an agent to search flights"_s},
            {u"event_id"_s, u"flights-1"_s}},
        {{u"type"_s, u"task_created"_s}, {u"call_id"_s, u"call-flights"_s}, {u"job_id"_s, u"job-flights"_s},
            {u"task_id"_s, 42}, {u"text"_s, u"Task 42 created"_s}, {u"event_id"_s, u"flights-2"_s}},
        {{u"type"_s, u"agent_started"_s}, {u"job_id"_s, u"job-flights"_s}, {u"text"_s, u"Agent started"_s},
            {u"event_id"_s, u"flights-3"_s}},
        {{u"type"_s, u"web_search_started"_s}, {u"call_id"_s, u"search-weather"_s}},
        {{u"type"_s, u"fast_response_started"_s}, {u"call_id"_s, u"fast-weather"_s},
            {u"query"_s, u"Weather in Lisbon today"_s}, {u"model"_s, u"gpt-6-luna"_s},
            {u"effort"_s, u"low"_s}},
        {{u"type"_s, u"fast_response_progress"_s}, {u"call_id"_s, u"fast-weather"_s},
            {u"stage"_s, u"searching"_s},
            {u"queries"_s, QJsonArray {u"lisbon weather today"_s, u"lisbon forecast friday"_s}}},
        {{u"type"_s, u"agent_event"_s}, {u"job_id"_s, u"job-flights"_s}, {u"event_type"_s, u"tool_started"_s},
            {u"text"_s, u"Searching fares for **LIS**"_s}, {u"event_id"_s, u"flights-4"_s}},
        {{u"type"_s, u"fast_response_progress"_s}, {u"call_id"_s, u"fast-weather"_s},
            {u"stage"_s, u"source"_s}, {u"title"_s, u"Lisbon weather today"_s},
            {u"url"_s, u"https://weather.example.com/lisbon"_s}},
        {{u"type"_s, u"fast_response_progress"_s}, {u"call_id"_s, u"fast-weather"_s},
            {u"stage"_s, u"backup"_s}},
        {{u"type"_s, u"fast_response_progress"_s}, {u"call_id"_s, u"fast-weather"_s},
            {u"stage"_s, u"searched"_s}},
        {{u"type"_s, u"fast_response_progress"_s}, {u"call_id"_s, u"fast-weather"_s},
            {u"stage"_s, u"writing"_s}},
        {{u"type"_s, u"web_search_finished"_s}, {u"call_id"_s, u"search-weather"_s}},
        {{u"type"_s, u"fast_response_finished"_s}, {u"call_id"_s, u"fast-weather"_s},
            {u"answer"_s, u"Sunny in Lisbon, 24 °C, a light breeze from the sea."_s}, {u"sources"_s, sources},
            {u"latency_ms"_s, 1234}},
        {{u"type"_s, u"agent_event"_s}, {u"job_id"_s, u"job-flights"_s},
            {u"event_type"_s, u"tool_completed"_s}, {u"text"_s, u"Found 3 fares"_s},
            {u"event_id"_s, u"flights-5"_s}},
        {{u"type"_s, u"fast_response_started"_s}, {u"call_id"_s, u"fast-tide"_s},
            {u"query"_s, u"High tide at Cascais"_s}, {u"model"_s, u"claude-sonnet-4-5"_s},
            {u"effort"_s, u"medium"_s}},
        {{u"type"_s, u"fast_response_failed"_s}, {u"call_id"_s, u"fast-tide"_s},
            {u"detail"_s, u"No two sources agreed on the tide times."_s}, {u"latency_ms"_s, 2100}},
        {{u"type"_s, u"agent_call"_s}, {u"call_id"_s, u"call-invoice"_s},
            {u"title"_s, u"Draft the March invoice"_s},
            {u"text"_s, u"Asking an agent to draft the invoice"_s}, {u"event_id"_s, u"invoice-1"_s}},
        {{u"type"_s, u"agent_progress"_s}, {u"call_id"_s, u"call-invoice"_s}, {u"task_id"_s, u"w-7"_s},
            {u"event_type"_s, u"tool_started"_s}, {u"text"_s, u"Opening the billing sheet"_s},
            {u"event_id"_s, u"invoice-2"_s}},
        {{u"type"_s, u"agent_failed"_s}, {u"call_id"_s, u"call-invoice"_s},
            {u"event_type"_s, u"tool_failed"_s},
            {u"text"_s, u"The billing sheet is locked by *another user*."_s},
            {u"event_id"_s, u"invoice-3"_s}},
        {{u"type"_s, u"fast_response_started"_s}, {u"call_id"_s, u"fast-visa"_s},
            {u"query"_s, u"Do I need a visa for Portugal?"_s}, {u"model"_s, u"gpt-6-luna"_s}},
        {{u"type"_s, u"fast_response_finished"_s}, {u"call_id"_s, u"fast-visa"_s}, {u"route"_s, u"agent"_s},
            {u"answer"_s, u""_s}, {u"latency_ms"_s, 800}},
        {{u"type"_s, u"agent_result"_s}, {u"job_id"_s, u"job-flights"_s},
            {u"event_type"_s, u"agent_result"_s},
            {u"text"_s,
                u"Three fares on Friday: **TAP 1351** at 07:10 for 129 €, easy 8441 at 09:55 for 94 €, "
                u"and a late one at 21:40. Details in [the task](https://app.example.com/tasks/p-42)."_s},
            {u"event_id"_s, u"flights-6"_s}},
        {{u"type"_s, u"agent_merged"_s}, {u"job_id"_s, u"job-flights"_s}, {u"state"_s, u"complete"_s},
            {u"text"_s, u"The cheapest fare is 94 € on Friday morning."_s}, {u"event_id"_s, u"flights-7"_s}},
        {{u"type"_s, u"turn_started"_s}},
        {{u"type"_s, u"bot_text"_s}, {u"text"_s, u"The cheapest flight is 94 euros on Friday morning."_s}},
        {{u"type"_s, u"turn_complete"_s}},
        {{u"type"_s, u"fast_response_started"_s}, {u"call_id"_s, u"fast-museum"_s},
            {u"query"_s, u"Is the tile museum open on Friday?"_s}, {u"model"_s, u"gpt-6-luna"_s}},
        {{u"type"_s, u"fast_response_progress"_s}, {u"call_id"_s, u"fast-museum"_s},
            {u"stage"_s, u"searching"_s}, {u"queries"_s, QJsonArray {u"museu do azulejo opening hours"_s}}},
    };
    QList<Cue> cues;
    cues.reserve(frames.size());
    // Every frame waits paceMS after the one before, the first included: at a pace of 200 the
    // third goes out at 600 ms. A pace of 0 gives no frame a delay.
    for (const QJsonObject &frame : frames)
        cues.append({paceMS, frame});
    return cues;
}

namespace {

// Used by both the status and the journal replies, so the two show the same figures for a desk.
QJsonObject quotaOf(const CallLine::Desk &desk)
{
    return {{u"remaining_seconds"_s, desk.remainingSeconds}, {u"included_seconds"_s, desk.includedSeconds},
        {u"extra_seconds"_s, desk.extraSeconds}};
}

// Builds the journal reply, and is not a plain read: while a memory job runs, each call uses up
// one of its remaining reads. That is why the desk is not const.
QJsonObject journalOf(CallLine::Desk &desk)
{
    QJsonObject memoryAction {{u"status"_s, u"idle"_s}};
    if (desk.memoryReadsLeft > 0) {
        --desk.memoryReadsLeft;
        memoryAction = {{u"status"_s, u"running"_s}, {u"message"_s, u"Consolidating memory…"_s}};
        // The last counted read finishes the job but still says "running". With 3 reads set, the
        // first two change nothing, the third folds all messages and adds 3 to the long-term
        // count, and the fourth says "idle".
        if (desk.memoryReadsLeft == 0) {
            desk.folded = desk.messages.size();
            desk.longMemory += 3;
        }
    } else {
        memoryAction.insert(u"message"_s, u"Memory is up to date."_s);
    }
    QJsonArray messages;
    for (const QJsonObject &message : desk.messages)
        messages.append(message);
    // Built after the step above, so the read that finishes the job already carries the new memory
    // counts.
    return {{u"preferences"_s, QJsonObject {{u"voice"_s, desk.voice}, {u"language"_s, desk.language}}},
        {u"selected_provider"_s, desk.provider},
        {u"voices"_s, QJsonArray::fromStringList(CallLine::voices(desk.provider))},
        {u"quota"_s, quotaOf(desk)},
        {u"memory"_s, QJsonObject {{u"short_term"_s, desk.shortMemory()}, {u"long_term"_s, desk.longMemory}}},
        {u"memory_action"_s, memoryAction}, {u"messages"_s, messages}};
}

// The demo's earlier voice conversation in the main chat: what its memory card counts and its
// console shows before a call.
QList<QJsonObject> demoVoiceTurns()
{
    const auto turn = [](const QString &id, const QString &role, const QString &text) {
        return QJsonObject {{u"id"_s, id}, {u"role"_s, role}, {u"text"_s, text}};
    };
    return {turn(u"vt-1"_s, u"user"_s, u"Remind me what is on tomorrow morning."_s),
        turn(u"vt-2"_s, u"assistant"_s, u"A supplier call at nine and the team stand-up at half past ten."_s),
        turn(u"vt-3"_s, u"user"_s, u"Move the stand-up to eleven."_s),
        turn(u"vt-4"_s, u"assistant"_s, u"Done: the stand-up is at eleven, and the team has been told."_s)};
}

} // namespace

namespace standin {

void callRoutes(Standin &standin, const Standin::Demo &)
{
    // The routes below capture this reference, so they all work on the one line and its desks.
    CallLine &line = standin.state<CallLine>();
    line.install(standin);
    line.desk().messages = demoVoiceTurns();
    const auto scopeOf = [](const Standin::Seen &seen) { return seen.queryItem(u"project_id"_s); };
    standin.route(u"webapi/voice-live/status"_s, [&line, scopeOf](const Standin::Seen &seen) {
        const CallLine::Desk &desk = line.desk(scopeOf(seen));
        return Reply::json(200,
            {{u"ok"_s, true}, {u"available"_s, desk.available}, {u"enabled"_s, desk.enabled},
                {u"reason"_s, desk.reason}, {u"provider"_s, desk.provider}, {u"quota"_s, quotaOf(desk)}});
    });
    standin.route(u"webapi/voice-live/journal"_s, [&line, scopeOf](const Standin::Seen &seen) {
        return Reply::json(200, journalOf(line.desk(scopeOf(seen))));
    });
    standin.route(u"webapi/voice-live/preferences"_s, [&line, scopeOf](const Standin::Seen &seen) {
        CallLine::Desk &desk = line.desk(scopeOf(seen));
        const QJsonObject body = QJsonDocument::fromJson(seen.body).object();
        // Empty or missing values leave the provider and language as they were; a body that is not
        // JSON reads as an empty object.
        if (const QString provider = body.value(u"provider"_s).toString(); !provider.isEmpty())
            desk.provider = provider;
        if (const QString language = body.value(u"language"_s).toString(); !language.isEmpty())
            desk.language = language;
        const QString voice = body.value(u"voice"_s).toString();
        // Read after the provider is set, because the choice of voices depends on it. Moving from
        // gemini to another provider with "Puck" selected ends at "Orus".
        const QStringList offered = CallLine::voices(desk.provider);
        desk.voice = offered.contains(voice) ? voice : offered.first();
        // Replies with the whole journal, so this too counts as a read for a running memory job.
        return Reply::json(200, journalOf(desk));
    });
    standin.route(u"webapi/voice-live/memory"_s, [&line, scopeOf](const Standin::Seen &seen) {
        CallLine::Desk &desk = line.desk(scopeOf(seen));
        // Starts the job by setting its countdown; no timer is involved, and only journal replies
        // bring it to an end. Asking again while it runs starts the count over at 3.
        desk.memoryReadsLeft = 3;
        return Reply::json(200, {{u"ok"_s, true}, {u"status"_s, u"running"_s}});
    });
}

} // namespace standin
