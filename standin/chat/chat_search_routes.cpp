/*
 * Searches a conversation, cuts a window of messages around one of them, and gathers the messages
 * that belong to one task. All of it reads ChatState through a const reference and changes
 * nothing. Search and the window are routes of their own; taskThread instead returns nothing for a
 * path it does not own, so its caller can try another handler. It builds its answer from
 * taskMessages, which first collects the task's run ids from the activity and then walks the
 * messages once with them.
 */
#include "standin/chat/chat_search_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

#include "standin/chat/chat_query.h"
#include "standin/chat/chat_state.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Seen = Standin::Seen;

// Hits are collected from the newest message back, so the cap leaves out the oldest matches.
constexpr int mostHits = 200;
// Applies to each side, so a window holds at most 201 messages: 100 before, the one asked for, and
// 100 after.
constexpr qint64 widestSide = 100;
constexpr QStringView tasksPrefix = u"webapi/tasks/p-";
constexpr qsizetype titleLength = 80;

// A text as search compares it: without accents or Hebrew points, case-folded.
QString comparable(const QString &text)
{
    // Decomposing splits an accented letter into its base and a combining mark, so the mark can be
    // dropped by category: "É" becomes "E" plus an acute, then "E", then "e". The query and the
    // messages must both go through here, or they would not match.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype at = 0; at < decomposed.size(); ++at) {
        const QChar c = decomposed[at];
        // A character outside the basic plane takes two QChars, and its category can be read only
        // from the joined code point. The pair is kept or dropped whole, and the extra step skips
        // its second half.
        if (c.isHighSurrogate() && at + 1 < decomposed.size()) {
            const char32_t wide = QChar::surrogateToUcs4(c, decomposed[at + 1]);
            if (QChar::category(wide) != QChar::Mark_NonSpacing)
                bare.append(decomposed.mid(at, 2));
            ++at;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            bare.append(c);
        }
    }
    return bare.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// The task number of a message, which the service writes as text.
std::optional<qint64> taskOf(const QJsonObject &message)
{
    const QJsonValue value = message.value(u"task_no"_s);
    if (value.isString())
        return wholeNumber(value.toString());
    return integerOf(value);
}

// A count of neighbours: absent is none, digits are clamped to what one window holds, anything
// else is refused.
std::optional<qint64> sideOf(const Seen &seen, const QString &name)
{
    // `before=500` gives 100, and an absent parameter gives 0, so a request with neither side gets
    // just the one message.
    if (!QUrlQuery(seen.query).hasQueryItem(name))
        return 0;
    const auto count = wholeNumber(seen.queryItem(name));
    if (!count)
        return std::nullopt;
    return std::min(*count, widestSide);
}

Reply badConversation()
{
    return Reply::failure(400, u"bad request"_s, u"conversation_id and project_id do not agree."_s);
}

Reply search(const ChatState &chats, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto conversation = conversationOf(seen);
    if (!conversation)
        return badConversation();

    QJsonArray hits;
    // The blank test must follow the folding: a query made only of accents folds to nothing, and
    // every text contains the empty string, so it would match the whole chat.
    const QString needle = comparable(seen.queryItem(u"q"_s).trimmed());
    if (!needle.isEmpty()) {
        const QList<QJsonObject> messages = chats.messages(seen.user, conversation->id);
        for (auto at = messages.crbegin(); at != messages.crend() && hits.size() < mostHits; ++at) {
            const QString text = at->value(u"text"_s).toString();
            if (!comparable(text).contains(needle))
                continue;
            // The hit carries the text as it was written; the folded form serves only the
            // comparison.
            QJsonObject hit {{u"seq"_s, at->value(u"seq"_s)}, {u"role"_s, at->value(u"role"_s)},
                {u"text"_s, text}, {u"created_at"_s, at->value(u"created_at"_s)}};
            // Written as text whichever way the message holds it, so 7 and "7" both come out as
            // "7". A message without a readable number gives a hit without task_no.
            if (const auto task = taskOf(*at))
                hit.insert(u"task_no"_s, QString::number(*task));
            hits.append(hit);
        }
    }
    return Reply::page(QJsonDocument(QJsonObject {{u"hits"_s, hits}}).toJson(QJsonDocument::Compact),
        seen.header("x-qv-have"));
}

Reply around(const ChatState &chats, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto seq = wholeNumber(seen.queryItem(u"seq"_s));
    if (!seq)
        return Reply::failure(400, u"bad request"_s, u"seq must be a whole number."_s);
    const auto before = sideOf(seen, u"before"_s);
    const auto after = sideOf(seen, u"after"_s);
    if (!before || !after)
        return Reply::failure(400, u"bad request"_s, u"before and after must be whole numbers."_s);
    const auto conversation = conversationOf(seen);
    if (!conversation)
        return badConversation();

    const QList<QJsonObject> messages = chats.messages(seen.user, conversation->id);
    // The message is found by its seq, but the window is cut by position, so before and after
    // count messages and gaps between seqs do not matter.
    const auto found = std::find_if(messages.cbegin(), messages.cend(),
        [&seq](const QJsonObject &message) { return message.value(u"seq"_s).toInteger() == *seq; });
    if (found == messages.cend())
        return Reply::failure(404, u"not_found"_s, u"No such message."_s);
    const qsizetype at = found - messages.cbegin();
    // Both ends are held inside the list. With 10 messages, the found one at index 2 and 5 asked
    // on each side, the window runs from 0 to 7; has_earlier is false and has_later is true.
    const qsizetype first = std::max<qsizetype>(0, at - *before);
    const qsizetype last = std::min<qsizetype>(messages.size() - 1, at + *after);
    QJsonArray window;
    for (qsizetype i = first; i <= last; ++i)
        window.append(messages[i]);
    const QJsonObject body {
        {u"messages"_s, window}, {u"has_earlier"_s, first > 0}, {u"has_later"_s, last < messages.size() - 1}};
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

} // namespace

void chatSearchRoutes(Standin &standin)
{
    const ChatState &chats = standin.state<ChatState>();
    standin.route(u"webapi/messages/search"_s, [&chats](const Seen &seen) { return search(chats, seen); });
    standin.route(u"webapi/messages/around"_s, [&chats](const Seen &seen) { return around(chats, seen); });
}

TaskMessages taskMessages(
    const ChatState &chats, const QString &user, const QString &conversation, qint64 number)
{
    // A run's own messages (a post's turn, a played run's answer) carry its id but no task number.
    const ChatState::Activity activity = chats.activity(user, conversation);
    // Run ids come from three places: the task's state, the live runs and the activity records
    // whose label gives this number. A task can have several runs, and the messages of each belong
    // to it.
    QSet<QString> runs;
    qint64 under = 0; // the message its first run shows under
    if (const auto state = activity.tasks.constFind(number); state != activity.tasks.cend())
        runs.insert(state->runId);
    for (const ChatState::Run &run : activity.runs) {
        if (ChatState::taskNumberOf(run.label) == number) {
            runs.insert(run.id);
            // The first positive value wins. Live runs are read before the records, so a record
            // decides this only when no live run did.
            under = under > 0 ? under : run.after;
        }
    }
    for (const QJsonObject &record : activity.records) {
        if (ChatState::taskNumberOf(record.value(u"label"_s).toString()) == number) {
            runs.insert(record.value(u"id"_s).toString());
            under = under > 0 ? under : record.value(u"after"_s).toInteger();
        }
    }
    // A message without a run_id reads as empty text, so an empty id left in the set would pull
    // every such message into the thread.
    runs.remove(QString());
    const auto belongs = [&](const QJsonObject &message) {
        return taskOf(message) == number || runs.contains(message.value(u"run_id"_s).toString());
    };

    const QList<QJsonObject> messages = chats.messages(user, conversation);
    TaskMessages found;
    for (qsizetype at = 0; at < messages.size(); ++at) {
        if (!belongs(messages[at]))
            continue;
        // Only the first message that belongs to the task settles the request; later user messages
        // join the thread without changing it. If message 1 is the user's "Fix it" and message 2
        // is an answer with task_no 5, the thread of task 5 is 1, 2 and the request is "Fix it".
        // With no earlier user message, the request stays unset.
        if (found.thread.isEmpty()) {
            if (messages[at].value(u"role"_s) == u"user"_s) {
                found.request = messages[at].value(u"text"_s).toString(); // the turn that started it
            } else {
                // The user's message the task answers: the last one said before its first message.
                // The thread opens with it, as the service's does, so the sheet can date the request.
                for (qsizetype back = at - 1; back >= 0 && !found.request; --back) {
                    if (messages[back].value(u"role"_s) == u"user"_s) {
                        found.request = messages[back].value(u"text"_s).toString();
                        found.thread.append(messages[back]);
                    }
                }
            }
        }
        found.thread.append(messages[at]);
    }
    // A run that has said nothing yet started from the message it shows under.
    if (found.thread.isEmpty() && under > 0) {
        const auto asked = std::find_if(messages.cbegin(), messages.cend(),
            [under](const QJsonObject &message) { return message.value(u"seq"_s).toInteger() == under; });
        if (asked != messages.cend()) {
            // The message opens the thread whoever wrote it, but only a user's text counts as the
            // request.
            if (asked->value(u"role"_s) == u"user"_s)
                found.request = asked->value(u"text"_s).toString();
            found.thread.append(*asked);
        }
    }
    // A request that starts with a line break has an empty first line, so it gets the numbered
    // title, as does a task without a request.
    const QString firstLine = found.request ? found.request->section(u'\n', 0, 0).trimmed() : QString();
    found.title = firstLine.isEmpty() ? u"Task #%1"_s.arg(number) : firstLine.left(titleLength);
    return found;
}

std::optional<Reply> taskThread(const ChatState &chats, const Seen &seen)
{
    if (!seen.path.startsWith(tasksPrefix))
        return std::nullopt;
    const QStringView rest = QStringView(seen.path).mid(tasksPrefix.size());
    // Tested before the method, so a POST to a path below the task is passed on rather than
    // answered as a wrong method.
    if (rest.contains(u'/'))
        return std::nullopt; // a request about the task, such as its stop
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto number = wholeNumber(rest);
    if (!number || *number < 1)
        return Reply::failure(404, u"not_found"_s, u"No such task."_s);
    const auto conversation = conversationOf(seen);
    if (!conversation)
        return badConversation();

    const TaskMessages found = taskMessages(chats, seen.user, conversation->id, *number);
    // An empty thread is the only sign that the conversation knows nothing of the task.
    if (found.thread.isEmpty())
        return Reply::failure(404, u"not_found"_s, u"No such task."_s);
    QJsonObject task {{u"title"_s, found.title}};
    if (found.request)
        task.insert(u"request"_s, *found.request);
    QJsonObject body {{u"task"_s, task}};
    if (seen.queryItem(u"thread"_s) == u"1"_s)
        body.insert(u"thread"_s, found.thread);
    return Reply::json(200, body);
}

} // namespace standin
