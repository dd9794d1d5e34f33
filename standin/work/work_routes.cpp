/*
 * Answers requests for a conversation's task list, one task or its stop, merging demo tasks stored
 * in WorkState with tasks worked out from ChatState on each request. A request is matched to its
 * conversation, the chat's report is settled for reads, and tasksOf or lookup gathers what the
 * user may see. Where both sources use a number, the chat's task wins. Chat tasks are rebuilt each
 * time, whereas a found demo task is a pointer into WorkState, so a look or a stop changes the
 * stored one.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

#include "standin/chat/chat_demo.h"
#include "standin/chat/chat_live.h"
#include "standin/chat/chat_query.h"
#include "standin/chat/chat_search_routes.h"
#include "standin/chat/chat_state.h"
#include "standin/standin.h"
#include "standin/work/work_analytics.h"
#include "standin/work/work_board.h"
#include "standin/work/work_project_app.h"
#include "standin/work/work_projects.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

// The helpers sit in the stand-in's namespace, as workRoutes does: were they outside it, a helper
// of the same name in another route file of a unity batch would be found first.
namespace standin {

namespace {

using Seen = Standin::Seen;
using Task = WorkState::Task;

// taskRequest cuts this many characters off the path, so it must stay in step with the route
// registered in workRoutes.
constexpr QStringView taskPathPrefix = u"webapi/tasks/";
// Turned into a per-step rate in chatTask, because Task::page multiplies by the steps done.
constexpr qint64 tokensPerRecord = 1500;

// Malformed keys, unknown tasks and tasks of a project the user does not see share this one
// answer.
Reply noSuchTask()
{
    return Reply::failure(404, u"not_found"_s, u"No such task."_s);
}

Reply mismatchedConversation()
{
    return Reply::failure(400, u"bad request"_s, u"conversation_id and project_id do not agree."_s);
}

Reply pageOf(const QJsonObject &body, const Seen &seen)
{
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

// ---- the chat's tasks, as ChatState tells them

std::optional<qint64> taskNumberOf(const QJsonObject &message)
{
    // The number may come as text or as a JSON number, so both forms are read.
    const QJsonValue value = message.value(u"task_no"_s);
    if (value.isString())
        return standin::wholeNumber(value.toString());
    return standin::integerOf(value);
}

// Every task number the chat speaks of: its task states, its live runs and its messages. A demo task
// of such a number gives way to the chat's.
QSet<qint64> chatNumbers(const ChatState &chats, const QString &user, const QString &conversation)
{
    const ChatState::Activity activity = chats.activity(user, conversation);
    QSet<qint64> numbers;
    for (auto task = activity.tasks.cbegin(); task != activity.tasks.cend(); ++task)
        numbers.insert(task.key());
    for (const ChatState::Run &run : activity.runs) {
        if (const auto number = ChatState::taskNumberOf(run.label))
            numbers.insert(*number);
    }
    // Numbers found only in messages count here but not in listedChatNumbers: such a task hides
    // the demo's and opens by its key, yet the list leaves it out.
    for (const QJsonObject &message : chats.messages(user, conversation)) {
        if (const auto number = taskNumberOf(message))
            numbers.insert(*number);
    }
    return numbers;
}

// The chat tasks the list shows: those the agent's activity reports, by a state or a live run.
QList<qint64> listedChatNumbers(const ChatState::Activity &activity)
{
    QList<qint64> numbers = activity.tasks.keys();
    for (const ChatState::Run &run : activity.runs) {
        const auto number = ChatState::taskNumberOf(run.label);
        // A task with both a state and a live run must be listed once.
        if (number && !numbers.contains(*number))
            numbers.append(*number);
    }
    return numbers;
}

// The chat task one of whose runs this is.
std::optional<qint64> chatTaskOfRun(const ChatState::Activity &activity, const QString &run)
{
    // Task states are asked first, then live runs, then past records. The first match ends the
    // search, even when its label holds no number; lookup then goes on to the demo tasks.
    for (auto task = activity.tasks.cbegin(); task != activity.tasks.cend(); ++task) {
        if (task->runId == run)
            return task.key();
    }
    for (const ChatState::Run &live : activity.runs) {
        if (live.id == run)
            return ChatState::taskNumberOf(live.label);
    }
    for (const QJsonObject &record : activity.records) {
        if (record.value(u"id"_s).toString() == run)
            return ChatState::taskNumberOf(record.value(u"label"_s).toString());
    }
    return std::nullopt;
}

// Any other status, an empty one included, counts as unfinished and puts the tool among the
// proof's missing items.
bool finishedTool(const QString &status)
{
    return status == u"done"_s || status == u"complete"_s || status == u"completed"_s || status == u"ok"_s;
}

// A chat task as the service reports it: its state from its live run or its task state, four steps
// that follow the run's progress reports, its times from its messages.
Task chatTask(const ChatState &chats, WorkState &work, const QString &user, const Conversation &conversation,
    qint64 number, const standin::TaskMessages &said)
{
    const ChatState::Activity activity = chats.activity(user, conversation.id);
    Task task;
    task.number = number;
    task.lane = u"main"_s;
    task.engine = u"claude"_s;
    task.effort = u"medium"_s;
    task.source = conversation.project ? u"project"_s : u"chat"_s;
    task.title = said.title;
    task.request = said.request.value_or(QString());

    // Points into the local `activity`, so it must not outlive this call. With several live runs
    // of one number the last one wins.
    const ChatState::Run *live = nullptr;
    for (const ChatState::Run &run : activity.runs) {
        if (ChatState::taskNumberOf(run.label) == number)
            live = &run;
    }
    const auto state = activity.tasks.constFind(number);
    const bool stated = state != activity.tasks.cend();
    task.runId = live ? live->id : stated ? state->runId : QString();
    // A live run outranks the stored status. A task known only from messages has neither and
    // counts as completed.
    task.state = live ? u"running"_s : stated && !state->status.isEmpty() ? state->status : u"completed"_s;

    // What its run has reported: progress texts, and tools that prove what it did.
    QStringList progress;
    // A list rather than a map, so evidence and missing items keep the order in which the tools
    // first appeared.
    QList<std::pair<QString, bool>> tools;
    qint64 records = 0;
    for (const QJsonObject &record : activity.records) {
        // Without the empty check, a task with no run would collect the records that carry no id.
        if (task.runId.isEmpty() || record.value(u"id"_s).toString() != task.runId)
            continue;
        ++records;
        const QString text = record.value(u"text"_s).toString();
        if (record.contains(u"tool"_s)) {
            const QJsonObject tool = record.value(u"tool"_s).toObject();
            const QString summary = tool.value(u"summary"_s).toString();
            // The summary is part of the name, so one tool used on two subjects gives two checks.
            const QString name
                = tool.value(u"name"_s).toString() + (summary.isEmpty() ? QString() : u" ← "_s + summary);
            const bool finished = finishedTool(tool.value(u"status"_s).toString());
            const auto known = std::find_if(
                tools.begin(), tools.end(), [&name](const auto &held) { return held.first == name; });
            // A repeated report of the same tool updates its entry instead of adding a check, and
            // a tool once finished stays finished.
            if (known == tools.end())
                tools.append({name, finished});
            else
                known->second = known->second || finished;
        } else if (!record.value(u"finished"_s).toBool() && !text.isEmpty()) {
            progress.append(text);
        }
    }

    QString answer;
    qint64 userMessages = 0;
    // The last assistant message that is not an error becomes the answer; earlier ones are
    // overwritten.
    for (const QJsonValue &value : said.thread) {
        const QJsonObject message = value.toObject();
        if (message.value(u"role"_s) == u"user"_s)
            ++userMessages;
        else if (message.value(u"role"_s) == u"assistant"_s && message.value(u"kind"_s) != u"error"_s)
            answer = message.value(u"text"_s).toString();
    }

    const QStringList plan {
        u"Read the request"_s, u"Gather what it needs"_s, u"Work it through"_s, u"Write the answer"_s};
    for (qsizetype at = 0; at < plan.size(); ++at) {
        WorkState::Step step {u"s%1"_s.arg(at + 1), plan.at(at), {}, {}};
        // The first three steps take the first three reports. The last step is kept for the
        // answer.
        if (at + 1 < plan.size() && at < progress.size()) {
            // A report repeats the ones before it and adds to them: the step is what it added.
            const QStringList before = at > 0 ? progress.at(at - 1).split(u'\n') : QStringList();
            const QStringList lines = progress.at(at).split(u'\n');
            // With "A" as the first report and "A\nB" as the second, step 2 gets "B". A report
            // that adds nothing falls back to its last line.
            const auto added = std::find_if(lines.cbegin(), lines.cend(), [&before](const QString &line) {
                return !line.trimmed().isEmpty() && !before.contains(line);
            });
            step.result = (added != lines.cend() ? *added : lines.last()).trimmed();
            if (lines.size() > 1)
                step.detail = progress.at(at);
        } else if (at + 1 == plan.size()) {
            // Set even while the run is going; Task::page shows results only for steps already
            // done, so an early answer stays hidden there.
            step.result = answer.section(u'\n', 0, 0).trimmed();
            step.detail = answer.section(u'\n', 1).trimmed();
        }
        task.steps.append(step);
    }
    // Only a completed task has all four steps done: five reports from a running one still give 3,
    // which leaves the answer step open.
    task.done = task.state == u"completed"_s ? plan.size() : std::min(progress.size(), plan.size() - 1);

    // A task without a run is remembered by its number, as "#7", so firstSeen can give it a steady
    // time.
    const QString seenAs = task.runId.isEmpty() ? u"#"_s + QString::number(number) : task.runId;
    if (!said.thread.isEmpty())
        task.createdAt = said.thread.first().toObject().value(u"created_at"_s).toDouble();
    // With no usable message time, the moment of the first request stands in. It is remembered, so
    // later requests give the same time.
    if (task.createdAt <= 0)
        task.createdAt = work.firstSeen(user, conversation.id, seenAs);
    task.startedAt = task.createdAt;
    // The demo chats are dated in the past: a run of theirs still going counts from when it was first
    // reported, not from a request of long ago.
    if (live && work.now() - task.startedAt > 86400)
        task.startedAt = work.firstSeen(user, conversation.id, seenAs);
    // A single message is only the request, so it gives no finish time; a last message no later
    // than the start gives none either.
    if (!live && said.thread.size() > 1) {
        const double last = said.thread.last().toObject().value(u"created_at"_s).toDouble();
        if (last > task.startedAt)
            task.finishedAt = last;
    }
    task.updatedAt = std::max({task.createdAt, task.startedAt, task.finishedAt});

    // Without tools there is nothing to prove, and the row then carries no proof. Two finished
    // tools out of three give 2 of 3, with the third listed as missing.
    if (!tools.isEmpty()) {
        WorkState::Proof proof;
        proof.total = tools.size();
        for (const auto &[name, finished] : std::as_const(tools)) {
            if (finished) {
                ++proof.satisfied;
                task.evidence.append(name);
            } else {
                proof.missing.append(name);
            }
        }
        proof.status = proof.satisfied == proof.total ? u"All checks passed"_s : u"Collecting"_s;
        task.proof = proof;
    }
    // The request itself is not a follow-up: three user messages with a known request make 2. The
    // lower bound covers a request whose thread holds no user message.
    task.followups = std::max<qint64>(0, userMessages - (said.request ? 1 : 0));
    if (task.state == u"completed"_s)
        task.outcome = answer;
    if (task.state == u"error"_s || task.state == u"failed"_s)
        task.error = u"The run stopped with an error."_s;
    // Five records over four steps give 7500 / 4 = 1875 tokens a step. Both lower bounds matter:
    // one keeps the rate above zero without records, the other prevents a division by zero.
    task.tokensPerStep = tokensPerRecord * std::max<qint64>(records, 1) / std::max<qsizetype>(task.done, 1);
    return task;
}

// ---- one conversation's tasks

// The demo tasks the user may see in the conversation; none in a project they do not see.
QList<Task> *demoOf(Standin &standin, const QString &user, const Conversation &conversation)
{
    // Checked before demo() is called, so an outsider's request does not even create the project's
    // list.
    if (conversation.project && !projectSeenBy(standin, *conversation.project, user))
        return nullptr;
    return &standin.state<WorkState>().demo(user, conversation.id, conversation.project);
}

// At most one of the two is set; neither means not found. A chat task is only a number because
// chatTask has to build it, while `demo` leads to the stored task.
struct Found
{
    std::optional<qint64> chat; // a chat task, by number
    Task *demo = nullptr;
};

// Resolves "p-<number>" and "w-<run id>" keys, trying the chat before the demo in both forms.
Found lookup(Standin &standin, const QString &user, const Conversation &conversation, const QString &key)
{
    const ChatState &chats = standin.state<ChatState>();
    const QSet<qint64> chatKnown = chatNumbers(chats, user, conversation.id);
    // Stands in for a list the user may not see. Being empty, it yields no pointer that could
    // outlive this call.
    QList<Task> none;
    QList<Task> *shown = demoOf(standin, user, conversation);
    QList<Task> &demo = shown ? *shown : none;
    if (key.startsWith(u"p-"_s)) {
        const auto number = standin::wholeNumber(QStringView(key).mid(2));
        if (!number || *number < 1)
            return {};
        if (chatKnown.contains(*number))
            return {number, nullptr};
        for (Task &task : demo) {
            if (task.number == number)
                return {std::nullopt, &task};
        }
        return {};
    }
    // A bare "w-" is refused here, since an empty run id could match tasks that have no run.
    if (!key.startsWith(u"w-"_s) || key.size() == 2)
        return {};
    const QString run = key.mid(2);
    if (const auto number = chatTaskOfRun(chats.activity(user, conversation.id), run))
        return {number, nullptr};
    for (Task &task : demo) {
        // A numbered demo task also answers to its run id, so "w-run_140_1" finds task 140 unless
        // the chat uses that number.
        if (task.runId == run && !(task.number && chatKnown.contains(*task.number)))
            return {std::nullopt, &task};
    }
    return {};
}

// The demo's tasks and the chat's, the working ones first, each group newest first.
QList<Task> tasksOf(Standin &standin, const QString &user, const Conversation &conversation)
{
    const ChatState &chats = standin.state<ChatState>();
    WorkState &work = standin.state<WorkState>();
    const QSet<qint64> chatKnown = chatNumbers(chats, user, conversation.id);
    QList<Task> tasks;
    if (const QList<Task> *demo = demoOf(standin, user, conversation)) {
        for (const Task &task : *demo) {
            if (!task.number || !chatKnown.contains(*task.number))
                tasks.append(task);
        }
    }
    for (const qint64 number : listedChatNumbers(chats.activity(user, conversation.id))) {
        tasks.append(chatTask(chats, work, user, conversation, number,
            standin::taskMessages(chats, user, conversation.id, number)));
    }
    // Being stable, the sort keeps demo tasks ahead of chat tasks when the times are equal.
    std::stable_sort(tasks.begin(), tasks.end(), [](const Task &a, const Task &b) {
        if (a.live() != b.live())
            return a.live();
        return a.createdAt > b.createdAt;
    });
    return tasks;
}

QJsonObject statsOf(const QList<Task> &tasks)
{
    const auto count
        = [&tasks](auto counted) { return qint64(std::count_if(tasks.cbegin(), tasks.cend(), counted)); };
    // The inner lambda copies the state, since the string passed in may be gone by the time the
    // count runs.
    const auto in
        = [](const QString &state) { return [state](const Task &task) { return task.state == state; }; };
    return {{u"total"_s, qint64(tasks.size())},
        {u"active"_s, count([](const Task &task) {
             // Stopping and cancelling tasks are left out here, although live() sorts them among
             // the working ones.
             return task.state == u"running"_s || task.state == u"queued"_s || task.state == u"starting"_s;
         })},
        {u"running"_s, count(in(u"running"_s))}, {u"queued"_s, count(in(u"queued"_s))},
        {u"completed"_s, count(in(u"completed"_s))},
        {u"attention"_s, count([](const Task &task) { return task.attention; })}};
}

// The chat's running report, brought up to the clock before its owner's tasks are read.
void settleReport(Standin &standin, const QString &user)
{
    // Must run before the chat is read in the same request, or the answer would show the report as
    // it stood at an earlier moment.
    DemoReport &report = standin.state<DemoReport>();
    if (user == report.owner)
        report.settle(standin.state<ChatState>());
}

Reply taskList(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto conversation = standin::conversationOf(seen);
    if (!conversation)
        return mismatchedConversation();
    settleReport(standin, seen.user);
    const QList<Task> tasks = tasksOf(standin, seen.user, *conversation);
    // Read once, so the elapsed times of all rows refer to the same moment.
    const double now = standin.state<WorkState>().now();
    QJsonArray rows;
    for (const Task &task : tasks)
        rows.append(task.row(now));
    return pageOf({{u"stats"_s, statsOf(tasks)}, {u"tasks"_s, rows}}, seen);
}

// ---- one task

Reply task(Standin &standin, const Seen &seen, const QString &key)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto conversation = standin::conversationOf(seen);
    if (!conversation)
        return mismatchedConversation();
    settleReport(standin, seen.user);
    const Found found = lookup(standin, seen.user, *conversation, key);
    WorkState &work = standin.state<WorkState>();
    const bool withThread = seen.queryItem(u"thread"_s) == u"1"_s;
    if (found.chat) {
        const ChatState &chats = standin.state<ChatState>();
        // Fetched once and used twice: for the task's texts and for the thread in the answer.
        const standin::TaskMessages said
            = standin::taskMessages(chats, seen.user, conversation->id, *found.chat);
        QJsonObject body
            = chatTask(chats, work, seen.user, *conversation, *found.chat, said).page(work.now());
        if (withThread)
            body.insert(u"thread"_s, said.thread);
        return pageOf(body, seen);
    }
    if (!found.demo)
        return noSuchTask();
    // Comes before the page is built, so the look that confirms a stop already shows the task as
    // cancelled.
    work.looked(*found.demo);
    QJsonObject body = found.demo->page(work.now());
    if (withThread)
        body.insert(u"thread"_s, QJsonArray()); // said nowhere in the chat
    return pageOf(body, seen);
}

// The two key forms part ways here: a number not found in the demo is handed whole to ChatLive,
// while a run id is resolved and refused in this function.
Reply stop(Standin &standin, const Seen &seen, const QString &key)
{
    ChatLive &live = standin.state<ChatLive>();
    const auto conversation = standin::conversationOf(seen);
    const auto demoStop = [&](Task &task) {
        if (seen.method != "POST")
            return Reply::wrongMethod();
        // Stopping a task that is already stopping succeeds again; only a finished one gets the
        // 409.
        if (standin.state<WorkState>().stop(task) == WorkState::Stop::Finished)
            return Reply::failure(409, u"task_finished"_s, u"This task has already finished."_s);
        return Reply::json(200, {{u"ok"_s, true}});
    };
    if (key.startsWith(u"p-"_s)) {
        // Every stop by number that is not the demo's is the chat's, refusals included.
        if (conversation) {
            const Found found = lookup(standin, seen.user, *conversation, key);
            if (found.demo)
                return demoStop(*found.demo);
        }
        return live.stopTask(seen);
    }
    if (!key.startsWith(u"w-"_s) || key.size() == 2)
        return noSuchTask();
    if (seen.method != "POST")
        return Reply::wrongMethod();
    if (!conversation)
        return mismatchedConversation();
    const Found found = lookup(standin, seen.user, *conversation, key);
    if (found.chat) {
        live.cancelTask(seen.user, conversation->id, *found.chat);
        return Reply::json(200, {{u"ok"_s, true}});
    }
    return found.demo ? demoStop(*found.demo) : noSuchTask();
}

// webapi/tasks/<key> and webapi/tasks/<key>/stop, under either key form; nothing deeper.
Reply taskRequest(Standin &standin, const Seen &seen)
{
    // "p-140/stop" gives two parts. A trailing slash gives an empty second part, which matches
    // nothing below and ends in the 404.
    const QStringList parts = seen.path.mid(taskPathPrefix.size()).split(u'/');
    if (parts.first().isEmpty())
        return noSuchTask();
    if (parts.size() == 1)
        return task(standin, seen, parts.first());
    if (parts.size() == 2 && parts.last() == u"stop"_s)
        return stop(standin, seen, parts.first());
    return noSuchTask();
}

} // namespace

void workRoutes(Standin &standin, const Standin::Demo &demo)
{
    // demo() compares the user with this name when it makes a list, so it is set before any route
    // can be asked.
    standin.state<WorkState>().setOwner(demo.owner);
    // The chat's running report moves by the clock the tasks move by.
    standin.state<DemoReport>().clock = [&standin] { return standin.state<WorkState>().now(); };
    standin.route(u"webapi/tasks"_s, [&standin](const Seen &seen) { return taskList(standin, seen); });
    // A task's page, its thread and its stop share the path.
    standin.route(u"webapi/tasks/*"_s, [&standin](const Seen &seen) { return taskRequest(standin, seen); });
    // The owner's approvals and the task statistics (an exact path below the tasks).
    workBoardRoutes(standin);
    workAnalyticsRoutes(standin);
    workProjectsRoutes(standin);
    projectPictureRoutes(standin);
}

} // namespace standin
