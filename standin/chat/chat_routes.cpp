/*
 * Answers the chat's message page and the owner's route votes, and sets up the rest of the chat's
 * routes. A request for messages has both cursors and its conversation checked first; then a page
 * of messages is read from ChatState and addActivity adds lanes, task states and a page of
 * activity to the same body. Both pages move forward by seq: the client sends back the cursor it
 * was given and goes on while the matching has_more flag is true. chatRoutes ties it together, and
 * the chats it seeds at its end are the ChatState the handlers read.
 */
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <optional>
#include <utility>

#include "standin/chat/chat_demo.h"
#include "standin/chat/chat_live.h"
#include "standin/chat/chat_query.h"
#include "standin/chat/chat_search_routes.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "standin/chat/chat_voice.h"
#include "standin/chat/pilot_line.h"
#include "standin/chat/route_votes.h"
#include "standin/standin.h"
#include "standin/chat/video_routes.h"
#include "standin/chat/voice_play_routes.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Seen = Standin::Seen;

// Shared by the message page and the activity page, which are cut and continued separately.
constexpr int pageSize = 200;

// ---- numbers

// A query parameter that is a cursor: absent counts as 0, anything but digits is refused.
std::optional<qint64> cursorOf(const Seen &seen, const QString &name)
{
    // Absent and unreadable must stay apart: without `since` the client reads from 0, while
    // `since=abc` gives nothing, which the caller turns into a 400.
    if (!QUrlQuery(seen.query).hasQueryItem(name))
        return 0;
    return wholeNumber(seen.queryItem(name));
}

// ---- messages

// The task numbers the request asks the states of; nothing when it names none (the first load),
// which asks for all. Entries that are not numbers are passed over.
std::optional<QSet<qint64>> tasksOf(const Seen &seen)
{
    if (!QUrlQuery(seen.query).hasQueryItem(u"tasks"_s))
        return std::nullopt;
    // A `tasks` parameter with no number in it gives an empty set, which asks for no states at
    // all, unlike an absent one, which asks for all. `tasks=3,x,,5` gives 3 and 5.
    QSet<qint64> tasks;
    const QStringList items = seen.queryItem(u"tasks"_s).split(u',', Qt::SkipEmptyParts);
    for (const QString &item : items) {
        if (const auto number = wholeNumber(item))
            tasks.insert(*number);
    }
    return tasks;
}

QJsonArray lanesOf(const QList<ChatState::Run> &runs)
{
    QJsonArray lanes;
    for (const ChatState::Run &run : runs) {
        // id and text are in every lane; the other members are left out when the run has no value
        // for them. An attempt is written even when it is 0, since only its presence is tested.
        QJsonObject lane {{u"id"_s, run.id}, {u"text"_s, run.text}};
        if (!run.label.isEmpty())
            lane.insert(u"label"_s, run.label);
        if (run.after > 0)
            lane.insert(u"after"_s, run.after);
        if (run.attempt)
            lane.insert(u"attempt"_s, *run.attempt);
        lanes.append(lane);
    }
    return lanes;
}

// What the agent does in the conversation: live lanes, the states of the tasks asked for, and a
// page of activity records from `activitySince`, paged like the messages.
void addActivity(QJsonObject &body, const ChatState &chats, const Seen &seen, const QString &conversation,
    qint64 activitySince)
{
    const ChatState::Activity activity = chats.activity(seen.user, conversation);
    // An idle conversation still gets an empty `live` list when listIdle is set; `runs` holds the
    // same lanes but is written only when there are some.
    if (!activity.runs.isEmpty() || activity.listIdle)
        body.insert(u"live"_s, lanesOf(activity.runs));
    if (!activity.runs.isEmpty())
        body.insert(u"runs"_s, lanesOf(activity.runs));

    const auto asked = tasksOf(seen);
    QJsonObject states;
    for (auto task = activity.tasks.cbegin(); task != activity.tasks.cend(); ++task) {
        // Only a request that named tasks is filtered. JSON keys are text, so the number is
        // written as digits below.
        if (asked && !asked->contains(task.key()))
            continue;
        QJsonObject state {{u"run_id"_s, task->runId}, {u"status"_s, task->status}};
        if (task->attempt)
            state.insert(u"attempt"_s, *task->attempt);
        states.insert(QString::number(task.key()), state);
    }
    if (!states.isEmpty())
        body.insert(u"task_states"_s, states);

    // Asks for one record more than is sent. With activitySince 40 and records 41 to 241 waiting,
    // 201 come back, 241 is dropped, the cursor becomes 240 and more is true, so the next request
    // starts with 241.
    QList<QJsonObject> records = chats.activityAfter(seen.user, conversation, activitySince, pageSize + 1);
    const bool more = records.size() > pageSize;
    if (more)
        records.removeLast();
    QJsonArray list;
    for (const QJsonObject &record : std::as_const(records))
        list.append(record);
    body.insert(u"activity"_s, list);
    // With nothing new the client gets its own cursor back, and max keeps the cursor from ever
    // moving backwards.
    body.insert(u"activity_cursor"_s,
        records.isEmpty() ? activitySince
                          : std::max(activitySince, records.last().value(u"seq"_s).toInteger()));
    body.insert(u"activity_has_more"_s, more);
}

Reply messages(const ChatState &chats, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto since = cursorOf(seen, u"since"_s);
    if (!since)
        return Reply::failure(400, u"bad request"_s, u"since must be a whole number."_s);
    const auto activitySince = cursorOf(seen, u"activity_since"_s);
    if (!activitySince)
        return Reply::failure(400, u"bad request"_s, u"activity_since must be a whole number."_s);
    const auto conversation = conversationOf(seen);
    if (!conversation)
        return Reply::failure(400, u"bad request"_s, u"conversation_id and project_id do not agree."_s);

    // One more than a page tells whether more remain.
    QList<QJsonObject> page = chats.after(seen.user, conversation->id, *since, pageSize + 1);
    const bool more = page.size() > pageSize;
    // The extra message must go before the cursor is taken from the last one; otherwise the next
    // request would skip a message this one never sent.
    if (more)
        page.removeLast();
    QJsonArray list;
    for (const QJsonObject &message : std::as_const(page))
        list.append(message);
    const qint64 cursor = page.isEmpty() ? *since : std::max(*since, page.last().value(u"seq"_s).toInteger());

    QJsonObject body {{u"ok"_s, true}, {u"conversation_id"_s, conversation->id}, {u"messages"_s, list},
        {u"cursor"_s, cursor}, {u"has_more"_s, more}};
    addActivity(body, chats, seen, conversation->id, *activitySince);
    // The main chat has no project, so its answer carries no project_id.
    if (conversation->project)
        body.insert(u"project_id"_s, *conversation->project);
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

// ---- route vote

Reply routeFeedback(Standin &standin, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    // Route ratings are the owner's alone.
    const Accounts::User *user = standin.accounts().user(seen.user);
    // A user the accounts do not know is refused like one with another role, and before the body
    // is read.
    if (!user || user->role != u"owner"_s)
        return Reply::failure(403, u"forbidden"_s, u"Only the owner rates routes."_s);
    const auto body = objectOf(seen.body);
    if (!body)
        return Reply::failure(400, u"bad request"_s, u"The feedback must be a JSON object."_s);
    const auto seq = integerOf(body->value(u"seq"_s));
    if (!seq)
        return Reply::failure(400, u"bad request"_s, u"seq must be an integer."_s);
    // The vote becomes the message's route_vote, which the client reads as text.
    const QJsonValue vote = body->value(u"vote"_s);
    if (!vote.isString())
        return Reply::failure(400, u"bad request"_s, u"vote must be text."_s);
    // An empty vote is handed on as Undefined rather than as empty text: a QJsonObject drops a key
    // that is given Undefined, while an empty string would stay as a value.
    const QJsonValue shown = vote.toString().isEmpty() ? QJsonValue(QJsonValue::Undefined) : vote;
    // Votes are looked for in the main chat only. The message is set first, so a vote on a seq
    // that is not there ends in 404 and is not recorded in RouteVotes.
    if (!standin.state<ChatState>().set(
            seen.user, ChatState::mainChat.toString(), *seq, u"route_vote"_s, shown))
        return Reply::failure(404, u"not_found"_s, u"No such message."_s);
    standin.state<RouteVotes>().record(seen.user, *body);
    return Reply::json(200, {{u"ok"_s, true}});
}

} // namespace

// Stored files and video previews (chat_files_routes.cpp).
void chatFilesRoutes(Standin &standin, const Standin::Demo &demo);

void chatRoutes(Standin &standin, const Standin::Demo &demo)
{
    ChatState &chats = standin.state<ChatState>();
    standin.route(u"webapi/messages"_s, [&standin, &chats](const Seen &seen) {
        // Fetched on each request, not when the route is made, because the report is filled in
        // only at the end of chatRoutes. Settling comes before the page is read, so what it
        // changes in the chats is in this same answer.
        DemoReport &report = standin.state<DemoReport>();
        if (seen.user == report.owner)
            report.settle(chats);
        return messages(chats, seen);
    });
    standin.route(
        u"webapi/router/feedback"_s, [&standin](const Seen &seen) { return routeFeedback(standin, seen); });
    standin.state<ChatLive>().install(standin, demo);
    standin.state<ChatSend>().install(standin);
    standin.state<ChatVoice>().install(standin);
    chatFilesRoutes(standin, demo);
    videoRoutes(standin);
    chatSearchRoutes(standin);
    standin.state<PilotLine>().install(standin);
    standin.state<VoicePlay>().install(standin);
    // Replaces the whole report, including the owner that the messages handler compares with the
    // asking user.
    standin.state<DemoReport>() = seedChats(chats, demo);
}

} // namespace standin
