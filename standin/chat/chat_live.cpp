/*
 * Plays scripted agent runs over the chat's web sockets and answers for their status and
 * cancellation. Sockets are filed by user and conversation as they connect. A script becomes an
 * ordered list of steps, and a chain of single-shot timers takes one step at a time, updating the
 * stored run view and ChatState before the event goes out. Each tick looks its playback up by
 * number, so erasing a playback is enough to stop it. install must come before a run is played or
 * cancelled, because it supplies the ChatState pointer.
 */
#include "standin/chat/chat_live.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QObject>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

#include "standin/chat/chat_query.h"
#include "standin/chat/chat_state.h"

using namespace Qt::StringLiterals;
using standin::Reply;

namespace {

constexpr QStringView runsPrefix = u"webapi/runs/";
constexpr QStringView liveTasksPrefix = u"webapi/tasks/";

const QString cancelledOutcome = u"cancelled"_s;

// The number n of "p-<n>/stop"; none for any other path below webapi/tasks/ or for an n that is
// not a positive whole number. `valid` tells the two apart.
std::optional<qint64> stoppedTask(QStringView rest, bool &valid)
{
    // The two can't overlap in the text, so a match is at least 7 characters long and the length
    // computed below is never negative. "p-/stop" is valid but yields no number, which stopTask
    // answers with 400 rather than 404.
    valid = rest.startsWith(u"p-") && rest.endsWith(u"/stop");
    if (!valid)
        return std::nullopt;
    // "p-42/stop" has 9 characters, so 9 - 2 - 5 leaves the two of "42".
    const auto number = standin::wholeNumber(rest.mid(2, rest.size() - 2 - 5));
    return number && *number > 0 ? number : std::nullopt;
}

} // namespace

ChatLive::ChatLive()
    : m_context(std::make_unique<QObject>())
{ }

ChatLive::~ChatLive() = default;

void ChatLive::install(Standin &standin, const Standin::Demo &demo)
{
    m_chats = &standin.state<ChatState>();
    m_demoOwner = demo.owner;
    m_demoRun = demo.liveRun;
    standin.socketRoute(
        u"webapi/ws"_s, [this](QWebSocket *socket, const Standin::Seen &seen) { adopt(socket, seen); });
    standin.route(u"webapi/runs/*"_s, [this](const Standin::Seen &seen) { return runOf(seen); });
}

// ---- sockets

void ChatLive::adopt(QWebSocket *socket, const Standin::Seen &seen)
{
    const auto conversation = standin::conversationOf(seen);
    if (!conversation) {
        socket->close(
            QWebSocketProtocol::CloseCodePolicyViolated, u"conversation_id and project_id do not agree."_s);
        return;
    }
    m_sockets[seen.user][conversation->id].append(QPointer<QWebSocket>(socket));
    // With m_context as receiver the connection ends with this object, so a socket that outlives
    // it can't call back into it. The captured pointer is only compared.
    QObject::connect(socket, &QWebSocket::disconnected, m_context.get(), [this, socket] { forget(socket); });

    // Once per kept chat, not once per start of the stand-in: a chat that had it already would
    // read the same answer again under a task number of its own.
    if (m_demoRun && seen.user == m_demoOwner && conversation->id == ChatState::mainChat
        && !m_chats->demoPlayed(m_demoOwner, conversation->id)) {
        // Cleared before the delay, so a second socket opening the chat meanwhile can't start a
        // second run.
        m_demoRun = false;
        // A moment after the chat opens, so the demo's viewer sees the run start rather than find it.
        QTimer::singleShot(m_demoPaceMs * 3 / 2, m_context.get(), [this] {
            // Runs when the timer fires, 1500 ms after the socket opened at the default pace of
            // 1000. demoScript therefore picks its task number from the chat as it stands then.
            const QString chat = ChatState::mainChat.toString();
            m_chats->setDemoPlayed(m_demoOwner, chat);
            play(m_demoOwner, chat, demoScript());
        });
    }
}

// The socket alone doesn't tell its user or conversation, so every list is searched. Entries whose
// socket was deleted go in the same sweep.
void ChatLive::forget(QWebSocket *socket)
{
    for (auto &conversations : m_sockets) {
        for (auto &held : conversations)
            held.removeIf([socket](const QPointer<QWebSocket> &kept) { return !kept || kept == socket; });
    }
}

QList<QWebSocket *> ChatLive::openSockets(const QString &user, const QString &conversation) const
{
    QList<QWebSocket *> open;
    for (const QPointer<QWebSocket> &socket : m_sockets.value(user).value(conversation)) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            open.append(socket);
    }
    return open;
}

int ChatLive::sockets(const QString &user, const QString &conversation) const
{
    return int(openSockets(user, conversation).size());
}

void ChatLive::dropSockets(const QString &user)
{
    // Copied and unlisted before the first abort: abort emits disconnected, which makes forget
    // edit m_sockets, and the loop must not walk a list that is being changed.
    QList<QPointer<QWebSocket>> held;
    for (const auto &sockets : m_sockets.value(user))
        held.append(sockets);
    m_sockets.remove(user);
    // As a lost connection: no closing handshake. Aborting emits disconnected, on which the stand-in
    // lets the socket go.
    for (const QPointer<QWebSocket> &socket : std::as_const(held)) {
        if (socket)
            socket->abort();
    }
}

void ChatLive::send(const QString &user, const QString &conversation, const QJsonObject &event)
{
    sendText(user, conversation, QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
}

void ChatLive::sendText(const QString &user, const QString &conversation, const QString &text)
{
    for (QWebSocket *socket : openSockets(user, conversation))
        socket->sendTextMessage(text);
}

// ---- playing

void ChatLive::play(const QString &user, const QString &conversation, Script script)
{
    // Matches the number the playback gets below: with m_lastPlayback at 4 the run is "run_live_5"
    // and its id 5. The count only grows, so made-up ids differ from one another.
    if (script.runId.isEmpty())
        script.runId = u"run_live_%1"_s.arg(m_lastPlayback + 1);
    // Erasing is all a replacement needs: the old playback's pending timer finds nothing under its
    // number. The replaced run sends no closing event.
    for (auto at = m_playbacks.begin(); at != m_playbacks.end();) {
        if (at->second.user == user && at->second.script.runId == script.runId)
            at = m_playbacks.erase(at);
        else
            ++at;
    }

    Playback playback;
    playback.user = user;
    playback.conversation = conversation;
    playback.label = script.laneNo > 0 ? u"#"_s + QString::number(script.laneNo) : QString();
    playback.steps.append({Step::Started, 0});
    // Adds the tools whose `first` is wanted, in script order. With 3 deltas and tools at 1 and 5
    // the steps become Started, Delta 0, Delta 1, Tool 0, Delta 2, Tool 1, End.
    const auto toolsAt = [&](auto wanted) {
        for (qsizetype t = 0; t < script.tools.size(); ++t) {
            if (wanted(script.tools.at(t).first))
                playback.steps.append({Step::Tool, int(t)});
        }
    };
    const int deltas = int(script.deltas.size());
    toolsAt([](int first) { return first < 0; });
    for (int d = 0; d < deltas; ++d) {
        playback.steps.append({Step::Delta, d});
        toolsAt([d](int first) { return first == d; });
    }
    // The ranges below 0, from 0 to deltas - 1 and from deltas up don't overlap, so each tool gets
    // exactly one step. In a script without deltas a tool at 0 lands here.
    toolsAt([deltas](int first) { return first >= deltas; });
    playback.steps.append({Step::End, 0});
    playback.script = std::move(script);

    const int id = ++m_lastPlayback;
    m_playbacks.emplace(id, std::move(playback));
    advance(id);
}

QJsonObject ChatLive::event(const Playback &playback, const QString &type) const
{
    return {{u"type"_s, type}, {u"conversation_id"_s, playback.conversation},
        {u"run_id"_s, playback.script.runId}};
}

// Takes one step per call and books the next by timer, so the event loop runs between events. The
// playback may be erased in that gap, which is why the timer carries its number and not a
// reference.
void ChatLive::advance(int id)
{
    const auto found = m_playbacks.find(id);
    if (found == m_playbacks.end())
        return; // stopped or replaced meanwhile
    Playback &playback = found->second;
    const Script &script = playback.script;
    const int index = playback.next++;
    // The step still runs after the drop: its event reaches nobody, but the view and ChatState
    // move on, so a client that reconnects can read the progress from the run status.
    if (index == script.dropAt)
        dropSockets(playback.user);

    const auto [step, item] = playback.steps.at(index);
    RunView &view = m_runs[playback.user][script.runId];
    QJsonObject sent;
    switch (step) {
    case Step::Started:
        // Starts from blank, so a run played again under the same id shows no text, outcome or seq
        // from before.
        view = RunView {};
        view.conversation = playback.conversation;
        view.status = u"running"_s;
        view.label = playback.label;
        view.attempt = script.attempt;
        m_chats->startRun(playback.user, playback.conversation, script.runId, playback.label,
            m_chats->lastSeq(playback.user, playback.conversation), script.attempt);
        sent = event(playback, u"run_started"_s);
        if (script.userSeq != 0)
            sent.insert(u"user_seq"_s, script.userSeq);
        if (!script.clientRequestId.isEmpty())
            sent.insert(u"client_request_id"_s, script.clientRequestId);
        if (script.laneNo != 0)
            sent.insert(u"lane_no"_s, script.laneNo);
        break;
    case Step::Delta: {
        const QString &text = script.deltas.at(item);
        // A delta replaces the text instead of adding to it, so each one must hold the whole
        // progress so far.
        view.text = text;
        m_chats->progress(playback.user, playback.conversation, script.runId, text);
        sent = event(playback, u"delta"_s);
        if (!playback.label.isEmpty())
            sent.insert(u"label"_s, playback.label);
        sent.insert(u"text"_s, text);
        if (script.attempt)
            sent.insert(u"attempt"_s, *script.attempt);
        break;
    }
    case Step::Tool: {
        const Tool &tool = script.tools.at(item).second;
        m_chats->tool(
            playback.user, playback.conversation, script.runId, tool.name, tool.summary, tool.status);
        sent = event(playback, u"tool"_s);
        sent.insert(u"name"_s, tool.name);
        sent.insert(u"summary"_s, tool.summary);
        sent.insert(u"status"_s, tool.status);
        break;
    }
    case Step::End:
        // finish still reads the playback, so the erase comes after it. From then on the playback
        // and script references are dead, hence the return before the shared send and timer.
        finish(playback);
        m_playbacks.erase(found);
        return;
    }
    if (!script.quiet)
        send(playback.user, playback.conversation, sent);
    QTimer::singleShot(std::max(script.paceMs, 0), m_context.get(), [this, id] { advance(id); });
}

// Settles the view, the message and ChatState's run first and sends the closing event last, so a
// client that asks for the status on hearing it finds the run ended.
void ChatLive::finish(Playback &playback)
{
    const Script &script = playback.script;
    RunView &view = m_runs[playback.user][script.runId];
    // Taken once, before the answer is appended, so the view, the message and the event carry the
    // same time.
    const qint64 createdAt = answerTime(playback.user, playback.conversation);
    view.createdAt = createdAt;
    // 0 means the run ended without a message; an answer overwrites it below. runs/<id> reports
    // the 0, while the final event leaves it out.
    view.seq = 0;
    QJsonObject sent;
    if (script.error) {
        view.status = u"error"_s;
        view.text = *script.error;
        view.outcome = u"error"_s;
        m_chats->endRun(playback.user, playback.conversation, script.runId, view.outcome);
        sent = event(playback, u"error"_s);
        if (!script.error->isEmpty())
            sent.insert(u"error"_s, *script.error);
    } else {
        view.status = u"done"_s;
        view.text = script.finalText;
        view.superseded = script.superseded;
        // A superseded run hands its work to the run that continues it: it ends without an answer.
        const bool answers = !script.superseded && !script.finalText.isEmpty();
        if (answers) {
            view.seq = m_chats->append(playback.user, playback.conversation,
                {{u"role"_s, u"assistant"_s}, {u"kind"_s, u"text"_s}, {u"text"_s, script.finalText},
                    {u"run_id"_s, script.runId}, {u"created_at"_s, double(createdAt)}});
            view.voiceUrl = script.voiceUrl;
        }
        // Without an outcome in the script, the view and ChatState say "completed" and the event
        // omits the field. A superseded run says "continued" in all three, whatever its script
        // holds.
        view.outcome = script.superseded ? u"continued"_s
            : script.outcome.isEmpty()   ? u"completed"_s
                                         : script.outcome;
        m_chats->endRun(playback.user, playback.conversation, script.runId, view.outcome);
        sent = event(playback, u"final"_s);
        sent.insert(u"text"_s, answers ? script.finalText : QString());
        if (script.superseded || !script.outcome.isEmpty())
            sent.insert(u"outcome"_s, view.outcome);
        if (*view.seq > 0)
            sent.insert(u"seq"_s, *view.seq);
        if (!view.voiceUrl.isEmpty())
            sent.insert(u"voice_url"_s, view.voiceUrl);
        sent.insert(u"created_at"_s, createdAt);
    }
    if (!script.quiet)
        send(playback.user, playback.conversation, sent);
}

// Whole seconds, never before the conversation's last message, so the answer sorts last by time
// as it does by seq.
qint64 ChatLive::answerTime(const QString &user, const QString &conversation) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QList<QJsonObject> messages = m_chats->messages(user, conversation);
    if (messages.isEmpty())
        return now;
    const double last = messages.last().value(u"created_at"_s).toDouble();
    // Flooring and adding 1 puts the answer strictly after the last message: with now at 100, a
    // last message at 100.4 gives 101, and one at 98 leaves 100.
    return std::max(now, qint64(std::floor(last)) + 1);
}

// ---- run status

Reply ChatLive::runOf(const Standin::Seen &seen) const
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString id = seen.path.mid(runsPrefix.size());
    const QHash<QString, RunView> runs = m_runs.value(seen.user);
    const auto found = runs.constFind(id);
    if (found == runs.cend()) // another user's run too: its id tells nothing
        return Reply::failure(404, u"not_found"_s, u"No such run."_s);
    const RunView &run = *found;
    // Keys without a value are left out, as the service does, rather than sent as null.
    QJsonObject body {{u"conversation_id"_s, run.conversation}, {u"status"_s, run.status},
        {u"superseded"_s, run.superseded}};
    const auto text = [&body](const QString &key, const QString &value) {
        if (!value.isEmpty())
            body.insert(key, value);
    };
    text(u"text"_s, run.text);
    text(u"label"_s, run.label);
    text(u"outcome"_s, run.outcome);
    text(u"voice_url"_s, run.voiceUrl);
    if (run.attempt)
        body.insert(u"attempt"_s, *run.attempt);
    if (run.seq)
        body.insert(u"seq"_s, *run.seq);
    if (run.createdAt)
        body.insert(u"created_at"_s, *run.createdAt);
    return Reply::json(200, body);
}

// ---- stopping a task

Reply ChatLive::stopTask(const Standin::Seen &seen)
{
    // The order of the checks decides the answer when several things are wrong: the path's shape
    // first, then the method, then the number, then the conversation.
    bool valid = false;
    // The prefix is cut off by length alone, so the caller must have matched it already.
    const auto task = stoppedTask(QStringView(seen.path).mid(liveTasksPrefix.size()), valid);
    if (!valid)
        return Reply::failure(404, u"not_found"_s, u"No such page"_s);
    if (seen.method != "POST")
        return Reply::wrongMethod();
    if (!task)
        return Reply::failure(400, u"bad request"_s, u"The task number must be a positive whole number."_s);
    const auto conversation = standin::conversationOf(seen);
    if (!conversation)
        return Reply::failure(400, u"bad request"_s, u"conversation_id and project_id do not agree."_s);
    cancelTask(seen.user, conversation->id, *task);
    return Reply::json(200, {{u"ok"_s, true}});
}

void ChatLive::cancelTask(const QString &user, const QString &conversation, qint64 task)
{
    // A run being played stops where it is and tells its sockets it ended.
    for (auto at = m_playbacks.begin(); at != m_playbacks.end();) {
        Playback &playback = at->second;
        if (playback.user != user || playback.conversation != conversation
            || ChatState::taskNumberOf(playback.label) != task) {
            ++at;
            continue;
        }
        const qint64 createdAt = answerTime(user, conversation);
        RunView &view = m_runs[user][playback.script.runId];
        view.status = u"done"_s;
        view.text.clear(); // its progress is no answer
        view.outcome = cancelledOutcome;
        view.seq = 0;
        view.createdAt = createdAt;
        if (!playback.script.quiet) {
            QJsonObject sent = event(playback, u"final"_s);
            sent.insert(u"text"_s, QString());
            sent.insert(u"outcome"_s, cancelledOutcome);
            sent.insert(u"created_at"_s, createdAt);
            send(user, conversation, sent);
        }
        // Stops the run, since its pending timer will find no playback. Its entry in ChatState is
        // ended by the loop below, which goes by the label too.
        at = m_playbacks.erase(at);
    }
    // Every live run of the task ends, played or not (the demo's seeded runs too).
    const ChatState::Activity activity = m_chats->activity(user, conversation);
    for (const ChatState::Run &run : activity.runs) {
        if (ChatState::taskNumberOf(run.label) == task)
            m_chats->endRun(user, conversation, run.id, cancelledOutcome);
    }
    // Read again after the runs ended, so the run id and attempt carried over are the current
    // ones. A task without an entry gives default values and is marked cancelled all the same.
    const ChatState::TaskState before = m_chats->activity(user, conversation).tasks.value(task);
    m_chats->setTaskState(user, conversation, task, before.runId, cancelledOutcome, before.attempt);
}

// ---- the demo's run

ChatLive::Script ChatLive::demoScript() const
{
    const QString chat = ChatState::mainChat.toString();
    Script script;
    // If the highest task number in the chat is 3, this is task 4 and the run is "run_4_1".
    script.laneNo = standin::nextTaskNumber(*m_chats, m_demoOwner, chat);
    script.runId = u"run_%1_1"_s.arg(script.laneNo);
    script.attempt = 1;
    script.paceMs = m_demoPaceMs;
    const QStringList lines {
        u"Checking whether the three roof quotes still hold"_s,
        u"Looking up today's prices for clay roof tiles"_s,
        u"Tile prices rose about 4% since the quotes were written"_s,
        u"Reading the comparison sheet of the quotes"_s,
        u"North Roofs holds its price of ₪4,200 until 30 November"_s,
        u"Ridge Builders and Top Tile priced the tiles separately"_s,
        u"Adding the new tile prices to their totals"_s,
    };
    QString text;
    for (const QString &line : lines) {
        // Repeats the earlier lines because a delta replaces the text shown: the third delta holds
        // three lines.
        text += (text.isEmpty() ? QString() : u"\n"_s) + line;
        script.deltas.append(text);
    }
    script.tools = {
        {1, {u"web.search"_s, u"clay roof tile prices"_s, u"done"_s}},
        {3, {u"sheets.read"_s, u"roof-quotes.xlsx"_s, u"done"_s}},
    };
    script.finalText
        = u"The quotes still hold: North Roofs keeps ₪4,200 until 30 November.\n"
          "With tiles up about 4%, Ridge Builders and Top Tile would now cost ₪160–₪190 more.\n"
          "North Roofs stays the best value with its 10-year warranty: book them before the end of the month."_s;
    return script;
}
